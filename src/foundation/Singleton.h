#pragma once

#include <tuple>

#include "host/core/Component.h"
#include "host/core/Host.h"
#include "host/core/Node.h"
#include "host/core/Ref.h"
#include "host/reflect/Fields.h"

namespace Zorvan {

// A component of which a scene keeps one: the first T created registers itself, any later T
// removes its own component (its node stays). The registration lives in the host, so every host
// starts without an instance.
template <class T>
class Singleton : public host::Component {
public:
    bool dontDestroyOnLoad = false;

    static constexpr auto Fields() {
        return std::tuple_cat(host::Component::Fields(),
                              host::FieldList(ZORVAN_FIELD(Singleton, dontDestroyOnLoad)));
    }

    // The registered T; none before one has been created. Nothing clears the registration, but
    // it is a weak handle, so it reads none once the registered component is destroyed (and the
    // next T to wake takes its place). Components ask their own host; the bare form reads the
    // current one.
    static T* Instance(host::Host& host) { return host.Statics<Slot>().instance.Get(); }
    static T* Instance() {
        host::Host* h = host::Host::Current();
        return h ? Instance(*h) : nullptr;
    }

    void Awake() override {
        Slot& slot = GetHost().Statics<Slot>();
        if (slot.instance) {
            GetHost().Destroy(*this);
            return;
        }
        slot.instance = static_cast<T*>(this);
        if (dontDestroyOnLoad) GetHost().DontDestroyOnLoad(GetNode());
        AwakeSingleton();
    }

protected:
    explicit Singleton(host::Node& node) : host::Component(node) {}

    virtual void AwakeSingleton() {}

private:
    struct Slot {
        host::Ref<T> instance;
    };
};

}  // namespace Zorvan
