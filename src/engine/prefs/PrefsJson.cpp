#include "engine/prefs/PrefsJson.h"

#include <climits>
#include <cstdint>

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
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        if (b0 == 0xE0) low = 0xA0;
        if (b0 == 0xED) high = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        if (b0 == 0xF0) low = 0x90;
        if (b0 == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (i + length > text.size()) return 0;
    if (byte(i + 1) < low || byte(i + 1) > high) return 0;
    for (std::size_t k = 2; k < length; ++k)
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
    return length;
}

void AppendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    std::optional<PrefsJsonError> Parse(PrefsValues& values) {
        SkipSpace();
        if (!Consume('{')) return Expected("'{'");
        SkipSpace();
        if (!Consume('}')) {
            for (;;) {
                if (AtEnd() || Peek() != '"') return Expected("a key in double quotes");
                std::size_t keyStart = pos_;
                std::string key;
                if (auto error = ParseString(key)) return error;
                if (values.count(key)) return Fail(keyStart, "duplicate key");
                SkipSpace();
                if (!Consume(':')) return Expected("':'");
                SkipSpace();
                int value = 0;
                if (auto error = ParseInteger(value)) return error;
                values.emplace(std::move(key), value);
                SkipSpace();
                if (Consume('}')) break;
                if (!Consume(',')) return Expected("',' or '}'");
                SkipSpace();
            }
        }
        SkipSpace();
        if (!AtEnd()) return Fail(pos_, "unexpected text after the object");
        return std::nullopt;
    }

private:
    bool AtEnd() const { return pos_ >= text_.size(); }
    char Peek() const { return text_[pos_]; }
    bool Consume(char c) {
        if (AtEnd() || Peek() != c) return false;
        ++pos_;
        return true;
    }
    void SkipSpace() {
        while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r'))
            ++pos_;
    }

    PrefsJsonError Fail(std::size_t offset, std::string message) const {
        PrefsJsonError error;
        error.message = std::move(message);
        for (std::size_t i = 0; i < offset && i < text_.size(); ++i) {
            if (text_[i] == '\n') {
                ++error.line;
                error.column = 1;
            } else {
                ++error.column;
            }
        }
        return error;
    }
    PrefsJsonError Expected(std::string_view what) const {
        return Fail(pos_, (AtEnd() ? "unexpected end of file, expected " : "expected ") + std::string(what));
    }

    std::optional<PrefsJsonError> ParseString(std::string& out) {
        std::size_t start = pos_++;
        for (;;) {
            if (AtEnd()) return Fail(start, "unterminated string");
            unsigned char c = static_cast<unsigned char>(Peek());
            if (c == '"') {
                ++pos_;
                return std::nullopt;
            }
            if (c < 0x20) return Fail(pos_, "control character in string");
            if (c == '\\') {
                if (auto error = ParseEscape(out)) return error;
                continue;
            }
            std::size_t length = Utf8SequenceLength(text_, pos_);
            if (length == 0) return Fail(pos_, "invalid UTF-8");
            out.append(text_.substr(pos_, length));
            pos_ += length;
        }
    }

    std::optional<PrefsJsonError> ParseEscape(std::string& out) {
        std::size_t start = pos_++;
        if (AtEnd()) return Fail(start, "unterminated string");
        char c = Peek();
        ++pos_;
        switch (c) {
            case '"':
                out += '"';
                return std::nullopt;
            case '\\':
                out += '\\';
                return std::nullopt;
            case '/':
                out += '/';
                return std::nullopt;
            case 'b':
                out += '\b';
                return std::nullopt;
            case 'f':
                out += '\f';
                return std::nullopt;
            case 'n':
                out += '\n';
                return std::nullopt;
            case 'r':
                out += '\r';
                return std::nullopt;
            case 't':
                out += '\t';
                return std::nullopt;
            case 'u':
                break;
            default:
                return Fail(start, "invalid escape");
        }
        std::uint32_t cp = 0;
        if (!ParseHex4(cp)) return Fail(start, "invalid \\u escape");
        if (cp >= 0xDC00 && cp <= 0xDFFF) return Fail(start, "unpaired surrogate");
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            std::uint32_t low = 0;
            if (!Consume('\\') || !Consume('u') || !ParseHex4(low) || low < 0xDC00 || low > 0xDFFF)
                return Fail(start, "unpaired surrogate");
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
        AppendUtf8(out, cp);
        return std::nullopt;
    }

    bool ParseHex4(std::uint32_t& cp) {
        if (pos_ + 4 > text_.size()) return false;
        cp = 0;
        for (int k = 0; k < 4; ++k) {
            char h = text_[pos_++];
            int digit;
            if (h >= '0' && h <= '9')
                digit = h - '0';
            else if (h >= 'a' && h <= 'f')
                digit = h - 'a' + 10;
            else if (h >= 'A' && h <= 'F')
                digit = h - 'A' + 10;
            else
                return false;
            cp = cp * 16 + static_cast<std::uint32_t>(digit);
        }
        return true;
    }

    std::optional<PrefsJsonError> ParseInteger(int& value) {
        std::size_t start = pos_;
        bool negative = Consume('-');
        auto isDigit = [&] { return !AtEnd() && Peek() >= '0' && Peek() <= '9'; };
        if (!isDigit()) return AtEnd() ? Expected("integer") : Fail(start, "expected integer");
        std::int64_t magnitude = 0;
        bool tooLarge = false;
        if (Consume('0')) {
            // A leading zero must stand alone.
            if (isDigit()) return Fail(start, "expected integer");
        } else {
            while (isDigit()) {
                magnitude = magnitude * 10 + (Peek() - '0');
                if (magnitude > std::int64_t{INT_MAX} + 1) {
                    tooLarge = true;
                    magnitude = std::int64_t{INT_MAX} + 1;
                }
                ++pos_;
            }
        }
        if (!AtEnd() && (Peek() == '.' || Peek() == 'e' || Peek() == 'E'))
            return Fail(start, "expected integer");
        std::int64_t v = negative ? -magnitude : magnitude;
        if (tooLarge || v < INT_MIN || v > INT_MAX) return Fail(start, "integer out of range");
        value = static_cast<int>(v);
        return std::nullopt;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

void AppendQuoted(std::string& out, std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    for (char ch : text) {
        unsigned char c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    out += "\\u00";
                    out += hex[c >> 4];
                    out += hex[c & 0xF];
                } else {
                    out += ch;  // UTF-8 stays as it is, readable
                }
        }
    }
    out += '"';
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
    values.clear();
    auto error = Parser(text).Parse(values);
    if (error) values.clear();
    return error;
}

std::string WritePrefsJson(const PrefsValues& values) {
    std::string out = "{";
    bool first = true;
    for (const auto& [key, value] : values) {
        if (!IsValidUtf8(key)) continue;
        out += first ? "\n  " : ",\n  ";
        first = false;
        AppendQuoted(out, key);
        out += ": ";
        out += std::to_string(value);
    }
    out += first ? "}\n" : "\n}\n";
    return out;
}

}  // namespace engine
