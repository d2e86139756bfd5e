/*
 * Reads and writes material properties by name, and picks the texture in use. The built-in names
 * are tested first and map to plain fields; other names are searched linearly in Colors or Floats,
 * so a list entry carrying a built-in name is not reached by the getters and setters.
 */
#include "host/render/Material.h"

#include <algorithm>

namespace host {

namespace {

// The result points into the vector, so adding an entry may invalidate it; null means no match.
// With duplicate names the first one wins.
template <class T>
auto* FindNamed(std::vector<T>& list, std::string_view name) {
    auto it = std::find_if(list.begin(), list.end(), [&](const T& e) { return e.Name == name; });
    return it == list.end() ? nullptr : &*it;
}
template <class T>
const auto* FindNamed(const std::vector<T>& list, std::string_view name) {
    auto it = std::find_if(list.begin(), list.end(), [&](const T& e) { return e.Name == name; });
    return it == list.end() ? nullptr : &*it;
}

}  // namespace

host::Color Material::GetColor(std::string_view name) const {
    if (name == "_Color") return Color;
    if (name == "_EmissionColor") return EmissionColor;
    const NamedColor* c = FindNamed(Colors, name);
    return c ? c->Value : host::Color::Clear();
}

void Material::SetColor(std::string_view name, const host::Color& value) {
    if (name == "_Color") {
        Color = value;
    } else if (name == "_EmissionColor") {
        EmissionColor = value;
    } else if (NamedColor* c = FindNamed(Colors, name)) {
        c->Value = value;
    } else {
        // Appends only after the search failed, so setting a name twice updates one entry.
        Colors.push_back({std::string(name), value});
    }
}

float Material::GetFloat(std::string_view name) const {
    if (name == "_Cutoff") return Cutoff;
    if (name == "_Glossiness") return Smoothness;
    const NamedFloat* f = FindNamed(Floats, name);
    return f ? f->Value : 0.0f;
}

void Material::SetFloat(std::string_view name, float value) {
    if (name == "_Cutoff") {
        Cutoff = value;
    } else if (name == "_Glossiness") {
        Smoothness = value;
    } else if (NamedFloat* f = FindNamed(Floats, name)) {
        f->Value = value;
    } else {
        Floats.push_back({std::string(name), value});
    }
}

// "_MainTex" counts as present even when no texture is set, so a true result doesn't promise that
// GetTexture returns one.
bool Material::HasProperty(std::string_view name) const {
    return name == "_Color" || name == "_EmissionColor" || name == "_Cutoff" || name == "_Glossiness" ||
           name == "_MainTex" || FindNamed(Colors, name) || FindNamed(Floats, name);
}

std::shared_ptr<Texture> Material::GetTexture(Host& host) const {
    if (texture_) return texture_;
    return MainTexture.Empty() ? nullptr : MainTexture.Shared(host);
}

}  // namespace host
