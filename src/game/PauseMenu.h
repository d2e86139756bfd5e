#pragma once

#include <tuple>

#include "game/AdsPacer.h"
#include "game/ButtonFocus.h"
#include "host/core/Component.h"
#include "host/core/Event.h"
#include "host/core/Host.h"
#include "host/core/Node.h"
#include "host/core/Ref.h"
#include "host/reflect/Fields.h"
#include "host/ui/UiButton.h"
#include "input/touch/MobileButtonsPanel.h"

// A driving scene's pause menu. Escape (or the pad's Start, or PauseButton, shown on touch
// platforms only) stops game time and opens Panel: resume, restart, menu and settings. Up / Down
// (W / S, the d-pad) move between its buttons, Return (A) presses one, Backspace (B) goes back.
// Resuming gives back the time scale the game had, slow motion included; restart and menu go
// through the advert pacer, and so through an advert.
class PauseMenu : public host::Component {
public:
    host::Ref<host::Node> Panel;
    host::Ref<host::UiButton> ResumeButton;
    host::Ref<host::UiButton> RestartButton;
    host::Ref<host::UiButton> MenuButton;
    host::Ref<host::UiButton> SettingsButton;
    host::Ref<host::Node> SettingsPanel;
    host::Ref<host::UiButton> PauseButton;
    host::Ref<AdsPacer> Pacer;

    static constexpr auto Fields() {
        return std::tuple_cat(
            host::Component::Fields(),
            host::FieldList(ZORVAN_FIELD(PauseMenu, Panel), ZORVAN_FIELD(PauseMenu, ResumeButton),
                            ZORVAN_FIELD(PauseMenu, RestartButton), ZORVAN_FIELD(PauseMenu, MenuButton),
                            ZORVAN_FIELD(PauseMenu, SettingsButton), ZORVAN_FIELD(PauseMenu, SettingsPanel),
                            ZORVAN_FIELD(PauseMenu, PauseButton), ZORVAN_FIELD(PauseMenu, Pacer)));
    }

    explicit PauseMenu(host::Node& node) : Component(node) {}

    // Whether a pause menu holds the game still, for the driving keys to keep out of its way.
    static bool IsPaused(host::Host& host) { return host.Statics<State>().paused; }

    void Pause();
    void Resume();
    void Restart();
    void ToMenu();
    void ToggleSettings();

    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    struct State {
        bool paused = false;
        float timeScale = 1;  // the scale to give back
    };
    void Refocus();
    void ShowPauseButton();

    host::Ref<Zorvan::MobileButtonsPanel> drawer_;
    ButtonFocus focus_;
    host::Subscription resume_, restart_, menu_, settings_, pause_;
};
