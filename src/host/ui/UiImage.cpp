/*
 * Turns an image's rectangle and fill settings into convex quads and adds them to the frame's draw
 * list. Populate gets the quads from FillGeometry in the rectangle's own units, then maps every
 * corner to screen pixels. FillGeometry cuts straight fills itself and leaves a partial radial
 * fill to Radial, which finds its outline points with EdgePoint. Uvs come from a corner's place in
 * the whole rectangle, so a partial fill crops the sprite instead of squeezing it.
 */
#include "host/ui/UiImage.h"

#include <cmath>

#include "host/core/Node.h"
#include "host/math/Mathf.h"
#include "host/ui/UiDrawList.h"
#include "host/ui/UiRect.h"

namespace host {

namespace {

// Maps by fraction: with x -50 and width 100, a point at x 0 gets u 0.5. A side of zero length
// gives fraction 0 instead of a division by zero.
Vector2 UvAt(const Rect& rect, const Rect& uv, const Vector2& p) {
    const float u = rect.width != 0 ? (p.x - rect.x) / rect.width : 0;
    const float v = rect.height != 0 ? (p.y - rect.y) / rect.height : 0;
    return {uv.x + u * uv.width, uv.y + v * uv.height};
}

UiImage::LocalQuad QuadOf(const Rect& rect, const Rect& uv, const Vector2 (&p)[4]) {
    UiImage::LocalQuad q;
    for (int i = 0; i < 4; ++i) {
        q.position[i] = p[i];
        q.uv[i] = UvAt(rect, uv, p[i]);
    }
    return q;
}

// Where the ray from the centre at `degrees` (counter-clockwise from +x) leaves the rectangle.
// Multiples of 90 land exactly on the edge midpoints.
Vector2 EdgePoint(const Rect& rect, float degrees) {
    const Vector2 c = rect.Center();
    const float hw = rect.width * 0.5f, hh = rect.height * 0.5f;
    const float quarter = degrees / 90.0f;
    if (quarter == std::floor(quarter)) {
        // The double modulo also brings angles outside one turn to 0..3: 360 gives 4, then 0
        // (right); -90 gives -1, then 3 (bottom).
        switch (((static_cast<int>(quarter) % 4) + 4) % 4) {
            case 0:
                return {c.x + hw, c.y};
            case 1:
                return {c.x, c.y + hh};
            case 2:
                return {c.x - hw, c.y};
            default:
                return {c.x, c.y - hh};
        }
    }
    const float dx = std::cos(degrees * Mathf::Deg2Rad), dy = std::sin(degrees * Mathf::Deg2Rad);
    // Distance along the ray to the nearer of the side and top or bottom edges. An axis the ray
    // doesn't move along is skipped, as its edge is never met.
    float t = Mathf::Infinity;
    if (dx != 0) t = std::fabs(hw / dx);
    if (dy != 0) t = Mathf::Min(t, std::fabs(hh / dy));
    return {c.x + dx * t, c.y + dy * t};
}

void Radial(std::vector<UiImage::LocalQuad>& out, const Rect& rect, const Rect& uv, int origin, float amount,
            bool clockwise) {
    static constexpr float OriginAngle[4] = {270, 0, 90, 180};  // bottom, right, top, left
    const float start = OriginAngle[((origin % 4) + 4) % 4];
    const float sweep = amount * 360.0f;
    // Angles grow counter-clockwise, so a clockwise sweep ends at the start ray: origin 2 (90
    // degrees) with amount 0.25 covers 0 to 90, the top-right quarter.
    const float lo = clockwise ? start - sweep : start;
    const float hi = clockwise ? start : start + sweep;
    const Vector2 c = rect.Center();
    const float cornerAngle = std::atan2(std::fabs(rect.height), std::fabs(rect.width)) * Mathf::Rad2Deg;
    // Each quadrant holds at most one piece of the sweep: the start lies on a quadrant edge.
    for (int q = 0; q < 4; ++q) {
        const float qa = 90.0f * static_cast<float>(q), qb = qa + 90.0f;
        // The diagonal's angle counts from the x axis, which begins even quadrants and ends odd
        // ones. A 200 by 100 rectangle has its corners at about 26.6, 153.4, 206.6 and 333.4
        // degrees.
        const float corner = (q % 2 == 0) ? qa + cornerAngle : qb - cornerAngle;
        // The sweep may run past 0 or 360, so it is also tried one turn either way: 270 to 450
        // fills the last quadrant unshifted and the first as -90 to 90.
        for (float shift : {-360.0f, 0.0f, 360.0f}) {
            const float a = Mathf::Max(qa, lo + shift), b = Mathf::Min(qb, hi + shift);
            if (b - a <= 1e-4f) continue;
            const Vector2 pa = EdgePoint(rect, a), pb = EdgePoint(rect, b);
            // A piece that spans the rectangle's corner needs it as a vertex, or the corner would
            // be cut off. Otherwise the last point is repeated and the quad becomes a triangle.
            const Vector2 mid = (a < corner && corner < b) ? EdgePoint(rect, corner) : pb;
            const Vector2 corners[4] = {c, pa, mid, pb};
            out.push_back(QuadOf(rect, uv, corners));
        }
    }
}

}  // namespace

std::shared_ptr<Texture> UiImage::GetSprite() const {
    if (sprite_) return sprite_;
    return Sprite.Empty() ? nullptr : Sprite.Shared(GetHost());
}

std::vector<UiImage::LocalQuad> UiImage::FillGeometry(const Rect& rect, const Rect& uv, UiFillMethod method,
                                                      int origin, float amount, bool clockwise) {
    std::vector<LocalQuad> out;
    const float f = method == UiFillMethod::None ? 1.0f : Mathf::Clamp01(amount);
    if (f <= 0) return out;
    Rect part = rect;
    // A full dial skips this and falls through to the single whole-rectangle quad below.
    if (method == UiFillMethod::Radial360 && f < 1) {
        Radial(out, rect, uv, origin, f, clockwise);
        return out;
    }
    if (method == UiFillMethod::Horizontal) {
        part.width = rect.width * f;
        // Keeps the right edge fixed: x -50, width 100 and amount 0.25 give a part 25 wide
        // starting at x 25. Other origins keep the left edge.
        if (origin == 1) part.x = rect.XMax() - part.width;
    } else if (method == UiFillMethod::Vertical) {
        part.height = rect.height * f;
        if (origin == 1) part.y = rect.YMax() - part.height;
    }
    const Vector2 corners[4] = {{part.XMin(), part.YMin()},
                                {part.XMax(), part.YMin()},
                                {part.XMax(), part.YMax()},
                                {part.XMin(), part.YMax()}};
    out.push_back(QuadOf(rect, uv, corners));
    return out;
}

void UiImage::Populate(const UiBuildContext& context, const UiRect& rect) {
    const host::Color color = DrawColor();
    const std::uint32_t texture = context.list.TextureId(GetSprite());
    const Affine2& m = rect.LocalToScreen();
    for (const LocalQuad& local : FillGeometry(rect.LocalRect(), Rect(0, 0, 1, 1), FillMethod, FillOrigin,
                                               FillAmount, FillClockwise)) {
        UiQuad q;
        for (int i = 0; i < 4; ++i) {
            q.position[static_cast<std::size_t>(i)] = m.Apply(local.position[i]);
            q.uv[static_cast<std::size_t>(i)] = local.uv[i];
        }
        q.color = color;
        q.texture = texture;
        context.list.Add(q);
    }
}

}  // namespace host
