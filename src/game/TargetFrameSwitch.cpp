/*
 * Sets the application's frame-rate cap and its label together, since both Start and a click go
 * through Show.
 */
#include "game/TargetFrameSwitch.h"

#include <string>

#include "host/core/Application.h"
#include "host/core/Host.h"
#include "host/core/Prefs.h"
#include "host/input/Input.h"
#include "host/ui/UiButton.h"

void TargetFrameSwitch::Start() {
    if (auto* button = GetNode().GetComponent<host::UiButton>())
        click_ = button->OnClick.Subscribe([this] { OnClick(); });
    Show(host::IsTouchPlatform(GetHost()) ? 30 : 60);
}

void TargetFrameSwitch::OnClick() {
    // The cap is read back from the application, not remembered here: 60 gives 30, and any other
    // value, 30 or 120 alike, gives 60.
    Show(GetHost().Statics<host::Application>().TargetFrameRate() == 60 ? 30 : 60);
}

void TargetFrameSwitch::Show(int cap) {
    GetHost().Statics<host::Application>().SetTargetFrameRate(cap);
    if (CurrentFpsText) CurrentFpsText->Text = "Max FPS: " + std::to_string(cap);
}
