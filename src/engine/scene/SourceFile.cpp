/*
 * Reads source files, parses them as JSON and turns byte offsets into messages with line and
 * column. ReadSource fills the text, then ParseJson checks encoding and nesting depth before
 * handing it to JsonCpp; both return false after adding to the caller's Diagnostics. Diagnostics
 * keeps entries as they come and leaves ordering and duplicate removal to Lines. KeyOffset steps
 * back from a value to its key, so a message can point at the name.
 */
#include "engine/scene/SourceFile.h"

#include "engine/files/InputFile.h"

#include <fmt/format.h>

#include <algorithm>
#include <memory>
#include <set>
#include <sstream>

namespace engine {

std::pair<int, int> SourceFile::LineColumn(std::ptrdiff_t offset) const {
    if (lineStarts_.empty()) {
        lineStarts_.push_back(0);
        for (std::size_t i = 0; i < text.size(); ++i)
            if (text[i] == '\n') lineStarts_.push_back(i + 1);
    }
    const auto at = static_cast<std::size_t>(
        std::clamp<std::ptrdiff_t>(offset, 0, static_cast<std::ptrdiff_t>(text.size())));
    // The first start is 0 and the offset is clamped to at least 0, so upper_bound never returns
    // begin and stepping back one is valid.
    const auto it = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), at) - 1;
    return {static_cast<int>(it - lineStarts_.begin()) + 1, static_cast<int>(at - *it) + 1};
}

void Diagnostics::At(const SourceFile& file, std::ptrdiff_t offset, std::string_view what) {
    const auto [line, column] = file.LineColumn(offset);
    entries_.push_back(
        {file.path, line, column, Printable(fmt::format("{}:{}:{}: {}", file.path, line, column, what))});
}

void Diagnostics::AtFile(std::string_view path, std::string_view what) {
    entries_.push_back({std::string(path), 0, 0, Printable(fmt::format("{}: {}", path, what))});
}

void Diagnostics::AtLineColumn(std::string_view path, int line, int column, std::string_view what) {
    entries_.push_back(
        {std::string(path), line, column, Printable(fmt::format("{}:{}:{}: {}", path, line, column, what))});
}

// Orders entries by file, then line, then column. Files listed in files_ come first, the others in
// the order their first entry was added. The stable sort keeps entries at the same position in the
// order they were reported.
std::vector<std::string> Diagnostics::Lines() const {
    std::vector<std::string> files = files_;
    for (const Entry& e : entries_)
        if (std::find(files.begin(), files.end(), e.path) == files.end()) files.push_back(e.path);
    std::vector<const Entry*> sorted;
    for (const Entry& e : entries_)
        sorted.push_back(&e);
    auto fileIndex = [&](const Entry* e) {
        return std::find(files.begin(), files.end(), e->path) - files.begin();
    };
    std::stable_sort(sorted.begin(), sorted.end(), [&](const Entry* a, const Entry* b) {
        const auto fa = fileIndex(a), fb = fileIndex(b);
        if (fa != fb) return fa < fb;
        if (a->line != b->line) return a->line < b->line;
        return a->column < b->column;
    });
    std::vector<std::string> out;
    // The views point into the text of entries_, which does not change here. Of entries with
    // identical text the first is kept.
    std::set<std::string_view> seen;
    for (const Entry* e : sorted)
        if (seen.insert(e->text).second) out.push_back(e->text);
    return out;
}

bool ReadSource(const std::filesystem::path& path, SourceFile& out, Diagnostics& diag) {
    out.path = path.string();
    // Called before the read, so a file that cannot be read is passed on too.
    diag.Lead(out.path);
    if (const InputFileError error = ReadInputFile(path, out.text)) {
        diag.AtFile(out.path, fmt::format("cannot read: {}", error.what));
        return false;
    }
    return true;
}

namespace {

// JsonCpp reports "* Line 3, Column 5\n  message\n[See Line 1, Column 1 for detail.\n]" per error.
void AddParseErrors(const SourceFile& file, const std::string& report, Diagnostics& diag) {
    std::istringstream in(report);
    std::string line;
    int row = 0, col = 0;
    bool any = false;
    while (std::getline(in, line)) {
        if (line.rfind("* Line ", 0) == 0) {
            // A heading that does not parse resets row to 0, so its message lines are not reported
            // at the previous error's position.
            if (std::sscanf(line.c_str(), "* Line %d, Column %d", &row, &col) != 2) row = col = 0;
        } else if (line.rfind("  ", 0) == 0 && row > 0) {
            diag.AtLineColumn(file.path, row, col, std::string_view(line).substr(2));
            any = true;
        } else if (line.rfind("See ", 0) == 0) {
            continue;
        }
    }
    // With no message recognised, the whole report is given for the file so that the failure is
    // not silent.
    if (!any) diag.AtFile(file.path, report.empty() ? "malformed JSON" : report);
}

}  // namespace

namespace {

// Offset of the first bracket nested deeper than kMaxJsonDepth, else -1. Strings and comments are
// skipped; anything malformed is left to the parser.
std::ptrdiff_t TooDeepAt(const std::string& t) {
    int depth = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        if (c == '"') {
            // A backslash skips the character after it, so an escaped quote does not end the
            // string and brackets inside strings are not counted.
            for (++i; i < t.size() && t[i] != '"'; ++i)
                if (t[i] == '\\') ++i;
        } else if (c == '/' && i + 1 < t.size() && t[i + 1] == '/') {
            while (i < t.size() && t[i] != '\n')
                ++i;
        } else if (c == '/' && i + 1 < t.size() && t[i + 1] == '*') {
            const std::size_t end = t.find("*/", i + 2);
            // Lands on the closing slash, and the loop's own step moves past it. An unclosed
            // comment ends the scan.
            i = end == std::string::npos ? t.size() : end + 1;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth) return static_cast<std::ptrdiff_t>(i);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return -1;
}

}  // namespace

bool ParseJson(const SourceFile& file, Json::Value& out, Diagnostics& diag) {
    // Cleared here and again on failure, so the caller gets a null value rather than an old or
    // half-read one.
    out = Json::Value();
    if (const std::ptrdiff_t at = InvalidUtf8At(file.text); at >= 0) {
        diag.At(file, at, "invalid UTF-8");
        return false;
    }
    // The scan is a plain loop, so deep nesting is caught before the recursive reader sees it, and
    // with an exact position.
    if (const std::ptrdiff_t at = TooDeepAt(file.text); at >= 0) {
        diag.At(file, at, fmt::format("nested too deeply (more than {} levels)", kMaxJsonDepth));
        return false;
    }
    Json::CharReaderBuilder builder;
    builder["allowComments"] = true;
    builder["rejectDupKeys"] = true;
    builder["failIfExtra"] = true;
    // Comments are accepted in the text but not stored with the values.
    builder["collectComments"] = false;
    builder["stackLimit"] = kMaxJsonDepth + 8;
    try {
        const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        std::string errors;
        const char* begin = file.text.data();
        if (reader->parse(begin, begin + file.text.size(), &out, &errors)) return true;
        AddParseErrors(file, errors, diag);
    } catch (const Json::Exception& e) {
        // The depth check above keeps the reader's own limit out of reach; anything else it throws
        // is still a fault of the file, not of the program.
        const std::string what = e.what();
        diag.At(file, 0, what.find("stackLimit") != std::string::npos ? "nested too deeply" : what);
    }
    out = Json::Value();
    return false;
}

// Integer, unsigned and real values share the name "number", since JSON has a single number type.
const char* JsonTypeName(const Json::Value& v) {
    switch (v.type()) {
        case Json::nullValue:
            return "null";
        case Json::booleanValue:
            return "boolean";
        case Json::intValue:
        case Json::uintValue:
        case Json::realValue:
            return "number";
        case Json::stringValue:
            return "string";
        case Json::arrayValue:
            return "array";
        case Json::objectValue:
            return "object";
    }
    return "value";
}

// Steps back over spaces, the colon and the quoted key, and returns the offset of the key's
// opening quote. In {"a": 5} the value is at 6 and the result is 1. Where no colon and quote come
// before the value, as for array elements or the root, the value's own offset is returned.
std::ptrdiff_t KeyOffset(const SourceFile& file, std::ptrdiff_t valueOffset) {
    const std::string& t = file.text;
    auto i = valueOffset - 1;
    auto skipSpace = [&] {
        while (i >= 0 && (t[i] == ' ' || t[i] == '\t' || t[i] == '\n' || t[i] == '\r'))
            --i;
    };
    skipSpace();
    if (i < 0 || t[i] != ':') return valueOffset;
    --i;
    skipSpace();
    if (i < 0 || t[i] != '"') return valueOffset;
    for (--i; i >= 0; --i) {
        if (t[i] != '"') continue;
        // An odd number of backslashes before a quote means it is escaped and belongs to the key,
        // so the search goes on; an even number, zero included, marks the real opening quote.
        std::ptrdiff_t slashes = 0;
        for (auto j = i - 1; j >= 0 && t[j] == '\\'; --j)
            ++slashes;
        if (slashes % 2 == 0) return i;
    }
    return valueOffset;
}

}  // namespace engine
