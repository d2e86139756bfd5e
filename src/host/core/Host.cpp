/*
 * Runs one game world: it builds and frees the node tree, wakes and starts components, advances
 * the clocks and resumes routines. A new component passes through Register, Wake and CallStart
 * before the frame loop calls its hooks. Those hook lists are walked by index while callbacks run,
 * so a departing component is blanked to null and Compact closes the gaps later. Destroy marks and
 * queues, ApplyDestroyQueue does the work near the end of a frame, and a requested scene switch
 * comes last. The queues hold handles instead of pointers because an entry may die before its
 * turn.
 */
#include "host/core/Host.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "host/core/Component.h"
#include "host/core/Node.h"

namespace host {

namespace {
// The innermost open scope; each scope links to the one around it, so the stack lives in the
// scopes themselves and unwinds with them.
thread_local Host::CurrentScope* innermost = nullptr;
}  // namespace

// The counter is shared by every host in the process, hence atomic. A host that uses only some of
// the types has null gaps in its typed_ vector.
std::size_t detail::NextTypeSlot() {
    static std::atomic<std::size_t> next{0};
    return next++;
}

Host* Host::Current() {
    return innermost ? &innermost->host_ : nullptr;
}

Host::CurrentScope::CurrentScope(Host& host) : host_(host), outer_(innermost) {
    innermost = this;
}
Host::CurrentScope::~CurrentScope() {
    if (innermost == this) {
        innermost = outer_;
        return;
    }
    // Closed out of order (scopes held by objects that die in another order): unlink it where it
    // is, so no scope is ever left pointing at it.
    for (CurrentScope* s = innermost; s; s = s->outer_)
        if (s->outer_ == this) {
            // With scopes A, B, C opened in that order, closing B first makes C's outer scope A,
            // and C stays innermost.
            s->outer_ = outer_;
            return;
        }
}

// Both scenes exist from construction on, so CreateNode and the searches dereference them without
// a null check. Index -1 is also what LoadSceneNow gives a scene that is not in the list.
Host::Host()
    : prefs_(std::make_unique<MemoryPrefs>()),
      activeScene_(std::make_unique<Scene>("", -1)),
      persistentScene_(std::make_unique<Scene>("DontDestroyOnLoad", -1)) {}

Host::~Host() {
    // Teardown callbacks and the statics' destructors still reach this host as the current one.
    CurrentScope scope(*this);
    UnloadScene(*activeScene_);
    UnloadScene(*persistentScene_);
    ApplyDestroyQueue();
    routines_.clear();
    // Services and statics go in reverse order of creation: later ones may lean on earlier ones.
    while (!owned_.empty()) {
        // The entry leaves the vector before its destructor runs. A destructor that installs
        // another service can then grow owned_ without moving the entry being destroyed, and the
        // loop goes on to free the addition too.
        auto last = std::move(owned_.back());
        owned_.pop_back();
        last.second.reset();
        typed_[last.first] = nullptr;  // none from here on, rather than a freed one
    }
    typed_.clear();
}

void Host::SetPrefs(std::unique_ptr<Prefs> prefs) {
    // A null argument keeps the current store, because GetPrefs dereferences prefs_ unchecked.
    if (prefs) prefs_ = std::move(prefs);
}

// ---- Scene graph ----

Node& Host::CreateNode(std::string name, Node* parent) {
    auto node = std::make_unique<Node>(*this, std::move(name));
    // The node itself stays put on the heap, so this reference is still good after the pointer
    // moves into a child or root list.
    Node& ref = *node;
    if (parent) {
        ref.parent_ = parent;
        ref.scene_ = parent->scene_;
        ref.activeInHierarchy_ = parent->activeInHierarchy_;
        parent->children_.push_back(std::move(node));
    } else {
        ref.scene_ = activeScene_.get();
        activeScene_->roots_.push_back(std::move(node));
    }
    return ref;
}

// Hands ownership to the caller and leaves the node's parent_ and scene_ as they were. Returns
// null when the node is not in the list those two fields lead to.
std::unique_ptr<Node> Host::DetachNode(Node& node) {
    auto& list = node.parent_ ? node.parent_->children_ : node.scene_->roots_;
    // From the back: unloading a scene takes its roots last first, so each is found at once.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (it->get() == &node) {
            std::unique_ptr<Node> owned = std::move(*it);
            // A reverse iterator's base() lies one element further on, so next(it).base() is the
            // match itself. In a list of three with the match last, it is end() - 1.
            list.erase(std::next(it).base());
            return owned;
        }
    return nullptr;
}

void Host::DontDestroyOnLoad(Node& node) {
    Node* root = node.Root();
    if (root->scene_ == persistentScene_.get()) return;
    if (root != &node)
        log_.Warning("DontDestroyOnLoad on {0} keeps its whole root {1}", node.Name(), root->Name());
    // Detaching has to come before the scene change, since DetachNode finds the root list through
    // scene_.
    std::unique_ptr<Node> owned = DetachNode(*root);
    persistentScene_->roots_.push_back(std::move(owned));
    root->SetSceneRecursive(persistentScene_.get());
}

std::vector<Node*> Host::FindNodesWithTag(std::string_view tag) const {
    std::vector<Node*> out;
    std::function<void(Node&)> walk = [&](Node& n) {
        // An inactive node ends the walk for its whole subtree. Parents are listed before their
        // children, and siblings in list order.
        if (!n.ActiveInHierarchy()) return;
        if (n.Tag() == tag && !n.IsPendingDestroy()) out.push_back(&n);
        for (std::size_t i = 0; i < n.ChildCount(); ++i)
            walk(n.GetChild(i));
    };
    for (const Scene* s : {activeScene_.get(), persistentScene_.get()})
        for (std::size_t i = 0; i < s->RootCount(); ++i)
            walk(s->GetRoot(i));
    return out;
}

Node* Host::FindWithTag(std::string_view tag) const {
    auto all = FindNodesWithTag(tag);
    return all.empty() ? nullptr : all.front();
}

// Nulls are skipped because destroyed components leave gaps until the next Compact.
std::size_t Host::LiveComponentCount() const {
    return static_cast<std::size_t>(
        std::count_if(components_.begin(), components_.end(), [](Component* c) { return c != nullptr; }));
}

// ---- Lifecycle ----

void Host::Register(Component& c) {
    // The component remembers its own positions so that Unlist can blank them without a search.
    c.schedIndex_ = components_.size();
    components_.push_back(&c);
    // Bit k of hooks_ selects list k: 0 for FixedUpdate, 1 for Update, 2 for LateUpdate. A value
    // of 5 puts the component in lists 0 and 2.
    for (int k = 0; k < 3; ++k)
        if (c.hooks_ & (1u << k)) {
            c.hookIndex_[k] = static_cast<std::uint32_t>(hooked_[k].size());
            hooked_[k].push_back(&c);
        }
    ++startEpoch_;
    pendingStart_.push_back(ObjectTable::HandleOf(c));
    if (batchDepth_ > 0) {
        batchWake_.push_back(ObjectTable::HandleOf(c));
        return;
    }
    if (c.node_->ActiveInHierarchy()) Wake(c);
}

// Writes nulls instead of erasing, so loops in progress keep their place and the stored indices of
// other components stay right. Calling it twice before a Compact just writes the same nulls again.
void Host::Unlist(Component& c) {
    components_[c.schedIndex_] = nullptr;
    for (int k = 0; k < 3; ++k)
        if (c.hooks_ & (1u << k)) hooked_[k][c.hookIndex_[k]] = nullptr;
    compactNeeded_ = true;
}

// Can be called repeatedly: awoken_ limits Awake to one call, and enabledCalled_ holds OnEnable
// back until an OnDisable has cleared it. Both flags are set before their callback, so a nested
// Wake from inside it does not repeat the call.
void Host::Wake(Component& c) {
    if (c.IsPendingDestroy()) return;
    if (batchDepth_ > 0) return;  // the batch wakes it when it closes
    ++startEpoch_;
    if (!c.awoken_) {
        c.awoken_ = true;
        c.Awake();
    }
    // Awake may have disabled it, deactivated the node or destroyed it.
    if (c.enabled_ && !c.enabledCalled_ && !c.IsPendingDestroy() && c.node_->ActiveInHierarchy()) {
        c.enabledCalled_ = true;
        c.OnEnable();
    }
}

Host::AwakeBatch::AwakeBatch(Host& host) : host_(host) {
    ++host_.batchDepth_;
}

Host::AwakeBatch::~AwakeBatch() {
    // With two nested batches the inner one takes the depth from 2 to 1 and returns; the outer one
    // reaches 0 and does the waking.
    if (--host_.batchDepth_ > 0) return;
    // Waking may create more components; those wake as they are added (the batch is closed).
    std::vector<ObjectTable::Handle> handles;
    // Swapping leaves batchWake_ empty, so a batch opened by an Awake below collects its own
    // components and does not disturb this loop.
    handles.swap(host_.batchWake_);
    ++host_.wakeDepth_;
    for (const auto& h : handles) {
        // An earlier Awake in this loop may have destroyed the component, in which case the lookup
        // gives null.
        auto* c = static_cast<Component*>(host_.objects_.Lookup(h));
        if (c && c->node_->ActiveInHierarchy()) host_.Wake(*c);
    }
    --host_.wakeDepth_;
    ++host_.startEpoch_;
}

void Host::CallStart() {
    // The epoch starts at 1 and the scanned mark at 0, so the first pass with something waiting is
    // never skipped.
    if (pendingStart_.empty() || startScanned_ == startEpoch_) return;
    // Recorded before any Start runs: if a Start bumps the epoch, the next call scans again.
    startScanned_ = startEpoch_;
    // Start may create components; they wait for the next pass.
    std::vector<ObjectTable::Handle> batch;
    batch.swap(pendingStart_);
    for (std::size_t i = 0; i < batch.size(); ++i) {
        auto* c = static_cast<Component*>(objects_.Lookup(batch[i]));
        // Dropped for good, unlike the inactive ones below, which go back on the waiting list.
        if (!c || c->IsPendingDestroy()) continue;
        if (!c->awoken_ || !c->IsActiveAndEnabled()) {
            pendingStart_.push_back(batch[i]);  // starts once it is enabled and active
            continue;
        }
        c->started_ = true;
        c->Start();
    }
}

// ---- Frame loop ----

void Host::Frame(float realDelta) {
    CurrentScope scope(*this);
    // Written as a negation so that NaN, which fails every comparison, becomes 0 along with
    // negative values.
    if (!(realDelta >= 0)) realDelta = 0;
    time_.unscaledDeltaTime_ = realDelta;
    time_.realTime_ += realDelta;
    // Only game time is capped and scaled; the unscaled clocks above take the raw delta. With a
    // real delta of 0.5, a maximum of 0.1 and a scale of 2, game time moves by 0.2.
    const float delta = std::min(realDelta, time_.maximumDeltaTime_) * time_.timeScale_;
    time_.deltaTime_ = delta;
    time_.time_ += delta;
    ++time_.frameCount_;
    BeforeFrame.SafeInvoke(realDelta);  // input sees this frame's clocks

    CallStart();

    // Game time is paid out in whole fixed steps and the rest is carried over. With a step of
    // 0.02, a delta of 0.05 runs two steps and leaves 0.01 for the next frame.
    time_.accumulator_ += delta;
    const double step = time_.fixedDeltaTime_;
    int steps = 0;
    // A small tolerance keeps float frame times such as 1/50 from skipping a step by rounding.
    while (time_.accumulator_ + 1e-9 >= step && steps < MaxFixedStepsPerFrame) {
        time_.accumulator_ -= step;
        // The tolerance can let a step run slightly early, which would leave a tiny negative
        // remainder.
        if (time_.accumulator_ < 0) time_.accumulator_ = 0;
        time_.fixedTime_ += step;
        ++time_.fixedSteps_;
        ++steps;
        RunFixedStep();
    }
    // Reached when the step cap ended the loop. From 0.25 with a step of 0.02, eight steps leave
    // 0.09; the remainder 0.01 is kept, so a slow frame does not pile up work for later ones.
    if (time_.accumulator_ >= step) time_.accumulator_ = std::fmod(time_.accumulator_, step);  // dropped

    // Components created or enabled during the fixed steps get their Start before their first
    // Update.
    CallStart();
    // The size is read once, so components added by an Update wait for the next frame. Indexing is
    // needed because such an addition may reallocate the list.
    for (std::size_t i = 0, n = hooked_[1].size(); i < n; ++i) {
        Component* c = hooked_[1][i];
        if (c && c->started_ && c->IsActiveAndEnabled()) c->Update();
    }
    ResumeRoutines(RoutineWait::NextFrame);
    for (std::size_t i = 0, n = hooked_[2].size(); i < n; ++i) {
        Component* c = hooked_[2][i];
        if (c && c->started_ && c->IsActiveAndEnabled()) c->LateUpdate();
    }
    LateFrame.SafeInvoke();
    if (render_) render_();
    ResumeRoutines(RoutineWait::EndOfFrame);
    // Comes after drawing and the end-of-frame routines, so objects destroyed during the updates
    // still exist for both.
    ApplyDestroyQueue();
    if (hasPendingScene_) {
        // Cleared before loading, so a LoadScene call made while the new scene builds or wakes
        // survives as a request for the next frame. The name is copied because that call would
        // overwrite pendingScene_.
        hasPendingScene_ = false;
        LoadSceneNow(std::string(pendingScene_));
    }
}

void Host::RunFixedStep() {
    time_.inFixedStep_ = true;
    // Repeated for every step, so a component created in one step can take part in the next one of
    // the same frame.
    CallStart();
    for (std::size_t i = 0, n = hooked_[0].size(); i < n; ++i) {
        Component* c = hooked_[0][i];
        if (c && c->started_ && c->IsActiveAndEnabled()) c->FixedUpdate();
    }
    if (physicsStep_) physicsStep_(time_.fixedDeltaTime_);
    ResumeRoutines(RoutineWait::FixedStep);
    time_.inFixedStep_ = false;
}

// ---- Destruction ----

void Host::Destroy(Object& object, float delay) {
    // Repeated requests are ignored once the object is marked.
    if (object.pendingDestroy_) return;
    if (delay > 0) {
        // A delayed request leaves the object unmarked and working until it is due, and an
        // immediate Destroy can still overtake it. The due time is in game time: a delay of 2.5
        // requested at 10 gives 12.5.
        destroyQueue_.push_back({ObjectTable::HandleOf(object), time_.time_ + delay});
        return;
    }
    destroyQueue_.push_back({ObjectTable::HandleOf(object), 0});
    // The whole subtree is marked at once, so Wake, CallStart and the tag search pass over it for
    // the rest of the frame although nothing is freed yet.
    std::function<void(Node&)> mark = [&](Node& n) {
        n.pendingDestroy_ = true;
        for (auto& c : n.components_)
            c->pendingDestroy_ = true;
        for (auto& ch : n.children_)
            mark(*ch);
    };
    if (auto* node = dynamic_cast<Node*>(&object))
        mark(*node);
    else
        object.pendingDestroy_ = true;
}

void Host::ApplyDestroyQueue() {
    // Destruction callbacks may queue more; keep going until nothing due is left.
    for (std::size_t guard = 0; guard < 64; ++guard) {
        bool any = false;
        std::vector<PendingDestroy> queue;
        // Callbacks below may call Destroy, which then appends to the emptied member queue and not
        // to the one being walked.
        queue.swap(destroyQueue_);
        std::vector<Node*> torn;
        for (const PendingDestroy& d : queue) {
            Object* o = objects_.Lookup(d.handle);
            // Already gone, for example a component freed earlier or a node freed with its parent
            // in a previous pass.
            if (!o) continue;
            if (d.at > time_.time_) {
                destroyQueue_.push_back(d);
                continue;
            }
            if (d.at > 0 && !o->pendingDestroy_) {  // a timed destroy that just came due
                // Marks the subtree and queues it again with time 0; the next pass of the outer
                // loop tears it down.
                Destroy(*o);
                any = true;
                continue;
            }
            any = true;
            if (auto* node = dynamic_cast<Node*>(o)) {
                TearDownNode(*node);
                torn.push_back(node);
            } else {
                DestroyComponentNow(*static_cast<Component*>(o));
            }
        }
        // Nodes are freed only after the whole queue is handled, so the pointers in torn stay
        // valid even when both a parent and its child were queued.
        FreeNodes(torn);
        if (!any) break;
    }
    Compact();
}

// All OnDisable calls on a node come before its first OnDestroy, and a node comes before its
// children. Clearing each flag first keeps a child queued beside its parent from getting its
// callbacks twice.
void Host::TeardownCallbacks(Node& node) {
    for (auto& c : node.components_) {
        if (c->enabledCalled_) {
            c->enabledCalled_ = false;
            c->OnDisable();
        }
    }
    for (auto& c : node.components_) {
        StopRoutinesOf(c.get());
        if (c->awoken_) {
            c->awoken_ = false;
            c->OnDestroy();
        }
    }
    for (std::size_t i = 0; i < node.children_.size(); ++i)
        TeardownCallbacks(*node.children_[i]);
}

void Host::DestroyNodeNow(Node& node) {
    TearDownNode(node);
    std::unique_ptr<Node> owned = DetachNode(node);  // freed here, children with it
}

void Host::FreeNodes(const std::vector<Node*>& nodes) {
    if (nodes.empty()) return;
    // One pass over each sibling list instead of one search and erase per node: destroying many
    // roots at once stays linear.
    const std::unordered_set<const Node*> marked(nodes.begin(), nodes.end());
    auto withAncestor = [&](const Node* n) {
        for (const Node* p = n->parent_; p; p = p->parent_)
            if (marked.count(p)) return true;
        return false;
    };
    std::unordered_set<const Node*> tops;
    std::vector<std::vector<std::unique_ptr<Node>>*> lists;
    std::unordered_set<const void*> seenLists;
    for (Node* n : nodes) {
        // If A and its child B are both listed, only A is taken out of its list; B is freed as
        // part of A.
        if (withAncestor(n) || !tops.insert(n).second) continue;  // goes with its ancestor
        auto* list = n->parent_ ? &n->parent_->children_ : &n->scene_->roots_;
        if (seenLists.insert(list).second) lists.push_back(list);
    }
    std::unordered_map<const Node*, std::unique_ptr<Node>> owned;
    for (auto* list : lists) {
        for (auto& child : *list)
            if (tops.count(child.get())) {
                // The key is read before the move, which leaves child null.
                const Node* key = child.get();
                owned.emplace(key, std::move(child));
            }
        std::erase(*list, nullptr);
    }
    // Walking the vector gives a fixed order, which iterating the hash map would not.
    for (Node* n : nodes)  // freed in the order they were destroyed, children with them
        if (auto it = owned.find(n); it != owned.end()) it->second.reset();
}

void Host::TearDownNode(Node& node) {
    node.pendingDestroy_ = true;
    TeardownCallbacks(node);
    // Unlisting follows the callbacks and walks the tree as they left it, so components they added
    // below this node are removed as well.
    std::function<void(Node&)> forget = [&](Node& n) {
        for (auto& c : n.components_)
            Unlist(*c);
        for (auto& ch : n.children_)
            forget(*ch);
    };
    forget(node);
}

void Host::DestroyComponentNow(Component& c) {
    c.pendingDestroy_ = true;
    if (c.enabledCalled_) {
        c.enabledCalled_ = false;
        c.OnDisable();
    }
    StopRoutinesOf(&c);
    if (c.awoken_) {
        c.awoken_ = false;
        c.OnDestroy();
    }
    Unlist(c);
    auto& list = c.node_->components_;
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == &c) {
            // Holding the component here keeps c usable for the revision bump. Its destructor runs
            // at the break, when the node's list no longer contains it.
            std::unique_ptr<Component> owned = std::move(*it);
            list.erase(it);
            ++c.node_->componentsRevision_;
            break;
        }
}

// Keeps creation order and renumbers the stored indices, which Unlist relies on. It shifts
// entries, so it must not run in the middle of a hook loop.
void Host::Compact() {
    if (!compactNeeded_) return;
    std::erase(components_, nullptr);
    for (std::size_t i = 0; i < components_.size(); ++i)
        components_[i]->schedIndex_ = i;
    for (int k = 0; k < 3; ++k) {
        std::erase(hooked_[k], nullptr);
        for (std::size_t i = 0; i < hooked_[k].size(); ++i)
            hooked_[k][i]->hookIndex_[k] = static_cast<std::uint32_t>(i);
    }
    compactNeeded_ = false;
}

void Host::UnloadScene(Scene& scene) {
    // The count is read again each time, so roots created by a teardown callback are removed too.
    while (scene.RootCount() > 0)
        DestroyNodeNow(scene.GetRoot(scene.RootCount() - 1));
    Compact();
}

// ---- Scenes ----

void Host::SetSceneSource(std::vector<std::string> buildOrder, SceneBuilder builder) {
    sceneList_ = std::move(buildOrder);
    sceneBuilder_ = std::move(builder);
}

// Only records the request; Frame carries it out. A second request in the same frame replaces the
// first.
bool Host::LoadScene(std::string_view name) {
    if (std::find(sceneList_.begin(), sceneList_.end(), name) == sceneList_.end()) {
        log_.Error("Scene '{0}' is not in the scene list", std::string(name));
        return false;
    }
    pendingScene_ = std::string(name);
    hasPendingScene_ = true;
    SceneLoadRequested.SafeInvoke(pendingScene_);
    return true;
}

bool Host::LoadScene(int buildIndex) {
    if (buildIndex < 0 || static_cast<std::size_t>(buildIndex) >= sceneList_.size()) {
        log_.Error("Scene index {0} is outside the scene list (0..{1})", buildIndex,
                   static_cast<int>(sceneList_.size()) - 1);
        return false;
    }
    return LoadScene(sceneList_[static_cast<std::size_t>(buildIndex)]);
}

bool Host::LoadSceneNow(std::string_view name) {
    CurrentScope scope(*this);
    // Checked before anything is unloaded, so without a builder the current scene stays.
    if (!sceneBuilder_) {
        log_.Error("No scene source to load '{0}' from", std::string(name));
        return false;
    }
    UnloadScene(*activeScene_);
    ApplyDestroyQueue();
    const auto it = std::find(sceneList_.begin(), sceneList_.end(), name);
    const int index = it == sceneList_.end() ? -1 : static_cast<int>(it - sceneList_.begin());
    activeScene_ = std::make_unique<Scene>(std::string(name), index);
    time_.levelLoadTime_ = time_.time_;
    bool ok;
    {
        // The batch closes at the end of this block, so waking happens after the builder has
        // finished and the seed is set.
        AwakeBatch batch(*this);
        ok = sceneBuilder_(*this, name);
        if (ok && seedOverride_) random_.Seed(*seedOverride_);
    }
    if (!ok) {
        // The batch has already woken what was built, so a failed scene goes through the normal
        // teardown before an empty one replaces it.
        UnloadScene(*activeScene_);
        activeScene_ = std::make_unique<Scene>("", -1);
    }
    return ok;
}

// ---- Routines ----

RoutineHandle Host::StartRoutine(const void* owner, Routine routine) {
    // The coroutine frame now belongs to the state made below, and SweepRoutines destroys it.
    Routine::Handle h = routine.Release();
    if (!h) return {};
    auto state = std::make_unique<RoutineState>();
    state->id = ++nextRoutineId_;
    state->host = this;
    state->owner = owner;
    state->root = h;
    state->leaf = h;
    h.promise().state = state.get();
    RoutineState& s = *state;
    routines_.push_back(std::move(state));
    // The state is on the heap, so s stays valid if the routine starts others and routines_ grows.
    const RoutineHandle handle{s.id};
    Resume(s);  // runs to its first wait, like a plain call
    return handle;
}

void Host::Resume(RoutineState& s) {
    if (s.done || s.stopped) return;
    // A routine left at None is never due in ResumeRoutines.
    s.wait = RoutineWait::None;
    // While this is set, SweepRoutines frees nothing, so a routine may stop itself or others from
    // inside.
    s.running = true;
    s.leaf.resume();
    s.running = false;
}

void Host::StopRoutine(RoutineHandle handle) {
    if (!handle) return;
    for (auto& s : routines_)
        if (s->id == handle.id) s->stopped = true;
    SweepRoutines();
}

void Host::SweepRoutines() {
    // A routine's frame cannot be freed while any routine is executing (it may be that one, or
    // hold a reference into the list); the next sweep takes it.
    if (std::any_of(routines_.begin(), routines_.end(), [](const auto& s) { return s->running; })) return;
    std::erase_if(routines_, [](const auto& s) {
        if (!s->stopped && !s->done) return false;
        // The state holds a bare handle, so the frame is destroyed here, just before the state is
        // erased.
        s->root.destroy();
        return true;
    });
}

bool Host::IsRoutineRunning(RoutineHandle handle) const {
    for (const auto& s : routines_)
        if (s->id == handle.id) return !s->done && !s->stopped;
    return false;
}

void Host::StopRoutinesOf(const void* owner) {
    bool any = false;
    for (auto& s : routines_)
        if (s->owner == owner && !s->stopped) {
            s->stopped = true;
            any = true;
        }
    if (any) SweepRoutines();
}

void Host::ResumeRoutines(RoutineWait phase) {
    const std::size_t count = routines_.size();  // routines started now wait for the next pass
    for (std::size_t i = 0; i < count; ++i) {
        RoutineState& s = *routines_[i];
        if (s.done || s.stopped) continue;
        bool due = false;
        switch (s.wait) {
            case RoutineWait::NextFrame:
                // The frame test keeps a routine from resuming in the frame it began to wait: with
                // s.frame at 10 it is due from frame 11.
                due = phase == RoutineWait::NextFrame && s.frame < time_.frameCount_;
                break;
            // Timed waits and conditions also let at least one frame pass.
            case RoutineWait::GameSeconds:
                // Compares with scaled game time, so a time scale of 0 holds this wait, while the
                // real-time one below still runs out.
                due =
                    phase == RoutineWait::NextFrame && s.frame < time_.frameCount_ && time_.time_ >= s.until;
                break;
            case RoutineWait::RealSeconds:
                due = phase == RoutineWait::NextFrame && s.frame < time_.frameCount_ &&
                      time_.realTime_ >= s.until;
                break;
            case RoutineWait::Until:
                // The condition is evaluated last, at most once per frame and not before a frame
                // has passed.
                due = phase == RoutineWait::NextFrame && s.frame < time_.frameCount_ && s.predicate &&
                      s.predicate();
                break;
            case RoutineWait::EndOfFrame:
                // Has no frame test, so a wait begun during Update ends in the same frame. One
                // begun in this phase waits for the next, since each routine is visited once per
                // pass.
                due = phase == RoutineWait::EndOfFrame;
                break;
            case RoutineWait::FixedStep:
                // Counts fixed steps and not frames, because one frame may run several steps or
                // none.
                due = phase == RoutineWait::FixedStep && s.frame < time_.fixedSteps_;
                break;
            case RoutineWait::None:
                break;
        }
        if (due) Resume(*routines_[i]);
    }
    SweepRoutines();
}

}  // namespace host
