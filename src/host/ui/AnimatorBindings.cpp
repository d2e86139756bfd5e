/*
 * Reads and writes component properties by name. The constructor registers a colour and a float
 * accessor for each built-in type. Each Access overload picks the accessor slot for its value type
 * and leaves the search to Find, which walks the bindings from the newest back. An accessor that
 * returns false passes the name on to older bindings, and Access returns false once none is left,
 * except that the bool overload still falls back to the enabled state.
 */
#include "host/ui/AnimatorBindings.h"

#include "host/render/Light.h"
#include "host/render/MeshRenderer.h"
#include "host/ui/UiGraphic.h"

namespace host {

AnimatorBindings::AnimatorBindings() {
    Add<MeshRenderer>({
        [](MeshRenderer& r, std::string_view name, host::Color& v, bool write) {
            // A write starts from the renderer's current block, so overrides already in it are
            // carried along when the block is set back.
            PropertyBlock block;
            r.GetPropertyBlock(block);
            if (write) {
                block.SetColor(name, v);
                r.SetPropertyBlock(block);
            } else if (!block.TryGetColor(name, v)) {
                const Material* m = r.MaterialFor(0);
                v = m ? m->GetColor(name) : host::Color::Clear();
            }
            // Every name is accepted, even one found in neither block nor material, so older
            // bindings are not asked about it.
            return true;
        },
        [](MeshRenderer& r, std::string_view name, float& v, bool write) {
            PropertyBlock block;
            r.GetPropertyBlock(block);
            if (write) {
                block.SetFloat(name, v);
                r.SetPropertyBlock(block);
            } else if (!block.TryGetFloat(name, v)) {
                const Material* m = r.MaterialFor(0);
                v = m ? m->GetFloat(name) : 0.0f;
            }
            return true;
        },
        nullptr,
    });
    Add<Light>({
        [](Light& l, std::string_view name, host::Color& v, bool write) {
            if (name != "Color") return false;
            if (write)
                l.Color = v;
            else
                v = l.Color;
            return true;
        },
        [](Light& l, std::string_view name, float& v, bool write) {
            // The chosen pointer serves both directions; null marks a name this type does not
            // have.
            float* field = name == "Intensity"   ? &l.Intensity
                           : name == "Range"     ? &l.Range
                           : name == "SpotAngle" ? &l.SpotAngle
                                                 : nullptr;
            if (!field) return false;
            if (write)
                *field = v;
            else
                v = *field;
            return true;
        },
        nullptr,
    });
    Add<UiGraphic>({
        [](UiGraphic& g, std::string_view name, host::Color& v, bool write) {
            if (name != "Color" && name != "_Color") return false;
            if (write)
                g.Color = v;
            else
                v = g.Color;
            return true;
        },
        [](UiGraphic& g, std::string_view name, float& v, bool write) {
            if (name != "Alpha") return false;
            // Red, green and blue stay as they are, while a write to "Color" replaces the alpha as
            // well.
            if (write)
                g.Color.a = v;
            else
                v = g.Color.a;
            return true;
        },
        nullptr,
    });
}

template <class V>
bool AnimatorBindings::Find(Component& target, std::string_view name, V& value, bool write,
                            Accessor<Component, V> Binding::*member) const {
    for (auto it = bindings_.rbegin(); it != bindings_.rend(); ++it) {
        const auto& accessor = (*it).*member;
        // The type test must come before the call, because the wrapper made by Add uses
        // static_cast and relies on it.
        if (accessor && it->matches(target) && accessor(target, name, value, write)) return true;
    }
    return false;
}

bool AnimatorBindings::Access(Component& target, std::string_view name, host::Color& value,
                              bool write) const {
    return Find(target, name, value, write, &Binding::color);
}

bool AnimatorBindings::Access(Component& target, std::string_view name, float& value, bool write) const {
    return Find(target, name, value, write, &Binding::number);
}

bool AnimatorBindings::Access(Component& target, std::string_view name, bool& value, bool write) const {
    // Bindings are asked first, so a type can handle "enabled" itself before the fallback applies.
    if (Find(target, name, value, write, &Binding::flag)) return true;
    if (name != "enabled") return false;
    if (write)
        target.SetEnabled(value);
    else
        value = target.Enabled();
    return true;
}

}  // namespace host
