#pragma once

// Internal to the scene loader (includes JsonCpp): authored files and the errors found in them.

#include <json/json.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// An authored file's text, kept for turning value offsets into line:column.
struct SourceFile {
    std::string path;  // as it appears in messages
    std::string text;

    // 1-based line and column (in bytes) of a byte offset.
    std::pair<int, int> LineColumn(std::ptrdiff_t offset) const;

private:
    mutable std::vector<std::size_t> lineStarts_;
};

// Every problem found while reading, one line each: "path:line:column: what is wrong".
class Diagnostics {
public:
    void At(const SourceFile& file, std::ptrdiff_t offset, std::string_view what);
    void At(const SourceFile& file, const Json::Value& value, std::string_view what) {
        At(file, value.getOffsetStart(), what);
    }
    // A problem with the file as a whole: "path: what".
    void AtFile(std::string_view path, std::string_view what);
    // A position known as line and column (JsonCpp's own parse errors).
    void AtLineColumn(std::string_view path, int line, int column, std::string_view what);

    // Lists this file's lines before those of files first seen after it (the file being loaded
    // before the templates it places).
    void Lead(const std::string& path) {
        if (std::find(files_.begin(), files_.end(), path) == files_.end()) files_.push_back(path);
    }
    // Takes on another list's lines.
    void Append(const Diagnostics& other) {
        entries_.insert(entries_.end(), other.entries_.begin(), other.entries_.end());
    }

    bool Empty() const { return entries_.empty(); }
    std::size_t Count() const { return entries_.size(); }
    // Grouped by file in order of first appearance, each file's lines by position. A line found
    // twice (a template placed twice) is listed once.
    std::vector<std::string> Lines() const;

private:
    struct Entry {
        std::string path;
        int line;
        int column;
        std::string text;
    };
    std::vector<Entry> entries_;
    std::vector<std::string> files_;
};

// Reads a whole file within the input limits (engine/files/InputFile.h); false (with
// "path: cannot read: reason") when it cannot.
bool ReadSource(const std::filesystem::path& path, SourceFile& out, Diagnostics& diag);
// Parses authored JSON: comments allowed, duplicate keys and trailing content rejected.
bool ParseJson(const SourceFile& file, Json::Value& out, Diagnostics& diag);

// "null", "boolean", "number", "string", "array", "object".
const char* JsonTypeName(const Json::Value& v);
// Offset of the key naming the member whose value starts at `valueOffset` (the value's own offset
// when the key cannot be found, e.g. behind a comment).
std::ptrdiff_t KeyOffset(const SourceFile& file, std::ptrdiff_t valueOffset);

}  // namespace engine
