#pragma once

// The visitor machinery over the fields a class lists (host/Fields.h): loading, saving, cloning and
// hashing. Only the .cpp files that run a visitor include it.

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "host/core/Component.h"
#include "host/core/Node.h"
#include "host/core/Ref.h"
#include "host/math/Color.h"
#include "host/math/Curve.h"
#include "host/math/Quaternion.h"
#include "host/math/Vector2.h"
#include "host/math/Vector3.h"
#include "host/math/Vector4.h"
#include "host/reflect/AssetRef.h"
#include "host/reflect/EnumInfo.h"
#include "host/reflect/Fields.h"

namespace host {

// A type-erased Ref<T> to a component type T: the reader stores it until references resolve.
struct ComponentRefSlot {
    void* ref;
    std::type_index type;
    Component* (*get)(const void* ref);
    bool (*set)(void* ref, Component* target);  // false (and unchanged) when target is not a T
    bool (*accepts)(const Component& target);   // target is a T
};

template <class T>
ComponentRefSlot MakeComponentRefSlot(Ref<T>& r) {
    return {&r, std::type_index(typeid(T)),
            [](const void* p) -> Component* { return static_cast<const Ref<T>*>(p)->Get(); },
            [](void* p, Component* c) {
                auto& ref = *static_cast<Ref<T>*>(p);
                if (!c) {
                    ref.Reset();
                    return true;
                }
                if constexpr (std::is_same_v<T, Component>) {
                    ref = c;
                } else {
                    T* t = dynamic_cast<T*>(c);
                    if (!t) return false;
                    ref = t;
                }
                return true;
            },
            [](const Component& c) {
                if constexpr (std::is_same_v<T, Component>)
                    return true;  // every component is one (and GCC warns on the cast's null test)
                else
                    return dynamic_cast<const T*>(&c) != nullptr;
            }};
}

// One visitor drives loading, saving, cloning and hashing. `name` is the field's data name, or
// empty for the elements of a list. Readers change the values; the others only look at them.
class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;

    virtual void Bool(std::string_view name, bool& value) = 0;
    // Any integer type, widened; min/max are the field type's own limits.
    virtual void Int(std::string_view name, std::int64_t& value, std::int64_t min, std::int64_t max) = 0;
    virtual void Float(std::string_view name, float& value) = 0;
    virtual void Double(std::string_view name, double& value) = 0;
    virtual void String(std::string_view name, std::string& value) = 0;
    virtual void Enum(std::string_view name, std::int64_t& value, const EnumInfo& info) = 0;
    // Vector2/3/4: `count` floats.
    virtual void Floats(std::string_view name, float* values, int count) = 0;
    virtual void Rotation(std::string_view name, Quaternion& value) = 0;
    virtual void ColorValue(std::string_view name, Color& value) = 0;
    virtual void CurveValue(std::string_view name, Curve& value) = 0;
    virtual void NodeRef(std::string_view name, Ref<Node>& value) = 0;
    virtual void ComponentRef(std::string_view name, const ComponentRefSlot& slot) = 0;
    virtual void Asset(std::string_view name, AssetKey& value) = 0;

    // A nested record; false skips its fields (and EndRecord is not called).
    virtual bool BeginRecord(std::string_view name) = 0;
    virtual void EndRecord() = 0;
    // A list: `count` holds the current size; a reader sets the size it will visit. `fixed` lists
    // (std::array) cannot change size. False skips the elements (and EndList is not called).
    virtual bool BeginList(std::string_view name, std::size_t& count, bool fixed) = 0;
    virtual void EndList() = 0;

    // Readers say true to have each field checked against its declared range once it is read.
    virtual bool ChecksRanges() const { return false; }
    // A field's value outside its range; `index` >= 0 names an element of a list field.
    virtual void OutOfRange(std::string_view /*name*/, int /*index*/, std::string_view /*what*/) {}
};

// A visitor that ignores everything; derive from it to handle only some kinds.
class FieldWalker : public FieldVisitor {
public:
    void Bool(std::string_view, bool&) override {}
    void Int(std::string_view, std::int64_t&, std::int64_t, std::int64_t) override {}
    void Float(std::string_view, float&) override {}
    void Double(std::string_view, double&) override {}
    void String(std::string_view, std::string&) override {}
    void Enum(std::string_view, std::int64_t&, const EnumInfo&) override {}
    void Floats(std::string_view, float*, int) override {}
    void Rotation(std::string_view, Quaternion&) override {}
    void ColorValue(std::string_view, Color&) override {}
    void CurveValue(std::string_view, Curve&) override {}
    void NodeRef(std::string_view, Ref<Node>&) override {}
    void ComponentRef(std::string_view, const ComponentRefSlot&) override {}
    void Asset(std::string_view, AssetKey&) override {}
    bool BeginRecord(std::string_view) override { return true; }
    void EndRecord() override {}
    bool BeginList(std::string_view, std::size_t&, bool) override { return true; }
    void EndList() override {}
};

// Customisation point: specialise for a type you cannot edit, with
// `static auto& Get(T& v)` returning the inner value to reflect instead.
template <class T>
struct ReflectAs {};

namespace detail {

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T>
struct IsArray : std::false_type {};
template <class T, std::size_t N>
struct IsArray<std::array<T, N>> : std::true_type {};

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using Target = T;
};

template <class T>
concept HasFields = requires {
    T::Fields();
};
// A record whose fields are each in range may still not fit together (a wheelbase longer than the
// body): RecordProblems lists such faults as "Field: what is wrong", reported like a range fault.
template <class T>
concept HasRecordProblems = requires(const T& v) {
    { T::RecordProblems(v) } -> std::convertible_to<std::vector<std::string>>;
};
template <class T>
concept HasReflectedMember = requires {
    T::ReflectedMember();
};
template <class T>
concept HasReflectAs = requires(T& v) {
    ReflectAs<T>::Get(v);
};

}  // namespace detail

template <class T>
void Visit(FieldVisitor& v, std::string_view name, T& value);

// What is wrong with `value` under `range` ("must be greater than 0, got -1400"); empty when fine.
std::string RangeProblem(const FieldRange& range, double value);
std::string RangeProblem(const FieldRange& range, float value);
std::string RangeProblem(const FieldRange& range, std::int64_t value);
// "needs at least 1 element, got 0"; empty when fine.
std::string CountProblem(const FieldRange& range, std::size_t count, std::string_view what);

namespace detail {

template <class T>
void CheckRange(FieldVisitor& v, std::string_view name, const T& value, const FieldRange& range);

}  // namespace detail

// Visits every field listed in T::Fields() (a record's or a component's).
template <class T>
void VisitFields(FieldVisitor& v, T& object) {
    std::apply(
        [&](const auto&... field) {
            ((Visit(v, field.name, object.*(field.member)),
              field.range.Any() && v.ChecksRanges()
                  ? detail::CheckRange(v, field.name, object.*(field.member), field.range)
                  : void()),
             ...);
        },
        T::Fields());
}

template <class T>
void Visit(FieldVisitor& v, std::string_view name, T& value) {
    using detail::IsArray, detail::IsRef, detail::IsVector;
    if constexpr (std::is_same_v<T, bool>) {
        v.Bool(name, value);
    } else if constexpr (std::is_integral_v<T>) {
        using L = std::numeric_limits<T>;
        constexpr auto top = static_cast<std::uint64_t>(L::max()) > static_cast<std::uint64_t>(INT64_MAX)
                                 ? INT64_MAX
                                 : static_cast<std::int64_t>(L::max());
        auto wide = static_cast<std::int64_t>(value);
        v.Int(name, wide, static_cast<std::int64_t>(L::min()), top);
        value = static_cast<T>(wide);
    } else if constexpr (std::is_same_v<T, float>) {
        v.Float(name, value);
    } else if constexpr (std::is_same_v<T, double>) {
        v.Double(name, value);
    } else if constexpr (std::is_same_v<T, std::string>) {
        v.String(name, value);
    } else if constexpr (std::is_enum_v<T>) {
        static_assert(NamedEnum<T>, "declare the enum's names with ZORVAN_ENUM beside it");
        auto wide = static_cast<std::int64_t>(value);
        v.Enum(name, wide, EnumInfoOf<T>());
        value = static_cast<T>(wide);
    } else if constexpr (std::is_same_v<T, Vector2>) {
        float f[2] = {value.x, value.y};
        v.Floats(name, f, 2);
        value = {f[0], f[1]};
    } else if constexpr (std::is_same_v<T, Vector3>) {
        float f[3] = {value.x, value.y, value.z};
        v.Floats(name, f, 3);
        value = {f[0], f[1], f[2]};
    } else if constexpr (std::is_same_v<T, Vector4>) {
        float f[4] = {value.x, value.y, value.z, value.w};
        v.Floats(name, f, 4);
        value = {f[0], f[1], f[2], f[3]};
    } else if constexpr (std::is_same_v<T, Quaternion>) {
        v.Rotation(name, value);
    } else if constexpr (std::is_same_v<T, Color>) {
        v.ColorValue(name, value);
    } else if constexpr (std::is_same_v<T, Curve>) {
        v.CurveValue(name, value);
    } else if constexpr (std::is_same_v<T, Ref<Node>>) {
        v.NodeRef(name, value);
    } else if constexpr (IsRef<T>::value) {
        static_assert(std::is_base_of_v<Component, typename IsRef<T>::Target>,
                      "a Ref field points at a Node or a component type");
        v.ComponentRef(name, MakeComponentRefSlot(value));
    } else if constexpr (std::is_base_of_v<AssetKey, T>) {
        v.Asset(name, value);
    } else if constexpr (IsVector<T>::value) {
        std::size_t count = value.size();
        if (!v.BeginList(name, count, false)) return;
        value.resize(count);
        for (auto& element : value)
            Visit(v, std::string_view{}, element);
        v.EndList();
    } else if constexpr (IsArray<T>::value) {
        std::size_t count = value.size();
        if (!v.BeginList(name, count, true)) return;
        for (auto& element : value)
            Visit(v, std::string_view{}, element);
        v.EndList();
    } else if constexpr (detail::HasReflectAs<T>) {
        Visit(v, name, ReflectAs<T>::Get(value));
    } else if constexpr (detail::HasReflectedMember<T>) {
        Visit(v, name, value.*(T::ReflectedMember()));
    } else if constexpr (detail::HasFields<T>) {
        if (!v.BeginRecord(name)) return;
        VisitFields(v, value);
        if constexpr (detail::HasRecordProblems<T>) {
            for (const std::string& problem : T::RecordProblems(value)) {
                const std::size_t colon = problem.find(": ");
                if (colon == std::string::npos)
                    v.OutOfRange(std::string_view{}, -1, problem);
                else
                    v.OutOfRange(std::string_view(problem).substr(0, colon), -1,
                                 std::string_view(problem).substr(colon + 2));
            }
        }
        v.EndRecord();
    } else {
        static_assert(sizeof(T) == 0, "this field type cannot be reflected");
    }
}

namespace detail {

// Floats and doubles as themselves, integers widened.
template <class T>
auto RangeValue(T value) {
    if constexpr (std::is_floating_point_v<T>)
        return value;
    else
        return static_cast<std::int64_t>(value);
}

template <class T>
void CheckRange(FieldVisitor& v, std::string_view name, const T& value, const FieldRange& range) {
    auto report = [&](int index, const std::string& problem) {
        if (!problem.empty()) v.OutOfRange(name, index, problem);
    };
    if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) {
        report(-1, RangeProblem(range, RangeValue(value)));
    } else if constexpr (std::is_same_v<T, Vector2> || std::is_same_v<T, Vector3> ||
                         std::is_same_v<T, Vector4>) {
        std::string problem = RangeProblem(range, value.x);
        if (problem.empty()) problem = RangeProblem(range, value.y);
        if constexpr (!std::is_same_v<T, Vector2>)
            if (problem.empty()) problem = RangeProblem(range, value.z);
        if constexpr (std::is_same_v<T, Vector4>)
            if (problem.empty()) problem = RangeProblem(range, value.w);
        report(-1, problem);
    } else if constexpr (std::is_same_v<T, Curve>) {
        report(-1, CountProblem(range, value.Keys().size(), "key"));
        if (range.finite || range.hasMin || range.hasMax)
            for (std::size_t i = 0; i < value.Keys().size(); ++i)
                report(static_cast<int>(i), RangeProblem(range, value.Keys()[i].value));
    } else if constexpr (IsVector<T>::value || IsArray<T>::value) {
        report(-1, CountProblem(range, value.size(), "element"));
        using E = typename T::value_type;
        if constexpr (std::is_arithmetic_v<E> && !std::is_same_v<E, bool>) {
            bool allZero = !value.empty();
            for (std::size_t i = 0; i < value.size(); ++i) {
                report(static_cast<int>(i), RangeProblem(range, RangeValue(value[i])));
                if (value[i] != E{}) allZero = false;
            }
            if (range.notAllZero && allZero) report(-1, "must not be all 0");
        }
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (range.minCount > 0 && value.empty())
            report(-1, "must not be empty");
        else
            report(-1, CountProblem(range, value.size(), "character"));
    }
}

}  // namespace detail

}  // namespace host
