/*
 * Turns resolved body parameters into points on a car's outer surface. MakeLoftLayout runs first
 * and fixes where the features stand along s; SectionAt then derives the cross-section at one s,
 * and LoftPoint places ring index k of that section in body coordinates by way of HalfRingPoint.
 * LoftStations supplies the s values to sample, so that panel cuts, arches and rounded ends fall
 * on grid lines. LiftToArch works on a finished point as a separate step. Nothing is kept between
 * calls, so a section must be used with the layout and s it was made from.
 */
#include "content/BodyLoft.h"

#include <algorithm>
#include <cmath>

namespace content {

namespace {

constexpr float Pi = 3.14159265358979f;
constexpr float Deg = Pi / 180;

// Per style: how the bonnet rises to the belt, the deck and tail heights, the greenhouse's width
// and lean, the plan's taper at the ends, and how round the ends are.
struct Shape {
    // Lengths here are metres; glassShare, tumble and the tapers are shares of a width. ShapeOf
    // fills the fields by position, so a new or moved field means changing each of its rows.
    float bonnetRise, deckAbove, tailDrop, glassShare, tumble, taperFront, taperRear, rollFront, rollRear;
};

// Saloon has no case of its own and takes the default row, as does any other style not listed.
Shape ShapeOf(BodyStyle style) {
    switch (style) {
        case BodyStyle::Hatchback:
            return {0.16f, 0.0f, 0.06f, 0.86f, 0.08f, 0.09f, 0.05f, 0.14f, 0.09f};
        case BodyStyle::Estate:
            return {0.16f, 0.0f, 0.05f, 0.86f, 0.08f, 0.08f, 0.04f, 0.13f, 0.08f};
        case BodyStyle::Coupe:
            return {0.18f, 0.0f, 0.08f, 0.8f, 0.14f, 0.1f, 0.07f, 0.15f, 0.12f};
        case BodyStyle::Sports:
            return {0.1f, 0.0f, 0.08f, 0.74f, 0.16f, 0.12f, 0.06f, 0.16f, 0.12f};
        case BodyStyle::Muscle:
            return {0.05f, 0.0f, 0.05f, 0.8f, 0.1f, 0.04f, 0.03f, 0.1f, 0.08f};
        case BodyStyle::Suv:
            return {0.1f, 0.0f, 0.05f, 0.88f, 0.06f, 0.06f, 0.04f, 0.12f, 0.09f};
        case BodyStyle::Pickup:
            return {0.06f, -0.4f, 0.02f, 0.88f, 0.05f, 0.04f, 0.02f, 0.1f, 0.06f};
        case BodyStyle::Van:
            return {0.42f, 0.0f, 0.03f, 0.93f, 0.03f, 0.05f, 0.02f, 0.12f, 0.06f};
        case BodyStyle::Micro:
            return {0.24f, 0.0f, 0.05f, 0.88f, 0.06f, 0.09f, 0.05f, 0.14f, 0.1f};
        default:
            return {0.15f, 0.03f, 0.07f, 0.84f, 0.1f, 0.08f, 0.05f, 0.13f, 0.1f};
    }
}

// Eases from 0 to 1 with a level start and finish. The clamp lets callers pass values outside
// 0..1: a negative input gives 0, and 0.25 gives 0.156.
float Smooth(float q) {
    q = std::clamp(q, 0.0f, 1.0f);
    return q * q * (3 - 2 * q);
}

// Solves (x/a)^n + |w|^n = 1 for x. The min and max keep rounding from handing pow a negative
// base, which would give NaN.
float SuperX(float a, float w, float n) {  // half-width at relative height w in -1..1
    return a * std::pow(std::max(0.0f, 1 - std::pow(std::min(std::fabs(w), 1.0f), n)), 1 / n);
}

}  // namespace

float TuckAt(const LoftSection& c, float y) {
    if (c.tuckShare >= 1 || y >= c.tuckTop) return 1;
    const float q = std::clamp((c.tuckTop - y) / std::max(c.tuckTop - c.y0, 1e-3f), 0.0f, 1.0f);
    const float t = q * (2 - q);
    return 1 - (1 - c.tuckShare) * t;
}

// Expects resolved parameters: the rakes are divided by through tan(), so one left at zero has no
// usable result. A default Saloon gets its belt at 0.957 m, screenBase 1.2, screenTop 2.13,
// roofEnd 3.40 and rearBase 4.2.
LoftLayout MakeLoftLayout(const BodyParams& p) {
    LoftLayout l;
    l.p = p;
    const Shape shape = ShapeOf(p.Style);
    l.length = p.Length;
    l.halfWidth = p.Width / 2;
    l.zNose = p.Wheelbase / 2 + p.FrontOverhang;
    l.roofY = p.Height;
    l.beltY = p.Height * (1 - p.GlassArea);
    l.noseY = l.beltY - shape.bonnetRise;
    l.deckY = l.beltY + shape.deckAbove;
    l.tailY = l.deckY - shape.tailDrop;
    l.doors = p.Doors;
    l.tailgate = p.Style == BodyStyle::Hatchback || p.Style == BodyStyle::Estate ||
                 p.Style == BodyStyle::Suv || p.Style == BodyStyle::Van || p.Style == BodyStyle::Micro;
    l.pickupBed = p.Style == BodyStyle::Pickup;

    const float greenhouse = l.roofY - l.beltY;
    l.bumperFront = 0.2f;
    l.bumperRear = 0.18f;
    l.rollFront = shape.rollFront;
    l.rollRear = shape.rollRear;
    l.screenBase = p.BonnetLength;
    l.screenTop = l.screenBase + greenhouse / std::tan(p.WindscreenRake * Deg);
    l.rearBase = p.Length - p.BootLength;
    // The rear window spans roof to deck, not roof to belt, so a pickup's glass line runs 0.4 m
    // further down to its bed. The cap at 89 degrees keeps tan() finite for an upright window.
    l.roofEnd =
        l.rearBase - (greenhouse + l.beltY - l.deckY) / std::tan(std::min(p.RearWindowRake, 89.0f) * Deg);
    // Keeps at least 0.2 m of roof, so that screenTop stays ahead of roofEnd and the branches in
    // SectionAt keep their order.
    l.roofEnd = std::max(l.roofEnd, l.screenTop + 0.2f);

    l.axleZ = {p.Wheelbase / 2, -p.Wheelbase / 2};
    l.wheelRadius = p.WheelRadius;
    // Room for the tyre at full bump plus 4 cm. The circle is centred at the wheel's rest height,
    // so its top is at wheelRadius + archRadius.
    l.archRadius = p.WheelRadius + p.SuspensionTravel + 0.04f;
    const float halfTrack = p.Track / 2;
    l.halfTrack = halfTrack;
    l.wheelWidth = p.WheelWidth;
    // The front arch reaches further in because a wheel steered by 40 degrees swings its edge
    // inwards by radius * sin(40). For the default Saloon the cuts start at |x| = 0.43 in front
    // and 0.62 at the rear.
    l.archInner = {halfTrack - p.WheelWidth / 2 - p.WheelRadius * std::sin(40 * Deg) - 0.03f,
                   halfTrack - p.WheelWidth / 2 - 0.05f};

    const float axleFront = p.FrontOverhang, axleRear = p.FrontOverhang + p.Wheelbase;
    // The door starts behind the front arch, or 0.1 m ahead of the windscreen's base where that is
    // further back.
    l.doorFront = std::max(axleFront + l.archRadius + 0.04f, l.screenBase - 0.1f);
    if (l.doors == 4) {
        l.doorRear = axleRear - l.archRadius - 0.03f;
        if (l.pickupBed) l.doorRear = std::min(l.doorRear, l.rearBase - 0.05f);  // the cab ends at the bed
        l.pillarB = l.doorFront + 0.53f * (l.doorRear - l.doorFront);
    } else {
        // A two-door's door is 1.2 m long on a 4.5 m body and scales with length, but stops 0.1 m
        // short of the rear arch. The B pillar then stands at its rear edge.
        l.doorRear = std::min(l.doorFront + 1.2f * p.Length / 4.5f, axleRear - l.archRadius - 0.1f);
        l.pillarB = l.doorRear;
    }
    l.quarterEnd = l.roofEnd - l.pillarWidth;
    return l;
}

LoftSection SectionAt(const LoftLayout& l, float s) {
    const Shape shape = ShapeOf(l.p.Style);
    LoftSection c;
    const float L = l.length;
    // Bottom line, lifted at the ends for the approach and departure.
    c.y0 = l.p.GroundClearance;
    // Both lifts are parabolas that fade out 0.45 m from the end, so the bottom line has no kink
    // there. Halfway in, the nose lift is a quarter of 9 cm.
    if (s < 0.45f) c.y0 += 0.09f * (1 - s / 0.45f) * (1 - s / 0.45f);
    if (s > L - 0.45f) c.y0 += 0.11f * ((s - (L - 0.45f)) / 0.45f) * ((s - (L - 0.45f)) / 0.45f);
    // Shoulder: the bonnet rising to the belt, the belt to the deck, the tail dropping.
    if (s < l.screenBase) {
        const float q = s / l.screenBase;
        // Steep at the nose and level at the windscreen. A default Saloon goes from 0.807 m to
        // 0.957 m and has reached 0.92 m halfway.
        c.yb = l.noseY + (l.beltY - l.noseY) * (1 - (1 - q) * (1 - q));
    } else if (s < l.rearBase) {
        // A deck above the belt rises along the cabin; a pickup's bed floor drops behind it.
        const float deck = l.pickupBed ? l.beltY : l.deckY;
        c.yb = l.beltY +
               (deck - l.beltY) * Smooth((s - l.screenBase) / std::max(l.rearBase - l.screenBase, 1e-3f));
    } else {
        const float q = (s - l.rearBase) / std::max(L - l.rearBase, 1e-3f);
        c.yb = l.deckY + (l.tailY - l.deckY) * q * q;
        // Cancels the drop to the bed right at rearBase and fades over the next 10 cm, so the
        // cab's back wall is a steep slope rather than a jump in the shoulder line.
        if (l.pickupBed) c.yb += (l.beltY - l.deckY) * (1 - Smooth((s - l.rearBase) / 0.1f));
    }
    // Wings rise over the wheels where the bonnet or deck would cut the arch.
    for (int axle = 0; axle < 2; ++axle) {
        const float dz = std::fabs(l.Z(s) - l.axleZ[static_cast<std::size_t>(axle)]);
        const float reach = l.archRadius + 0.25f;
        if (dz < reach) {
            // The arch's top plus 7 cm of metal. The outer max means this can raise the shoulder
            // but never lower it: over the front axle a default Sports goes from 0.828 m to 0.85
            // m, while a Saloon is already high enough.
            const float need = l.wheelRadius + l.archRadius + 0.07f;
            const float w = std::cos(0.5f * Pi * dz / reach);
            c.yb = std::max(c.yb, c.yb + (need - c.yb) * w * w);
        }
    }
    // Greenhouse: windscreen, roof, rear window.
    const float roofStart = l.roofY;
    const float roofLast = l.roofY - l.p.RoofDrop;
    // The strict bounds on the two window branches also keep their divisors above zero. Both
    // curves are level where they meet the roof and reach zero height at the shoulder, so h has no
    // step between branches. It is measured from the raised yb, which is why the wings come first.
    if (s > l.screenBase && s < l.screenTop) {
        const float q = (s - l.screenBase) / (l.screenTop - l.screenBase);
        c.h = (roofStart - c.yb) * (1 - std::pow(1 - q, 1.6f));
    } else if (s >= l.screenTop && s <= l.roofEnd) {
        const float q = (s - l.screenTop) / std::max(l.roofEnd - l.screenTop, 1e-3f);
        c.h = roofStart + (roofLast - roofStart) * q * q - c.yb;
    } else if (s > l.roofEnd && s < l.rearBase) {
        const float q = (s - l.roofEnd) / (l.rearBase - l.roofEnd);
        c.h = (roofLast - c.yb) * (1 - std::pow(q, 1.6f));
    }
    c.h = std::max(c.h, 0.0f);
    // Plan: the ends taper.
    float taper = 1;
    if (s < 0.6f) taper -= shape.taperFront * (1 - s / 0.6f) * (1 - s / 0.6f);
    if (s > L - 0.5f) taper -= shape.taperRear * ((s - (L - 0.5f)) / 0.5f) * ((s - (L - 0.5f)) / 0.5f);
    c.a = l.halfWidth * taper;
    c.ag = c.a * shape.glassShare;
    c.n = l.p.Boxiness;
    // The greenhouse is a little rounder than the body, but an exponent below 2.2 is not allowed:
    // a Boxiness of 2.3 would give 2.07.
    c.ng = std::max(2.2f, l.p.Boxiness * 0.9f);
    c.tumble = shape.tumble;
    // Tuck: between the wheels the sill comes in over the tyres' outer half below the wheel
    // centre; towards the ends the bumpers' lower corners come in further and higher, clear of
    // the sight lines from a chase view behind (or ahead) to the tyres' outer shoulders.
    {
        const float axleFront = l.zNose - l.axleZ[0], axleRear = l.zNose - l.axleZ[1];
        // Distance beyond the nearer axle towards its end of the car. It is negative between the
        // axles, where Smooth turns it into 0 and the sill values apply unchanged.
        const float past = std::max(axleFront - s, s - axleRear);
        const float end = Smooth(past / (l.archRadius + 0.3f));
        // A tall body puts the chase camera higher, so its sight lines cross the tail higher; an
        // overhang longer than a metre stands further out in front of the tyres: more tuck.
        const float beyond = std::max(0.0f, past - 1.0f);
        const float midTop = l.wheelRadius * 1.3f,
                    endTop = std::max(l.wheelRadius * 2.5f, 0.5f * l.roofY) + 0.5f * beyond;
        const float midX = l.halfTrack + 0.25f * l.wheelWidth,
                    endX = l.halfTrack - 1.5f * l.wheelWidth - 0.6f * beyond;
        c.tuckTop = std::min(midTop + (endTop - midTop) * end, c.yb - 0.05f);
        // Target half-width over actual half-width, capped at 1 so that a narrow section is never
        // widened. A default Saloon gets 0.835 / 0.9 = 0.93 between the wheels and 0.45 / 0.828 =
        // 0.54 at the nose.
        c.tuckShare = std::min(1.0f, (midX + (endX - midX) * end) / c.a);
    }
    // Rounded nose and tail.
    if (s < l.rollFront) {
        const float q = 1 - s / l.rollFront;
        // A quarter circle: the full roll radius at the very end, zero where the roll stops.
        // LoftPoint applies it.
        c.pull = l.rollFront * (1 - std::sqrt(std::max(0.0f, 1 - q * q)));
    } else if (s > L - l.rollRear) {
        const float q = (s - (L - l.rollRear)) / l.rollRear;
        c.pull = l.rollRear * (1 - std::sqrt(std::max(0.0f, 1 - q * q)));
    }
    return c;
}

void HalfRingPoint(const LoftSection& c, int k, float& x, float& y) {
    using B = LoftBands;
    const float yl = (c.y0 + c.yb) / 2, bl = (c.yb - c.y0) / 2;
    const float wSill = -0.6f, wBump = -0.1f;
    const float gq = std::min(c.ag / c.a, 0.999f);
    // Solves the superellipse for the height at which the lower body has narrowed to the
    // greenhouse's base, so the Shoulder band ends where the Trim band begins. With a share of
    // 0.84 and n = 3.2 it is about 0.77. Capping gq keeps it above zero.
    const float wTop = std::pow(1 - std::pow(gq, c.n), 1 / c.n);  // relative height where x = ag
    auto lowerTop = [&](float px) {
        return yl + bl * std::pow(std::max(0.0f, 1 - std::pow(px / c.a, c.n)), 1 / c.n);
    };
    // Even steps in width, as the floor is nearly flat. The last one has the x of wSill, so it
    // meets the next band without a gap.
    if (k <= B::Floor) {
        const float xs = SuperX(c.a, wSill, c.n);
        x = xs * static_cast<float>(k) / B::Floor;
        y = yl - bl * std::pow(std::max(0.0f, 1 - std::pow(x / c.a, c.n)), 1 / c.n);
        // The tuck comes after y is taken from the full curve; scaling x first would shift the
        // height as well.
        x *= TuckAt(c, y);
        return;
    }
    if (k <= B::Shoulder) {
        const float w =
            k <= B::Sill ? wSill + (wBump - wSill) * static_cast<float>(k - B::Floor) / (B::Sill - B::Floor)
                         : wBump + (wTop - wBump) * static_cast<float>(k - B::Sill) / (B::Shoulder - B::Sill);
        x = SuperX(c.a, w, c.n);
        y = yl + bl * w;
        x *= TuckAt(c, y);
        return;
    }
    // Greenhouse: by height up the side, then by width across the roof.
    const float q1 = 0.07f, q2 = 0.86f;
    float q = 0;
    if (k <= B::Trim) {
        q = q1 * static_cast<float>(k - B::Shoulder) / (B::Trim - B::Shoulder);
    } else if (k <= B::SideGlass) {
        q = q1 + (q2 - q1) * static_cast<float>(k - B::Trim) / (B::SideGlass - B::Trim);
    } else {
        // Near the roof's centre the height hardly changes, so equal steps in q would bunch the
        // points at the edge. The steps are taken in width instead and turned back into q.
        const float cx2 = std::pow(1 - std::pow(q2, c.ng), 1 / c.ng);
        const float cx = cx2 * (1 - static_cast<float>(k - B::SideGlass) / (B::HalfRing - B::SideGlass));
        q = std::pow(std::max(0.0f, 1 - std::pow(cx, c.ng)), 1 / c.ng);
    }
    const float cx = std::pow(std::max(0.0f, 1 - std::pow(q, c.ng)), 1 / c.ng);
    x = c.ag * cx * (1 - c.tumble * q);
    // The greenhouse stands on the lower body's curved top. Where h is 0 the same indices lie on
    // that surface and form the bonnet or deck.
    y = lowerTop(x) + c.h * q;
    if (k == B::HalfRing) x = 0;
}

// Returns ascending stations from 0 to the body's length. Spacing must be above zero, because the
// gaps are divided by it.
std::vector<float> LoftStations(const LoftLayout& l, float spacing) {
    const float L = l.length;
    std::vector<float> cuts = {0,         l.bumperFront, l.screenBase, l.screenTop, l.doorFront,
                               l.pillarB, l.doorRear,    l.roofEnd,    l.rearBase,  L - l.bumperRear,
                               L,         l.quarterEnd};
    const float pw = l.pillarWidth;
    cuts.insert(cuts.end(), {l.pillarB - pw / 2, l.pillarB + pw / 2, std::min(l.doorRear, l.roofEnd) - pw,
                             std::min(l.doorRear, l.roofEnd)});
    for (float z : l.axleZ) {
        const float s = l.zNose - z;
        // The arch's edge sampled evenly round the circle, so it reads round rather than stepped.
        for (int k = 0; k <= 12; ++k) {
            const float c = l.archRadius * std::cos(Pi * static_cast<float>(k) / 12);
            cuts.push_back(s + c);
        }
    }
    const int roll = 6;
    for (int k = 0; k <= roll; ++k) {
        // Cosine steps crowd the stations towards the tip, where the pull changes fastest.
        const float f = 1 - std::cos(0.5f * Pi * static_cast<float>(k) / roll);
        cuts.push_back(l.rollFront * f);
        cuts.push_back(L - l.rollRear * f);
    }
    for (float& c : cuts)
        c = std::clamp(c, 0.0f, L);
    std::sort(cuts.begin(), cuts.end());
    std::vector<float> out;
    // Drops a cut within 4 mm of the last one kept, to avoid sliver faces. The earlier one
    // survives, so a dropped panel edge is stood for by a station slightly ahead of it.
    for (float c : cuts)
        if (out.empty() || c - out.back() > 0.004f) out.push_back(c);
    // The end itself may have been dropped as too close, so the last station is moved onto it.
    if (out.back() < L) out.back() = L;
    std::vector<float> filled;
    for (std::size_t i = 0; i + 1 < out.size(); ++i) {
        const float gap = out[i + 1] - out[i];
        // Rounding up keeps each part within the spacing: a 0.25 m gap at 0.1 m becomes three
        // parts of 0.083 m.
        const int parts = std::max(1, static_cast<int>(std::ceil(gap / spacing)));
        for (int k = 0; k < parts; ++k)
            filled.push_back(out[i] + gap * static_cast<float>(k) / static_cast<float>(parts));
    }
    filled.push_back(L);
    return filled;
}

host::Vector3 LoftPoint(const LoftLayout& l, const LoftSection& c, float s, int k, bool left) {
    float x = 0, y = 0;
    HalfRingPoint(c, k, x, y);
    if (c.pull > 0) {
        const float top = c.yb + c.h;
        const float yc = (c.y0 + top) / 2, hh = (top - c.y0) / 2;
        // Width and height each come in by the pull as a distance, not a share: at a default
        // Saloon's nose the half-height of 0.28 m loses 0.13 m. The floor of 0.02 stops a small
        // section from collapsing or turning inside out.
        x *= std::max(0.02f, 1 - c.pull / c.a);
        y = yc + (y - yc) * std::max(0.02f, 1 - c.pull / hh);
    }
    return {left ? -x : x, y, l.Z(s)};
}

// Moves y alone, and only for points outside archInner, so the floor between the wheels stays
// down. Right over a default Saloon's axle the limit is 0.32 + 0.46 = 0.78 m; 0.3 m along from it,
// 0.67 m. The radius test before it keeps the root real.
bool LiftToArch(const LoftLayout& l, host::Vector3& p) {
    for (std::size_t axle = 0; axle < 2; ++axle) {
        const float dz = p.z - l.axleZ[axle];
        if (std::fabs(dz) >= l.archRadius || std::fabs(p.x) <= l.archInner[axle]) continue;
        const float arch = l.wheelRadius + std::sqrt(l.archRadius * l.archRadius - dz * dz);
        if (p.y < arch) {
            p.y = arch;
            return true;
        }
    }
    return false;
}

}  // namespace content
