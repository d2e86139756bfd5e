/*
 * Builds JSON number nodes and turns a finished tree into text. The number factories settle the
 * text when the value is made, so printing copies it unchanged. Print starts a recursive PrintTo
 * at indent 0, which appends to one shared string and goes two spaces deeper per level. Strings
 * and member names stay raw in the tree and are escaped at that point.
 */
#include "engine/scene/JsonText.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace engine {

namespace {

// Keeps negative zero a float on the way back (JsonCpp reads "-0" as the integer 0).
std::string MarkNegativeZero(std::string text, bool negativeZero) {
    // A dot or exponent already makes the text read as a real, so the suffix is added just to a
    // bare integer form: "-0" becomes "-0.0".
    if (negativeZero && text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

void Escape(std::string& out, const std::string& s) {
    out += '"';
    for (char c : s) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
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
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            default:
                // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be
                // negative, count as below 0x20 and be escaped. Bytes from 0x20 up pass through
                // unchanged.
                if (static_cast<unsigned char>(c) < 0x20)
                    out += fmt::format("\\u{:04x}", static_cast<unsigned char>(c));
                else
                    out += c;
        }
    }
    out += '"';
}

}  // namespace

JsonText JsonText::Int(std::int64_t v) {
    JsonText j(Kind::Number);
    j.text_ = std::to_string(v);
    return j;
}

namespace {
JsonText NonFinite(double v) {
    // NaN is tested first because v > 0 is false for it, which would give "-Infinity".
    return JsonText::String(std::isnan(v) ? "NaN" : v > 0 ? "Infinity" : "-Infinity");
}
}  // namespace

JsonText JsonText::Float(float v) {
    if (!std::isfinite(v)) return NonFinite(v);
    JsonText j(Kind::Number);
    // Files are read as doubles and narrowed; keep the shortest text that survives that trip.
    auto survives = [v](const std::string& t) {
        return static_cast<float>(std::strtod(t.c_str(), nullptr)) == v;
    };
    std::string text = fmt::format("{}", v);
    // The shortest float text can miss when it is rounded to double first and to float second. The
    // retry adds significant digits from 9 up to 17 and stops at the first text that comes back as
    // v; 17 digits identify a double exactly, and a float fits in a double.
    for (int digits = 9; !survives(text) && digits <= 17; ++digits)
        text = fmt::format("{:.{}g}", v, digits);
    j.text_ = MarkNegativeZero(std::move(text), v == 0 && std::signbit(v));
    return j;
}

JsonText JsonText::Double(double v) {
    if (!std::isfinite(v)) return NonFinite(v);
    JsonText j(Kind::Number);
    j.text_ = MarkNegativeZero(fmt::format("{}", v), v == 0 && std::signbit(v));
    return j;
}

std::string JsonText::Print() const {
    std::string out;
    PrintTo(out, 0);
    out += '\n';
    return out;
}

void JsonText::PrintTo(std::string& out, int indent) const {
    switch (kind_) {
        case Kind::Null:
            out += "null";
            return;
        case Kind::Bool:
        case Kind::Number:
            out += text_;
            return;
        case Kind::String:
            Escape(out, text_);
            return;
        case Kind::Array:
        case Kind::Object:
            break;
    }
    const bool object = kind_ == Kind::Object;
    if (items_.empty()) {
        out += object ? "{}" : "[]";
        return;
    }
    // Arrays start as candidates for one line and lose that on a nested array or object: [1, 2]
    // stays inline, [[1], 2] is spread out.
    bool inline_ = !object;
    for (const auto& item : items_)
        if (!item.second.IsScalar()) inline_ = false;
    out += object ? '{' : '[';
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (inline_) {
            if (i) out += ", ";
        } else {
            out += i ? ",\n" : "\n";
            out.append(static_cast<std::size_t>(indent + 2), ' ');
        }
        if (object) {
            Escape(out, items_[i].first);
            out += ": ";
        }
        items_[i].second.PrintTo(out, indent + 2);
    }
    if (!inline_) {
        out += '\n';
        out.append(static_cast<std::size_t>(indent), ' ');
    }
    out += object ? '}' : ']';
}

}  // namespace engine
