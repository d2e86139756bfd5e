#pragma once

// Internal to the scene loader (includes JsonCpp): authored files and the errors found in them.

#include <json/json.h>

#include "engine/scene/Diagnostics.h"

#include <cstddef>
#include <filesystem>

namespace engine {

// Arrays and objects nested deeper than this are an error (far beyond any authored file, far
// below what the reader's recursion could survive).
inline constexpr int kMaxJsonDepth = 512;

// Reads a whole file within the input limits (engine/files/InputFile.h); false (with
// "path: cannot read: reason") when it cannot.
bool ReadSource(const std::filesystem::path& path, SourceFile& out, Diagnostics& diag);
// Parses authored JSON: comments allowed; duplicate keys, trailing content, invalid UTF-8 and
// nesting deeper than kMaxJsonDepth rejected. Never throws: JsonCpp's exceptions become errors.
bool ParseJson(const SourceFile& file, Json::Value& out, Diagnostics& diag);

// "null", "boolean", "number", "string", "array", "object".
const char* JsonTypeName(const Json::Value& v);
// Offset of the key naming the member whose value starts at `valueOffset` (the value's own offset
// when the key cannot be found, e.g. behind a comment).
std::ptrdiff_t KeyOffset(const SourceFile& file, std::ptrdiff_t valueOffset);

}  // namespace engine
