#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "host/core/Event.h"
#include "host/core/Log.h"
#include "host/core/Node.h"
#include "host/core/Object.h"
#include "host/core/Prefs.h"
#include "host/core/Routine.h"
#include "host/core/Scene.h"
#include "host/core/Time.h"
#include "host/math/Random.h"

namespace host {

namespace detail {
// A small number per type, handed out on first use: per-host lookups index a vector with it
// rather than hash the type's name on every call (wheels ask for their ground every step).
std::size_t NextTypeSlot();
template <class T>
std::size_t TypeSlot() {
    static const std::size_t slot = NextTypeSlot();
    return slot;
}
}  // namespace detail

// One engine instance: the scene graph, the frame loop and the services game logic reaches.
// Everything the game keeps "static" lives here too (Statics<T>), so each test builds a fresh one.
class Host {
public:
    static constexpr int MaxFixedStepsPerFrame = 8;

    Host();
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // The host whose frame, scene load or teardown is running on this thread, innermost first;
    // none outside every scope. Only CurrentScope changes it, so it never names a destroyed host.
    // Code that has a component or a node reaches its own host with GetHost() instead.
    static Host* Current();
    // Makes `host` the current one for the scope's lifetime. Scopes nest: the innermost wins, and
    // closing it gives back the one around it.
    class CurrentScope {
    public:
        explicit CurrentScope(Host& host);
        ~CurrentScope();
        CurrentScope(const CurrentScope&) = delete;
        CurrentScope& operator=(const CurrentScope&) = delete;

    private:
        Host& host_;
        CurrentScope* outer_;
        friend class Host;
    };

    Time& GetTime() { return time_; }
    const Time& GetTime() const { return time_; }
    Log& GetLog() { return log_; }
    Random& GetRandom() { return random_; }
    ObjectTable& Objects() { return objects_; }
    Prefs& GetPrefs() { return *prefs_; }
    void SetPrefs(std::unique_ptr<Prefs> prefs);

    // ---- Scene graph ----
    Scene& ActiveScene() { return *activeScene_; }
    Scene& PersistentScene() { return *persistentScene_; }
    // A new node under `parent`, or a new root of the active scene.
    Node& CreateNode(std::string name, Node* parent = nullptr);
    // Destroys a node (with its subtree) or a component at the end of the frame, or once `delay`
    // game seconds have passed.
    void Destroy(Object& object, float delay = 0);
    void Destroy(Object* object, float delay = 0) {
        if (object) Destroy(*object, delay);
    }
    // Moves a root node into the persistent scene, which survives scene loads.
    void DontDestroyOnLoad(Node& node);

    // Active nodes with the tag, in scene order (active scene first, then the persistent one).
    std::vector<Node*> FindNodesWithTag(std::string_view tag) const;
    Node* FindWithTag(std::string_view tag) const;
    // Every component of type T in scene order.
    template <class T>
    std::vector<T*> FindComponents(bool includeInactive = false) const {
        std::vector<T*> out;
        for (const Scene* s : {activeScene_.get(), persistentScene_.get()})
            for (std::size_t i = 0; i < s->RootCount(); ++i) {
                auto found = s->GetRoot(i).GetComponentsInChildren<T>(includeInactive);
                out.insert(out.end(), found.begin(), found.end());
            }
        return out;
    }
    template <class T>
    T* FindComponent(bool includeInactive = false) const {
        auto all = FindComponents<T>(includeInactive);
        return all.empty() ? nullptr : all.front();
    }

    // While a batch is open, new components are not woken; closing the outermost batch wakes them
    // in creation order (Awake, then OnEnable), once every field and reference is in place. Scene
    // loading and template instantiation build inside one.
    class AwakeBatch {
    public:
        explicit AwakeBatch(Host& host);
        ~AwakeBatch();
        AwakeBatch(const AwakeBatch&) = delete;
        AwakeBatch& operator=(const AwakeBatch&) = delete;

    private:
        Host& host_;
    };
    // How many closing batches are waking components right now: an instance made while another
    // wakes is nested one deeper (a template whose components place it again never ends).
    int WakeDepth() const { return wakeDepth_; }

    // ---- Frame loop ----
    // One whole frame: fixed steps, updates, routines, late updates, drawing, end of frame,
    // destruction, scene switch. `realDelta` is the unscaled time since the previous frame.
    void Frame(float realDelta);
    // Called once per physics step after FixedUpdate (wheels, rigid bodies, contact dispatch).
    void SetPhysicsStep(std::function<void(float)> step) { physicsStep_ = std::move(step); }
    // Called once per frame after LateUpdate and LateFrame (the renderer's slot).
    void SetRenderHook(std::function<void()> render) { render_ = std::move(render); }
    // Raised at the start of every frame, once the clocks have advanced, with the frame's real
    // delta: input devices and input tracks poll here.
    Event<float> BeforeFrame;
    // Raised after LateUpdate, before drawing: engine systems that follow the components' final
    // state for the frame (sound sources, particles, trails, UI layout) run here, in subscription order.
    Event<> LateFrame;

    // ---- Scenes ----
    // Builds a scene's content into the fresh active scene; installed by the scene loader.
    using SceneBuilder = std::function<bool(Host&, std::string_view name)>;
    void SetSceneSource(std::vector<std::string> buildOrder, SceneBuilder builder);
    const std::vector<std::string>& SceneList() const { return sceneList_; }
    // Requests a scene switch, applied at the end of the frame. Unknown names are logged and ignored.
    bool LoadScene(std::string_view name);
    // Raised when a switch is requested, so a loading indicator can be up in the frame drawn before it.
    Event<const std::string&> SceneLoadRequested;
    bool LoadScene(int buildIndex);
    // Replaces the active scene now; false (logged) when the scene cannot be built.
    bool LoadSceneNow(std::string_view name);
    // When set, every scene load seeds the random numbers with this value (after the scene's own
    // settings, before anything wakes), so a run can be replayed with another seed.
    void SetSeedOverride(std::optional<std::uint64_t> seed) { seedOverride_ = seed; }

    // ---- Per-host storage ----
    // The game's statics and the engine's services, one instance per type, created on first use
    // (statics) or installed (services), destroyed in reverse order with the host.
    template <class T>
    T& Statics() {
        if (T* existing = Service<T>()) return *existing;
        return Install(std::make_unique<T>());
    }
    template <class T>
    T& Install(std::unique_ptr<T> value) {
        T* raw = value.get();
        Uninstall<T>();
        const std::size_t slot = detail::TypeSlot<T>();
        if (slot >= typed_.size()) typed_.resize(slot + 1, nullptr);
        typed_[slot] = raw;
        owned_.push_back({slot, std::unique_ptr<void, void (*)(void*)>(
                                    value.release(), [](void* p) { delete static_cast<T*>(p); })});
        return *raw;
    }
    template <class T>
    T* Service() const {
        const std::size_t slot = detail::TypeSlot<T>();
        return slot < typed_.size() ? static_cast<T*>(typed_[slot]) : nullptr;
    }

    // ---- Routines (Component::StartRoutine uses these) ----
    RoutineHandle StartRoutine(const void* owner, Routine routine);
    void StopRoutine(RoutineHandle handle);
    bool IsRoutineRunning(RoutineHandle handle) const;
    void StopRoutinesOf(const void* owner);

    // Counters for summaries and tests.
    std::size_t LiveComponentCount() const;

private:
    friend class Node;
    friend class Component;

    template <class T>
    void Uninstall() {
        const std::size_t slot = detail::TypeSlot<T>();
        if (slot >= typed_.size() || !typed_[slot]) return;
        typed_[slot] = nullptr;
        std::erase_if(owned_, [&](const auto& e) { return e.first == slot; });
    }

    void Register(Component& c);
    void Unlist(Component& c);
    void Wake(Component& c);
    void CallStart();
    void RunFixedStep();
    void ResumeRoutines(RoutineWait phase);
    void Resume(RoutineState& s);
    void SweepRoutines();
    void ApplyDestroyQueue();
    void DestroyNodeNow(Node& node);
    // Callbacks and scheduling of a node going away, leaving it in the tree.
    void TearDownNode(Node& node);
    // Frees torn-down nodes (and their subtrees) in one pass per sibling list.
    void FreeNodes(const std::vector<Node*>& nodes);
    void DestroyComponentNow(Component& c);
    void TeardownCallbacks(Node& node);
    void UnloadScene(Scene& scene);
    void Compact();
    std::unique_ptr<Node> DetachNode(Node& node);

    ObjectTable objects_;
    Time time_;
    Log log_;
    Random random_;
    std::unique_ptr<Prefs> prefs_;
    std::unique_ptr<Scene> activeScene_;
    std::unique_ptr<Scene> persistentScene_;
    std::uint64_t nextObjectId_ = 0;

    std::vector<Component*> components_;             // creation order; null once destroyed
    std::vector<Component*> hooked_[3];              // the same, per hook (ComponentHooks bit)
    std::vector<ObjectTable::Handle> pendingStart_;  // handles: entries may die before they start
    // Bumped by whatever can let a waiting component start (a new one, a wake, an enable, a node
    // turning active): with nothing new, a pass over the waiting ones would start none of them.
    std::uint64_t startEpoch_ = 1;
    std::uint64_t startScanned_ = 0;
    std::vector<ObjectTable::Handle> batchWake_;
    int batchDepth_ = 0;
    int wakeDepth_ = 0;
    bool compactNeeded_ = false;

    struct PendingDestroy {
        ObjectTable::Handle handle;
        double at;
    };
    std::vector<PendingDestroy> destroyQueue_;

    std::vector<std::unique_ptr<RoutineState>> routines_;
    std::uint64_t nextRoutineId_ = 0;

    std::function<void(float)> physicsStep_;
    std::function<void()> render_;

    std::vector<std::string> sceneList_;
    SceneBuilder sceneBuilder_;
    std::string pendingScene_;
    std::optional<std::uint64_t> seedOverride_;
    bool hasPendingScene_ = false;

    std::vector<void*> typed_;  // by type slot; null: none
    std::vector<std::pair<std::size_t, std::unique_ptr<void, void (*)(void*)>>> owned_;  // creation order
};

}  // namespace host
