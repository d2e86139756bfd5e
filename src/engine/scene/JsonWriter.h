/*
 * Declares a field visitor that writes what it visits into a JsonText tree owned by the caller.
 * Scalars go straight through Put, while records and lists open a nested container on stack_ that
 * the matching End call closes. Begin and End calls must therefore balance, and the target object
 * must stay alive and in place while the writer is used.
 */
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/JsonText.h"
#include "host/reflect/Reflect.h"

namespace engine {

// Saves fields as JSON in field order. References are written by the id `nodeId` gives a node
// (null when it gives none: the target is outside what is being saved).
class JsonWriter final : public host::FieldVisitor {
public:
    using NodeId = std::function<std::string(const host::Node&)>;

    // Writes into `object` (a JsonText object).
    JsonWriter(JsonText& object, NodeId nodeId) : nodeId_(std::move(nodeId)) { stack_.push_back(&object); }

    void Bool(std::string_view name, bool& value) override { Put(name, JsonText::Bool(value)); }
    // The two unnamed arguments are ignored, so the value is written as it is, with no range
    // check.
    void Int(std::string_view name, std::int64_t& value, std::int64_t, std::int64_t) override {
        Put(name, JsonText::Int(value));
    }
    void Float(std::string_view name, float& value) override { Put(name, JsonText::Float(value)); }
    void Double(std::string_view name, double& value) override { Put(name, JsonText::Double(value)); }
    void String(std::string_view name, std::string& value) override { Put(name, JsonText::String(value)); }
    void Enum(std::string_view name, std::int64_t& value, const host::EnumInfo& info) override;
    void Floats(std::string_view name, float* values, int count) override;
    void Rotation(std::string_view name, host::Quaternion& value) override;
    void ColorValue(std::string_view name, host::Color& value) override;
    void CurveValue(std::string_view name, host::Curve& value) override;
    void NodeRef(std::string_view name, host::Ref<host::Node>& value) override;
    void ComponentRef(std::string_view name, const host::ComponentRefSlot& slot) override;
    void Asset(std::string_view name, host::AssetKey& value) override;
    bool BeginRecord(std::string_view name) override;
    // Must pair with BeginRecord: an extra pop would remove the constructor's object and leave Put
    // without a target.
    void EndRecord() override { stack_.pop_back(); }
    bool BeginList(std::string_view name, std::size_t& count, bool fixed) override;
    void EndList() override { stack_.pop_back(); }

    static JsonText FloatArray(const float* values, int count);

private:
    JsonText& Put(std::string_view name, JsonText value);

    NodeId nodeId_;
    // Containers being filled, innermost last, none of them owned. The bottom entry is the object
    // given to the constructor.
    std::vector<JsonText*> stack_;
};

}  // namespace engine
