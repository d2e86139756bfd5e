/*
 * Stands in for an advert service by showing driving tips on a card. Each request is queued with
 * its listener and answered from the next Tick, which also times the card. Load marks a unit as
 * ready, Show uses that mark up, and Close ends the card through a click or the time limit.
 */
#include "engine/ui/LocalAdverts.h"

#include <iterator>
#include <memory>
#include <utility>

#include "host/core/Node.h"
#include "host/reflect/Resources.h"
#include "host/ui/UiButton.h"
#include "host/ui/UiText.h"

namespace engine {

namespace {

struct Tip {
    const char* title;
    const char* body;
};
constexpr Tip kTips[] = {
    {"Brake before the bend",
     "Turn in off the brakes: a tyre that brakes hard has little left to steer with."},
    {"Save the boost", "Boost refills slowly. Keep it for the straight after a slow corner."},
    {"Handbrake turns",
     "A touch of handbrake at the apex swings the tail round; let go and steer into the slide."},
    {"Sixty-one cars",
     "Pick a first and a second car in the menu: a rival, a target or a chaser, as the scene decides."},
    {"Manual gears",
     "With a manual box, shift up just before the limiter cuts in, and down before you brake."},
};

}  // namespace

LocalAdverts::LocalAdverts(host::Host& host, Mode mode) : host_(host), mode_(mode) {
    tick_ = host_.BeforeFrame.Subscribe([this](float realDelta) { Tick(realDelta); });
}

LocalAdverts::~LocalAdverts() = default;

LocalAdverts& LocalAdverts::Install(host::Host& host, Mode mode) {
    auto owned = std::make_unique<LocalAdverts>(host, mode);
    LocalAdverts& service = *owned;
    host.Install<host::AdvertService>(std::move(owned));
    return service;
}

void LocalAdverts::Initialize(const std::string&, bool, InitListener listener) {
    pending_.push_back([this, listener = std::move(listener)] {
        initialized_ = true;
        if (listener.Complete) listener.Complete();
    });
}

void LocalAdverts::Load(const std::string& unit, LoadListener listener) {
    pending_.push_back([this, unit, listener = std::move(listener)] {
        // Tested when the answer runs, not when Load is called. A Load issued straight after
        // Initialize therefore works, since the queue runs in order.
        if (!initialized_) {
            if (listener.Failed)
                listener.Failed(unit, Error::NotInitialized, "the advert service is not initialised");
        } else if (mode_ == Mode::Fail) {
            if (listener.Failed) listener.Failed(unit, Error::NoFill, "adverts are set to fail (--ads fail)");
        } else {
            loaded_.insert(unit);
            if (listener.Loaded) listener.Loaded(unit);
        }
    });
}

void LocalAdverts::Show(const std::string& unit, ShowListener listener) {
    // A show is answered at once when it fails, as a platform's service does for a unit it has
    // not loaded; the card itself goes up in the next frame.
    if (!loaded_.count(unit) || card_) {
        pending_.push_back([unit, listener = std::move(listener)] {
            if (listener.Failed) listener.Failed(unit, Error::NotReady, "no advert loaded for this unit");
        });
        return;
    }
    // One load pays for one show. The mark is gone even if the card then cannot be built, so the
    // unit must be loaded again.
    loaded_.erase(unit);
    pending_.push_back([this, unit, listener = std::move(listener)] {
        host::Node* card = host::Instantiate(host_, "advert_card");
        if (!card) {
            if (listener.Failed) listener.Failed(unit, Error::Internal, "the advert card cannot be built");
            return;
        }
        host_.DontDestroyOnLoad(*card);
        // The remainder wraps the counter round the five tips: 4 picks the last and 5 the first
        // again.
        const Tip& tip = kTips[static_cast<std::size_t>(tip_++) % std::size(kTips)];
        if (host::Node* n = card->Find("Panel/Title"))
            if (auto* text = n->GetComponent<host::UiText>()) text->Text = tip.title;
        if (host::Node* n = card->Find("Panel/Body"))
            if (auto* text = n->GetComponent<host::UiText>()) text->Text = tip.body;
        if (auto* button = card->GetComponent<host::UiButton>())
            click_ = button->OnClick.Subscribe([this] {
                // Must run before Close, which empties the stored listener.
                if (cardListener_.Clicked) cardListener_.Clicked(cardUnit_);
                Close(Completion::Skipped);
            });
        card_ = card;
        cardUnit_ = unit;
        cardListener_ = listener;
        cardTime_ = 0;
        if (listener.Started) listener.Started(unit);
    });
}

void LocalAdverts::Tick(float realDelta) {
    std::deque<std::function<void()>> due;
    // Swapping the queue out lets an answer make new requests without disturbing this loop; they
    // wait for the next frame.
    due.swap(pending_);
    for (auto& answer : due)
        answer();
    if (card_ && (cardTime_ += realDelta) >= ShowSeconds) Close(Completion::Completed);
}

void LocalAdverts::Close(Completion how) {
    if (!card_) return;
    host_.Destroy(*card_);
    card_ = nullptr;
    click_ = {};
    // The card and the stored listener are cleared before the callback, so a listener that asks
    // for another show from here does not find the old card still up.
    ShowListener listener = std::move(cardListener_);
    cardListener_ = {};
    if (listener.Completed) listener.Completed(cardUnit_, how);
}

}  // namespace engine
