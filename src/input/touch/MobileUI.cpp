#include "input/touch/MobileUI.h"

#include "host/core/Node.h"
#include "host/input/Input.h"

namespace Zorvan {

namespace {

bool IsPressed(const host::Ref<CustomButton>& button) {
    return button && button->Pressed();
}

}  // namespace

bool MobileUI::LeftButtonPressed() {
    const MobileUI* ui = Instance();
    return ui && IsPressed(ui->LeftButton);
}

bool MobileUI::RightButtonPressed() {
    const MobileUI* ui = Instance();
    return ui && IsPressed(ui->RightButton);
}

bool MobileUI::AccelerometrButtonPressed() {
    const MobileUI* ui = Instance();
    return ui && IsPressed(ui->AccelerometrButton);
}

bool MobileUI::BrakeButtonPressed() {
    const MobileUI* ui = Instance();
    return ui && IsPressed(ui->BrakeButton);
}

// Following the pointer rather than the press lets a finger slide over from the throttle.
bool MobileUI::BoostButtonPressed() {
    const MobileUI* ui = Instance();
    return ui && ui->BoostButton && ui->BoostButton->IsPointerInside();
}

bool MobileUI::HandBrakeButtonPressed() {
    const MobileUI* ui = Instance();
    return ui && IsPressed(ui->HandBrakeButton);
}

void MobileUI::Start() {
    GetNode().SetActive(host::IsTouchPlatform(GetHost()));
}

}  // namespace Zorvan
