#pragma once

#include <string>
#include <tuple>
#include <vector>

#include "host/math/Color.h"
#include "host/reflect/EnumInfo.h"
#include "host/reflect/Reflect.h"

namespace content {

enum class BodyStyle {
    Saloon,
    Hatchback,
    Estate,
    Coupe,
    Sports,
    Muscle,
    Suv,
    Pickup,
    Van,
    Micro,
    Motorbike,
    Trailer,
};
ZORVAN_ENUM(BodyStyle, Saloon, Hatchback, Estate, Coupe, Sports, Muscle, Suv, Pickup, Van, Micro, Motorbike,
            Trailer)

inline constexpr BodyStyle AllBodyStyles[] = {
    BodyStyle::Saloon, BodyStyle::Hatchback, BodyStyle::Estate,    BodyStyle::Coupe,
    BodyStyle::Sports, BodyStyle::Muscle,    BodyStyle::Suv,       BodyStyle::Pickup,
    BodyStyle::Van,    BodyStyle::Micro,     BodyStyle::Motorbike, BodyStyle::Trailer,
};

enum class LampShape { FromStyle, Round, Rectangle, Slim };
ZORVAN_ENUM(LampShape, FromStyle, Round, Rectangle, Slim)

// What a body is built from. Every number left at 0 (and every colour left fully clear) takes the
// style's value (as does a lamp shape of FromStyle), so `{"Style": "Van"}` is a whole van;
// ResolveBodyParams fills them in.
struct BodyParams {
    BodyStyle Style = BodyStyle::Saloon;
    float Length = 0;            // m, nose to tail
    float Width = 0;             // m, without mirrors
    float Height = 0;            // m, ground to roof
    float Wheelbase = 0;         // m
    float Track = 0;             // m, between the tyres' centres
    float GroundClearance = 0;   // m, ground to sill
    float FrontOverhang = 0;     // m, front axle to nose
    float BonnetLength = 0;      // m, nose to the windscreen's base
    float BootLength = 0;        // m, rear window's base to tail
    float RoofDrop = 0;          // m the roof falls from the windscreen's top to its rear end
    float WindscreenRake = 0;    // deg from horizontal
    float RearWindowRake = 0;    // deg from horizontal
    float GlassArea = 0;         // share of the height taken by the greenhouse (belt line to roof)
    float Boxiness = 0;          // section exponent: 2 round .. 8 square
    float WheelRadius = 0;       // m
    float WheelWidth = 0;        // m
    float SuspensionTravel = 0;  // m the wheel rises above its rest position at full bump
    int Doors = 0;               // 2 or 4 (0: the style's)
    int Spokes = 0;              // 3 .. 12
    host::Color Paint{0, 0, 0, 0};
    host::Color Trim{0, 0, 0, 0};
    host::Color GlassTint{0, 0, 0, 0};  // alpha is the glass's opacity
    LampShape HeadLamps = LampShape::FromStyle;
    LampShape TailLamps = LampShape::FromStyle;

    // What BodyParamsProblems finds once the 0 fields take the style's values, so a file is refused
    // where the parameters do not fit together.
    static std::vector<std::string> RecordProblems(const BodyParams& params);

    // 0 stands for the style's value, so every number may be 0; nothing may be NaN or absurd.
    static constexpr auto Fields() {
        return host::FieldList(
            ZORVAN_FIELD(BodyParams, Style), ZORVAN_FIELD(BodyParams, Length).Between(0, 50),
            ZORVAN_FIELD(BodyParams, Width).Between(0, 50), ZORVAN_FIELD(BodyParams, Height).Between(0, 50),
            ZORVAN_FIELD(BodyParams, Wheelbase).Between(0, 50),
            ZORVAN_FIELD(BodyParams, Track).Between(0, 50),
            ZORVAN_FIELD(BodyParams, GroundClearance).Between(0, 50),
            ZORVAN_FIELD(BodyParams, FrontOverhang).Between(0, 50),
            ZORVAN_FIELD(BodyParams, BonnetLength).Between(0, 50),
            ZORVAN_FIELD(BodyParams, BootLength).Between(0, 50),
            ZORVAN_FIELD(BodyParams, RoofDrop).Between(0, 50),
            ZORVAN_FIELD(BodyParams, WindscreenRake).Between(0, 90),
            ZORVAN_FIELD(BodyParams, RearWindowRake).Between(0, 90),
            ZORVAN_FIELD(BodyParams, GlassArea).Between(0, 1),
            ZORVAN_FIELD(BodyParams, Boxiness).Between(0, 20),
            ZORVAN_FIELD(BodyParams, WheelRadius).Between(0, 50),
            ZORVAN_FIELD(BodyParams, WheelWidth).Between(0, 50),
            ZORVAN_FIELD(BodyParams, SuspensionTravel).Between(0, 50),
            ZORVAN_FIELD(BodyParams, Doors).Between(0, 4), ZORVAN_FIELD(BodyParams, Spokes).Between(0, 12),
            ZORVAN_FIELD(BodyParams, Paint), ZORVAN_FIELD(BodyParams, Trim),
            ZORVAN_FIELD(BodyParams, GlassTint), ZORVAN_FIELD(BodyParams, HeadLamps),
            ZORVAN_FIELD(BodyParams, TailLamps));
    }
};

// The style's own numbers: what a 0 field stands for.
BodyParams StyleDefaults(BodyStyle style);
// Every 0 field (and clear colour) replaced by the style's value.
BodyParams ResolveBodyParams(const BodyParams& params);
// What is wrong with resolved parameters, one line each ("Wheelbase: 5.2 m is longer than the
// body (4.7 m)"); empty when a body can be built from them.
std::vector<std::string> BodyParamsProblems(const BodyParams& resolved);
// A key equal for two parameter sets exactly when every field is bit for bit the same.
std::string BodyParamsKey(const BodyParams& params);

}  // namespace content
