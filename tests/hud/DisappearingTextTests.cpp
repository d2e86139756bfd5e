/*
 * Checks a label that fades once a chosen trigger crossing happens and whose hint node is then
 * destroyed. The trigger handlers are called directly, so no collider has to move.
 */
#include <gtest/gtest.h>

#include "host/core/Node.h"
#include "host/physics/BoxCollider.h"
#include "host/ui/UiText.h"
#include "hud/DisappearingText.h"
#include "support/TestHost.h"

namespace {

struct Hint {
    explicit Hint(test::TestHost& t, DisappearAction action) : node(t.host.CreateNode("hint")) {
        volume = node.AddComponent<host::BoxCollider>();
        volume->IsTrigger = true;
        text = t.host.CreateNode("label").AddComponent<host::UiText>();
        hint = node.AddComponent<DisappearingText>();
        hint->Text = text;
        hint->Action = action;
    }
    host::Node& node;
    host::BoxCollider* volume = nullptr;
    host::UiText* text = nullptr;
    DisappearingText* hint = nullptr;
};

// The small margin keeps the rounding of the summed 0.02 steps from adding an extra frame: 0.5 s
// gives 25 frames.
void Advance(test::TestHost& t, float seconds) {
    for (float s = 0; s < seconds - 1e-4f; s += 0.02f)
        t.host.Frame(0.02f);
}

TEST(DisappearingText, FadesFromTheChosenCrossingAndIsGoneAfterItsTime) {
    for (DisappearAction action : {DisappearAction::EnterVolume, DisappearAction::LeaveVolume}) {
        test::TestHost t;
        Hint h(t, action);
        host::Ref<host::Node> node(&h.node);
        host::BoxCollider& other = *t.host.CreateNode("car").AddComponent<host::BoxCollider>();
        // The other crossing does nothing.
        if (action == DisappearAction::EnterVolume)
            h.hint->OnTriggerExit(other);
        else
            h.hint->OnTriggerEnter(other);
        Advance(t, 1);
        EXPECT_FLOAT_EQ(h.text->Color.a, 1);
        if (action == DisappearAction::EnterVolume)
            h.hint->OnTriggerEnter(other);
        else
            h.hint->OnTriggerExit(other);
        Advance(t, 0.5f);
        // A second crossing during the fade changes nothing.
        h.hint->OnTriggerEnter(other);
        h.hint->OnTriggerExit(other);
        // 1.5 s after the first crossing, half of a 3 s fade is over. Had the second crossing
        // restarted it, only 1 s would have counted and alpha would be about 0.67. The next checks
        // fall at 2.9 s and 3.1 s, either side of the end.
        Advance(t, 1.0f);
        EXPECT_NEAR(h.text->Color.a, 0.5f, 0.02f);
        Advance(t, 1.4f);
        EXPECT_TRUE(node) << "still there just before its time";
        Advance(t, 0.2f);
        EXPECT_FALSE(node);
    }
}

}  // namespace
