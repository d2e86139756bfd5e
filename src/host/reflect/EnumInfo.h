#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>
#include <vector>

namespace host {

// Names of an enum's values, declared once with ZORVAN_ENUM beside the enum. Values may be
// non-contiguous; they come from the enum itself, the names from the macro's argument list.
class EnumInfo {
public:
    struct Entry {
        std::string_view name;
        std::int64_t value;
    };

    // `names` is the stringized argument list ("A, B, C"); it must outlive the info (a literal).
    EnumInfo(std::string_view typeName, std::string_view names, const std::int64_t* values, std::size_t count)
        : typeName_(
              typeName.substr(typeName.rfind(':') == std::string_view::npos ? 0 : typeName.rfind(':') + 1)) {
        entries_.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t comma = names.find(',');
            entries_.push_back({Trim(names.substr(0, comma)), values[i]});
            names = comma == std::string_view::npos ? std::string_view{} : names.substr(comma + 1);
        }
    }

    std::string_view TypeName() const { return typeName_; }
    const std::vector<Entry>& Entries() const { return entries_; }

    std::optional<std::int64_t> ValueOf(std::string_view name) const {
        for (const Entry& e : entries_)
            if (e.name == name) return e.value;
        return std::nullopt;
    }
    // Empty when the value has no name.
    std::string_view NameOf(std::int64_t value) const {
        for (const Entry& e : entries_)
            if (e.value == value) return e.name;
        return {};
    }

private:
    static std::string_view Trim(std::string_view s) {
        while (!s.empty() && (s.front() == ' ' || s.front() == '\n' || s.front() == '\t'))
            s.remove_prefix(1);
        while (!s.empty() && (s.back() == ' ' || s.back() == '\n' || s.back() == '\t'))
            s.remove_suffix(1);
        return s;
    }

    std::string_view typeName_;
    std::vector<Entry> entries_;
};

// True for enums declared with ZORVAN_ENUM (found by argument-dependent lookup).
template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E* e) {
    { ZorvanEnumInfo(e) } -> std::same_as<const EnumInfo&>;
};

template <NamedEnum E>
const EnumInfo& EnumInfoOf() {
    return ZorvanEnumInfo(static_cast<E*>(nullptr));
}

// The declared name of a value ("" when it has none).
template <NamedEnum E>
std::string_view EnumName(E value) {
    return EnumInfoOf<E>().NameOf(static_cast<std::int64_t>(value));
}

template <NamedEnum E>
std::optional<E> EnumFromName(std::string_view name) {
    if (auto v = EnumInfoOf<E>().ValueOf(name)) return static_cast<E>(*v);
    return std::nullopt;
}

}  // namespace host

// Declares the value names of an enum for reflection. Place it at namespace scope in the enum's
// own namespace, after the enum (for an enum inside a class: after the class, naming it
// `Class::Enum`): ZORVAN_ENUM(DriveType, FrontWheelDrive, RearWheelDrive, AllWheelDrive)
#define ZORVAN_ENUM(Type, ...)                                                                     \
    [[maybe_unused]] inline const ::host::EnumInfo& ZorvanEnumInfo(Type*) {                        \
        using enum Type;                                                                           \
        static constexpr Type values[] = {__VA_ARGS__};                                            \
        static const ::host::EnumInfo info = [] {                                                  \
            std::int64_t raw[sizeof(values) / sizeof(values[0])];                                  \
            for (std::size_t i = 0; i < sizeof(values) / sizeof(values[0]); ++i)                   \
                raw[i] = static_cast<std::int64_t>(values[i]);                                     \
            return ::host::EnumInfo(#Type, #__VA_ARGS__, raw, sizeof(values) / sizeof(values[0])); \
        }();                                                                                       \
        return info;                                                                               \
    }
