/*
 * Plays sources through a device that records voices instead of making sound, and checks the
 * recorded state frame by frame. The fixture installs the device in a test host with one source
 * holding a quarter second clip; tests set the source up, step the host and look voices up by
 * source. A voice is started in its first frame and only advances from the next one, which is why
 * the expected frame counts are one higher than the clip length. Starts keeps a running list, so
 * it also shows what did not restart. The last test feeds mixes to the device by hand, without a
 * host.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/audio/RecordingAudio.h"
#include "host/audio/AudioSource.h"
#include "host/core/Host.h"
#include "support/CountedAllocations.h"
#include "support/TestHost.h"

using host::AudioClip;
using host::AudioSource;

namespace {

constexpr float FrameTime = 1.0f / 64;  // exact in binary, so frame counts below are exact

// A quarter of a second of silence at 44.1 kHz: exactly 0.25 s long.
std::shared_ptr<AudioClip> QuarterSecond(const char* name = "quarter") {
    // 11025 / 44100 is 0.25 with no rounding, which is 16 frames of 1/64 s.
    return std::make_shared<AudioClip>(name, 1, 44100, std::vector<float>(11025, 0.0f));
}

class RecordingAudioTest : public ::testing::Test {
protected:
    RecordingAudioTest() {
        auto device = std::make_unique<engine::RecordingAudio>();
        rec = device.get();
        t.host.Install<host::AudioDevice>(std::move(device));
        source = t.host.CreateNode("source").AddComponent<AudioSource>();
        source->SetClip(QuarterSecond());
    }

    // Frames until the source's own clip stops (at most `limit`).
    int FramesUntilStopped(int limit = 1000) {
        for (int i = 1; i <= limit; ++i) {
            t.host.Frame(FrameTime);
            if (!rec->Voice(*source)) return i;
        }
        return -1;
    }

    test::TestHost t;
    engine::RecordingAudio* rec = nullptr;
    AudioSource* source = nullptr;
};

TEST_F(RecordingAudioTest, ANonLoopingClipStopsAtItsEndByGameTime) {
    struct Case {
        float pitch;
        float timeScale;
        bool unscaled;
        int frames;  // mixed in the first frame, then 0.25 s ÷ (pitch × speed) of frames
    };
    // At pitch 2 the clip lasts 0.125 s, 8 frames, plus the starting one: 9. Half time scale
    // doubles 16 to 32, giving 33, unless the source uses unscaled time, which brings it back to
    // 17.
    for (const Case& c : {Case{1, 1, false, 17}, Case{2, 1, false, 9}, Case{0.5f, 1, false, 33},
                          Case{1, 0.5f, false, 33}, Case{1, 0.5f, true, 17}}) {
        source->Pitch = c.pitch;
        source->UseUnscaledTime = c.unscaled;
        t.host.GetTime().SetTimeScale(c.timeScale);
        // The same source is played again for each case, so each run also relies on the previous
        // one having stopped and returned to time 0.
        source->Play();
        EXPECT_EQ(FramesUntilStopped(), c.frames) << "pitch " << c.pitch << " scale " << c.timeScale;
        EXPECT_FALSE(source->IsPlaying());
        EXPECT_EQ(source->Time(), 0.0f);
    }
}

TEST_F(RecordingAudioTest, RecordsWhatEachVoicePlays) {
    source->Volume = 0.5f;
    source->Pitch = 1.25f;
    source->Loop = true;
    source->Play();
    for (int i = 0; i < 11; ++i)
        t.host.Frame(FrameTime);
    const host::AudioVoice* v = rec->Voice(*source);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->clip, source->Clip());
    EXPECT_EQ(v->volume, 0.5f);
    EXPECT_EQ(v->gain, 0.5f);
    EXPECT_EQ(v->pitch, 1.25f);
    EXPECT_TRUE(v->loop);
    EXPECT_FALSE(v->paused);
    EXPECT_DOUBLE_EQ(v->time, 10 * FrameTime * 1.25);  // the first frame only starts it
    EXPECT_DOUBLE_EQ(v->time, source->Time());

    source->Pause();
    t.host.Frame(FrameTime);
    // A paused voice stays in the record with its time frozen. It does not vanish as a stopped one
    // does.
    ASSERT_NE(rec->Voice(*source), nullptr);
    EXPECT_TRUE(rec->Voice(*source)->paused);
    EXPECT_DOUBLE_EQ(rec->Voice(*source)->time, 10 * FrameTime * 1.25);
}

TEST_F(RecordingAudioTest, ALoopKeepsPlayingAndWraps) {
    source->Loop = true;
    source->Play();
    for (int i = 0; i < 41; ++i)
        t.host.Frame(FrameTime);  // 40 advancing frames: 2.5 loops
    EXPECT_TRUE(source->IsPlaying());
    ASSERT_NE(rec->Voice(*source), nullptr);
    // 40 / 64 s is 0.625 s. Taking off two whole loops of 0.25 s leaves 0.125 s.
    EXPECT_DOUBLE_EQ(rec->Voice(*source)->time, 0.125);
    EXPECT_EQ(rec->Starts().size(), 1u);  // wrapping is not a new start
}

TEST_F(RecordingAudioTest, OneShotsOverlapAndEndOnTheirOwn) {
    source->Loop = true;
    source->Play();
    const auto pop = QuarterSecond("pop");
    source->PlayOneShot(pop, 0.5f);
    t.host.Frame(FrameTime);
    // Starts one frame after the first pop, so the two overlap but must end one frame apart.
    source->PlayOneShot(pop, 0.25f);
    t.host.Frame(FrameTime);
    ASSERT_EQ(rec->OneShots(*source).size(), 2u);
    EXPECT_EQ(rec->OneShots(*source)[0]->gain, 0.5f);
    EXPECT_EQ(rec->OneShots(*source)[1]->gain, 0.25f);
    for (int i = 0; i < 15; ++i)
        t.host.Frame(FrameTime);  // the first has run 16 frames: 0.25 s
    EXPECT_EQ(rec->OneShots(*source).size(), 1u);
    t.host.Frame(FrameTime);
    EXPECT_TRUE(rec->OneShots(*source).empty());
    EXPECT_TRUE(source->IsPlaying());

    // In order: the looping clip, the first pop, then the second pop in frame 2. Neither the loop
    // wrapping nor a pop ending adds an entry.
    ASSERT_EQ(rec->Starts().size(), 3u);
    EXPECT_FALSE(rec->Starts()[0].oneShot);
    EXPECT_TRUE(rec->Starts()[1].oneShot);
    EXPECT_EQ(rec->Starts()[2].frame, 2);
    EXPECT_EQ(rec->Starts()[2].clip, pop);
}

// A headless run mixes every frame for hours: a steady mix must not allocate, and a voice that
// comes back after a gap is a new start.
TEST(RecordingAudio, ASteadyMixAllocatesNothingAndAReturningVoiceStartsAgain) {
    engine::RecordingAudio rec;
    host::AudioMix mix;
    // The ids are deliberately out of order, so nothing here depends on voices arriving sorted.
    for (std::uint64_t id : {7u, 3u, 11u, 5u}) {
        host::AudioVoice& v = mix.voices.emplace_back();
        v.id = id;
        v.sourceId = id * 10;
    }
    rec.Mix(mix);
    // Two mixes go first, so storage that grows on first use is in place before allocations are
    // counted.
    rec.Mix(mix);
    {
        test::CountedAllocations counted;
        for (int i = 0; i < 20; ++i)
            rec.Mix(mix);
        EXPECT_EQ(counted.Count(), 0);
    }
    EXPECT_EQ(rec.Starts().size(), 4u);

    host::AudioMix without = mix;
    // Removes the second voice, id 3 with source 30. Mixing without it and then with it again must
    // add exactly one start, for that source.
    without.voices.erase(without.voices.begin() + 1);
    rec.Mix(without);
    rec.Mix(mix);
    ASSERT_EQ(rec.Starts().size(), 5u);
    EXPECT_EQ(rec.Starts().back().sourceId, 30u);
}

}  // namespace
