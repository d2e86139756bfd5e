/*
 * Stops game time behind a panel and gives it back, with the paused flag and the saved scale kept
 * in the host's statics, where IsPaused can read them without a PauseMenu at hand. Restart and
 * ToMenu go through Resume first, then leave by the pacer or, without one, by loading the scene
 * directly. While paused, Update sends keys to a focus list that Refocus rebuilds when the panel
 * opens and when the settings are toggled.
 */
#include "game/PauseMenu.h"

#include <initializer_list>
#include <vector>

#include "host/core/Host.h"
#include "host/core/Scene.h"
#include "host/core/Time.h"
#include "host/input/Input.h"
#include "input/touch/MobileButtonsPanel.h"

void PauseMenu::Start() {
    if (Panel) Panel->SetActive(false);
    if (SettingsPanel) SettingsPanel->SetActive(false);
    // With several drawers the last one found is kept; with none, drawer_ stays empty and counts
    // as closed.
    for (Zorvan::MobileButtonsPanel* drawer : GetHost().FindComponents<Zorvan::MobileButtonsPanel>())
        drawer_ = drawer;
    ShowPauseButton();
    // Skips a button that is not set, and keeps the subscription in the member passed as `s`.
    const auto on = [](const host::Ref<host::UiButton>& b, host::Subscription& s, auto fn) {
        if (b) s = b->OnClick.Subscribe(fn);
    };
    on(ResumeButton, resume_, [this] { Resume(); });
    on(RestartButton, restart_, [this] { Restart(); });
    on(MenuButton, menu_, [this] { ToMenu(); });
    on(SettingsButton, settings_, [this] { ToggleSettings(); });
    on(PauseButton, pause_, [this] { Pause(); });
}

void PauseMenu::Pause() {
    State& state = GetHost().Statics<State>();
    // A second pause would save the scale 0 that the first one set, and Resume would then leave
    // the game frozen.
    if (state.paused) return;
    host::Time& time = GetHost().GetTime();
    // Must come before the scale is set to 0: a game running at 0.5 stores 0.5 here and gets it
    // back in Resume.
    state = {true, time.TimeScale()};
    time.SetTimeScale(0);
    if (Panel) Panel->SetActive(true);
    if (SettingsPanel) SettingsPanel->SetActive(false);
    if (PauseButton) PauseButton->GetNode().SetActive(false);
    Refocus();
}

void PauseMenu::Resume() {
    State& state = GetHost().Statics<State>();
    if (!state.paused) return;
    GetHost().GetTime().SetTimeScale(state.timeScale);
    // Cleared before ShowPauseButton, which keeps the button hidden while the game counts as
    // paused.
    state.paused = false;
    if (Panel) Panel->SetActive(false);
    if (SettingsPanel) SettingsPanel->SetActive(false);
    ShowPauseButton();
}

// PAUSE sits just above where the open drawer puts RESTART, so it makes way while the drawer is
// open rather than have a finger meant for one land on the other.
void PauseMenu::ShowPauseButton() {
    if (!PauseButton) return;
    // The drawer's close button being active is what marks the drawer as open.
    const bool drawerOpen = drawer_ && drawer_->CloseButton && drawer_->CloseButton->GetNode().ActiveSelf();
    const bool shown = host::IsTouchPlatform(GetHost()) && !IsPaused(GetHost()) && !drawerOpen;
    // This runs every frame, so the node is touched only when its state has to change.
    if (PauseButton->GetNode().ActiveSelf() != shown) PauseButton->GetNode().SetActive(shown);
}

// The scene that follows runs at the scale the player had, as after any other scene change.
void PauseMenu::Restart() {
    Resume();
    if (Pacer)
        Pacer->restartWithsAdsMethods();
    else
        GetHost().LoadScene(GetHost().ActiveScene().BuildIndex());
}

void PauseMenu::ToMenu() {
    Resume();
    if (Pacer)
        Pacer->menuWithAdsMethod();
    else
        GetHost().LoadScene("menu");
}

void PauseMenu::ToggleSettings() {
    if (!SettingsPanel) return;
    SettingsPanel->SetActive(!SettingsPanel->ActiveSelf());
    Refocus();
}

// The column the keys walk: the panel's buttons, then the settings' while they are open.
void PauseMenu::Refocus() {
    // Remembered before SetButtons replaces the list, so toggling the settings can ask for the
    // same button to be focused again.
    const host::UiButton* was = focus_.Focused();
    std::vector<host::Ref<host::UiButton>> buttons;
    for (const host::Ref<host::UiButton>& b : {ResumeButton, RestartButton, MenuButton, SettingsButton})
        if (b) buttons.push_back(b);
    // Added last, so the panel's own buttons keep their places when the settings open or close.
    if (SettingsPanel && SettingsPanel->ActiveSelf())
        for (host::UiButton* b : SettingsPanel->GetComponentsInChildren<host::UiButton>())
            buttons.emplace_back(b);
    focus_.SetButtons(std::move(buttons));
    if (was) focus_.FocusOn(was);
}

void PauseMenu::Update() {
    const host::Input* input = GetHost().Service<host::Input>();
    if (!input) return;
    using K = host::KeyCode;
    const auto down = [&](std::initializer_list<K> keys) {
        for (K k : keys)
            if (input->GetKeyDown(k)) return true;
        return false;
    };
    // Checked each frame, ahead of the keys, to follow a drawer that opens or closes during play.
    ShowPauseButton();
    const bool paused = IsPaused(GetHost());
    if (down({K::Escape, K::Pause, K::GamepadStart})) {
        if (paused)
            Resume();
        else
            Pause();
        // `paused` is out of date after the switch, so the other keys wait for the next frame.
        return;
    }
    if (!paused) return;
    if (down({K::UpArrow, K::W, K::GamepadDpadUp})) focus_.Move(-1);
    if (down({K::DownArrow, K::S, K::GamepadDpadDown})) focus_.Move(1);
    // Goes back one level at a time: the first press closes open settings, the next one resumes.
    if (down({K::Backspace, K::GamepadB})) {
        if (SettingsPanel && SettingsPanel->ActiveSelf())
            ToggleSettings();
        else
            Resume();
        return;
    }
    if (down({K::Return, K::KeypadEnter, K::GamepadA})) focus_.Press();
}

void PauseMenu::OnDestroy() {
    // Leaving the scene some other way must not leave the next one frozen.
    State& state = GetHost().Statics<State>();
    // Only while paused is the saved scale current. Restoring it otherwise could undo a later
    // change, such as putting a game slowed to 0.5 back to the initial 1.
    if (state.paused) GetHost().GetTime().SetTimeScale(state.timeScale);
    state.paused = false;
}
