#pragma once

#include "host/core/Event.h"
#include "host/core/Host.h"
#include "host/core/Ref.h"

namespace host {
class Node;
}

namespace engine {

// Puts the card template "loading_card" over the frame in which a scene switch is asked for, so
// the picture on screen while the next scene builds says so; it goes at the next frame.
class LoadingIndicator {
public:
    explicit LoadingIndicator(host::Host& host);
    static void Install(host::Host& host);

    bool Showing() const { return static_cast<bool>(card_); }

private:
    host::Host& host_;
    host::Ref<host::Node> card_;
    bool shownThisFrame_ = false;
    host::Subscription request_;
    host::Subscription frame_;
};

}  // namespace engine
