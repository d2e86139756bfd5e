#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "host/core/Component.h"
#include "host/core/Ref.h"
#include "host/math/Color.h"
#include "host/reflect/EnumInfo.h"
#include "host/reflect/Fields.h"

namespace host {

class StateHasher;

enum class AnimatorValueType { Bool, Float, Color };
ZORVAN_ENUM(AnimatorValueType, Bool, Float, Color)

// One property a state sets when it is entered: on the first component of type ComponentType
// (a registered name: "MeshRenderer", "Light") of the target node, through AnimatorBindings
// ("_EmissionColor", "enabled"), or, with no ComponentType, the node's own bool "active".
struct AnimatorTrack {
    Ref<Node> Target;           // empty: the animator's own node
    std::string ComponentType;  // empty: the node itself
    std::string Property;
    AnimatorValueType Type = AnimatorValueType::Bool;
    bool BoolValue = false;
    float FloatValue = 0;
    host::Color ColorValue;

    static constexpr auto Fields() {
        return FieldList(ZORVAN_FIELD(AnimatorTrack, Target), ZORVAN_FIELD(AnimatorTrack, ComponentType),
                         ZORVAN_FIELD(AnimatorTrack, Property), ZORVAN_FIELD(AnimatorTrack, Type),
                         ZORVAN_FIELD(AnimatorTrack, BoolValue), ZORVAN_FIELD(AnimatorTrack, FloatValue),
                         ZORVAN_FIELD(AnimatorTrack, ColorValue));
    }
};

// Holds when the boolean parameter has the value.
struct AnimatorCondition {
    std::string Parameter;
    bool Value = true;

    static constexpr auto Fields() {
        return FieldList(ZORVAN_FIELD(AnimatorCondition, Parameter), ZORVAN_FIELD(AnimatorCondition, Value));
    }
};

// Taken when every condition holds (no conditions: at once).
struct AnimatorTransition {
    std::string To;
    std::vector<AnimatorCondition> Conditions;

    static constexpr auto Fields() {
        return FieldList(ZORVAN_FIELD(AnimatorTransition, To), ZORVAN_FIELD(AnimatorTransition, Conditions));
    }
};

struct AnimatorState {
    std::string Name;
    // Seconds (game time) over which float and colour tracks blend from their current values; bool
    // tracks switch on entry.
    float FadeTime = 0;
    std::vector<AnimatorTrack> Tracks;
    std::vector<AnimatorTransition> Transitions;

    static constexpr auto Fields() {
        return FieldList(ZORVAN_FIELD(AnimatorState, Name), ZORVAN_FIELD(AnimatorState, FadeTime),
                         ZORVAN_FIELD(AnimatorState, Tracks), ZORVAN_FIELD(AnimatorState, Transitions));
    }
};

struct AnimatorParameter {
    std::string Name;
    bool Default = false;

    static constexpr auto Fields() {
        return FieldList(ZORVAN_FIELD(AnimatorParameter, Name), ZORVAN_FIELD(AnimatorParameter, Default));
    }
};

// A state machine over boolean parameters. It enters DefaultState when it starts; in every
// LateUpdate it blends running fades on, then takes transitions: those from any state first, then
// the current state's, in listed order, the first whose conditions all hold (never into the state
// it is in), again until none applies (at most once per state per evaluation).
class Animator : public Component {
public:
    std::vector<AnimatorParameter> Parameters;
    std::vector<AnimatorState> States;
    std::vector<AnimatorTransition> AnyStateTransitions;
    std::string DefaultState;  // empty: the first state

    static constexpr auto Fields() {
        return std::tuple_cat(
            Component::Fields(),
            FieldList(ZORVAN_FIELD(Animator, Parameters), ZORVAN_FIELD(Animator, States),
                      ZORVAN_FIELD(Animator, AnyStateTransitions), ZORVAN_FIELD(Animator, DefaultState)));
    }

    using Component::Component;

    // A stable id for a parameter name (the same in every run), for callers that cache it.
    static int StringToHash(std::string_view name);

    // Unknown parameters are reported once and ignored (reads give false).
    void SetBool(std::string_view name, bool value);
    void SetBool(int id, bool value);
    bool GetBool(std::string_view name) const;
    bool GetBool(int id) const;
    bool HasParameter(std::string_view name) const;

    // -1 and "" before the first state is entered.
    int CurrentStateIndex() const { return current_; }
    std::string_view CurrentStateName() const;
    bool IsInState(std::string_view name) const { return CurrentStateName() == name && current_ >= 0; }
    bool IsFading() const { return !fades_.empty(); }

    // Blends the running fades on by `deltaTime` seconds.
    void Advance(float deltaTime);
    // Takes the transitions that hold now (entering the default state first if none is current).
    void Evaluate();

    void Start() override;
    void LateUpdate() override;
    void HashState(StateHasher& hasher) const;

private:
    struct Fade {
        std::size_t track;
        host::Color fromColor;
        float fromFloat;
    };
    int ParameterIndex(int id) const;
    void EnsureValues() const;
    int StateIndex(std::string_view name) const;
    bool Holds(const AnimatorTransition& t) const;
    void Enter(int index);
    void Apply(const AnimatorTrack& track, float t, const Fade* fade);
    bool ReadCurrent(const AnimatorTrack& track, Fade& fade);
    void ReportUnknown(const AnimatorTrack& track);
    Component* TargetOf(const AnimatorTrack& track);

    mutable std::vector<char> values_;  // per parameter, sized on first use
    int current_ = -1;
    std::vector<Fade> fades_;
    float fadeElapsed_ = 0;
    std::int64_t fadeFrame_ = -1;  // the frame the running fades began in
};

}  // namespace host
