/*
 * Sets up a driving scene's cars from the roster. Awake makes two sets of inactive slots, hands
 * them to the manager on the same node and remembers each slot's controller in roster order. The
 * selection flags then pick one car from each set, and those two join the game controller's list.
 * Without a Controller the slots are still made.
 */
#include "content/RosterSlots.h"

#include <string>

#include "game/GameStatsSc.h"
#include "host/core/Host.h"
#include "host/core/Log.h"
#include "host/reflect/Resources.h"

namespace content {

namespace {

// The car a set's flags select: the highest set flag, as the bootstrap's rule has it; 0 for none.
template <class Flags>
int Selected(const Flags& flags) {
    // Flags 0 and 2 set give 3: the result counts from 1, so 0 is free to mean none.
    int n = 0;
    for (std::size_t i = 0; i < flags.size(); ++i)
        if (flags[i]) n = static_cast<int>(i) + 1;
    return n;
}

}  // namespace

void RosterSlots::Awake() {
    host::Host& h = GetHost();
    const Roster* roster = RosterAsset.Get(h);
    auto* manager = GetNode().GetComponent<ManagerGameSC>();
    if (!roster || !manager) {
        h.GetLog().Error("[{0}] RosterSlots needs the roster and a ManagerGameSC on its node",
                         GetNode().Name());
        return;
    }
    std::vector<Zorvan::CarController*> first, second;
    auto build = [&](const host::Ref<host::Node>& start, const char* set,
                     std::vector<host::Ref<host::Node>>& slots, std::vector<Zorvan::CarController*>& cars) {
        slots.clear();
        int n = 0;
        for (const auto& car : roster->Cars) {
            host::Node& slot = h.CreateNode(std::string(set) + " " + std::to_string(++n), &GetNode());
            slot.SetActive(false);
            if (start) {
                slot.SetPosition(start->Position());
                slot.SetRotation(start->Rotation());
            }
            host::Node* made = host::Instantiate(h, car.Key(), &slot);
            // A null holds the place of a car that couldn't be made or has no controller, so index
            // k stays the roster's car k; nulls are not put in the list below.
            cars.push_back(made ? made->GetComponent<Zorvan::CarController>() : nullptr);
            slots.emplace_back(&slot);
        }
    };
    build(FirstStart, "First", manager->araba, first);
    build(SecondStart, "Second", manager->aaraba, second);

    if (!Controller) return;
    const GameStatsSc::Flags& flags = GameStatsSc::Selection(h);
    const int a = Selected(flags.car), b = Selected(flags.ccar);
    // Picked in a menu, they lead the list; otherwise the scene's own cars keep their places.
    auto& list = Controller->AllCars;
    const auto at = [&] { return flags.chosen ? list.begin() : list.end(); };
    Zorvan::CarController* firstCar = a ? first[static_cast<std::size_t>(a - 1)] : nullptr;
    Zorvan::CarController* secondCar = b ? second[static_cast<std::size_t>(b - 1)] : nullptr;
    // The second car goes in first so that the first can go in front of it. For a list X, Y, a
    // menu choice gives first, second, X, Y; otherwise it becomes X, Y, first, second, the first
    // being placed one before the end.
    if (secondCar) list.insert(at(), secondCar);
    if (firstCar) list.insert(flags.chosen ? list.begin() : list.end() - (secondCar ? 1 : 0), firstCar);
}

}  // namespace content
