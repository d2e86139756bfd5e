/*
 * Tests sound sources, listeners and the audio system that gathers them into a mix of voices each
 * frame. A test changes a source, runs frames of fixed length, then reads either the source's own
 * clock or the last mix, which holds gain, rate and listener-relative position per voice. The
 * frame that follows Play starts the sound without advancing it, so n frames move a fresh sound by
 * n - 1 steps; many of the expected times depend on this.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "host/audio/AudioListener.h"
#include "host/audio/AudioSource.h"
#include "host/audio/AudioSystem.h"
#include "host/core/Host.h"
#include "host/math/Quaternion.h"
#include "support/TestHost.h"

using host::AudioClip;
using host::AudioRolloffMode;
using host::AudioSource;
using host::Vector3;

namespace {

constexpr float FrameTime = 1.0f / 64;  // exact in binary

// The length is frames / 44100, so 22050 frames would last 0.5 s. The samples are all zero because
// the tests look at timing and gain, not at sound.
std::shared_ptr<AudioClip> Clip(int frames = 11025, const char* name = "clip") {  // 0.25 s
    return std::make_shared<AudioClip>(name, 1, 44100,
                                       std::vector<float>(static_cast<std::size_t>(frames), 0.0f));
}

class AudioSourceTest : public ::testing::Test {
protected:
    // The clip is assigned only after the component was added, so nothing starts by itself and
    // each test decides when to call Play.
    AudioSource& Source(const Vector3& at = {}) {
        auto* s = t.host.CreateNode("source").AddComponent<AudioSource>();
        s->GetNode().SetPosition(at);
        s->SetClip(Clip());
        return *s;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            t.host.Frame(FrameTime);
    }
    const host::AudioMix& Mix() { return host::AudioSystem::Of(t.host).LastMix(); }
    // Finds the voice of the source's main clip, or null if the last mix has none. One-shots carry
    // the same source id and are skipped. The pointer leads into the last mix, so look it up again
    // after running a frame.
    const host::AudioVoice* Voice(const AudioSource& s) {
        for (const auto& v : Mix().voices)
            if (v.sourceId == s.InstanceId() && !v.oneShot) return &v;
        return nullptr;
    }

    test::TestHost t;
};

TEST(AudioRolloff, FallsFromMinToMaxDistance) {
    struct Case {
        AudioRolloffMode mode;
        float distance;
        float gain;
    };
    // With a minimum of 2 m the logarithmic gain is 2 / distance: 8 m gives 0.25, and from 20 m on
    // it stays at 2 / 20 = 0.1. The linear gain falls from 1 at 2 m to 0 at 20 m, so 11 m,
    // half-way, gives 0.5.
    for (const Case& c :
         {Case{AudioRolloffMode::Logarithmic, 0, 1}, Case{AudioRolloffMode::Logarithmic, 2, 1},
          Case{AudioRolloffMode::Logarithmic, 8, 0.25f},
          Case{AudioRolloffMode::Logarithmic, 100, 0.1f},  // held beyond max
          Case{AudioRolloffMode::Linear, 2, 1}, Case{AudioRolloffMode::Linear, 11, 0.5f},
          Case{AudioRolloffMode::Linear, 20, 0}, Case{AudioRolloffMode::Linear, 100, 0}})
        EXPECT_NEAR(host::AudioRolloff(c.mode, 2, 20, c.distance), c.gain, 1e-6f) << c.distance;
}

TEST_F(AudioSourceTest, GainFollowsVolumeMuteAndTheBlendedDistance) {
    t.host.CreateNode("listener").AddComponent<host::AudioListener>();
    struct Case {
        float blend;
        float distance;
        float volume;
        bool mute;
        float gain;
    };
    // SpatialBlend mixes full gain with the distance rolloff, and the volume scales the result. At
    // 8 m the rolloff is 1 / 8, so a blend of 0.5 gives 0.5 + 0.5 * 0.125 = 0.5625. A volume of 2
    // still yields 1, so gain does not rise above full.
    for (const Case& c :
         {Case{0, 8, 1, false, 1}, Case{1, 8, 1, false, 0.125f}, Case{0.5f, 8, 1, false, 0.5625f},
          Case{1, 8, 0.5f, false, 0.0625f}, Case{0, 1, 1, true, 0}, Case{0, 1, 2, false, 1}}) {
        AudioSource& s = Source({0, 0, c.distance});
        s.SpatialBlend = c.blend;
        s.Volume = c.volume;
        s.Mute = c.mute;
        s.Play();
        Frames(1);
        ASSERT_NE(Voice(s), nullptr);
        EXPECT_FLOAT_EQ(Voice(s)->gain, c.gain) << c.blend << " " << c.distance;
        t.host.Destroy(s.GetNode());
        Frames(1);
    }
    // The master volume multiplies the source's own gain, which is 1 here.
    host::AudioSystem::Of(t.host).MasterVolume = 0.5f;
    AudioSource& s = Source();
    s.Play();
    Frames(1);
    EXPECT_FLOAT_EQ(Voice(s)->gain, 0.5f);
}

TEST_F(AudioSourceTest, TheMostRecentlyEnabledListenerHears) {
    auto* a = t.host.CreateNode("a").AddComponent<host::AudioListener>();
    auto* b = t.host.CreateNode("b").AddComponent<host::AudioListener>();
    b->GetNode().SetPosition({10, 0, 0});
    b->GetNode().SetRotation(host::Quaternion::Euler(0, 90, 0));  // looking down +x
    // Both listeners are enabled; b wins because it was enabled last.
    EXPECT_EQ(host::AudioListener::Active(t.host), b);

    AudioSource& s = Source({10, 0, 5});
    s.SpatialBlend = 1;
    s.Play();
    Frames(1);
    // Five metres to b's left, in the listener's frame.
    EXPECT_NEAR(Voice(s)->position.x, -5, 1e-4f);
    EXPECT_NEAR(Voice(s)->position.z, 0, 1e-4f);
    // 5 m from b gives 1 / 5. Measured from a, at the origin, the distance would be about 11.2 m
    // and the gain about 0.09.
    EXPECT_FLOAT_EQ(Voice(s)->gain, 0.2f);

    b->SetEnabled(false);
    EXPECT_EQ(host::AudioListener::Active(t.host), a);
    b->SetEnabled(true);
    // Switching a off and on makes it the most recent, although it was created first.
    a->SetEnabled(false);
    a->SetEnabled(true);
    EXPECT_EQ(host::AudioListener::Active(t.host), a);
    t.host.Destroy(a->GetNode());
    Frames(1);
    // When the active listener is destroyed, hearing falls back to b, which is still enabled.
    EXPECT_EQ(host::AudioListener::Active(t.host), b);
}

TEST_F(AudioSourceTest, PlayStopPauseAndClipChanges) {
    AudioSource& s = Source();
    s.Loop = true;
    s.Play();
    Frames(5);  // four advancing frames
    EXPECT_TRUE(s.IsPlaying());
    EXPECT_FLOAT_EQ(s.Time(), 4 * FrameTime);

    s.Pause();
    Frames(3);
    EXPECT_FALSE(s.IsPlaying());
    EXPECT_TRUE(s.IsPaused());
    // Three paused frames leave the clock where it was, and UnPause continues from there without
    // the extra starting frame.
    EXPECT_FLOAT_EQ(s.Time(), 4 * FrameTime);
    s.UnPause();
    Frames(1);
    EXPECT_FLOAT_EQ(s.Time(), 5 * FrameTime);

    s.Play();  // again from the beginning
    EXPECT_EQ(s.Time(), 0);
    Frames(2);
    EXPECT_FLOAT_EQ(s.Time(), FrameTime);

    s.SetClip(s.Clip());  // the same clip changes nothing
    EXPECT_TRUE(s.IsPlaying());
    s.PlayOneShot(Clip(11025, "pop"));
    s.SetClip(Clip(22050, "other"));  // another stops the clip, not its one-shots
    EXPECT_FALSE(s.IsPlaying());
    EXPECT_EQ(s.OneShotCount(), 1u);

    // A time set on a stopped source becomes the starting point of the next Play, so two frames
    // end one step after 0.125 s.
    s.SetTime(0.125f);
    s.Play();  // from where SetTime put it
    Frames(2);
    EXPECT_FLOAT_EQ(s.Time(), 0.125f + FrameTime);
    s.Stop();
    EXPECT_FALSE(s.IsPlaying());
    EXPECT_EQ(s.Time(), 0);
    // Stop ends one-shots as well, unlike a change of clip, which left the one above running.
    EXPECT_EQ(s.OneShotCount(), 0u);
}

TEST_F(AudioSourceTest, DisablingStopsAndPlayOnAwakeStartsOnEnable) {
    AudioSource& s = Source();
    EXPECT_FALSE(s.IsPlaying());  // enabled before it had a clip
    s.Loop = true;
    s.GetNode().SetActive(false);
    s.Play();
    EXPECT_FALSE(s.IsPlaying());  // an inactive source cannot play
    s.GetNode().SetActive(true);
    // PlayOnAwake is still at its default here, and activating the node is enough to start the
    // clip.
    EXPECT_TRUE(s.IsPlaying());
    s.SetEnabled(false);
    EXPECT_FALSE(s.IsPlaying());
    s.PlayOnAwake = false;
    // With PlayOnAwake off, enabling starts nothing, nor does it resume what disabling stopped.
    s.SetEnabled(true);
    EXPECT_FALSE(s.IsPlaying());
}

TEST_F(AudioSourceTest, TimeScaleHoldsGameSoundsButNotUnscaledOnes) {
    AudioSource& game = Source();
    AudioSource& menu = Source();
    menu.UseUnscaledTime = true;
    game.Play();
    menu.Play();
    Frames(1);
    // Time stops only after one frame, so both sounds have started and stand at 0.
    t.host.GetTime().SetTimeScale(0);
    Frames(4);
    EXPECT_EQ(game.Time(), 0);
    EXPECT_FLOAT_EQ(menu.Time(), 4 * FrameTime);
    // A held sound stays in the mix with rate 0 and is not dropped from it.
    ASSERT_NE(Voice(game), nullptr);
    EXPECT_EQ(Voice(game)->rate, 0);  // the device holds it
    EXPECT_EQ(Voice(menu)->rate, 1);
}

TEST_F(AudioSourceTest, PlayClipAtPointDestroysItsNodeAtTheClipsEnd) {
    AudioSource* s = AudioSource::PlayClipAtPoint(t.host, Clip(), {3, 0, 4}, 0.5f);
    ASSERT_NE(s, nullptr);
    // This reference turns false once the node is destroyed, so the end can be checked without
    // touching s, which goes with its node.
    host::Ref<host::Node> node(s->GetNode());
    EXPECT_EQ(s->SpatialBlend, 1);
    Frames(1);
    // The scene has no listener, so distance counts from the origin: (3, 0, 4) is 5 m away and the
    // rolloff is 1 / 5.
    EXPECT_FLOAT_EQ(Voice(*s)->gain, 0.5f * 0.2f);  // 5 m away
    Frames(15);
    // 16 frames so far are 15 steps, or 0.234 s, just short of the clip's 0.25 s.
    EXPECT_TRUE(node);
    Frames(1);  // 16 advancing frames: 0.25 s
    EXPECT_FALSE(node);
    // Without a clip no source is made and the caller gets null, so the result needs checking
    // before use.
    EXPECT_EQ(AudioSource::PlayClipAtPoint(t.host, nullptr, {}), nullptr);
}

TEST_F(AudioSourceTest, OneShotsKeepTheirOwnTimeAndTheOldestGivesWay) {
    AudioSource& s = Source();
    s.Pitch = 2;
    s.PlayOneShot(Clip());
    Frames(8);  // seven advancing frames at double speed
    // Seven steps at pitch 2 cover 14 / 64 = 0.219 s of the clip's 0.25 s; the eighth reaches 16 /
    // 64 and ends it.
    EXPECT_EQ(s.OneShotCount(), 1u);
    Frames(1);
    EXPECT_EQ(s.OneShotCount(), 0u);
    for (int i = 0; i < 40; ++i)
        s.PlayOneShot(Clip());
    // A source holds at most 32 one-shots, so 40 requests leave 32.
    EXPECT_EQ(s.OneShotCount(), 32u);
    s.PlayOneShot(nullptr);
    s.PlayOneShot(Clip(), -1);  // silent, not negative
    Frames(1);
    // The null request added nothing, so the last voice is the one-shot asked for with volume -1,
    // whose gain is held at 0.
    EXPECT_EQ(Mix().voices.back().gain, 0);
}

// Only enabled sources on active nodes are heard, always in the order they were created, however
// often they were switched off and on.
TEST_F(AudioSourceTest, VoicesKeepCreationOrderAcrossDisablingAndDeactivating) {
    std::vector<AudioSource*> sources;
    for (int i = 0; i < 3; ++i) {
        AudioSource& s = Source();
        // Looping keeps a voice from running out, so one absent from the mix was switched off or
        // destroyed.
        s.Loop = true;
        s.Play();
        sources.push_back(&s);
    }
    // Reads the last mix anew on each call and keeps its order, since the order is what the test
    // compares.
    auto heard = [&] {
        std::vector<std::uint64_t> ids;
        for (const host::AudioVoice& v : Mix().voices)
            ids.push_back(v.sourceId);
        return ids;
    };
    const std::vector<std::uint64_t> all{sources[0]->InstanceId(), sources[1]->InstanceId(),
                                         sources[2]->InstanceId()};
    Frames(1);
    EXPECT_EQ(heard(), all);
    sources[0]->SetEnabled(false);
    sources[2]->GetNode().SetActive(false);
    Frames(1);
    EXPECT_EQ(heard(), std::vector<std::uint64_t>{all[1]});
    // Switched back on in the opposite order: listing by time of enabling would give 1, 2, 0.
    sources[2]->GetNode().SetActive(true);
    sources[0]->SetEnabled(true);
    sources[0]->Play();
    Frames(1);
    EXPECT_EQ(heard(), all);
    // Destroys the component alone; its node remains.
    t.host.Destroy(*sources[1]);
    Frames(2);
    EXPECT_EQ(heard(), (std::vector<std::uint64_t>{all[0], all[2]}));
}

TEST_F(AudioSourceTest, DestroyedSourcesAreReportedOnce) {
    AudioSource& s = Source();
    // Taken before the destruction, because s must not be used once its node is gone.
    const auto id = s.InstanceId();
    t.host.Destroy(s.GetNode());
    Frames(1);
    Frames(1);
    // The id appears in the mix of the second frame after Destroy and is gone from the third, so
    // whoever reads each mix learns of the removal once.
    EXPECT_EQ(Mix().removedSources, std::vector<std::uint64_t>{id});
    Frames(1);
    EXPECT_TRUE(Mix().removedSources.empty());
}

}  // namespace
