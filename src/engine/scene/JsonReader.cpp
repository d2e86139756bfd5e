/*
 * Reads typed fields from a parsed JSON object and reports each mismatch at its place in the
 * source; a missing field leaves the caller's value alone. Begin sets up a stack of frames,
 * BeginRecord and BeginList push onto it, and their End calls pop. Field reads go through Next,
 * which looks in the top frame and claims the key it finds, so that closing an object can report
 * the keys nobody claimed. References to nodes and components are only checked for shape here and
 * queued to be resolved later.
 */
#include "engine/scene/JsonReader.h"
#include <limits>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Integers are tried first so that large ones print in full, not rounded through a double. JsonCpp
// counts 2.0 as an integer too, so it prints as 2.
std::string NumberText(const Json::Value& v) {
    if (v.isInt64()) return std::to_string(v.asInt64());
    if (v.isUInt64()) return std::to_string(v.asUInt64());
    return fmt::format("{}", v.asDouble());
}

// JSON has no infinities; files spell them "Infinity" / "-Infinity" (a part that takes any
// amount of damage in one hit has MaxDamage Infinity), and "NaN" for completeness.
bool NonFinite(const Json::Value& v, double& out) {
    // When this returns false, `out` is untouched; Double relies on that by passing the caller's
    // value directly.
    if (!v.isString()) return false;
    const std::string s = v.asString();
    if (s == "Infinity")
        out = std::numeric_limits<double>::infinity();
    else if (s == "-Infinity")
        out = -std::numeric_limits<double>::infinity();
    else if (s == "NaN")
        out = std::numeric_limits<double>::quiet_NaN();
    else
        return false;
    return true;
}

// Fails when a finite double is too large for a float, as 1e39 is, and leaves `out` alone.
// Infinity and NaN pass through.
bool NarrowFloat(double d, float& out) {
    const auto f = static_cast<float>(d);
    if (std::isinf(f) && !std::isinf(d)) return false;
    out = f;
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "#ff8000" gives 1, 128/255 (about 0.502) and 0, with alpha left at 1; two more digits set alpha.
// `out` is written only once all digits are good.
bool ParseHexColor(std::string_view s, host::Color& out) {
    if (s.size() != 7 && s.size() != 9) return false;
    if (s[0] != '#') return false;
    float channels[4] = {0, 0, 0, 1};
    // Starts past the '#' and takes two digits per channel; the length test above means s[i + 1]
    // exists.
    for (std::size_t i = 1, c = 0; i < s.size(); i += 2, ++c) {
        const int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
        if (hi < 0 || lo < 0) return false;
        channels[c] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    out = {channels[0], channels[1], channels[2], channels[3]};
    return true;
}

}  // namespace

// Keeps pointers to `file` and `object`, so both must outlive the reading up to End. Starting
// again discards frames left from an earlier object.
void JsonReader::Begin(const SourceFile& file, const Json::Value& object, std::string_view label,
                       std::string_view separator, std::initializer_list<std::string_view> reserved) {
    file_ = &file;
    label_.assign(label);
    separator_ = separator;
    frames_.clear();
    matched_.clear();
    frames_.push_back({&object, false, 0, {}, -1, 0});
    for (std::string_view key : reserved)
        if (object.find(key.data(), key.data() + key.size())) matched_.push_back(key);
}

// Reports the outermost object's unclaimed keys, so it must come after all its fields are read.
// Without a Begin it does nothing.
void JsonReader::End() {
    if (!frames_.empty()) CheckUnknown(frames_.front());
    frames_.clear();
    matched_.clear();
}

// Looks without claiming: a key seen only through here is still reported as unknown. Inside a list
// there are no names, so the result is null.
const Json::Value* JsonReader::Member(std::string_view name) const {
    const Frame& f = frames_.back();
    return f.list ? nullptr : f.value->find(name.data(), name.data() + name.size());
}

// Joins the open frames into a readable path. With label "Car" and separator ".", reading "radius"
// in the third record of the list "wheels" gives "Car.wheels[2].radius".
std::string JsonReader::FieldPath(std::string_view name) const {
    std::string path = label_;
    for (std::size_t i = 1; i < frames_.size(); ++i) {
        // An index of 0 or more marks a frame opened as a list element, which is named by position
        // instead of by key.
        if (frames_[i].index >= 0)
            path += fmt::format("[{}]", frames_[i].index);
        else
            path.append(i == 1 ? separator_ : ".").append(frames_[i].key);
    }
    const Frame& top = frames_.back();
    if (top.list)
        path.append(fmt::format("[{}]", top.next == 0 ? 0 : top.next - 1)).append(name);
    else if (!name.empty())
        path.append(frames_.size() == 1 ? separator_ : ".").append(name);
    return path;
}

void JsonReader::Fail(const Json::Value& at, std::string_view name, std::string_view what) {
    diag_.At(*file_, at, fmt::format("{}: {}", FieldPath(name), what));
}

// In a list the name is ignored and the next element is handed out, or null past the end. In an
// object the key is claimed when found. The name is kept as a view, so its text must last until
// the frame closes, and a field should be read once only: a second claim would throw off the count
// in CheckUnknown.
const Json::Value* JsonReader::Next(std::string_view name) {
    Frame& f = frames_.back();
    if (f.list) return f.next < f.value->size() ? &(*f.value)[f.next++] : nullptr;
    const Json::Value* v = f.value->find(name.data(), name.data() + name.size());
    if (v) matched_.push_back(name);
    return v;
}

void JsonReader::CheckUnknown(const Frame& frame) {
    // Cheap test for the usual case: with as many claims as members, nothing can be left over.
    // Claims from matchedBegin on belong to this frame, since EndRecord has removed those of
    // closed inner records.
    if (frame.list || matched_.size() - frame.matchedBegin >= frame.value->size()) return;
    // Only on the error path: find the unclaimed keys and report them in file order.
    std::vector<std::pair<std::ptrdiff_t, std::string>> unknown;
    const auto first = matched_.begin() + static_cast<std::ptrdiff_t>(frame.matchedBegin);
    for (auto it = frame.value->begin(); it != frame.value->end(); ++it) {
        std::string key = it.name();
        if (std::find(first, matched_.end(), key) == matched_.end())
            unknown.emplace_back(KeyOffset(*file_, (*it).getOffsetStart()), std::move(key));
    }
    // JsonCpp walks members in key order; sorting by offset restores the order in the file.
    std::sort(unknown.begin(), unknown.end());
    for (const auto& [offset, key] : unknown)
        diag_.At(*file_, offset, FieldPath(key) + ": unknown field");
}

void JsonReader::Bool(std::string_view name, bool& value) {
    const Json::Value* v = Next(name);
    if (!v) return;
    if (v->isBool())
        value = v->asBool();
    else
        Fail(*v, name, fmt::format("expected boolean, got {}", JsonTypeName(*v)));
}

// Takes whole numbers within min..max, both included. JsonCpp counts 3.0 as an integer, so it is
// accepted, while 3.5 is reported as not one.
void JsonReader::Int(std::string_view name, std::int64_t& value, std::int64_t min, std::int64_t max) {
    const Json::Value* v = Next(name);
    if (!v) return;
    if (v->isInt64()) {
        const std::int64_t x = v->asInt64();
        if (x < min || x > max)
            Fail(*v, name, fmt::format("{} is out of range ({}..{})", x, min, max));
        else
            value = x;
    } else if (v->isUInt64()) {
        Fail(*v, name, fmt::format("{} is out of range ({}..{})", v->asUInt64(), min, max));
    } else if (v->isNumeric()) {
        Fail(*v, name, fmt::format("expected integer, got {}", NumberText(*v)));
    } else {
        Fail(*v, name, fmt::format("expected integer, got {}", JsonTypeName(*v)));
    }
}

void JsonReader::Float(std::string_view name, float& value) {
    const Json::Value* v = Next(name);
    if (!v) return;
    double special;
    // The spelled-out infinities and NaN are tried before the number test, because they arrive as
    // strings.
    if (NonFinite(*v, special))
        value = static_cast<float>(special);
    else if (!v->isNumeric())
        Fail(*v, name, fmt::format("expected number, got {}", JsonTypeName(*v)));
    else if (!NarrowFloat(v->asDouble(), value))
        Fail(*v, name, fmt::format("{} is out of range for a float", NumberText(*v)));
}

void JsonReader::Double(std::string_view name, double& value) {
    const Json::Value* v = Next(name);
    if (!v) return;
    if (NonFinite(*v, value)) return;
    if (v->isNumeric())
        value = v->asDouble();
    else
        Fail(*v, name, fmt::format("expected number, got {}", JsonTypeName(*v)));
}

void JsonReader::String(std::string_view name, std::string& value) {
    const Json::Value* v = Next(name);
    if (!v) return;
    const char* begin = nullptr;
    const char* end = nullptr;
    // Copying between the two pointers keeps NUL characters inside the text, which a C string
    // would cut at.
    if (v->isString() && v->getString(&begin, &end))
        value.assign(begin, end);
    else if (v->isString())
        value.clear();
    else
        Fail(*v, name, fmt::format("expected string, got {}", JsonTypeName(*v)));
}

void JsonReader::Enum(std::string_view name, std::int64_t& value, const host::EnumInfo& info) {
    const Json::Value* v = Next(name);
    if (!v) return;
    if (v->isString()) {
        const char* begin = nullptr;
        const char* end = nullptr;
        v->getString(&begin, &end);
        const std::string_view text(begin, static_cast<std::size_t>(end - begin));
        if (auto x = info.ValueOf(text)) {
            value = *x;
            return;
        }
        // The message lists each name the enum declares, so a misspelling can be put right from
        // the log alone.
        std::string names;
        for (const auto& e : info.Entries())
            names.append(names.empty() ? "" : ", ").append(e.name);
        Fail(*v, name, fmt::format("unknown {} '{}' (expected {})", info.TypeName(), text, names));
    } else if (v->isInt64()) {
        // A number is taken only if it is one the enum declares: anything else would reach code
        // that switches over the declared values.
        const std::int64_t x = v->asInt64();
        if (info.NameOf(x).empty())
            Fail(*v, name, fmt::format("{} is not a {} value", x, info.TypeName()));
        else
            value = x;
    } else {
        Fail(*v, name, fmt::format("expected {} name, got {}", info.TypeName(), JsonTypeName(*v)));
    }
}

// Reads exactly `count` numbers, or reports the first problem and leaves `out` untouched. Floats,
// Rotation, ColorValue and CurveValue share it, and `expected` is the shape their messages show.
bool JsonReader::NumbersOf(const Json::Value& v, std::string_view name, float* out, int count,
                           const char* expected) {
    if (!v.isArray() || v.size() != static_cast<Json::ArrayIndex>(count)) {
        if (v.isArray())
            Fail(v, name,
                 fmt::format("expected {}, got {} element{}", expected, v.size(), v.size() == 1 ? "" : "s"));
        else
            Fail(v, name, fmt::format("expected {}, got {}", expected, JsonTypeName(v)));
        return false;
    }
    // Room for four, so callers must not ask for more. Values gather here first so that a bad last
    // element cannot leave `out` half changed.
    float tmp[4];
    for (int i = 0; i < count; ++i) {
        const Json::Value& e = v[static_cast<Json::ArrayIndex>(i)];
        double special;
        if (NonFinite(e, special)) {
            tmp[i] = static_cast<float>(special);
            continue;
        }
        if (!e.isNumeric()) {
            // Reported at the element itself and named by position, as in "offset[1]".
            Fail(e, fmt::format("{}[{}]", name, i), fmt::format("expected number, got {}", JsonTypeName(e)));
            return false;
        }
        if (!NarrowFloat(e.asDouble(), tmp[i])) {
            Fail(e, fmt::format("{}[{}]", name, i),
                 fmt::format("{} is out of range for a float", NumberText(e)));
            return false;
        }
    }
    std::copy(tmp, tmp + count, out);
    return true;
}

void JsonReader::Floats(std::string_view name, float* values, int count) {
    const Json::Value* v = Next(name);
    if (!v) return;
    // Indexed by `count`: 2, 3 and 4 have a shape to show. The clamp below guards only this
    // lookup.
    static const char* const expected[] = {"", "", "[x, y]", "[x, y, z]", "[x, y, z, w]"};
    NumbersOf(*v, name, values, count, expected[std::clamp(count, 0, 4)]);
}

void JsonReader::Rotation(std::string_view name, host::Quaternion& value) {
    const Json::Value* v = Next(name);
    if (!v) return;
    float f[4];
    if (v->isObject()) {
        const Json::Value* euler = v->find("euler", "euler" + 5);
        // The object form must hold "euler" and nothing else. {"euler": [0, 90, 0], "w": 1} drops
        // through to the error at the end.
        if (euler && v->size() == 1) {
            if (NumbersOf(*euler, name, f, 3, "euler [x, y, z] in degrees"))
                value = host::Quaternion::Euler(f[0], f[1], f[2]);
            return;
        }
    } else if (v->isArray()) {
        // The four numbers are stored as written; they are not normalized here.
        if (NumbersOf(*v, name, f, 4, "[x, y, z, w]")) value = {f[0], f[1], f[2], f[3]};
        return;
    }
    Fail(*v, name,
         fmt::format("expected [x, y, z, w] or {{\"euler\": [x, y, z]}}, got {}", JsonTypeName(*v)));
}

// Accepts a hex string or an array of three or four numbers. Array values are taken as they stand
// and not divided by 255, so [1, 0.5, 0] is the counterpart of "#ff8000".
void JsonReader::ColorValue(std::string_view name, host::Color& value) {
    const Json::Value* v = Next(name);
    if (!v) return;
    if (v->isString()) {
        const std::string s = v->asString();
        if (!ParseHexColor(s, value))
            Fail(*v, name, fmt::format("'{}' is not a colour (\"#rrggbb\" or \"#rrggbbaa\")", s));
        return;
    }
    if (v->isArray() && (v->size() == 3 || v->size() == 4)) {
        // Alpha starts at 1 and stays there when only three numbers are given.
        float f[4] = {0, 0, 0, 1};
        if (NumbersOf(*v, name, f, static_cast<int>(v->size()),
                      v->size() == 3 ? "[r, g, b]" : "[r, g, b, a]"))
            value = {f[0], f[1], f[2], f[3]};
        return;
    }
    if (v->isArray())
        Fail(*v, name, fmt::format("expected [r, g, b] or [r, g, b, a], got {} elements", v->size()));
    else
        Fail(*v, name,
             fmt::format("expected [r, g, b], [r, g, b, a] or \"#rrggbb\", got {}", JsonTypeName(*v)));
}

// Replaces the curve only if the whole array is good. Reading goes on after a bad key, so one pass
// reports the faults in all of them.
void JsonReader::CurveValue(std::string_view name, host::Curve& value) {
    const Json::Value* v = Next(name);
    if (!v) return;
    if (!v->isArray()) {
        Fail(*v, name, fmt::format("expected an array of keys, got {}", JsonTypeName(*v)));
        return;
    }
    std::vector<host::Keyframe> keys;
    keys.reserve(v->size());
    bool ok = true;
    const std::string keyName = std::string(name);
    for (Json::ArrayIndex i = 0; i < v->size(); ++i) {
        const Json::Value& k = (*v)[i];
        const std::string at = fmt::format("{}[{}]", keyName, i);
        host::Keyframe key;
        if (k.isArray() && (k.size() == 2 || k.size() == 4)) {
            // A two-number key leaves both tangents at 0: [0.5, 2] is time 0.5, value 2, flat on
            // either side.
            float f[4] = {0, 0, 0, 0};
            if (!NumbersOf(k, at, f, static_cast<int>(k.size()),
                           k.size() == 2 ? "[time, value]" : "[time, value, inTangent, outTangent]")) {
                ok = false;
                continue;
            }
            key = {f[0], f[1], f[2], f[3]};
        } else if (k.isObject()) {
            static constexpr std::string_view names[] = {"time", "value", "inTangent", "outTangent"};
            // Runs parallel to `names`: entry n is where the number called names[n] goes. A
            // tangent left out keeps the default of a new Keyframe.
            float* slots[] = {&key.time, &key.value, &key.inTangent, &key.outTangent};
            unsigned found = 0;
            for (int n = 0; n < 4; ++n) {
                const Json::Value* e = k.find(names[n].data(), names[n].data() + names[n].size());
                if (!e) continue;
                ++found;
                if (!e->isNumeric() || !NarrowFloat(e->asDouble(), *slots[n])) {
                    Fail(*e, fmt::format("{}.{}", at, names[n]),
                         fmt::format("expected number, got {}", JsonTypeName(*e)));
                    ok = false;
                }
            }
            // Fewer known names than members means there are extra keys, so the slower search for
            // them runs only then.
            if (found != k.size()) {
                for (auto it = k.begin(); it != k.end(); ++it)
                    if (std::find(std::begin(names), std::end(names), it.name()) == std::end(names)) {
                        diag_.At(*file_, KeyOffset(*file_, (*it).getOffsetStart()),
                                 fmt::format("{}.{}: unknown field", FieldPath(at), it.name()));
                        ok = false;
                    }
            }
            // Tangents may be left out, but a key without a time or a value has no place on the
            // curve.
            if (!k.isMember("time") || !k.isMember("value")) {
                Fail(k, at, "a key needs \"time\" and \"value\"");
                ok = false;
            }
        } else {
            Fail(k, at,
                 fmt::format(
                     "expected [time, value, inTangent, outTangent] or {{\"time\": t, \"value\": v}}, got {}",
                     JsonTypeName(k)));
            ok = false;
            continue;
        }
        // A key with a fault may still be added here; `ok` is false by then, so the list is thrown
        // away.
        keys.push_back(key);
    }
    if (ok) value.SetKeys(std::move(keys));
}

// Checks only the shape of a reference, not that its target exists. A bare string passes, as does
// {"node": "door", "component": "Hinge", "index": 1} when `component` is true; for a node
// reference the last two keys are unknown. It goes on after a fault, so several in one object are
// all reported.
bool JsonReader::ReadReference(const Json::Value& v, std::string_view name, bool component) {
    if (v.isString()) return true;
    if (!v.isObject()) {
        Fail(v, name,
             fmt::format("expected a reference (\"id\", {{\"node\": \"id\"}} or null), got {}",
                         JsonTypeName(v)));
        return false;
    }
    bool ok = true;
    const Json::Value* node = v.find("node", "node" + 4);
    if (!node || !node->isString()) {
        // A "node" of the wrong type is reported where it stands, a missing one at the object that
        // lacks it.
        Fail(node ? *node : v, name,
             node ? fmt::format("expected a node id or path, got {}", JsonTypeName(*node))
                  : std::string("a reference needs \"node\""));
        ok = false;
    }
    for (auto it = v.begin(); it != v.end(); ++it) {
        const std::string key = it.name();
        if (key == "node") continue;
        if (component && key == "component") {
            if (!(*it).isString()) {
                Fail(*it, name, fmt::format("expected a component type name, got {}", JsonTypeName(*it)));
                ok = false;
            }
        } else if (component && key == "index") {
            if (!(*it).isInt64() || (*it).asInt64() < 0) {
                Fail(*it, name, "expected a component index (0, 1, ...)");
                ok = false;
            }
        } else {
            diag_.At(*file_, KeyOffset(*file_, (*it).getOffsetStart()),
                     fmt::format("{}: unknown key '{}' in a reference", FieldPath(name), key));
            ok = false;
        }
    }
    return ok;
}

// A null clears the reference at once. Anything else is queued, since the node it names may not
// have been built yet.
void JsonReader::NodeRef(std::string_view name, host::Ref<host::Node>& value) {
    const Json::Value* v = Next(name);
    if (!v) return;
    if (v->isNull()) {
        value.Reset();
        return;
    }
    if (!ReadReference(*v, name, false)) return;
    if (refs_) {
        // The entry keeps the addresses of the JSON value and of the caller's reference, so both
        // must stay in place until the queue is worked off. The path is built now because the
        // frames it comes from will be gone by then.
        PendingRef r{file_, v, FieldPath(name), &value, std::nullopt};
        refs_->push_back(std::move(r));
    } else {
        Fail(*v, name, "references cannot be used here");
    }
}

// Works as NodeRef does, but through a slot: the component's type is not known here, so clearing
// goes through the slot's own `set`, and the pending entry carries the slot instead of a node
// reference.
void JsonReader::ComponentRef(std::string_view name, const host::ComponentRefSlot& slot) {
    const Json::Value* v = Next(name);
    if (!v) return;
    if (v->isNull()) {
        slot.set(slot.ref, nullptr);
        return;
    }
    if (!ReadReference(*v, name, true)) return;
    if (refs_) {
        PendingRef r{file_, v, FieldPath(name), nullptr, slot};
        refs_->push_back(std::move(r));
    } else {
        Fail(*v, name, "references cannot be used here");
    }
}

void JsonReader::Asset(std::string_view name, host::AssetKey& value) {
    const Json::Value* v = Next(name);
    if (!v) return;
    if (v->isNull()) {
        value.SetKey({});
        return;
    }
    if (!v->isString()) {
        Fail(*v, name, fmt::format("expected an asset key, got {}", JsonTypeName(*v)));
        return;
    }
    // Stored before the check, which takes the AssetKey itself, so the key remains set even when a
    // problem is reported. Without a checker, or with an empty key, it is accepted unchecked.
    value.SetKey(v->asString());
    if (assets_ && !value.Empty())
        if (std::string problem = assets_->Check(value); !problem.empty()) Fail(*v, name, problem);
}

// Opens the object at `name`, or the next element when inside a list. False means no frame was
// pushed, whether the field was missing or of the wrong type, so EndRecord must be called only
// after true.
bool JsonReader::BeginRecord(std::string_view name) {
    const bool inList = frames_.back().list;
    const Json::Value* v = Next(name);
    if (!v) return false;
    if (!v->isObject()) {
        Fail(*v, name, fmt::format("expected object, got {}", JsonTypeName(*v)));
        return false;
    }
    // Next has already advanced: after the third element is taken `next` is 3 and the index is 2.
    // Outside a list, -1 makes FieldPath use the key.
    const int index = inList ? static_cast<int>(frames_.back().next) - 1 : -1;
    // The record's own key was claimed by Next just before, so it lies below matchedBegin and
    // counts for the parent.
    frames_.push_back({v, false, 0, name, index, matched_.size()});
    return true;
}

void JsonReader::EndRecord() {
    // The check must come before the claims are cut back. If they were left in place, the parent
    // would count this record's keys as its own and could miss an unknown one.
    CheckUnknown(frames_.back());
    matched_.resize(frames_.back().matchedBegin);
    frames_.pop_back();
}

// `count` goes both ways: with `fixed` it is the length required, and on success it holds the
// length found. As with BeginRecord, only a true result is to be matched by EndList.
bool JsonReader::BeginList(std::string_view name, std::size_t& count, bool fixed) {
    const bool inList = frames_.back().list;
    const Json::Value* v = Next(name);
    if (!v) return false;
    if (!v->isArray()) {
        Fail(*v, name, fmt::format("expected array, got {}", JsonTypeName(*v)));
        return false;
    }
    if (fixed && v->size() != count) {
        Fail(*v, name, fmt::format("expected {} elements, got {}", count, v->size()));
        return false;
    }
    count = v->size();
    const int index = inList ? static_cast<int>(frames_.back().next) - 1 : -1;
    frames_.push_back({v, true, 0, name, index, matched_.size()});
    return true;
}

void JsonReader::EndList() {
    // A list has no keys to check, and records inside it have already removed their own claims, so
    // popping is enough.
    frames_.pop_back();
}

// Reports a value that was read well but rejected afterwards, so it must be called while the
// enclosing frame is still open. The lookup claims nothing, as the field was claimed when read. An
// index of 2 in "gears" is reported at that element as "gears[2]"; a negative index, or one past
// the end, falls back to the whole field.
void JsonReader::OutOfRange(std::string_view name, int index, std::string_view what) {
    const Frame& f = frames_.back();
    // At the value as written; a field left out is reported at the object that lacks it.
    const Json::Value* at = f.list ? nullptr : f.value->find(name.data(), name.data() + name.size());
    std::string label(name);
    if (at && index >= 0 && at->isArray() && static_cast<Json::ArrayIndex>(index) < at->size()) {
        const Json::Value& element = (*at)[static_cast<Json::ArrayIndex>(index)];
        // A curve key written as [time, value]: point at its value.
        at = element.isArray() && element.size() >= 2 ? &element[1] : &element;
        label = fmt::format("{}[{}]", name, index);
    }
    Fail(at ? *at : *f.value, label, what);
}

}  // namespace engine
