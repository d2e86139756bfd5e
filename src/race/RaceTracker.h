#pragma once

#include <string>
#include <tuple>
#include <vector>

#include "foundation/Singleton.h"
#include "host/core/Event.h"
#include "host/core/Ref.h"
#include "host/math/Vector3.h"
#include "host/reflect/Fields.h"

namespace Zorvan {

class VehicleController;

// One car's race: laps and times, from the start of the race in game seconds.
struct RaceEntry {
    host::Ref<VehicleController> car;
    std::string name;
    int lapsDone = 0;
    int nextCheckpoint = 0;
    int passed = 0;          // checkpoints passed in order, over the whole race
    float lastPassTime = 0;  // s
    float lapStart = 0;      // s
    float lastLap = 0;       // s, 0 before the first lap
    float bestLap = 0;       // s, 0 before the first lap
    float finishTime = 0;    // s, once finished
    bool finished = false;
    int collisions = 0;  // contacts with another car after a second apart
    int offTrack = 0;    // times all wheels on the ground left the track's surface
    bool off = false;
    int stuckRecoveries = 0;    // reverses and resets of its AI driver
    float lastCarContact = -1;  // game time of the last contact with another car
    host::Subscription contact, contactStay;
};

// Times the race: every active car found when the race starts takes part; the checkpoints report
// each car passing, and a lap counts at the finish line once every checkpoint was passed in order.
// Also counts what the results show: contacts between cars, excursions off the track's surface and
// the AI's stuck recoveries.
class RaceTracker : public Singleton<RaceTracker> {
public:
    int Laps = 3;
    int CheckpointCount = 1;  // in a lap, the finish line included; the scene's checkpoints set it
    std::string TrackSurface = "asphalt";  // the ground config caption that counts as on track

    static constexpr auto Fields() {
        return std::tuple_cat(Singleton<RaceTracker>::Fields(),
                              host::FieldList(ZORVAN_FIELD(RaceTracker, Laps).Between(1, 1000),
                                              ZORVAN_FIELD(RaceTracker, CheckpointCount).Between(1, 1000),
                                              ZORVAN_FIELD(RaceTracker, TrackSurface)));
    }

    explicit RaceTracker(host::Node& node) : Singleton<RaceTracker>(node) {}

    // Raised once per car as it finishes its last lap.
    host::Event<const RaceEntry&> OnFinishAction;

    bool Started() const { return started_; }
    float StartTime() const { return startTime_; }
    // Game seconds since the start.
    float RaceTime() const;
    const std::vector<RaceEntry>& Entries() const { return entries_; }
    // Entry indices in race order: finished cars by finishing time, then by checkpoints passed,
    // then by who passed the last one first.
    std::vector<int> Standings() const;
    // 1-based place of the car, 0 when it is not racing.
    int PositionOf(const VehicleController& car) const;
    const RaceEntry* EntryOf(const VehicleController& car) const;
    bool AllFinished() const;

    void Passed(VehicleController& car, int checkpoint);

    void FixedUpdate() override;

private:
    void Begin();

    std::vector<RaceEntry> entries_;
    host::Vector3 finishLine_;
    bool started_ = false;
    float startTime_ = 0;
};

}  // namespace Zorvan
