#pragma once

#include <string>
#include <tuple>

#include "host/core/Component.h"
#include "host/core/Ref.h"
#include "host/reflect/Fields.h"
#include "host/ui/UiText.h"

namespace Zorvan {

// The race as the player sees it: lap, this lap's time, the best lap and the place in the field,
// for the game controller's player car, from the scene's race timing.
class RaceHud : public host::Component {
public:
    host::Ref<host::UiText> LapText;       // "LAP 2/3"
    host::Ref<host::UiText> TimeText;      // this lap's time, and the best lap
    host::Ref<host::UiText> PositionText;  // "P 5/20"
    float UpdateTime = 0.1f;               // s between refreshes

    static constexpr auto Fields() {
        return host::FieldList(ZORVAN_FIELD(RaceHud, LapText), ZORVAN_FIELD(RaceHud, TimeText),
                               ZORVAN_FIELD(RaceHud, PositionText),
                               ZORVAN_FIELD(RaceHud, UpdateTime).AtLeast(0));
    }

    explicit RaceHud(host::Node& node) : host::Component(node) {}

    // m:ss.mmm
    static std::string LapTime(float seconds);

    void Update() override;

private:
    float next_ = 0;
};

}  // namespace Zorvan
