#pragma once

#include <tuple>

#include "game/ButtonFocus.h"
#include "game/Menu.h"
#include "game/MenuMAnager.h"
#include "host/core/Component.h"
#include "host/core/Event.h"
#include "host/core/Node.h"
#include "host/core/Ref.h"
#include "host/reflect/Fields.h"
#include "host/ui/UiButton.h"

// The menu scene's controls beyond the selection and scene buttons: settings and quit buttons,
// and keys and gamepad buttons for everything a pointer can press (Right or the right shoulder:
// next first car; Left or the left shoulder: previous second car; Up / Down or the d-pad: the
// scene, the first at the start; Return, Start or A: drive there; S or Y: the settings panel;
// Q or Back: quit).
class MenuScreen : public host::Component {
public:
    host::Ref<MenuMAnager> Manager;
    host::Ref<Menu> Scenes;
    host::Ref<host::UiButton> FirstButton;
    host::Ref<host::UiButton> SecondButton;
    host::Ref<host::UiButton> SettingsButton;
    host::Ref<host::UiButton> QuitButton;
    host::Ref<host::Node> SettingsPanel;

    static constexpr auto Fields() {
        return std::tuple_cat(
            host::Component::Fields(),
            host::FieldList(ZORVAN_FIELD(MenuScreen, Manager), ZORVAN_FIELD(MenuScreen, Scenes),
                            ZORVAN_FIELD(MenuScreen, FirstButton), ZORVAN_FIELD(MenuScreen, SecondButton),
                            ZORVAN_FIELD(MenuScreen, SettingsButton), ZORVAN_FIELD(MenuScreen, QuitButton),
                            ZORVAN_FIELD(MenuScreen, SettingsPanel)));
    }

    explicit MenuScreen(host::Node& node) : Component(node) {}

    void ToggleSettings();
    void Quit();

    void Start() override;
    void Update() override;

private:
    ButtonFocus scenes_;
    host::Subscription first_, second_, settings_, quit_;
};
