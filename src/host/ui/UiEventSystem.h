#pragma once

#include <cstdint>
#include <vector>

#include "host/core/Event.h"
#include "host/core/Ref.h"
#include "host/math/Vector2.h"
#include "host/ui/UiPointer.h"

namespace host {

class Canvas;
class Host;
class UiButton;
class UiGraphic;

struct UiRaycastHit {
    UiGraphic* graphic;
    Canvas* canvas;
};

// Routes pointers to UI buttons (host.Service<UiEventSystem>()). Each frame, at the start of the
// frame after the input service has taken its state, it lays the UI out and feeds it the mouse
// (unless touches stand in for it: touch platform or touch emulation) and every touch, each
// pointer on its own; buttons see enter/exit, down/up and clicks before any Update runs.
// Without an input service, ProcessPointers drives it (tools, tests).
class UiEventSystem {
public:
    explicit UiEventSystem(Host& host);
    ~UiEventSystem();
    UiEventSystem(const UiEventSystem&) = delete;
    UiEventSystem& operator=(const UiEventSystem&) = delete;

    // Reads the input service's pointers and processes them (BeforeFrame calls this).
    void ProcessInput();
    // One frame of pointers: every pointer that exists now. A pointer known before and missing
    // here has gone: its press ends without a click. Lays the UI out first.
    void ProcessPointers(const std::vector<UiPointer>& pointers);
    // When false, the input service is not read (pointers come from ProcessPointers only).
    void SetReadInput(bool read) { readInput_ = read; }

    // Ray-cast targets under a screen point, top-most first (canvas sort order, then hierarchy
    // order, later siblings above earlier ones). Lays the UI out first.
    std::vector<UiRaycastHit> RaycastAll(const Vector2& screenPoint);
    // The button that would receive a pointer at the point: the nearest button at or above the
    // top-most hit (a panel without a button above it blocks what lies beneath).
    UiButton* ButtonAt(const Vector2& screenPoint);

    // Pointers currently tracked (down, or the mouse hovering).
    std::size_t PointerCount() const { return tracked_.size(); }

private:
    struct Tracked {
        int id;
        Vector2 position;
        Vector2 pressPosition;
        bool down = false;
        Ref<UiButton> hover;
        std::uint32_t hoverEpoch = 0;
        Ref<UiButton> press;
        std::uint32_t pressEpoch = 0;
    };

    void Subscribe();
    std::vector<UiRaycastHit> Hits(const Vector2& screenPoint) const;
    UiButton* TopButton(const Vector2& screenPoint) const;
    void Handle(Tracked& t, const UiPointer& p);
    void Release(Tracked& t, bool click, UiButton* over);
    void SetHover(Tracked& t, UiButton* button);
    UiButton* Live(const Ref<UiButton>& ref, std::uint32_t epoch) const;
    UiPointerEventData DataOf(const Tracked& t) const;

    Host& host_;
    Subscription frame_;
    bool sawInput_ = false;  // the input service existed when we subscribed
    bool readInput_ = true;
    std::vector<Tracked> tracked_;  // in the order pointers first appeared
};

}  // namespace host
