/*
 * Builds rectangular quads and numbers the textures they use. An id is a position in the list's
 * texture table plus one, so ids hold until Clear empties that table together with the quads.
 */
#include "host/ui/UiDrawList.h"

#include <algorithm>

namespace host {

UiQuad UiQuad::FromRect(const Rect& rect, const Rect& uvRect, const Color& color, std::uint32_t texture) {
    UiQuad q;
    q.position = {Vector2{rect.XMin(), rect.YMin()}, Vector2{rect.XMax(), rect.YMin()},
                  Vector2{rect.XMax(), rect.YMax()}, Vector2{rect.XMin(), rect.YMax()}};
    q.uv = {Vector2{uvRect.XMin(), uvRect.YMin()}, Vector2{uvRect.XMax(), uvRect.YMin()},
            Vector2{uvRect.XMax(), uvRect.YMax()}, Vector2{uvRect.XMin(), uvRect.YMax()}};
    q.color = color;
    q.texture = texture;
    return q;
}

Rect UiQuad::Bounds() const {
    // Starting from a real corner rather than zero keeps the origin out of the bounds.
    Vector2 lo = position[0], hi = position[0];
    for (const Vector2& p : position) {
        lo = Min(lo, p);
        hi = Max(hi, p);
    }
    return Rect::MinMaxRect(lo.x, lo.y, hi.x, hi.y);
}

void UiDrawList::Clear() {
    quads_.clear();
    textures_.clear();
}

std::uint32_t UiDrawList::TextureId(const std::shared_ptr<Texture>& texture) {
    if (!texture) return 0;
    // A frame uses a handful of textures (sprites and one atlas per text size): a scan is enough.
    auto it = std::find(textures_.begin(), textures_.end(), texture);
    // The iterator is taken from insert because growing the vector can invalidate the old one.
    if (it == textures_.end()) it = textures_.insert(textures_.end(), texture);
    return static_cast<std::uint32_t>(it - textures_.begin()) + 1;
}

const Texture* UiDrawList::GetTexture(std::uint32_t id) const {
    // With two textures, ids 1 and 2 are valid, and 0 or 3 gives null.
    if (id == 0 || id > textures_.size()) return nullptr;
    return textures_[id - 1].get();
}

std::shared_ptr<Texture> UiDrawList::SharedTexture(std::uint32_t id) const {
    if (id == 0 || id > textures_.size()) return nullptr;
    return textures_[id - 1];
}

}  // namespace host
