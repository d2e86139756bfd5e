/*
 * Logs what a Probe holds as it wakes and ties the test types to the names authored data uses.
 */
#include "support/ReflectTypes.h"

#include "host/core/Host.h"
#include "host/core/Node.h"

namespace test {

void Probe::Awake() {
    // Partner may be unset, so its pointer is tested before the name is read; an unset reference
    // logs "none".
    const Probe* partner = Partner.Get();
    GetHost().Statics<AwakeJournal>().lines.push_back(
        GetNode().Name() + ": Value=" + std::to_string(Value) + " Peer=" + (Peer ? Peer->Name() : "none") +
        " Partner=" + (partner ? partner->GetNode().Name() : "none") + " type=" + std::string(TypeName()));
}

void RegisterTestTypes(host::ComponentRegistry& registry) {
    registry.Register<Probe>("Probe");
    registry.Register<Wheel>("Wheel");
    registry.Register<Kitchen>("Kitchen");
    registry.Register<Counter>("Counter");
    registry.RegisterAsset<Settings>("Settings");
}

}  // namespace test
