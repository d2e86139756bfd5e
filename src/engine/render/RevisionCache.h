#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>

namespace engine {

// Per-asset state kept by a renderer (a GPU buffer, or nothing but the count for the null
// renderer), refreshed when the asset's revision changes and dropped once the asset is gone.
// Keys hold the asset weakly, so a new asset at a freed one's address is never mistaken for it.
template <class Asset, class State>
class RevisionCache {
public:
    // The state for `asset`; `refresh(state, asset)` runs first when the asset is new here or
    // its revision moved on since.
    template <class Refresh>
    State& Get(const std::shared_ptr<Asset>& asset, Refresh&& refresh) {
        auto [it, added] = entries_.try_emplace(asset.get());
        Entry& e = it->second;
        if (!added && e.owner.lock() != asset) {
            e = Entry{};
            added = true;
        }
        if (added || e.revision != asset->Revision()) {
            e.owner = asset;
            e.revision = asset->Revision();
            refresh(e.state, *asset);
            ++uploads_;
        }
        return e.state;
    }
    // Drops the states of assets that no longer exist; `release(state)` runs for each.
    template <class Release>
    void Sweep(Release&& release) {
        for (auto it = entries_.begin(); it != entries_.end();) {
            if (it->second.owner.expired()) {
                release(it->second.state);
                it = entries_.erase(it);
            } else {
                ++it;
            }
        }
    }
    template <class Release>
    void Clear(Release&& release) {
        for (auto& [key, e] : entries_)
            release(e.state);
        entries_.clear();
    }
    template <class Visit>
    void ForEach(Visit&& visit) const {
        for (const auto& [key, e] : entries_)
            visit(e.state);
    }
    std::size_t Size() const { return entries_.size(); }
    // Refreshes so far (first uploads included).
    std::uint64_t Uploads() const { return uploads_; }

private:
    struct Entry {
        std::weak_ptr<Asset> owner;
        std::uint64_t revision = 0;
        State state{};
    };
    std::unordered_map<const Asset*, Entry> entries_;
    std::uint64_t uploads_ = 0;
};

}  // namespace engine
