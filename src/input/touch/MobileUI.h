#pragma once

#include <tuple>

#include "foundation/Singleton.h"
#include "host/core/Ref.h"
#include "host/reflect/Fields.h"
#include "host/ui/UiButton.h"
#include "input/touch/CustomButton.h"

namespace Zorvan {

// The on-screen touch panel. The six driving buttons are polled through the static queries
// (false while no panel exists); the click buttons are subscribed to by their users.
class MobileUI : public Singleton<MobileUI> {
public:
    host::Ref<CustomButton> LeftButton;
    host::Ref<CustomButton> RightButton;
    host::Ref<CustomButton> AccelerometrButton;
    host::Ref<CustomButton> BrakeButton;
    host::Ref<CustomButton> BoostButton;
    host::Ref<CustomButton> HandBrakeButton;
    host::Ref<host::UiButton> LeftTurnButton;
    host::Ref<host::UiButton> RightTurnButton;
    host::Ref<host::UiButton> AlarmButton;
    host::Ref<host::UiButton> LightsButton;
    host::Ref<host::UiButton> TrailerButton;
    host::Ref<host::UiButton> RepairButton;
    host::Ref<host::UiButton> ChangeViewButton;
    host::Ref<host::UiButton> ResetCarButton;
    host::Ref<host::UiButton> RestartSceneButton;
    host::Ref<host::UiButton> SelectNextCarButton;

    static constexpr auto Fields() {
        return std::tuple_cat(
            Singleton<MobileUI>::Fields(),
            host::FieldList(ZORVAN_FIELD(MobileUI, LeftButton), ZORVAN_FIELD(MobileUI, RightButton),
                            ZORVAN_FIELD(MobileUI, AccelerometrButton), ZORVAN_FIELD(MobileUI, BrakeButton),
                            ZORVAN_FIELD(MobileUI, BoostButton), ZORVAN_FIELD(MobileUI, HandBrakeButton),
                            ZORVAN_FIELD(MobileUI, LeftTurnButton), ZORVAN_FIELD(MobileUI, RightTurnButton),
                            ZORVAN_FIELD(MobileUI, AlarmButton), ZORVAN_FIELD(MobileUI, LightsButton),
                            ZORVAN_FIELD(MobileUI, TrailerButton), ZORVAN_FIELD(MobileUI, RepairButton),
                            ZORVAN_FIELD(MobileUI, ChangeViewButton), ZORVAN_FIELD(MobileUI, ResetCarButton),
                            ZORVAN_FIELD(MobileUI, RestartSceneButton),
                            ZORVAN_FIELD(MobileUI, SelectNextCarButton)));
    }

    explicit MobileUI(host::Node& node) : Singleton<MobileUI>(node) {}

    static bool LeftButtonPressed();
    static bool RightButtonPressed();
    static bool AccelerometrButtonPressed();
    static bool BrakeButtonPressed();
    static bool BoostButtonPressed();  // the pointer is on it, not necessarily pressed there
    static bool HandBrakeButtonPressed();
    // The same queries on a given host's panel (components pass their own).
    static bool LeftButtonPressed(host::Host& host);
    static bool RightButtonPressed(host::Host& host);
    static bool AccelerometrButtonPressed(host::Host& host);
    static bool BrakeButtonPressed(host::Host& host);
    static bool BoostButtonPressed(host::Host& host);
    static bool HandBrakeButtonPressed(host::Host& host);

    // Shows the panel on touch platforms and hides it elsewhere (it stays registered).
    void Start() override;
};

}  // namespace Zorvan
