/*
 * Fills in, checks and identifies the parameters of a vehicle body. A table holds one row of
 * defaults per style; StyleDefaults copies a row out, and ResolveBodyParams uses it to replace the
 * fields a caller left at zero. BodyParamsProblems judges resolved values, so RecordProblems
 * resolves before it checks. BodyParamsKey turns a set of values into a string that is equal for
 * bitwise equal parameters. Nothing is shared between calls but the constant table.
 */
#include "content/BodyParams.h"

#include <fmt/format.h>
#include <bit>
#include <cmath>
#include <cstdint>

namespace content {

namespace {

// The table's entries are filled by position, and neighbouring floats would swap without a compile
// error, so a new field must go in at the same place in every row. A zero in a row survives
// resolving, as with the Estate's roofDrop or the Trailer's wheelbase.
struct Row {
    BodyStyle style;
    float length, width, height, wheelbase, track, clearance, frontOverhang, bonnet, boot, roofDrop,
        screenRake, rearRake, glass, boxiness, wheelRadius, wheelWidth, travel;
    int doors, spokes;
    host::Color paint;
    LampShape head, tail;
};

// Lengths in metres, rakes in degrees from horizontal.
constexpr Row Rows[] = {
    {BodyStyle::Saloon,
     4.7f,
     1.8f,
     1.45f,
     2.8f,
     1.56f,
     0.15f,
     0.9f,
     1.2f,
     0.5f,
     0.04f,
     28,
     30,
     0.34f,
     3.2f,
     0.32f,
     0.22f,
     0.1f,
     4,
     5,
     {0.12f, 0.22f, 0.48f, 1},
     LampShape::Rectangle,
     LampShape::Rectangle},
    {BodyStyle::Hatchback,
     4.0f,
     1.75f,
     1.45f,
     2.55f,
     1.5f,
     0.15f,
     0.85f,
     1.0f,
     0.12f,
     0.03f,
     30,
     62,
     0.36f,
     3.0f,
     0.3f,
     0.2f,
     0.1f,
     4,
     6,
     {0.7f, 0.12f, 0.1f, 1},
     LampShape::Round,
     LampShape::Slim},
    {BodyStyle::Estate,
     4.8f,
     1.8f,
     1.5f,
     2.8f,
     1.56f,
     0.16f,
     0.9f,
     1.15f,
     0.1f,
     0.0f,
     28,
     78,
     0.35f,
     3.4f,
     0.32f,
     0.22f,
     0.1f,
     4,
     5,
     {0.15f, 0.35f, 0.2f, 1},
     LampShape::Rectangle,
     LampShape::Rectangle},
    {BodyStyle::Coupe,
     4.5f,
     1.8f,
     1.35f,
     2.65f,
     1.56f,
     0.14f,
     0.9f,
     1.35f,
     0.55f,
     0.08f,
     25,
     20,
     0.32f,
     2.6f,
     0.33f,
     0.24f,
     0.09f,
     2,
     7,
     {0.85f, 0.65f, 0.1f, 1},
     LampShape::Slim,
     LampShape::Slim},
    {BodyStyle::Sports,
     4.4f,
     1.9f,
     1.2f,
     2.6f,
     1.62f,
     0.11f,
     0.95f,
     1.45f,
     0.45f,
     0.06f,
     22,
     18,
     0.3f,
     2.3f,
     0.33f,
     0.26f,
     0.08f,
     2,
     10,
     {0.85f, 0.08f, 0.05f, 1},
     LampShape::Slim,
     LampShape::Slim},
    {BodyStyle::Muscle,
     4.9f,
     1.9f,
     1.35f,
     2.85f,
     1.6f,
     0.14f,
     0.95f,
     1.75f,
     0.6f,
     0.05f,
     30,
     22,
     0.28f,
     4.0f,
     0.34f,
     0.26f,
     0.1f,
     2,
     5,
     {0.9f, 0.4f, 0.05f, 1},
     LampShape::Round,
     LampShape::Rectangle},
    {BodyStyle::Suv,
     4.7f,
     1.9f,
     1.75f,
     2.8f,
     1.62f,
     0.22f,
     0.9f,
     1.05f,
     0.1f,
     0.02f,
     35,
     72,
     0.3f,
     4.5f,
     0.38f,
     0.26f,
     0.14f,
     4,
     6,
     {0.25f, 0.3f, 0.33f, 1},
     LampShape::Rectangle,
     LampShape::Rectangle},
    {BodyStyle::Pickup,
     5.4f,
     1.95f,
     1.85f,
     3.3f,
     1.66f,
     0.24f,
     0.95f,
     1.3f,
     2.0f,
     0.0f,
     35,
     85,
     0.27f,
     5.0f,
     0.39f,
     0.27f,
     0.15f,
     4,
     6,
     {0.85f, 0.85f, 0.82f, 1},
     LampShape::Rectangle,
     LampShape::Rectangle},
    {BodyStyle::Van,
     5.0f,
     2.0f,
     2.0f,
     3.1f,
     1.72f,
     0.18f,
     0.85f,
     0.55f,
     0.05f,
     0.0f,
     42,
     88,
     0.3f,
     6.0f,
     0.34f,
     0.23f,
     0.12f,
     4,
     5,
     {0.55f, 0.7f, 0.85f, 1},
     LampShape::Rectangle,
     LampShape::Rectangle},
    {BodyStyle::Micro,
     3.0f,
     1.55f,
     1.5f,
     2.0f,
     1.35f,
     0.14f,
     0.5f,
     0.55f,
     0.08f,
     0.02f,
     38,
     75,
     0.38f,
     3.0f,
     0.27f,
     0.17f,
     0.08f,
     2,
     4,
     {0.45f, 0.8f, 0.6f, 1},
     LampShape::Round,
     LampShape::Round},
    {BodyStyle::Motorbike,
     2.1f,
     0.8f,
     1.15f,
     1.42f,
     0.0f,
     0.15f,
     0.45f,
     0.0f,
     0.0f,
     0.0f,
     0,
     0,
     0.0f,
     2.0f,
     0.31f,
     0.14f,
     0.12f,
     0,
     6,
     {0.1f, 0.1f, 0.12f, 1},
     LampShape::Round,
     LampShape::Round},
    {BodyStyle::Trailer,
     2.6f,
     1.5f,
     1.9f,
     0.0f,
     1.76f,
     0.45f,
     1.1f,
     0.0f,
     0.0f,
     0.0f,
     0,
     0,
     0.0f,
     6.0f,
     0.3f,
     0.18f,
     0.1f,
     0,
     5,
     {0.8f, 0.8f, 0.78f, 1},
     LampShape::Rectangle,
     LampShape::Rectangle},
};

// Zero stands for "not set", so a caller can't ask for a true zero where the style has another
// default: a Coupe with RoofDrop 0 gets 0.08. A NaN is not equal to zero and stays, to be caught
// by the range checks.
void Fill(float& field, float value) {
    if (field == 0) field = value;
}
void Fill(int& field, int value) {
    if (field == 0) field = value;
}
// A colour counts as unset when all four channels are zero. Opaque black has an alpha of 1 and is
// kept.
void Fill(host::Color& field, const host::Color& value) {
    if (field.r == 0 && field.g == 0 && field.b == 0 && field.a == 0) field = value;
}

}  // namespace

// A style without a row falls back to the first one, Saloon, and the result then carries Saloon as
// its Style too.
BodyParams StyleDefaults(BodyStyle style) {
    const Row* row = &Rows[0];
    for (const Row& r : Rows)
        if (r.style == style) row = &r;
    BodyParams p;
    p.Style = row->style;
    p.Length = row->length;
    p.Width = row->width;
    p.Height = row->height;
    p.Wheelbase = row->wheelbase;
    p.Track = row->track;
    p.GroundClearance = row->clearance;
    p.FrontOverhang = row->frontOverhang;
    p.BonnetLength = row->bonnet;
    p.BootLength = row->boot;
    p.RoofDrop = row->roofDrop;
    p.WindscreenRake = row->screenRake;
    p.RearWindowRake = row->rearRake;
    p.GlassArea = row->glass;
    p.Boxiness = row->boxiness;
    p.WheelRadius = row->wheelRadius;
    p.WheelWidth = row->wheelWidth;
    p.SuspensionTravel = row->travel;
    p.Doors = row->doors;
    p.Spokes = row->spokes;
    p.Paint = row->paint;
    // Trim and glass tint are the same for all styles, so they are set here rather than in the
    // table.
    p.Trim = {0.06f, 0.06f, 0.07f, 1};
    p.GlassTint = {0.08f, 0.11f, 0.14f, 0.72f};
    p.HeadLamps = row->head;
    p.TailLamps = row->tail;
    return p;
}

// Works on a copy and leaves the input alone. Resolving a second time changes nothing, since what
// is still zero has a default of zero. A new field in BodyParams needs a line both here and in
// StyleDefaults, or it stays as the caller left it.
BodyParams ResolveBodyParams(const BodyParams& params) {
    const BodyParams d = StyleDefaults(params.Style);
    BodyParams p = params;
    Fill(p.Length, d.Length);
    Fill(p.Width, d.Width);
    Fill(p.Height, d.Height);
    Fill(p.Wheelbase, d.Wheelbase);
    Fill(p.Track, d.Track);
    Fill(p.GroundClearance, d.GroundClearance);
    Fill(p.FrontOverhang, d.FrontOverhang);
    Fill(p.BonnetLength, d.BonnetLength);
    Fill(p.BootLength, d.BootLength);
    Fill(p.RoofDrop, d.RoofDrop);
    Fill(p.WindscreenRake, d.WindscreenRake);
    Fill(p.RearWindowRake, d.RearWindowRake);
    Fill(p.GlassArea, d.GlassArea);
    Fill(p.Boxiness, d.Boxiness);
    Fill(p.WheelRadius, d.WheelRadius);
    Fill(p.WheelWidth, d.WheelWidth);
    Fill(p.SuspensionTravel, d.SuspensionTravel);
    Fill(p.Doors, d.Doors);
    Fill(p.Spokes, d.Spokes);
    Fill(p.Paint, d.Paint);
    Fill(p.Trim, d.Trim);
    Fill(p.GlassTint, d.GlassTint);
    // Lamp shapes have their own marker for "not set", so they don't go through Fill.
    if (p.HeadLamps == LampShape::FromStyle) p.HeadLamps = d.HeadLamps;
    if (p.TailLamps == LampShape::FromStyle) p.TailLamps = d.TailLamps;
    return p;
}

// Resolving first matters: a record that leaves most fields at zero would otherwise be reported as
// out of range for each of them.
std::vector<std::string> BodyParams::RecordProblems(const BodyParams& params) {
    return BodyParamsProblems(ResolveBodyParams(params));
}

// Collects the problems found instead of stopping at the first; an empty list means that the
// checks passed. Values are taken as they stand, so unresolved zeros are reported.
std::vector<std::string> BodyParamsProblems(const BodyParams& p) {
    std::vector<std::string> out;
    auto range = [&out](const char* name, float v, float lo, float hi, const char* unit) {
        // Written as a negated "inside" test so that NaN, which fails both comparisons, is
        // reported as well. Both limits are allowed values.
        if (!(v >= lo && v <= hi))
            out.push_back(fmt::format("{}: {} {} is outside {} .. {}", name, v, unit, lo, hi));
    };
    const bool car = p.Style != BodyStyle::Motorbike && p.Style != BodyStyle::Trailer;
    range("Length", p.Length, 1.5f, 12, "m");
    range("Width", p.Width, 0.5f, 3, "m");
    range("Height", p.Height, 0.8f, 4, "m");
    range("GroundClearance", p.GroundClearance, 0.05f, 0.8f, "m");
    range("WheelRadius", p.WheelRadius, 0.15f, 0.8f, "m");
    range("WheelWidth", p.WheelWidth, 0.08f, 0.6f, "m");
    range("SuspensionTravel", p.SuspensionTravel, 0.02f, 0.4f, "m");
    range("Boxiness", p.Boxiness, 1.5f, 10, "");
    range("RoofDrop", p.RoofDrop, 0, 0.5f, "m");
    if (p.Spokes < 3 || p.Spokes > 12) out.push_back(fmt::format("Spokes: {} is outside 3 .. 12", p.Spokes));
    // The Trailer's row has a wheelbase of 0, which the lower limit of 0.8 m would reject.
    if (p.Style != BodyStyle::Trailer) {
        range("Wheelbase", p.Wheelbase, 0.8f, 8, "m");
        // The rear axle must stand at least 0.2 m ahead of the tail. A default Saloon has it at
        // 0.9 + 2.8 = 3.7 m, with 4.5 m as its limit.
        if (p.FrontOverhang + p.Wheelbase > p.Length - 0.2f)
            out.push_back(
                fmt::format("Wheelbase: {} m plus the front overhang ({} m) leaves no rear overhang in "
                            "a {} m body",
                            p.Wheelbase, p.FrontOverhang, p.Length));
    }
    // Measured from the nose to the front axle, so the wheel needs its radius and 10 cm more. This
    // holds for bikes and trailers too.
    if (p.FrontOverhang < p.WheelRadius + 0.1f)
        out.push_back(
            fmt::format("FrontOverhang: {} m does not clear a {} m wheel", p.FrontOverhang, p.WheelRadius));
    // The remaining checks are about doors, glass and a cabin. Bikes and trailers have zeros for
    // these, which would be reported, and a zero rake would make the roof sum below divide by
    // tan(0).
    if (!car) return out;
    if (p.Doors != 2 && p.Doors != 4) out.push_back(fmt::format("Doors: {} (expected 2 or 4)", p.Doors));
    // The upper limit is the body's own width, so the wheels' centres can't stand outside it.
    range("Track", p.Track, 0.8f, p.Width, "m");
    range("GlassArea", p.GlassArea, 0.15f, 0.6f, "");
    range("WindscreenRake", p.WindscreenRake, 15, 80, "deg");
    range("RearWindowRake", p.RearWindowRake, 12, 90, "deg");
    // Compares the wheel's diameter above the ground clearance with the belt line, with 25 cm to
    // spare. For a default Saloon that is 0.79 m against 1.21 m.
    if (p.GroundClearance + 2 * p.WheelRadius > p.Height * (1 - p.GlassArea) + 0.25f)
        out.push_back(fmt::format("WheelRadius: {} m wheels stand above the belt line of a {} m body",
                                  p.WheelRadius, p.Height));
    const float greenhouse = p.Height * p.GlassArea;
    const float kDeg = 3.14159265f / 180;
    // What the bonnet, boot and both sloping windows leave of the length. A default Saloon has 4.7
    // - 1.2 - 0.5 - 0.93 - 0.85 = 1.22 m. MakeLoftLayout does a like sum but lets the rear window
    // end at the style's deck height, so its roof differs slightly, 1.27 m here. The 89 degree cap
    // is the same in both and should stay so.
    const float roof = p.Length - p.BonnetLength - p.BootLength -
                       greenhouse / std::tan(p.WindscreenRake * kDeg) -
                       greenhouse / std::tan(std::min(p.RearWindowRake, 89.0f) * kDeg);
    // Stricter than the 0.2 m minimum in MakeLoftLayout. A steep enough pair of rakes or a long
    // bonnet can make the sum negative, which is reported in the same way.
    if (roof < 0.25f)
        out.push_back(
            fmt::format("BootLength: bonnet ({} m), boot ({} m) and the windows' rakes leave {:.2f} m of "
                        "roof in a {} m body",
                        p.BonnetLength, p.BootLength, roof, p.Length));
    return out;
}

// Two sets get the same key just when all the values written here match, so a field added to
// BodyParams must be added here too, or bodies that differ in it get equal keys. Nothing is
// resolved first: a zero and the default it stands for give different keys.
std::string BodyParamsKey(const BodyParams& p) {
    std::string key = fmt::format("{}", static_cast<int>(p.Style));
    // The float's bits as eight hex digits, so that no rounding can merge two close values: 1.0
    // becomes ":3f800000". It also means that 0.0 and -0.0 differ, though they compare equal.
    auto bits = [&key](float v) { key += fmt::format(":{:08x}", std::bit_cast<std::uint32_t>(v)); };
    for (float v : {p.Length, p.Width, p.Height, p.Wheelbase, p.Track, p.GroundClearance, p.FrontOverhang,
                    p.BonnetLength, p.BootLength, p.RoofDrop, p.WindscreenRake, p.RearWindowRake, p.GlassArea,
                    p.Boxiness, p.WheelRadius, p.WheelWidth, p.SuspensionTravel})
        bits(v);
    for (const host::Color* c : {&p.Paint, &p.Trim, &p.GlassTint})
        for (int i = 0; i < 4; ++i)
            bits((*c)[i]);
    // Enums go in as their numbers, so reordering an enum changes the keys. The colons keep
    // neighbouring numbers apart: 2 and 10 can't read as 21 and 0.
    key += fmt::format(":{}:{}:{}:{}", p.Doors, p.Spokes, static_cast<int>(p.HeadLamps),
                       static_cast<int>(p.TailLamps));
    return key;
}

}  // namespace content
