/*
 * Turns mouse and touch state into enter, exit, down, up and click calls on buttons. Before each
 * frame ProcessInput gathers the pointers, and ProcessPointers compares them with what it tracked
 * before, so calls arise from changes. Handle updates hover first, then press or release.
 * Remembered buttons are looked up through Live, which rejects any that were disabled since.
 */
#include "host/ui/UiEventSystem.h"

#include <algorithm>

#include "host/core/Host.h"
#include "host/input/Input.h"
#include "host/ui/UiButton.h"
#include "host/ui/UiGraphic.h"
#include "host/ui/UiLayout.h"
#include "host/ui/UiRect.h"

namespace host {

UiEventSystem::UiEventSystem(Host& host) : host_(host) {
    Subscribe();
}

UiEventSystem::~UiEventSystem() = default;

void UiEventSystem::Subscribe() {
    // Noted at subscription, so the handler moves itself at most once: by the second call the
    // service exists.
    sawInput_ = host_.Service<Input>() != nullptr;
    frame_ = host_.BeforeFrame.Subscribe([this](float) {
        if (!sawInput_ && host_.Service<Input>()) {
            // The input service came after us and samples after this handler: move behind it so
            // pointers are read the frame they change (from the next frame on).
            Subscribe();
            return;
        }
        ProcessInput();
    });
}

void UiEventSystem::ProcessInput() {
    if (!readInput_) return;
    const Input* input = host_.Service<Input>();
    if (!input) return;
    std::vector<UiPointer> pointers;
    // With touches the mouse is a finger already (emulation) or an echo of one (phones).
    if (!input->TouchSupported())
        pointers.push_back({UiPointer::MouseId, input->MousePosition(), input->GetMouseButton(0), false});
    for (const Touch& t : input->Touches()) {
        const bool ended = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        pointers.push_back({t.fingerId, t.position, !ended, t.phase == TouchPhase::Canceled});
    }
    ProcessPointers(pointers);
}

void UiEventSystem::ProcessPointers(const std::vector<UiPointer>& pointers) {
    // Layout comes first so the hit tests below use this frame's draw order and rectangles.
    host_.Statics<UiLayout>().Run(host_);

    for (Tracked& t : tracked_) {
        const bool present =
            std::any_of(pointers.begin(), pointers.end(), [&t](const UiPointer& p) { return p.id == t.id; });
        if (present) continue;
        // A pointer that vanished from the list is released without a click, wherever it last was.
        Release(t, false, nullptr);
        SetHover(t, nullptr);
        // Marking and erasing afterwards keeps the loop's iteration valid.
        t.id = UiPointer::MouseId - 1;  // gone
    }
    std::erase_if(tracked_, [](const Tracked& t) { return t.id == UiPointer::MouseId - 1; });

    for (const UiPointer& p : pointers) {
        auto it =
            std::find_if(tracked_.begin(), tracked_.end(), [&p](const Tracked& t) { return t.id == p.id; });
        if (it == tracked_.end()) {
            Tracked fresh;
            fresh.id = p.id;
            fresh.position = fresh.pressPosition = p.position;
            it = tracked_.insert(tracked_.end(), fresh);
        }
        const std::size_t index = static_cast<std::size_t>(it - tracked_.begin());
        Handle(tracked_[index], p);
        // A lifted finger is dropped, so a later touch with the same id starts afresh. The mouse
        // stays tracked because it hovers without being down.
        if (p.id != UiPointer::MouseId && !p.down)
            tracked_.erase(tracked_.begin() + static_cast<std::ptrdiff_t>(index));
    }
}

void UiEventSystem::Handle(Tracked& t, const UiPointer& p) {
    t.position = p.position;
    UiButton* over = TopButton(p.position);
    const bool finger = p.id != UiPointer::MouseId;
    // A finger only hovers while it touches (including the frame it lifts, to click where it is).
    if (!finger || p.down || t.down) SetHover(t, over);
    if (p.down && !t.down) {
        t.down = true;
        t.pressPosition = p.position;
        // A press that starts off any button leaves press empty, so sliding onto a button and
        // lifting there does not click it.
        if (over) {
            t.press = over;
            t.pressEpoch = over->PointerEpoch();
            over->PointerDown(DataOf(t));
        }
    } else if (!p.down && t.down) {
        // A cancelled touch still sends the up call, but no click.
        Release(t, !p.canceled, over);
    }
    // The exit comes last, so a tap on one button gives enter, down, up, click, exit.
    if (finger && !p.down) SetHover(t, nullptr);
}

void UiEventSystem::Release(Tracked& t, bool click, UiButton* over) {
    if (!t.down) return;
    t.down = false;
    if (UiButton* b = Live(t.press, t.pressEpoch)) {
        const UiPointerEventData data = DataOf(t);
        b->PointerUp(data);
        // Up precedes click, so this pointer no longer counts as pressing when click handlers run.
        // Lifting over another button gives the first one its up call alone.
        if (click && b == over) b->PointerClick(data);
    }
    t.press.Reset();
}

void UiEventSystem::SetHover(Tracked& t, UiButton* button) {
    // A button disabled and enabled again under a resting mouse is no longer live here, so it gets
    // a new enter without an exit, matching its emptied pointer list.
    UiButton* current = Live(t.hover, t.hoverEpoch);
    if (current == button) return;
    if (current) current->PointerExit(DataOf(t));
    t.hover = button;
    t.hoverEpoch = button ? button->PointerEpoch() : 0;
    if (button) button->PointerEnter(DataOf(t));
}

UiButton* UiEventSystem::Live(const Ref<UiButton>& ref, std::uint32_t epoch) const {
    UiButton* b = ref.Get();
    // If the epoch was 3 at the press and a disable raised it to 4, the reference is stale even
    // though the button is enabled again.
    return b && b->IsActiveAndEnabled() && b->PointerEpoch() == epoch ? b : nullptr;
}

UiPointerEventData UiEventSystem::DataOf(const Tracked& t) const {
    return {t.id, t.position, t.pressPosition};
}

std::vector<UiRaycastHit> UiEventSystem::Hits(const Vector2& screenPoint) const {
    std::vector<UiRaycastHit> hits;
    const auto& order = host_.Statics<UiLayout>().DrawOrder();
    // Walking the draw order backwards puts the topmost graphic first.
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (it->graphic->RaycastTarget && it->graphic->IsActiveAndEnabled() &&
            it->rect->ContainsScreenPoint(screenPoint))
            hits.push_back({it->graphic, it->canvas});
    return hits;
}

UiButton* UiEventSystem::TopButton(const Vector2& screenPoint) const {
    const auto hits = Hits(screenPoint);
    if (hits.empty()) return nullptr;
    // Only the topmost hit counts: a graphic with no button on its node or above blocks buttons
    // beneath it. The walk up the parents lets a label inside a button press that button. Buttons
    // with Interactable off are still found, so they follow hover.
    for (const Node* n = &hits.front().graphic->GetNode(); n; n = n->Parent())
        for (UiButton* b : n->GetComponents<UiButton>())
            if (b->IsActiveAndEnabled()) return b;
    return nullptr;
}

std::vector<UiRaycastHit> UiEventSystem::RaycastAll(const Vector2& screenPoint) {
    // Callers may ask at any time, so layout is run here too before testing.
    host_.Statics<UiLayout>().Run(host_);
    return Hits(screenPoint);
}

UiButton* UiEventSystem::ButtonAt(const Vector2& screenPoint) {
    host_.Statics<UiLayout>().Run(host_);
    return TopButton(screenPoint);
}

}  // namespace host
