#pragma once

#include <string_view>
#include <vector>

#include "host/math/Color.h"
#include "host/render/MaterialProperty.h"

namespace host {

// Per-renderer overrides of named material properties ("_Color", "_EmissionColor", ...), applied
// on top of every material of the renderer without copying them: many lamps can share one
// material and still glow differently.
class PropertyBlock {
public:
    void SetColor(std::string_view name, const Color& value);
    void SetFloat(std::string_view name, float value);
    // True (and value set) when the block overrides the name.
    bool TryGetColor(std::string_view name, Color& value) const;
    bool TryGetFloat(std::string_view name, float& value) const;
    // Clear / 0 when the block does not override the name.
    Color GetColor(std::string_view name) const;
    float GetFloat(std::string_view name) const;

    bool IsEmpty() const { return colors_.empty() && floats_.empty(); }
    void Clear() {
        colors_.clear();
        floats_.clear();
    }
    const std::vector<NamedColor>& Colors() const { return colors_; }
    const std::vector<NamedFloat>& Floats() const { return floats_; }

    friend bool operator==(const PropertyBlock&, const PropertyBlock&) = default;

private:
    std::vector<NamedColor> colors_;
    std::vector<NamedFloat> floats_;
};

}  // namespace host
