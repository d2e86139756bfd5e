#include "game/ManagerGameSC.h"

#include "game/GameStatsSc.h"

namespace {

// Every set flag shows its object and hides the others, so with several set the last one wins;
// with none the set stays as authored.
template <class Flags>
void Activate(const Flags& flags, const std::vector<host::Ref<host::Node>>& objects) {
    for (std::size_t n = 0; n < flags.size(); ++n) {
        if (!flags[n]) continue;
        for (std::size_t i = 0; i < objects.size(); ++i)
            if (host::Node* o = objects[i].Get()) o->SetActive(i == n);
    }
}

}  // namespace

void ManagerGameSC::Awake() {
    const GameStatsSc::Flags& flags = GameStatsSc::Selection(GetHost());
    Activate(flags.car, araba);
    Activate(flags.ccar, aaraba);
}
