#pragma once

#include <tuple>

#include "host/core/Component.h"
#include "host/core/Ref.h"
#include "host/math/Color.h"
#include "host/reflect/Reflect.h"
#include "host/ui/UiImage.h"

namespace host {
class UiButton;
}

namespace Zorvan {

class CarController;
struct CarFeatures;

// Beside the touch panel (MobileUI): every frame, shows the buttons whose feature the player's car
// lacks as disabled (their labels faded too), and lights each toggle's mark while its switch is
// on (headlights, either indicator, hazard).
class TouchPanelStatus : public host::Component {
public:
    host::Ref<host::UiImage> LightsOnMark;
    host::Ref<host::UiImage> LeftTurnOnMark;
    host::Ref<host::UiImage> RightTurnOnMark;
    host::Ref<host::UiImage> AlarmOnMark;
    host::Color OnColor{1, 0.77f, 0, 1};
    host::Color OffColor{1, 1, 1, 0.2f};
    float DisabledLabelAlpha = 0.35f;  // share of a disabled button's label colour that shows

    static constexpr auto Fields() {
        return std::tuple_cat(
            host::Component::Fields(),
            host::FieldList(
                ZORVAN_FIELD(TouchPanelStatus, LightsOnMark), ZORVAN_FIELD(TouchPanelStatus, LeftTurnOnMark),
                ZORVAN_FIELD(TouchPanelStatus, RightTurnOnMark), ZORVAN_FIELD(TouchPanelStatus, AlarmOnMark),
                ZORVAN_FIELD(TouchPanelStatus, OnColor), ZORVAN_FIELD(TouchPanelStatus, OffColor),
                ZORVAN_FIELD(TouchPanelStatus, DisabledLabelAlpha)));
    }

    explicit TouchPanelStatus(host::Node& node) : host::Component(node) {}

    // The car the player drives: the first live player input's; none without one.
    static CarController* PlayerCar();

    void Update() override;

private:
    void SetAvailable(host::UiButton* button, bool available) const;
};

}  // namespace Zorvan
