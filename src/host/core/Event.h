#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace host {

namespace detail {
struct EventCore {
    virtual ~EventCore() = default;
    virtual void Remove(std::uint64_t id) = 0;
};
}  // namespace detail

// Keeps one handler subscribed while it lives; destroying or resetting it unsubscribes. A component
// keeps its subscriptions as members, so its death removes them.
class Subscription {
public:
    Subscription() = default;
    Subscription(std::weak_ptr<detail::EventCore> core, std::uint64_t id) : core_(std::move(core)), id_(id) {}
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    Subscription(Subscription&& o) noexcept : core_(std::move(o.core_)), id_(std::exchange(o.id_, 0)) {}
    Subscription& operator=(Subscription&& o) noexcept {
        if (this != &o) {
            Reset();
            core_ = std::move(o.core_);
            id_ = std::exchange(o.id_, 0);
        }
        return *this;
    }
    ~Subscription() { Reset(); }

    void Reset() {
        if (id_ != 0) {
            if (auto core = core_.lock()) core->Remove(id_);
        }
        core_.reset();
        id_ = 0;
    }
    bool Active() const { return id_ != 0 && !core_.expired(); }

private:
    std::weak_ptr<detail::EventCore> core_;
    std::uint64_t id_ = 0;
};

// Multicast callback list. Handlers run in subscription order; one that subscribes during a raise
// is first called by the next raise, one that unsubscribes during a raise is not called again.
template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) = delete;  // copying would duplicate subscriptions nobody owns
    Event& operator=(const Event&) = delete;

    [[nodiscard]] Subscription Subscribe(Handler handler) {
        if (!core_) core_ = std::make_shared<Core>();
        const std::uint64_t id = ++core_->nextId;
        core_->handlers.push_back({id, std::make_unique<Handler>(std::move(handler))});
        return Subscription(core_, id);
    }

    bool HasSubscribers() const {
        if (!core_) return false;
        for (const auto& h : core_->handlers)
            if (h.id != 0) return true;
        return false;
    }

    // Raising with no subscribers does nothing.
    void SafeInvoke(Args... args) const {
        if (!core_) return;
        std::shared_ptr<Core> keep = core_;  // a handler may destroy the owner of this event
        ++keep->depth;
        const std::size_t count = keep->handlers.size();
        for (std::size_t i = 0; i < count; ++i) {
            if (keep->handlers[i].id == 0) continue;
            Handler* fn = keep->handlers[i].fn.get();  // stable while the vector grows
            (*fn)(args...);
        }
        if (--keep->depth == 0) keep->Compact();
    }

private:
    struct Entry {
        std::uint64_t id;
        std::unique_ptr<Handler> fn;
    };
    struct Core final : detail::EventCore {
        std::vector<Entry> handlers;
        std::uint64_t nextId = 0;
        int depth = 0;
        bool dirty = false;
        void Remove(std::uint64_t id) override {
            for (auto& h : handlers)
                if (h.id == id) {
                    h.id = 0;
                    dirty = true;
                }
            if (depth == 0) Compact();
        }
        void Compact() {
            if (!dirty) return;
            std::erase_if(handlers, [](const Entry& e) { return e.id == 0; });
            dirty = false;
        }
    };
    std::shared_ptr<Core> core_;
};

}  // namespace host
