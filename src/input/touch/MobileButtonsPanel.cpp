/*
 * Slides a drawer between CloseY and OpenY. The button clicks only set TargetY and swap which
 * button shows; Update does the moving, so a click in mid-slide turns the drawer round from where
 * it is.
 */
#include "input/touch/MobileButtonsPanel.h"

#include "host/core/Log.h"
#include "host/core/Node.h"
#include "host/core/Time.h"
#include "host/math/Mathf.h"

namespace Zorvan {

namespace {

void Show(const host::Ref<host::UiButton>& button, bool shown) {
    if (button) button->GetNode().SetActive(shown);
}

}  // namespace

void MobileButtonsPanel::Start() {
    Show(OpenButton, true);
    Show(CloseButton, false);
    RectTR = GetNode().GetComponent<host::UiRect>();
    // The drawer starts closed, so it also stays there until a button says otherwise.
    TargetY = CloseY;
    // Placed at CloseY directly, so the first frames show no slide.
    if (host::UiRect* rect = RectTR.Get())
        rect->SetAnchoredPosition({rect->AnchoredPosition().x, CloseY});
    else
        GetLog().Error("[{0}] MobileButtonsPanel without UiRect", GetNode().Name());
    if (OpenButton) onOpen_ = OpenButton->OnClick.Subscribe([this] { Open(); });
    if (CloseButton) onClose_ = CloseButton->OnClick.Subscribe([this] { Close(); });
}

void MobileButtonsPanel::Open() {
    TargetY = OpenY;
    Show(OpenButton, false);
    Show(CloseButton, true);
}

void MobileButtonsPanel::Close() {
    TargetY = CloseY;
    Show(OpenButton, true);
    Show(CloseButton, false);
}

void MobileButtonsPanel::Update() {
    host::UiRect* rect = RectTR.Get();
    // Without a rectangle the buttons still swap but nothing moves.
    if (!rect) return;
    host::Vector2 position = rect->AnchoredPosition();
    // The exact compare works because MoveTowards stops on the target rather than passing it.
    if (position.y == TargetY) return;
    position.y = host::Mathf::MoveTowards(position.y, TargetY, OpenCloseSpeed * GetTime().DeltaTime());
    rect->SetAnchoredPosition(position);
}

}  // namespace Zorvan
