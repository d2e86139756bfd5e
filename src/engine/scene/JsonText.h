#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace engine {

// JSON as we write it: members keep the order they were added in (field order, not sorted), and
// numbers keep the text they were given (floats as their shortest exact form).
class JsonText {
public:
    enum class Kind { Null, Bool, Number, String, Array, Object };

    static JsonText Null() { return JsonText(Kind::Null); }
    static JsonText Bool(bool b) {
        JsonText j(Kind::Bool);
        j.text_ = b ? "true" : "false";
        return j;
    }
    static JsonText Int(std::int64_t v);
    // Shortest text that reads back as the same float (or double); NaN and infinities as the strings "NaN",
    // "Infinity", "-Infinity".
    static JsonText Float(float v);
    static JsonText Double(double v);
    static JsonText String(std::string s) {
        JsonText j(Kind::String);
        j.text_ = std::move(s);
        return j;
    }
    static JsonText Array() { return JsonText(Kind::Array); }
    static JsonText Object() { return JsonText(Kind::Object); }

    Kind GetKind() const { return kind_; }
    // Appends to an array.
    JsonText& Add(JsonText value) {
        items_.emplace_back(std::string(), std::move(value));
        return items_.back().second;
    }
    // Appends a member to an object.
    JsonText& Set(std::string key, JsonText value) {
        items_.emplace_back(std::move(key), std::move(value));
        return items_.back().second;
    }
    bool Empty() const { return items_.empty(); }

    // Two-space indents; arrays holding only scalars stay on one line. Ends with a newline.
    std::string Print() const;

private:
    explicit JsonText(Kind kind) : kind_(kind) {}
    void PrintTo(std::string& out, int indent) const;
    bool IsScalar() const { return kind_ != Kind::Array && kind_ != Kind::Object; }

    Kind kind_;
    std::string text_;
    std::vector<std::pair<std::string, JsonText>> items_;
};

}  // namespace engine
