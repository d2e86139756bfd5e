#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

using PrefsValues = std::map<std::string, int, std::less<>>;

struct PrefsJsonError {
    std::size_t line = 1;    // 1-based
    std::size_t column = 1;  // 1-based, in bytes
    std::string message;
};

// The prefs file is one flat JSON object of integers, read by JsonCpp in its strict mode and then
// checked for what JsonCpp lets through (control characters and invalid UTF-8 in keys, numbers that
// are not plain integers): no comments, trailing commas, duplicate keys, fractions or byte order
// mark. A file that is not exactly what we write is broken, and guessing at it would hide the
// damage. On failure `values` is left empty.
std::optional<PrefsJsonError> ParsePrefsJson(std::string_view text, PrefsValues& values);

// One key per line, in key order (the scene writer's format). Keys that are not valid UTF-8
// cannot be written as JSON and are left out.
std::string WritePrefsJson(const PrefsValues& values);

bool IsValidUtf8(std::string_view text);

}  // namespace engine
