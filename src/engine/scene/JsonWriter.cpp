/*
 * Turns visited fields into JsonText values and attaches them to the container currently open.
 * Values go in through Put, which appends when the top of the stack is an array and adds a named
 * member otherwise. BeginRecord and BeginList attach an empty container and push its address, so
 * the fields visited next land inside it until the matching End call.
 */
#include "engine/scene/JsonWriter.h"

#include "host/core/Node.h"

namespace engine {

// The name is dropped for list elements. The returned reference points into the container's item
// vector, so it holds until the next item is added to that same container.
JsonText& JsonWriter::Put(std::string_view name, JsonText value) {
    JsonText& top = *stack_.back();
    if (top.GetKind() == JsonText::Kind::Array) return top.Add(std::move(value));
    return top.Set(std::string(name), std::move(value));
}

JsonText JsonWriter::FloatArray(const float* values, int count) {
    JsonText a = JsonText::Array();
    for (int i = 0; i < count; ++i)
        a.Add(JsonText::Float(values[i]));
    return a;
}

void JsonWriter::Enum(std::string_view name, std::int64_t& value, const host::EnumInfo& info) {
    // A value that has no name in info is kept as its number rather than lost.
    const std::string_view n = info.NameOf(value);
    Put(name, n.empty() ? JsonText::Int(value) : JsonText::String(std::string(n)));
}

void JsonWriter::Floats(std::string_view name, float* values, int count) {
    Put(name, FloatArray(values, count));
}

void JsonWriter::Rotation(std::string_view name, host::Quaternion& q) {
    const float f[4] = {q.x, q.y, q.z, q.w};
    Put(name, FloatArray(f, 4));
}

void JsonWriter::ColorValue(std::string_view name, host::Color& c) {
    const float f[4] = {c.r, c.g, c.b, c.a};
    Put(name, FloatArray(f, 4));
}

void JsonWriter::CurveValue(std::string_view name, host::Curve& curve) {
    JsonText keys = JsonText::Array();
    for (const host::Keyframe& k : curve.Keys()) {
        const float f[4] = {k.time, k.value, k.inTangent, k.outTangent};
        keys.Add(FloatArray(f, 4));
    }
    Put(name, std::move(keys));
}

void JsonWriter::NodeRef(std::string_view name, host::Ref<host::Node>& value) {
    const host::Node* target = value.Get();
    const std::string id = target ? nodeId_(*target) : std::string();
    Put(name, id.empty() ? JsonText::Null() : JsonText::String(id));
}

void JsonWriter::ComponentRef(std::string_view name, const host::ComponentRefSlot& slot) {
    const host::Component* target = slot.get(slot.ref);
    const std::string id = target ? nodeId_(target->GetNode()) : std::string();
    if (id.empty()) {
        Put(name, JsonText::Null());
        return;
    }
    // The bare id reads back as the node's first component of the field's type; otherwise name it.
    const host::Node& node = target->GetNode();
    // Here first is what a bare id would find, and index counts earlier components of exactly the
    // target's type. With components A, B, B, a slot accepting B and the last B as target, first
    // is the earlier B and index ends at 1, so the long form is written. The acceptance test
    // precedes the break so that the target itself can become first.
    const host::Component* first = nullptr;
    int index = 0;
    for (std::size_t i = 0; i < node.ComponentCount(); ++i) {
        const host::Component& c = node.GetComponentAt(i);
        if (!first && slot.accepts(c)) first = &c;
        if (&c == target) break;
        if (typeid(c) == typeid(*target)) ++index;
    }
    if (first == target) {
        Put(name, JsonText::String(id));
        return;
    }
    if (target->TypeName().empty()) {  // an unregistered type cannot be named in a file
        Put(name, JsonText::Null());
        return;
    }
    JsonText ref = JsonText::Object();
    ref.Set("node", JsonText::String(id));
    ref.Set("component", JsonText::String(std::string(target->TypeName())));
    if (index > 0) ref.Set("index", JsonText::Int(index));
    Put(name, std::move(ref));
}

void JsonWriter::Asset(std::string_view name, host::AssetKey& value) {
    Put(name, value.Empty() ? JsonText::Null() : JsonText::String(value.Key()));
}

bool JsonWriter::BeginRecord(std::string_view name) {
    // The pushed pointer stays valid because the parent gets no new items while its child is on
    // top; siblings are added after the pop.
    stack_.push_back(&Put(name, JsonText::Object()));
    return true;
}

bool JsonWriter::BeginList(std::string_view name, std::size_t&, bool) {
    stack_.push_back(&Put(name, JsonText::Array()));
    return true;
}

}  // namespace engine
