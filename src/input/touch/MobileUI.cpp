/*
 * Answers whether a driving button of the on-screen panel is in use, for code that polls instead
 * of subscribing. Each query has two forms: the one without arguments takes the current host and
 * hands it to the one with a host argument, which finds that host's panel. A missing host, panel
 * or button reads as not pressed, so callers need no null checks.
 */
#include "input/touch/MobileUI.h"

#include "host/core/Host.h"
#include "host/core/Node.h"
#include "host/input/Input.h"

namespace Zorvan {

namespace {

// An unassigned button counts as released, so a panel may leave some of them out.
bool IsPressed(const host::Ref<CustomButton>& button) {
    return button && button->Pressed();
}

}  // namespace

bool MobileUI::LeftButtonPressed(host::Host& host) {
    const MobileUI* ui = Instance(host);
    return ui && IsPressed(ui->LeftButton);
}

bool MobileUI::RightButtonPressed(host::Host& host) {
    const MobileUI* ui = Instance(host);
    return ui && IsPressed(ui->RightButton);
}

bool MobileUI::AccelerometrButtonPressed(host::Host& host) {
    const MobileUI* ui = Instance(host);
    return ui && IsPressed(ui->AccelerometrButton);
}

bool MobileUI::BrakeButtonPressed(host::Host& host) {
    const MobileUI* ui = Instance(host);
    return ui && IsPressed(ui->BrakeButton);
}

// Following the pointer rather than the press lets a finger slide over from the throttle.
bool MobileUI::BoostButtonPressed(host::Host& host) {
    const MobileUI* ui = Instance(host);
    return ui && ui->BoostButton && ui->BoostButton->IsPointerInside();
}

bool MobileUI::HandBrakeButtonPressed(host::Host& host) {
    const MobileUI* ui = Instance(host);
    return ui && IsPressed(ui->HandBrakeButton);
}

bool MobileUI::LeftButtonPressed() {
    host::Host* h = host::Host::Current();
    return h && LeftButtonPressed(*h);
}

bool MobileUI::RightButtonPressed() {
    host::Host* h = host::Host::Current();
    return h && RightButtonPressed(*h);
}

bool MobileUI::AccelerometrButtonPressed() {
    host::Host* h = host::Host::Current();
    return h && AccelerometrButtonPressed(*h);
}

bool MobileUI::BrakeButtonPressed() {
    host::Host* h = host::Host::Current();
    return h && BrakeButtonPressed(*h);
}

bool MobileUI::BoostButtonPressed() {
    host::Host* h = host::Host::Current();
    return h && BoostButtonPressed(*h);
}

bool MobileUI::HandBrakeButtonPressed() {
    host::Host* h = host::Host::Current();
    return h && HandBrakeButtonPressed(*h);
}

void MobileUI::Start() {
    // Switches the whole node, not single buttons. The queries do not check this state; they ask
    // the buttons whenever Instance finds a panel.
    GetNode().SetActive(host::IsTouchPlatform(GetHost()));
}

}  // namespace Zorvan
