/*
 * Collects the quads of one frame as a vertex list plus draw commands. Begin() starts a frame and
 * drops the old state; SetTexture(), SetClip() and ClearClip() just record state, which Current()
 * compares with the last command when a quad arrives.
 */
#include "engine/render/Batch2D.h"

namespace engine {

void Batch2D::Begin(int width, int height) {
    width_ = width;
    height_ = height;
    texture_.reset();
    clipped_ = false;
    vertices_.clear();
    commands_.clear();
}

void Batch2D::SetTexture(std::shared_ptr<const host::Texture> texture) {
    texture_ = std::move(texture);
}

void Batch2D::SetClip(const host::Rect& clip) {
    clipped_ = true;
    clip_ = clip;
}

void Batch2D::ClearClip() {
    clipped_ = false;
}

Batch2D::Command& Batch2D::Current() {
    const auto quads = static_cast<std::uint32_t>(vertices_.size() / 4);
    if (!commands_.empty()) {
        Command& last = commands_.back();
        // The clip rectangle counts only while clipping is on, since clip_ keeps its old value
        // after ClearClip(). Changing state and back with no quad between starts no new command.
        if (last.texture == texture_ && last.clipped == clipped_ && (!clipped_ || last.clip == clip_))
            return last;
    }
    commands_.push_back({texture_, clipped_, clip_, quads, 0});
    return commands_.back();
}

void Batch2D::Quad(const host::Rect& rect, const host::Color& color, const host::Rect& uv) {
    const std::array<host::Vector2, 4> corners = {
        {{rect.x, rect.y}, {rect.XMax(), rect.y}, {rect.XMax(), rect.YMax()}, {rect.x, rect.YMax()}}};
    const std::array<host::Vector2, 4> uvs = {
        {{uv.x, uv.y}, {uv.XMax(), uv.y}, {uv.XMax(), uv.YMax()}, {uv.x, uv.YMax()}}};
    Quad(corners, uvs, color);
}

void Batch2D::Quad(const std::array<host::Vector2, 4>& corners, const std::array<host::Vector2, 4>& uvs,
                   const host::Color& color) {
    // Must come before the vertices are added: a new command takes the present quad count as its
    // firstQuad.
    Command& c = Current();
    for (std::size_t i = 0; i < 4; ++i)
        vertices_.push_back(
            {corners[i].x, corners[i].y, uvs[i].x, uvs[i].y, color.r, color.g, color.b, color.a});
    ++c.quadCount;
}

}  // namespace engine
