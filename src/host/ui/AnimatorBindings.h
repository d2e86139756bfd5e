#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "host/core/Component.h"
#include "host/math/Color.h"

namespace host {

// How animator tracks reach the properties of components (host.Statics<AnimatorBindings>()).
// Every component has the bool "enabled"; built in besides: MeshRenderer colours and floats by
// material property name (through its property block), Light "Color", "Intensity", "Range" and
// "SpotAngle", UiGraphic "Color" and "Alpha". Other types add theirs with Add<T>; later bindings
// are asked first.
class AnimatorBindings {
public:
    // Reads (write false) or writes (write true) a named property; false when the name is unknown.
    template <class T, class V>
    using Accessor = std::function<bool(T&, std::string_view name, V& value, bool write)>;

    template <class T>
    struct Accessors {
        Accessor<T, host::Color> color;
        Accessor<T, float> number;
        Accessor<T, bool> flag;
    };

    AnimatorBindings();

    template <class T>
    void Add(Accessors<T> accessors) {
        Binding b;
        b.matches = [](Component& c) { return dynamic_cast<T*>(&c) != nullptr; };
        if (accessors.color)
            b.color = [f = accessors.color](Component& c, std::string_view n, host::Color& v, bool w) {
                return f(static_cast<T&>(c), n, v, w);
            };
        if (accessors.number)
            b.number = [f = accessors.number](Component& c, std::string_view n, float& v, bool w) {
                return f(static_cast<T&>(c), n, v, w);
            };
        if (accessors.flag)
            b.flag = [f = accessors.flag](Component& c, std::string_view n, bool& v, bool w) {
                return f(static_cast<T&>(c), n, v, w);
            };
        bindings_.push_back(std::move(b));
    }

    // False when no binding knows the property.
    bool Access(Component& target, std::string_view name, host::Color& value, bool write) const;
    bool Access(Component& target, std::string_view name, float& value, bool write) const;
    bool Access(Component& target, std::string_view name, bool& value, bool write) const;

private:
    struct Binding {
        std::function<bool(Component&)> matches;
        Accessor<Component, host::Color> color;
        Accessor<Component, float> number;
        Accessor<Component, bool> flag;
    };
    template <class V>
    bool Find(Component& target, std::string_view name, V& value, bool write,
              Accessor<Component, V> Binding::*member) const;

    std::vector<Binding> bindings_;
};

}  // namespace host
