#pragma once

#include <deque>
#include <functional>
#include <set>
#include <string>

#include "host/core/AdvertService.h"
#include "host/core/Event.h"
#include "host/core/Host.h"
#include "host/core/Ref.h"

namespace host {
class Node;
}

namespace engine {

// The advert service of a game that has no network: "Local" serves a full-screen card of our own
// (template "advert_card": a driving tip), closed by a click or tap, or after a few seconds;
// "Fail" answers every load and show with a failure. Nothing leaves the machine. Answers come
// in the next frame, as a platform's service would send them.
class LocalAdverts final : public host::AdvertService {
public:
    enum class Mode { Local, Fail };
    static constexpr float ShowSeconds = 4;  // real time the card stays up unless closed

    LocalAdverts(host::Host& host, Mode mode);
    ~LocalAdverts() override;
    static LocalAdverts& Install(host::Host& host, Mode mode);

    void Initialize(const std::string& gameId, bool testMode, InitListener listener) override;
    void Load(const std::string& unit, LoadListener listener) override;
    void Show(const std::string& unit, ShowListener listener) override;

    bool Showing() const { return static_cast<bool>(card_); }

private:
    void Tick(float realDelta);
    void Close(host::AdvertService::Completion how);

    host::Host& host_;
    Mode mode_;
    bool initialized_ = false;
    std::set<std::string> loaded_;
    std::deque<std::function<void()>> pending_;
    host::Ref<host::Node> card_;
    std::string cardUnit_;
    ShowListener cardListener_;
    float cardTime_ = 0;
    int tip_ = 0;
    host::Subscription tick_;
    host::Subscription click_;
};

}  // namespace engine
