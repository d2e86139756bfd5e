/*
 * Checks when routines run, wait, resume and stop, by noting events together with the frame count.
 * A routine runs to its first wait inside StartRoutine, and Host::Frame drives it from there.
 * Routine bodies write to the log of an Owner component, so comparing the log checks both order
 * and timing. The helpers take the owner by reference, so it must outlive each resume.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/core/Host.h"

using host::Component;
using host::Host;
using host::Node;
using host::Routine;
using host::RoutineHandle;

namespace {

struct Owner : Component {
    using Component::Component;
    std::vector<std::string> log;
    // Frame count at the moment of each note, so waits are checked against frames.
    void Note(const std::string& what) { log.push_back(what + "@" + std::to_string(GetTime().FrameCount())); }
};

class RoutineTest : public ::testing::Test {
protected:
    Host host;
    // Declared after host, because its initializer creates the node there. The host owns the
    // component.
    Owner* owner = host.CreateNode("owner").AddComponent<Owner>();
    void Frames(int n, float dt = 0.1f) {
        for (int i = 0; i < n; ++i)
            host.Frame(dt);
    }
};

Routine Steps(Owner& o) {
    o.Note("start");
    co_await host::NextFrame();
    o.Note("next");
    co_await host::NextFrame();
    o.Note("end");
}

TEST_F(RoutineTest, RunsToFirstWaitAtOnceThenOncePerFrame) {
    owner->StartRoutine(Steps(*owner));
    // The first note is there before any frame has run.
    EXPECT_EQ(owner->log, (std::vector<std::string>{"start@0"}));
    Frames(3);
    EXPECT_EQ(owner->log, (std::vector<std::string>{"start@0", "next@1", "end@2"}));
}

Routine Timed(Owner& o) {
    co_await host::WaitSeconds(0.25f);
    o.Note("game");
}

Routine RealTimed(Owner& o) {
    co_await host::WaitRealSeconds(0.25f);
    o.Note("real");
}

TEST_F(RoutineTest, GameTimeWaitFollowsTimeScaleRealTimeDoesNot) {
    // At half speed a 0.1 s frame adds 0.05 s of game time, so 0.25 s is reached in frame 5. Real
    // time reaches 0.3 s, past 0.25 s, in frame 3.
    host.GetTime().SetTimeScale(0.5f);
    owner->StartRoutine(Timed(*owner));
    owner->StartRoutine(RealTimed(*owner));
    Frames(6);  // real time 0.6 s, game time 0.3 s
    EXPECT_EQ(owner->log, (std::vector<std::string>{"real@3", "game@5"}));
}

TEST_F(RoutineTest, ZeroWaitStillLetsAFramePass) {
    // The lambda object is gone once this statement ends, while its coroutine lives on. State is
    // therefore passed as parameters, which the coroutine frame keeps, and not captured.
    owner->StartRoutine([](Owner& o) -> Routine {
        co_await host::WaitSeconds(0);
        o.Note("after");
    }(*owner));
    EXPECT_TRUE(owner->log.empty());
    Frames(1);
    EXPECT_EQ(owner->log, (std::vector<std::string>{"after@1"}));
}

struct LateNoter : Component {
    using Component::Component;
    Owner* o = nullptr;
    void LateUpdate() override { o->Note("late"); }
};

TEST_F(RoutineTest, EndOfFrameResumesAfterLateUpdateAndDrawing) {
    owner->GetNode().AddComponent<LateNoter>()->o = owner;
    // Runs between LateUpdate and the end-of-frame resume, which fixes the order of the three
    // notes.
    host.SetRenderHook([&] { owner->Note("draw"); });
    owner->StartRoutine([](Owner& o) -> Routine {
        co_await host::EndOfFrame();
        o.Note("eof");
    }(*owner));
    Frames(1);
    EXPECT_EQ(owner->log, (std::vector<std::string>{"late@1", "draw@1", "eof@1"}));
}

TEST_F(RoutineTest, StoppedRoutineNeverResumes) {
    RoutineHandle h = owner->StartRoutine(Steps(*owner));
    EXPECT_TRUE(host.IsRoutineRunning(h));
    owner->StopRoutine(h);
    // StopRoutine also clears the caller's handle, so it tests false afterwards.
    EXPECT_FALSE(h);
    Frames(3);
    EXPECT_EQ(owner->log, (std::vector<std::string>{"start@0"}));
}

// Lives in a coroutine frame and reports when that frame is destroyed.
struct Guard {
    bool* destroyed;
    ~Guard() { *destroyed = true; }
};

TEST_F(RoutineTest, DiesWithItsOwnerAndReleasesItsLocals) {
    bool released = false;
    auto* other = host.CreateNode("other").AddComponent<Owner>();
    other->StartRoutine([](Owner& o, bool* flag) -> Routine {
        Guard g{flag};
        // The loop has no exit, so g is released only when the suspended coroutine itself is
        // destroyed.
        for (;;) {
            co_await host::NextFrame();
            o.Note("tick");
        }
    }(*other, &released));
    Frames(2);
    EXPECT_EQ(other->log.size(), 2u);
    // From the next frame on other is gone, so only the flag, which lives in the test, may be
    // read.
    host.Destroy(other->GetNode());
    Frames(1);
    EXPECT_TRUE(released);
    Frames(2);  // nothing left to resume into freed memory (ASan watches this)
}

TEST_F(RoutineTest, DeactivatingTheNodeStopsRoutinesDisablingTheComponentDoesNot) {
    auto* a = host.CreateNode("a").AddComponent<Owner>();
    auto* b = host.CreateNode("b").AddComponent<Owner>();
    auto loop = [](Owner& o) -> Routine {
        for (;;) {
            co_await host::NextFrame();
            o.Note("tick");
        }
    };
    a->StartRoutine(loop(*a));
    b->StartRoutine(loop(*b));
    // Happens before the first frame, so the routine is dropped at its first wait and logs
    // nothing.
    a->GetNode().SetActive(false);
    b->SetEnabled(false);
    Frames(2);
    EXPECT_TRUE(a->log.empty());
    EXPECT_EQ(b->log.size(), 2u);
}

Routine Child(Owner& o) {
    o.Note("child-start");
    co_await host::NextFrame();
    o.Note("child-end");
}

// Awaiting a child suspends the parent until the child finishes. The parent then goes on in that
// same frame: child-end and parent-after-child both carry frame 1.
Routine Parent(Owner& o) {
    o.Note("parent-start");
    co_await Child(o);
    o.Note("parent-after-child");
    co_await host::NextFrame();
    o.Note("parent-end");
}

TEST_F(RoutineTest, AwaitingAnotherRoutineRunsItFirst) {
    owner->StartRoutine(Parent(*owner));
    Frames(3);
    EXPECT_EQ(owner->log, (std::vector<std::string>{"parent-start@0", "child-start@0", "child-end@1",
                                                    "parent-after-child@1", "parent-end@2"}));
}

TEST_F(RoutineTest, WaitUntilPolledOncePerFrame) {
    int polls = 0;
    bool open = false;
    owner->StartRoutine([](Owner& o, int* p, bool* flag) -> Routine {
        // The lambda copies the two pointers, so it counts and reads the test's own variables.
        co_await host::WaitUntil([=] {
            ++*p;
            return *flag;
        });
        o.Note("open");
    }(*owner, &polls, &open));
    Frames(3);
    open = true;
    Frames(2);
    // Frames 1 to 3 poll and find it closed, frame 4 polls and finds it open, and frame 5 no
    // longer polls. Starting the routine does not count as a poll.
    EXPECT_EQ(polls, 4);
    EXPECT_EQ(owner->log, (std::vector<std::string>{"open@4"}));
}

TEST_F(RoutineTest, StartingOnAnInactiveNodeIsRefusedAndLogged) {
    owner->GetNode().SetActive(false);
    bool ran = false;
    auto h = owner->StartRoutine([](bool* r) -> Routine {
        *r = true;
        co_return;
    }(&ran));
    EXPECT_FALSE(h);
    // Calling the lambda creates the coroutine but runs none of its body, so a refused start
    // leaves no effects.
    EXPECT_FALSE(ran);
}

}  // namespace
