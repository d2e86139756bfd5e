/*
 * Starts the fade from whichever trigger event matches Action and keeps its handle, which turns
 * later crossings away. The routine lowers the label's alpha frame by frame, then destroys the
 * node.
 */
#include "hud/DisappearingText.h"

#include "host/core/Host.h"
#include "host/core/Time.h"

void DisappearingText::OnTriggerEnter(host::Collider&) {
    if (!DisappearRoutine && Action == DisappearAction::EnterVolume)
        DisappearRoutine = StartRoutine(Disappear());
}

void DisappearingText::OnTriggerExit(host::Collider&) {
    if (!DisappearRoutine && Action == DisappearAction::LeaveVolume)
        DisappearRoutine = StartRoutine(Disappear());
}

host::Routine DisappearingText::Disappear() {
    float remaining = DisappearTime;
    while (remaining > 0) {
        remaining -= GetTime().DeltaTime();
        // 1.5 s into a 3 s fade, alpha is 0.5.
        if (Text) Text->Color.a = remaining / DisappearTime;
        co_await host::NextFrame();
    }
    GetHost().Destroy(GetNode());
}
