/*
 * Turns the text of the preferences file into a map of integers and back. Reading takes several
 * passes: JsonCpp parses the text, the root must be an object, FindComment() scans the raw text,
 * and CheckMember() uses the offsets JsonCpp keeps in its values to inspect the source of a key
 * and its number. The first problem found ends the parse with a line and column and an empty map.
 * Writing goes through JsonText. IsValidUtf8() serves both directions, and FilePrefs uses it to
 * spot keys that cannot be stored.
 */
#include "engine/prefs/PrefsJson.h"

#include <json/json.h>

#include <cstdio>
#include <memory>
#include <utility>

#include "engine/scene/JsonText.h"

namespace engine {

namespace {

// Length of the well-formed UTF-8 sequence starting at text[i], or 0 (overlong forms, surrogates and
// code points past U+10FFFF are rejected).
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char b0 = byte(i);
    if (b0 < 0x80) return 1;
    std::size_t length;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    // Lead bytes 0xC0 and 0xC1 are left out because they could only encode ASCII in overlong form.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        // E0 followed by less than A0 would be overlong, and ED followed by more than 9F would be
        // a surrogate (U+D800 to U+DFFF).
        if (b0 == 0xE0) low = 0xA0;
        if (b0 == 0xED) high = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        // F0 followed by less than 90 would be overlong; F4 followed by more than 8F would pass
        // U+10FFFF.
        if (b0 == 0xF0) low = 0x90;
        if (b0 == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is invalid; this test must precede the reads of
    // the later bytes.
    if (i + length > text.size()) return 0;
    if (byte(i + 1) < low || byte(i + 1) > high) return 0;
    // The second byte has passed its narrower range already; the others just need the form
    // 10xxxxxx. E2 82 AC, for one, gives length 3.
    for (std::size_t k = 2; k < length; ++k)
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
    return length;
}

// Position of a byte offset, 1-based, columns in bytes.
PrefsJsonError At(std::string_view text, std::size_t offset, std::string message) {
    PrefsJsonError error;
    error.message = std::move(message);
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++error.line;
            error.column = 1;
        } else {
            ++error.column;
        }
    }
    return error;
}

// JsonCpp reports "* Line 3, Column 5\n  message\n..."; the first error is the one that stopped it.
PrefsJsonError FromReport(const std::string& report) {
    PrefsJsonError error;
    int line = 0, column = 0;
    const std::size_t newline = report.find('\n');
    if (std::sscanf(report.c_str(), "* Line %d, Column %d", &line, &column) == 2 &&
        newline != std::string::npos) {
        error.line = static_cast<std::size_t>(line);
        error.column = static_cast<std::size_t>(column);
        const std::size_t end = report.find('\n', newline + 1);
        error.message =
            report.substr(newline + 3, end == std::string::npos ? std::string::npos : end - newline - 3);
    } else {
        error.message = report.empty() ? "malformed JSON" : report;
    }
    return error;
}

// Where the key of the member whose value starts at `valueStart` begins (its opening quote), and
// where it ends (its closing quote).
std::pair<std::size_t, std::size_t> KeySpan(std::string_view text, std::size_t valueStart) {
    // Walks back over blanks, the colon and more blanks to the closing quote, then on to the
    // opening one. In {"a": 1} the value starts at 6 and the result is {1, 3}.
    std::size_t i = valueStart;
    auto back = [&] {
        while (i > 0 &&
               (text[i - 1] == ' ' || text[i - 1] == '\t' || text[i - 1] == '\n' || text[i - 1] == '\r'))
            --i;
    };
    back();
    if (i > 0 && text[i - 1] == ':') --i;
    back();
    const std::size_t close = i > 0 ? i - 1 : 0;
    for (std::size_t k = close; k-- > 0;) {
        if (text[k] != '"') continue;
        // A quote after an odd number of backslashes is escaped and belongs to the key, so the
        // search goes on.
        std::size_t slashes = 0;
        for (std::size_t j = k; j > 0 && text[j - 1] == '\\'; --j)
            ++slashes;
        if (slashes % 2 == 0) return {k, close};
    }
    return {0, close};
}

// JsonCpp skips some comments even when told not to allow them.
std::optional<PrefsJsonError> FindComment(std::string_view text) {
    // JSON has no use for a slash outside a string, so the first one found there must begin a
    // comment. Inside strings the character after a backslash is skipped, so that \" does not end
    // the string early.
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '/') {
            return At(text, i, "comments are not allowed");
        }
    }
    return std::nullopt;
}

// What JSON allows but our files never hold, and what JsonCpp lets through: raw control
// characters and invalid UTF-8 in a key, numbers that are not plain integers.
std::optional<PrefsJsonError> CheckMember(std::string_view text, const std::string& key,
                                          const Json::Value& value) {
    const auto start = static_cast<std::size_t>(value.getOffsetStart());
    const auto limit = static_cast<std::size_t>(value.getOffsetLimit());
    const auto [open, close] = KeySpan(text, start);
    // Reads four hex digits at `at`. Too few before the closing quote, or a wrong digit, gives
    // ~0u, which lies outside both surrogate ranges.
    auto hex4 = [&](std::size_t at) {
        unsigned cp = 0;
        if (at + 4 > close) return ~0u;
        for (std::size_t k = at; k < at + 4; ++k) {
            const char h = text[k];
            const unsigned digit = h >= '0' && h <= '9'   ? static_cast<unsigned>(h - '0')
                                   : h >= 'a' && h <= 'f' ? static_cast<unsigned>(h - 'a' + 10)
                                   : h >= 'A' && h <= 'F' ? static_cast<unsigned>(h - 'A' + 10)
                                                          : 16u;
            if (digit > 15) return ~0u;
            cp = cp * 16 + digit;
        }
        return cp;
    };
    // Checks the key as written in the file, between its quotes, because the decoded key no longer
    // shows how it was escaped.
    for (std::size_t i = open + 1; i < close;) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20) return At(text, i, "control character in string");
        if (c == '\\') {
            // JsonCpp pairs a high surrogate with any escape after it.
            if (text[i + 1] == 'u') {
                const unsigned cp = hex4(i + 2);
                const bool high = cp >= 0xD800 && cp <= 0xDBFF, low = cp >= 0xDC00 && cp <= 0xDFFF;
                if (low) return At(text, i, "unpaired surrogate");
                if (high) {
                    const unsigned next = text.substr(i + 6, 2) == "\\u" ? hex4(i + 8) : ~0u;
                    if (!(next >= 0xDC00 && next <= 0xDFFF)) return At(text, i, "unpaired surrogate");
                    i += 6;
                }
                i += 6;
            } else {
                i += 2;
            }
            continue;
        }
        const std::size_t length = Utf8SequenceLength(text, i);
        if (length == 0) return At(text, i, "invalid UTF-8");
        i += length;
    }
    if (!IsValidUtf8(key)) return At(text, open + 1, "invalid UTF-8");  // an escaped lone surrogate
    // The number is judged by its source text, as isInt() also accepts a real with a whole value:
    // 1e2 has to fail here. 0 and -12 pass, while 007 and -01 fail on the leading zero.
    const std::string_view token = text.substr(start, limit - start);
    const std::size_t digits = token.starts_with('-') ? 1 : 0;
    const bool plain = value.isNumeric() && token.size() > digits &&
                       token.find_first_not_of("0123456789", digits) == std::string_view::npos;
    // A leading zero must stand alone.
    if (!plain || (token[digits] == '0' && token.size() > digits + 1))
        return At(text, start, "expected integer");
    // 2147483648 is one too many for a 32-bit int. Without this test asInt() would throw in
    // ParsePrefsJson().
    if (!value.isInt()) return At(text, start, "integer out of range");
    return std::nullopt;
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = Utf8SequenceLength(text, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

std::optional<PrefsJsonError> ParsePrefsJson(std::string_view text, PrefsValues& values) {
    // Cleared up front, so the early returns below leave the map empty.
    values.clear();
    Json::CharReaderBuilder builder;
    // Strict mode comes first, as it fills in the settings that the next lines adjust. With
    // skipBom off, a byte order mark is a syntax error.
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    builder["skipBom"] = false;
    builder["collectComments"] = false;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value doc;
    std::string report;
    try {
        if (!reader->parse(text.data(), text.data() + text.size(), &doc, &report)) return FromReport(report);
    } catch (const Json::Exception&) {
        // Only nesting past the reader's stack limit throws; JsonCpp does not say where.
        return At(text, 0, "nested too deeply");
    }
    if (!doc.isObject()) return At(text, static_cast<std::size_t>(doc.getOffsetStart()), "expected '{'");
    // Has to run before CheckMember(), because KeySpan() steps over blanks only and a comment
    // between key and value would mislead it.
    if (auto error = FindComment(text)) return error;
    // JsonCpp iterates in key order, not file order, so of two bad members the one with the
    // smaller key is reported. Members accepted before it are dropped again.
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        if (auto error = CheckMember(text, it.name(), *it)) {
            values.clear();
            return error;
        }
        values.emplace(it.name(), it->asInt());
    }
    return std::nullopt;
}

std::string WritePrefsJson(const PrefsValues& values) {
    JsonText doc = JsonText::Object();
    // Skipped keys remain in the caller's map; leaving them out here does not fail the write.
    for (const auto& [key, value] : values)
        if (IsValidUtf8(key)) doc.Set(key, JsonText::Int(value));
    return doc.Print();
}

}  // namespace engine
