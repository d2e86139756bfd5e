/*
 * Supplies reflection and scene tests with components, a data asset and nested values. The
 * components and structs with named fields list their authored members in a static Fields(), which
 * must be kept in step with the declarations. RegisterTestTypes has to run on a registry before
 * data can name the components. Probe then reports into its host's AwakeJournal, while Counter
 * exposes its running state through a hash hook instead.
 */
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "host/reflect/ComponentRegistry.h"
#include "host/reflect/Reflect.h"
#include "host/reflect/StateHash.h"

// Test-only types covering every kind of reflected field, shared by the host and engine tests.
namespace test {

// The values are not positions: All is the third name but has the value 4, so code that confuses
// an index with a value gives a different result.
enum class Drive { Front = 1, Rear = 2, All = 4 };
ZORVAN_ENUM(Drive, Front, Rear, All)

// A value type stored as its single inner value.
struct LayerIndex {
    int value = 0;
    ZORVAN_REFLECT_AS(LayerIndex, value)
    friend bool operator==(const LayerIndex&, const LayerIndex&) = default;
};

struct Gearbox {
    float FinalDrive = 3.9f;
    // Starts with three entries, so a reader that appended instead of replacing would leave more
    // ratios than were authored.
    std::vector<float> Ratios{3.5f, 2.1f, 1.4f};
    // A reference inside a nested value: resolving references has to descend into Kitchen's Gears
    // and into each element of its Spares, not just the component's own fields.
    host::Ref<host::Node> Shifter;

    static constexpr auto Fields() {
        return host::FieldList(ZORVAN_FIELD(Gearbox, FinalDrive), ZORVAN_FIELD(Gearbox, Ratios),
                               ZORVAN_FIELD(Gearbox, Shifter));
    }
};

// A data asset.
struct Settings {
    float Gravity = -9.81f;
    int Laps = 3;
    std::string Title = "Zorvan";
    Drive DefaultDrive = Drive::Rear;

    static constexpr auto Fields() {
        return host::FieldList(ZORVAN_FIELD(Settings, Gravity), ZORVAN_FIELD(Settings, Laps),
                               ZORVAN_FIELD(Settings, Title), ZORVAN_FIELD(Settings, DefaultDrive));
    }
};

// What Probes saw when they woke, in order, per host.
struct AwakeJournal {
    std::vector<std::string> lines;
};

// Records, when it wakes, what its fields held.
class Probe : public host::Component {
public:
    explicit Probe(host::Node& node) : Component(node) {}

    int Value = 0;
    host::Ref<host::Node> Peer;
    host::Ref<Probe> Partner;

    static constexpr auto Fields() {
        // Joining the base list first keeps the fields every component shares; listing only
        // Probe's own would drop them from reflection.
        return std::tuple_cat(Component::Fields(),
                              host::FieldList(ZORVAN_FIELD(Probe, Value), ZORVAN_FIELD(Probe, Peer),
                                              ZORVAN_FIELD(Probe, Partner)));
    }

    // Reads the fields as they stand at wake time, so references that were resolved only after
    // waking would be logged as "none".
    void Awake() override;
};

// A second type, for references of the wrong type and components named by index.
class Wheel : public host::Component {
public:
    explicit Wheel(host::Node& node) : Component(node) {}

    float Radius = 0.3f;

    static constexpr auto Fields() {
        return std::tuple_cat(Component::Fields(), host::FieldList(ZORVAN_FIELD(Wheel, Radius)));
    }
};

// Every field kind once.
class Kitchen : public host::Component {
public:
    explicit Kitchen(host::Node& node) : Component(node) {}

    bool Flag = false;
    int Count = 0;
    std::uint8_t Small = 0;
    // Holds integers a double cannot represent exactly, such as 9007199254740993, so a path
    // through floating point would change them.
    std::int64_t Big = 0;
    float Ratio = 0;
    double Precise = 0;
    std::string Label;
    Drive DriveType = Drive::Front;
    host::Vector2 Flat;
    host::Vector3 Offset;
    host::Vector4 Plane;
    host::Quaternion Turn;
    host::Color Tint;
    host::Curve Response;
    host::Ref<host::Node> Target;
    host::Ref<Probe> Partner;
    host::Ref<Wheel> SpareWheel;
    host::AssetRef<Settings> Config;
    host::TemplateRef<Probe> Spawn;
    std::vector<int> Ints;
    // Fixed at three elements and zeroed by the braces, unlike Ints, which can be empty or grow.
    std::array<float, 3> Triple{};
    Gearbox Gears;
    std::vector<Gearbox> Spares;
    LayerIndex OnLayer;
    std::vector<host::Ref<host::Node>> Targets;

    // A member added above but not listed here stays invisible to reflection, with no compile
    // error to point it out.
    static constexpr auto Fields() {
        return std::tuple_cat(
            Component::Fields(),
            host::FieldList(
                ZORVAN_FIELD(Kitchen, Flag), ZORVAN_FIELD(Kitchen, Count), ZORVAN_FIELD(Kitchen, Small),
                ZORVAN_FIELD(Kitchen, Big), ZORVAN_FIELD(Kitchen, Ratio), ZORVAN_FIELD(Kitchen, Precise),
                ZORVAN_FIELD(Kitchen, Label), ZORVAN_FIELD(Kitchen, DriveType), ZORVAN_FIELD(Kitchen, Flat),
                ZORVAN_FIELD(Kitchen, Offset), ZORVAN_FIELD(Kitchen, Plane), ZORVAN_FIELD(Kitchen, Turn),
                ZORVAN_FIELD(Kitchen, Tint), ZORVAN_FIELD(Kitchen, Response), ZORVAN_FIELD(Kitchen, Target),
                ZORVAN_FIELD(Kitchen, Partner), ZORVAN_FIELD(Kitchen, SpareWheel),
                ZORVAN_FIELD(Kitchen, Config), ZORVAN_FIELD(Kitchen, Spawn), ZORVAN_FIELD(Kitchen, Ints),
                ZORVAN_FIELD(Kitchen, Triple), ZORVAN_FIELD(Kitchen, Gears), ZORVAN_FIELD(Kitchen, Spares),
                ZORVAN_FIELD(Kitchen, OnLayer), ZORVAN_FIELD(Kitchen, Targets)));
    }
};

// Run-time state that only the HashState hook shows.
class Counter : public host::Component {
public:
    explicit Counter(host::Node& node) : Component(node) {}

    int Step = 1;
    int ticks = 0;  // run time: not authored

    static constexpr auto Fields() {
        return std::tuple_cat(Component::Fields(), host::FieldList(ZORVAN_FIELD(Counter, Step)));
    }
    // With Step 3, four updates bring ticks to 12. Two counters with the same Step but different
    // update counts have equal Fields(), so only ticks tells them apart.
    void Update() override { ticks += Step; }
    void HashState(host::StateHasher& h) const { h.Add(ticks); }
};

// Registers Probe, Wheel, Kitchen, Counter and the Settings asset.
void RegisterTestTypes(host::ComponentRegistry& registry);

}  // namespace test
