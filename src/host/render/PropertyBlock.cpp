/*
 * Keeps colour and float overrides in two separate lists, each searched by exact name. The setters
 * overwrite a match or append, so a name occurs at most once per list and the lookups can stop at
 * the first hit.
 */
#include "host/render/PropertyBlock.h"

#include <string>

namespace host {

void PropertyBlock::SetColor(std::string_view name, const Color& value) {
    for (NamedColor& c : colors_)
        if (c.Name == name) {
            c.Value = value;
            return;
        }
    colors_.push_back({std::string(name), value});
}

void PropertyBlock::SetFloat(std::string_view name, float value) {
    for (NamedFloat& f : floats_)
        if (f.Name == name) {
            f.Value = value;
            return;
        }
    floats_.push_back({std::string(name), value});
}

bool PropertyBlock::TryGetColor(std::string_view name, Color& value) const {
    for (const NamedColor& c : colors_)
        if (c.Name == name) {
            value = c.Value;
            return true;
        }
    return false;
}

bool PropertyBlock::TryGetFloat(std::string_view name, float& value) const {
    for (const NamedFloat& f : floats_)
        if (f.Name == name) {
            value = f.Value;
            return true;
        }
    return false;
}

Color PropertyBlock::GetColor(std::string_view name) const {
    Color c = Color::Clear();
    // The result can be ignored: on a miss TryGetColor leaves c untouched, so the clear colour set
    // above is returned. GetFloat does the same with 0.
    TryGetColor(name, c);
    return c;
}

float PropertyBlock::GetFloat(std::string_view name) const {
    float f = 0;
    TryGetFloat(name, f);
    return f;
}

}  // namespace host
