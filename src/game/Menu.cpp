/*
 * Subscribes each scene button on waking, then lets Escape toggle the main menu where hiding is
 * allowed.
 */
#include "game/Menu.h"

#include <string>

#include "host/core/Host.h"
#include "host/core/Prefs.h"
#include "host/input/Input.h"

void Menu::Awake() {
    if (CanHideMainMenu && MainParent) MainParent->SetActive(false);
    for (const ButtonScene& entry : ButtonScenes) {
        if (!entry.Btn) continue;
        // A copy for the handler to own, so a later click does not depend on the loop's entry.
        const std::string scene = entry.Scene.SceneName;
        clicks_.push_back(entry.Btn->OnClick.Subscribe([this, scene] { GetHost().LoadScene(scene); }));
    }
    if (host::IsTouchPlatform(GetHost()) && HelpTextGO) HelpTextGO->SetActive(false);
}

void Menu::Update() {
    if (!CanHideMainMenu || !MainParent) return;
    const host::Input* input = GetHost().Service<host::Input>();
    if (input && input->GetKeyDown(host::KeyCode::Escape)) MainParent->SetActive(!MainParent->ActiveSelf());
}
