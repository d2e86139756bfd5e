#pragma once

#include <tuple>

#include "host/core/Component.h"

namespace host {

// Where sounds are heard from (usually on the camera). Only one listens: the most recently
// enabled one that is still enabled; the others are ignored. With none, sounds are heard from the
// world origin.
class AudioListener final : public Component {
public:
    explicit AudioListener(Node& node) : Component(node) {}

    static constexpr auto Fields() { return Component::Fields(); }

    // The listener in use, or none.
    static AudioListener* Active(Host& host);

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace host
