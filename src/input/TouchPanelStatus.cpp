/*
 * Mirrors the player car's state onto the touch panel by polling, so no change events are needed.
 * Each frame takes the first input with a car, reads its features to set the buttons, then reads
 * its lighting to colour the marks.
 */
#include "input/TouchPanelStatus.h"

#include "feedback/CarLighting.h"
#include "feedback/TurnsStates.h"
#include "host/core/Node.h"
#include "host/ui/UiButton.h"
#include "host/ui/UiText.h"
#include "input/CarFeatures.h"
#include "input/UserInput.h"
#include "input/touch/MobileUI.h"
#include "vehicle/CarController.h"

namespace Zorvan {

CarController* TouchPanelStatus::PlayerCar() {
    for (UserInput* input : UserInput::Inputs())
        if (CarController* car = input->Car()) return car;
    return nullptr;
}

// A missing button is skipped. The label tint is white, with its alpha reduced to 0.35 by default
// when unavailable.
void TouchPanelStatus::SetAvailable(host::UiButton* button, bool available) const {
    if (!button) return;
    button->Interactable = available;
    const host::Color label{1, 1, 1, available ? 1.0f : DisabledLabelAlpha};
    for (host::UiText* text : button->GetNode().GetComponentsInChildren<host::UiText>(true))
        text->SetTint(label);
}

void TouchPanelStatus::Update() {
    const MobileUI* ui = MobileUI::Instance();
    if (!ui) return;
    CarController* car = PlayerCar();
    // With no car all features are false, so every button below is disabled.
    const CarFeatures features = CarFeatures::Of(car);
    SetAvailable(ui->BoostButton.Get(), features.Boost);
    SetAvailable(ui->TrailerButton.Get(), features.Trailer);
    for (host::UiButton* button :
         {ui->LightsButton.Get(), ui->LeftTurnButton.Get(), ui->RightTurnButton.Get(), ui->AlarmButton.Get()})
        SetAvailable(button, features.Lights);

    const CarLighting* lighting = car ? car->GetNode().GetComponent<CarLighting>() : nullptr;
    // One state drives three marks, so at most one of them is lit; without lighting all are off.
    const TurnsStates turns = lighting ? lighting->CurrentTurnsState : TurnsStates::Off;
    const auto mark = [this](host::UiImage* image, bool on) {
        if (image) image->Color = on ? OnColor : OffColor;
    };
    mark(LightsOnMark.Get(), lighting && lighting->MainLightsIsOn);
    mark(LeftTurnOnMark.Get(), turns == TurnsStates::Left);
    mark(RightTurnOnMark.Get(), turns == TurnsStates::Right);
    mark(AlarmOnMark.Get(), turns == TurnsStates::Alarm);
}

}  // namespace Zorvan
