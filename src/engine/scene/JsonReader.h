#pragma once

// Internal to the scene loader (includes JsonCpp).

#include <json/json.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/SourceFile.h"
#include "host/reflect/Reflect.h"

namespace engine {

// A reference read from a file, resolved once the whole tree exists.
struct PendingRef {
    const SourceFile* file;
    const Json::Value*
        at;             // the reference as written: "id", or {"node": ..., "component": ..., "index": ...}
    std::string label;  // "Player.Car", for messages
    host::Ref<host::Node>* node = nullptr;
    std::optional<host::ComponentRefSlot> component;
};

// Tells whether an asset key names something that exists.
class AssetCheck {
public:
    virtual ~AssetCheck() = default;
    // Empty when fine, else what is wrong ("template 'x' not found").
    virtual std::string Check(const host::AssetKey& key) const = 0;
    // Empty when `key` may name a template file, else what is wrong ("template key '/x' is an
    // absolute path").
    virtual std::string KeyProblem(std::string_view key) const = 0;
};

// Loads fields from JSON. Every problem is reported at its position, naming the field by its path
// from the label ("CarController.Engine.MaxRPM", "CarController.Wheels[2]"); a bad value leaves
// the field as it was. Keys no field claims are reported as unknown.
class JsonReader final : public host::FieldVisitor {
public:
    JsonReader(Diagnostics& diag, std::vector<PendingRef>* refs, const AssetCheck* assets)
        : diag_(diag), refs_(refs), assets_(assets) {}

    // Starts reading `object` (which must be a JSON object); field names join the label with
    // `separator` ("." for components, ": " for nodes). Reserved keys are the caller's.
    void Begin(const SourceFile& file, const Json::Value& object, std::string_view label,
               std::string_view separator, std::initializer_list<std::string_view> reserved = {});
    // Reports the keys nobody read.
    void End();
    // Where references read from now on wait for resolution (nullptr: references are an error).
    void SetReferenceSink(std::vector<PendingRef>* refs) { refs_ = refs; }

    // Where a field of the current object is written (nullptr when absent); for callers' own checks.
    const Json::Value* Member(std::string_view name) const;
    // The field's full name for messages.
    std::string FieldPath(std::string_view name) const;
    void Fail(const Json::Value& at, std::string_view name, std::string_view what);

    void Bool(std::string_view name, bool& value) override;
    void Int(std::string_view name, std::int64_t& value, std::int64_t min, std::int64_t max) override;
    void Float(std::string_view name, float& value) override;
    void Double(std::string_view name, double& value) override;
    void String(std::string_view name, std::string& value) override;
    void Enum(std::string_view name, std::int64_t& value, const host::EnumInfo& info) override;
    void Floats(std::string_view name, float* values, int count) override;
    void Rotation(std::string_view name, host::Quaternion& value) override;
    void ColorValue(std::string_view name, host::Color& value) override;
    void CurveValue(std::string_view name, host::Curve& value) override;
    void NodeRef(std::string_view name, host::Ref<host::Node>& value) override;
    void ComponentRef(std::string_view name, const host::ComponentRefSlot& slot) override;
    void Asset(std::string_view name, host::AssetKey& value) override;
    bool BeginRecord(std::string_view name) override;
    void EndRecord() override;
    bool BeginList(std::string_view name, std::size_t& count, bool fixed) override;
    void EndList() override;
    bool ChecksRanges() const override { return true; }
    void OutOfRange(std::string_view name, int index, std::string_view what) override;

private:
    struct Frame {
        const Json::Value* value;
        bool list;
        Json::ArrayIndex next;
        std::string_view key;  // how this frame was reached: by name...
        int index;             // ...or, when >= 0, as an element of a list
        std::size_t matchedBegin;
    };

    const Json::Value* Next(std::string_view name);
    void CheckUnknown(const Frame& frame);
    bool ReadReference(const Json::Value& v, std::string_view name, bool component);
    bool NumbersOf(const Json::Value& v, std::string_view name, float* out, int count, const char* expected);

    Diagnostics& diag_;
    std::vector<PendingRef>* refs_;
    const AssetCheck* assets_;
    const SourceFile* file_ = nullptr;
    std::string label_;
    std::string_view separator_;
    std::vector<Frame> frames_;
    std::vector<std::string_view> matched_;
};

}  // namespace engine
