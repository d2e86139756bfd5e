/*
 * Runs the race from a lazy start on the first fixed step, when it collects the checkpoints and
 * cars and subscribes to each car's contacts. From then on three inputs update the entries:
 * contact handlers count collisions, the fixed step samples wheels and AI recoveries, and
 * checkpoints call Passed to advance laps. Standings are not stored but sorted from the entries on
 * request. An entry keeps its index for the whole race, and both the handlers and the standings
 * rely on that.
 */
#include "race/RaceTracker.h"

#include <algorithm>
#include <numeric>

#include "ai/RaceAIControl.h"
#include "host/core/Host.h"
#include "host/core/Node.h"
#include "host/core/Time.h"
#include "host/physics/Collision.h"
#include "race/RaceCheckpoint.h"
#include "vehicle/VehicleController.h"
#include "vehicle/Wheel.h"

namespace Zorvan {

namespace {
constexpr float CollisionGap = 1;  // s apart before a new contact counts as a new collision
}  // namespace

float RaceTracker::RaceTime() const {
    return started_ ? GetTime().Now() - startTime_ : 0;
}

void RaceTracker::Begin() {
    started_ = true;
    startTime_ = GetTime().Now();
    int gates = 0;
    for (const RaceCheckpoint* c : GetHost().FindComponents<RaceCheckpoint>()) {
        // This is the highest index plus one, not the number of checkpoints found. Indices must
        // run without gaps, since a car would wait forever for a missing one.
        gates = std::max(gates, c->Index + 1);
        if (c->Index == 0) finishLine_ = c->GetNode().Position();
    }
    if (gates > 0) CheckpointCount = gates;
    for (VehicleController* car : GetHost().FindComponents<VehicleController>()) {
        RaceEntry& e = entries_.emplace_back();
        e.car = car;
        e.name = car->GetNode().Name();
        e.off = true;  // an excursion counts once the car has been on the track
        // The handlers keep the index rather than a pointer or reference, because adding the next
        // car may move the entries in memory.
        const int index = static_cast<int>(entries_.size()) - 1;
        // Contacts flicker while two cars rub: one collision lasts until they have been apart
        // for a second.
        auto touch = [this, index](VehicleController& self, const host::Collision& c, bool fresh) {
            const host::Node* other = c.node.Get();
            const auto* hit = other ? other->GetComponentInParent<VehicleController>() : nullptr;
            if (!hit || hit == &self) return;
            RaceEntry& entry = entries_[index];
            const float now = GetTime().Now();
            // A continuing contact only refreshes the time. If cars rub from 10 s to 12.5 s, a new
            // touch at 13 s is the same collision, while one at 13.6 s counts again. A negative
            // time means no contact so far.
            if (fresh && !entry.finished &&
                (entry.lastCarContact < 0 || now - entry.lastCarContact > CollisionGap))
                ++entry.collisions;
            entry.lastCarContact = now;
        };
        e.contact = car->CollisionAction.Subscribe(
            [touch](VehicleController& self, const host::Collision& c) { touch(self, c, true); });
        e.contactStay = car->CollisionStayAction.Subscribe(
            [touch](VehicleController& self, const host::Collision& c) { touch(self, c, false); });
    }
}

void RaceTracker::FixedUpdate() {
    if (!started_) Begin();
    for (RaceEntry& e : entries_) {
        VehicleController* car = e.car.Get();
        if (!car) continue;
        // Off the track: on the ground, and no wheel that touches it on the track's surface.
        bool grounded = false, onTrack = false;
        for (const host::Ref<Wheel>& w : car->Wheels) {
            if (!w || !w->IsGrounded()) continue;
            grounded = true;
            const GroundConfig* g = w->CurrentGroundConfig();
            if (g && g->Caption == TrackSurface) onTrack = true;
        }
        const bool off = grounded && !onTrack;
        if (off && !e.off && !e.finished) ++e.offTrack;
        // An airborne car keeps its last state, so hopping while off the track does not count as a
        // second excursion.
        if (grounded) e.off = off;
        if (const auto* driver = car->GetNode().GetComponent<RaceAIControl>())
            e.stuckRecoveries = e.finished ? e.stuckRecoveries : driver->Recoveries;
    }
}

void RaceTracker::Passed(VehicleController& car, int checkpoint) {
    if (!started_) return;
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [&](const RaceEntry& e) { return e.car.Get() == &car; });
    if (it == entries_.end()) return;
    RaceEntry& e = *it;
    // A repeated or skipped checkpoint changes nothing; the car has to go back to the one it
    // missed.
    if (e.finished || checkpoint != e.nextCheckpoint) return;
    const float now = RaceTime();
    // The grid stands behind the line: the first pass of the line only starts the first lap.
    const bool startPass = e.passed == 0 && checkpoint == 0;
    ++e.passed;
    e.lastPassTime = now;
    // With 4 checkpoints the expected index runs 0, 1, 2, 3 and wraps to 0, the finish line.
    e.nextCheckpoint = (checkpoint + 1) % CheckpointCount;
    // The start pass leaves lapStart at 0, so the first lap includes the drive from the grid to
    // the line.
    if (startPass || checkpoint != 0) return;
    e.lastLap = now - e.lapStart;
    if (e.bestLap == 0 || e.lastLap < e.bestLap) e.bestLap = e.lastLap;
    e.lapStart = now;
    if (++e.lapsDone >= Laps) {
        e.finished = true;
        e.finishTime = now;
        // Raised last, so listeners see the final lap and finish time already filled in.
        OnFinishAction.SafeInvoke(e);
    }
}

std::vector<int> RaceTracker::Standings() const {
    std::vector<int> order(entries_.size());
    std::iota(order.begin(), order.end(), 0);
    // Being stable, the sort leaves full ties in entry order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const RaceEntry& x = entries_[a];
        const RaceEntry& y = entries_[b];
        if (x.finished != y.finished) return x.finished;
        if (x.finished) return x.finishTime < y.finishTime;
        if (x.passed != y.passed) return x.passed > y.passed;
        // On the grid, before the line: the nearer to it the farther ahead.
        if (x.passed == 0 && x.car && y.car)
            return host::Distance(x.car->GetNode().Position(), finishLine_) <
                   host::Distance(y.car->GetNode().Position(), finishLine_);
        return x.lastPassTime < y.lastPassTime;
    });
    return order;
}

// The pointer leads into entries_, which grows only in Begin, so it stays valid while the tracker
// lives.
const RaceEntry* RaceTracker::EntryOf(const VehicleController& car) const {
    for (const RaceEntry& e : entries_)
        if (e.car.Get() == &car) return &e;
    return nullptr;
}

// Sorts the whole field on each call; to place many cars, call Standings once instead.
int RaceTracker::PositionOf(const VehicleController& car) const {
    const std::vector<int> order = Standings();
    for (std::size_t k = 0; k < order.size(); ++k)
        if (entries_[order[k]].car.Get() == &car) return static_cast<int>(k) + 1;
    return 0;
}

bool RaceTracker::AllFinished() const {
    // A car that no longer exists does not hold up the end. Before the race starts there are no
    // entries, and the answer is false.
    return !entries_.empty() && std::all_of(entries_.begin(), entries_.end(),
                                            [](const RaceEntry& e) { return e.finished || !e.car; });
}

}  // namespace Zorvan
