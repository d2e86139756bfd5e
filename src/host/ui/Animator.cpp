/*
 * Runs a state machine whose states write property values onto components through
 * AnimatorBindings. Setting a parameter only stores it; Evaluate later tests the transitions and
 * calls Enter for the state it picks. Enter writes a state's tracks at once or records a fade with
 * the start value it read, and Advance moves those fades on with game time. Both writing paths end
 * in Apply, which finds the target anew at every call. Setup mistakes such as unknown states,
 * component types or properties are logged, and the rest of the machine carries on.
 */
#include "host/ui/Animator.h"

#include <algorithm>
#include <string>

#include "host/core/Host.h"
#include "host/core/Node.h"
#include "host/reflect/ComponentRegistry.h"
#include "host/reflect/StateHash.h"
#include "host/ui/AnimatorBindings.h"

namespace host {

// Hashes bytes as unsigned, so names with bytes above 127 give the same id whether char is signed
// or not. The id may be negative, so its sign says nothing about validity.
int Animator::StringToHash(std::string_view name) {
    std::uint32_t h = 2166136261u;  // FNV-1a
    for (char c : name) {
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

// Brings the values into line with Parameters, by index, when their counts differ. Values already
// held are kept: with 2 values and 3 parameters, index 2 alone takes its default. It can run from
// const readers because values_ is mutable.
void Animator::EnsureValues() const {
    if (values_.size() == Parameters.size()) return;
    const std::size_t known = std::min(values_.size(), Parameters.size());
    values_.resize(Parameters.size());
    for (std::size_t i = known; i < Parameters.size(); ++i)
        values_[i] = Parameters[i].Default;
}

// Hashes the parameter names in turn on every lookup, so an edited list needs no cache refresh. If
// two names share a hash, the first one wins. Gives -1 when none matches.
int Animator::ParameterIndex(int id) const {
    for (std::size_t i = 0; i < Parameters.size(); ++i)
        if (StringToHash(Parameters[i].Name) == id) return static_cast<int>(i);
    return -1;
}

void Animator::SetBool(std::string_view name, bool value) {
    const int i = ParameterIndex(StringToHash(name));
    if (i < 0) {
        GetLog().WarningOnce("animator-" + std::to_string(InstanceId()) + "-" + std::string(name),
                             "[{0}] Animator has no parameter '{1}'", GetNode().Name(), name);
        return;
    }
    // Must come before the write: the index is valid for Parameters, while values_ may still be
    // shorter.
    EnsureValues();
    values_[static_cast<std::size_t>(i)] = value;
}

void Animator::SetBool(int id, bool value) {
    const int i = ParameterIndex(id);
    if (i < 0) {
        GetLog().WarningOnce("animator-" + std::to_string(InstanceId()) + "-#" + std::to_string(id),
                             "[{0}] Animator has no parameter with id {1}", GetNode().Name(), id);
        return;
    }
    EnsureValues();
    values_[static_cast<std::size_t>(i)] = value;
}

bool Animator::GetBool(std::string_view name) const {
    return GetBool(StringToHash(name));
}

bool Animator::GetBool(int id) const {
    const int i = ParameterIndex(id);
    if (i < 0) return false;
    EnsureValues();
    return values_[static_cast<std::size_t>(i)] != 0;
}

bool Animator::HasParameter(std::string_view name) const {
    return ParameterIndex(StringToHash(name)) >= 0;
}

std::string_view Animator::CurrentStateName() const {
    if (current_ < 0 || current_ >= static_cast<int>(States.size())) return {};
    return States[static_cast<std::size_t>(current_)].Name;
}

int Animator::StateIndex(std::string_view name) const {
    for (std::size_t i = 0; i < States.size(); ++i)
        if (States[i].Name == name) return static_cast<int>(i);
    return -1;
}

// An unknown parameter reads as false, so a condition that asks for false holds on it.
bool Animator::Holds(const AnimatorTransition& t) const {
    for (const AnimatorCondition& c : t.Conditions)
        if (GetBool(c.Parameter) != c.Value) return false;
    return true;
}

void Animator::Start() {
    Evaluate();
}

void Animator::LateUpdate() {
    // Running fades move before transitions are taken, so a state entered below starts its fade
    // from the values this step has just written.
    Advance(GetTime().DeltaTime());
    Evaluate();
}

void Animator::Evaluate() {
    if (States.empty()) return;
    // Also true when States has shrunk below the current index, in which case the default state is
    // entered again.
    if (current_ < 0 || current_ >= static_cast<int>(States.size())) {
        int start = DefaultState.empty() ? 0 : StateIndex(DefaultState);
        if (start < 0) {
            GetLog().ErrorOnce("animator-default-" + std::to_string(InstanceId()),
                               "[{0}] Animator has no state '{1}'; starting in '{2}'", GetNode().Name(),
                               DefaultState, States.front().Name);
            start = 0;
        }
        Enter(start);
    }
    // The bound ends cycles: if A leads to B and B to A and both hold, two states allow two moves
    // per call, and the next call goes on from there.
    for (std::size_t step = 0; step < States.size(); ++step) {
        int next = -1;
        auto consider = [&](const std::vector<AnimatorTransition>& list) {
            for (const AnimatorTransition& t : list) {
                if (!Holds(t)) continue;
                const int to = StateIndex(t.To);
                if (to < 0) {
                    GetLog().ErrorOnce("animator-to-" + std::to_string(InstanceId()) + "-" + t.To,
                                       "[{0}] Animator transition to unknown state '{1}'", GetNode().Name(),
                                       t.To);
                    // A broken transition doesn't block the list; a later one that holds can still
                    // be taken.
                    continue;
                }
                // Without this, a transition from any state whose conditions stay true would
                // re-enter its own state and restart the fade over and over.
                if (to == current_) continue;
                next = to;
                return;
            }
        };
        consider(AnyStateTransitions);
        if (next < 0) consider(States[static_cast<std::size_t>(current_)].Transitions);
        if (next < 0) return;
        Enter(next);
    }
}

// Fades still running are dropped where they stand, so a new fade on the same property begins at
// the half-blended value. Properties the new state has no track for keep what they have.
void Animator::Enter(int index) {
    current_ = index;
    fades_.clear();
    fadeElapsed_ = 0;
    fadeFrame_ = GetTime().FrameCount();
    const AnimatorState& state = States[static_cast<std::size_t>(index)];
    for (std::size_t i = 0; i < state.Tracks.size(); ++i) {
        const AnimatorTrack& track = state.Tracks[i];
        Fade fade{i, {}, 0};
        // The read comes last, after the cheap tests. If it fails, the track goes to Apply, which
        // reports what is wrong with it.
        if (state.FadeTime > 0 && track.Type != AnimatorValueType::Bool && ReadCurrent(track, fade))
            fades_.push_back(fade);
        else
            Apply(track, 1, nullptr);
    }
}

void Animator::Advance(float deltaTime) {
    // A fade shows its start values for the frame it began in, whichever hook began it.
    if (fades_.empty() || current_ < 0 || current_ >= static_cast<int>(States.size()) ||
        fadeFrame_ == GetTime().FrameCount())
        return;
    const AnimatorState& state = States[static_cast<std::size_t>(current_)];
    fadeElapsed_ += deltaTime;
    // Within a microsecond counts as done: frame times rarely sum to the fade time exactly.
    const float t =
        fadeElapsed_ >= state.FadeTime - 1e-6f ? 1.0f : Mathf::Clamp01(fadeElapsed_ / state.FadeTime);
    // Tracks may have been edited since Enter stored the indices, hence the range check. At the
    // end a null fade is passed, so the exact target value is written instead of a blend.
    for (const Fade& f : fades_)
        if (f.track < state.Tracks.size()) Apply(state.Tracks[f.track], t, t >= 1 ? nullptr : &f);
    if (t >= 1) fades_.clear();
}

Component* Animator::TargetOf(const AnimatorTrack& track) {
    Node& node = track.Target ? *track.Target : GetNode();
    const ComponentRegistry::ComponentType* type =
        GetHost().Statics<ComponentRegistry>().Find(track.ComponentType);
    if (!type) {
        GetLog().ErrorOnce("animator-type-" + std::to_string(InstanceId()) + "-" + track.ComponentType,
                           "[{0}] Animator track names unknown component type '{1}'", GetNode().Name(),
                           track.ComponentType);
        return nullptr;
    }
    for (std::size_t i = 0; i < node.ComponentCount(); ++i) {
        Component& c = node.GetComponentAt(i);
        // Components about to be destroyed are passed over, so a replacement added to the same
        // node is found.
        if (!c.IsPendingDestroy() && type->Matches(c)) return &c;
    }
    GetLog().ErrorOnce("animator-missing-" + std::to_string(InstanceId()) + "-" + track.ComponentType,
                       "[{0}] Animator track target {1} has no {2}", GetNode().Name(), node.Name(),
                       track.ComponentType);
    return nullptr;
}

// Fills the one start value that fits the track's type and leaves the other as Enter set it. The
// last argument of Access is false to read and true to write.
bool Animator::ReadCurrent(const AnimatorTrack& track, Fade& fade) {
    if (track.ComponentType.empty()) return false;
    Component* target = TargetOf(track);
    if (!target) return false;
    const AnimatorBindings& bindings = GetHost().Statics<AnimatorBindings>();
    if (track.Type == AnimatorValueType::Color)
        return bindings.Access(*target, track.Property, fade.fromColor, false);
    return bindings.Access(*target, track.Property, fade.fromFloat, false);
}

// A null fade means write the target value outright, and t is then unused. Without a component
// type the track can set just the node's "active" bool; anything else is reported.
void Animator::Apply(const AnimatorTrack& track, float t, const Fade* fade) {
    if (track.ComponentType.empty()) {
        Node& node = track.Target ? *track.Target : GetNode();
        if (track.Type == AnimatorValueType::Bool && track.Property == "active")
            node.SetActive(track.BoolValue);
        else
            ReportUnknown(track);
        return;
    }
    Component* target = TargetOf(track);
    if (!target) return;
    const AnimatorBindings& bindings = GetHost().Statics<AnimatorBindings>();
    bool known = false;
    switch (track.Type) {
        case AnimatorValueType::Bool: {
            bool v = track.BoolValue;
            known = bindings.Access(*target, track.Property, v, true);
            break;
        }
        case AnimatorValueType::Float: {
            float v = fade ? Mathf::Lerp(fade->fromFloat, track.FloatValue, t) : track.FloatValue;
            known = bindings.Access(*target, track.Property, v, true);
            break;
        }
        case AnimatorValueType::Color: {
            Color v = fade ? Lerp(fade->fromColor, track.ColorValue, t) : track.ColorValue;
            known = bindings.Access(*target, track.Property, v, true);
            break;
        }
    }
    if (!known) ReportUnknown(track);
}

// The log key holds the property but not the target, so one property missing on two targets of
// this animator shares a key.
void Animator::ReportUnknown(const AnimatorTrack& track) {
    GetLog().ErrorOnce("animator-track-" + std::to_string(InstanceId()) + "-" + track.Property,
                       "[{0}] Animator: no {1} property '{2}' on the track's target", GetNode().Name(),
                       EnumName(track.Type), track.Property);
}

void Animator::HashState(StateHasher& hasher) const {
    // Sizing the values first makes an animator whose parameters were never touched hash like one
    // that holds its defaults.
    EnsureValues();
    hasher.Add(current_);
    for (char v : values_)
        hasher.Add(v != 0);
    hasher.Add(fadeElapsed_);
    hasher.Add(static_cast<std::int64_t>(fades_.size()));
}

}  // namespace host
