/*
 * Gives the menu's buttons and keys the same actions, so a click and a key press end in the same
 * methods. Start closes the settings panel, subscribes the buttons and hands the scene buttons to
 * the focus list. Update then reads the keys each frame and moves or presses that focus.
 */
#include "game/MenuScreen.h"

#include <utility>
#include <vector>

#include "host/core/Application.h"
#include "host/core/Host.h"
#include "host/input/Input.h"

void MenuScreen::Start() {
    if (SettingsPanel) SettingsPanel->SetActive(false);
    if (FirstButton && Manager)
        first_ = FirstButton->OnClick.Subscribe([this] {
            // Tested again because the check in Start only holds for that moment, while the click
            // comes later.
            if (Manager) Manager->BirinciArabarakamArttir();
        });
    if (SecondButton && Manager)
        second_ = SecondButton->OnClick.Subscribe([this] {
            if (Manager) Manager->ikinciArabaraRakamAzalt();
        });
    if (SettingsButton) settings_ = SettingsButton->OnClick.Subscribe([this] { ToggleSettings(); });
    if (QuitButton) quit_ = QuitButton->OnClick.Subscribe([this] { Quit(); });
    if (Scenes) {
        std::vector<host::Ref<host::UiButton>> buttons;
        // The order of ButtonScenes is the order in which the buttons reach the focus list.
        for (const Menu::ButtonScene& entry : Scenes->ButtonScenes)
            buttons.push_back(entry.Btn);
        scenes_.SetButtons(std::move(buttons));
    }
}

void MenuScreen::ToggleSettings() {
    if (SettingsPanel) SettingsPanel->SetActive(!SettingsPanel->ActiveSelf());
}

void MenuScreen::Quit() {
    GetHost().Statics<host::Application>().Quit();
}

void MenuScreen::Update() {
    const host::Input* input = GetHost().Service<host::Input>();
    if (!input) return;
    using K = host::KeyCode;
    // The third key is optional: K::None means there is none, and it is not queried.
    auto down = [&](K a, K b, K c = K::None) {
        return input->GetKeyDown(a) || input->GetKeyDown(b) || (c != K::None && input->GetKeyDown(c));
    };
    // Each key group is tested on its own, so Right and Left in one frame step both sets.
    if (Manager && down(K::RightArrow, K::D, K::GamepadRightShoulder)) Manager->BirinciArabarakamArttir();
    if (Manager && down(K::LeftArrow, K::A, K::GamepadLeftShoulder)) Manager->ikinciArabaraRakamAzalt();
    if (down(K::S, K::GamepadY)) ToggleSettings();
    if (down(K::Q, K::GamepadBack)) Quit();
    if (down(K::UpArrow, K::GamepadDpadUp)) scenes_.Move(-1);
    if (down(K::DownArrow, K::GamepadDpadDown)) scenes_.Move(1);
    // The scene button's own click loads its scene (the Menu subscribed it).
    if (down(K::Return, K::GamepadStart, K::GamepadA)) scenes_.Press();
}
