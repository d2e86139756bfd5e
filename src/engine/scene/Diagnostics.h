#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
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

// Every fault in data (files, tracks, command lines), one line each: "path:line:column: what is
// wrong". Control characters and bytes that are not UTF-8 are escaped in every line, so a hostile
// name can neither split nor cut a message.
class Diagnostics {
public:
    void At(const SourceFile& file, std::ptrdiff_t offset, std::string_view what);
    // At a parsed value (a Json::Value: this header stays free of JsonCpp).
    template <class Value>
    requires requires(const Value& v) { v.getOffsetStart(); }
    void At(const SourceFile& file, const Value& value, std::string_view what) {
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

// `text` with control characters, DEL and bytes that are not UTF-8 written as escapes (\n, \u0000,
// \xff), for echoing names taken from data.
std::string Printable(std::string_view text);
// -1 when `text` is valid UTF-8, else the byte offset of its first bad sequence.
std::ptrdiff_t InvalidUtf8At(std::string_view text);

}  // namespace engine
