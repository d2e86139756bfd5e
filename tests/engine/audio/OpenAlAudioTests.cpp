/*
 * Renders an OpenAL device into memory and measures the samples, so pitch, volume, distance and
 * timing are checked by what would be heard. The fixture installs a loopback device in a test host
 * and keeps a borrowed pointer for rendering. Source adds a node with a clip, Run alternates one
 * host frame with one rendered block of equal length, and Rms or Frequency reduces the collected
 * left channel to a number. Checks that need a settled level skip the first block. The last test
 * opens devices by names that do not exist and checks the muted path instead.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/audio/OpenAlAudio.h"
#include "host/audio/AudioListener.h"
#include "host/audio/AudioSource.h"
#include "host/core/Host.h"
#include "support/TestHost.h"

using host::AudioClip;
using host::AudioSource;
using host::Vector3;

namespace {

constexpr int Rate = 44100;
constexpr float FrameTime = 0.02f;  // 882 output frames per host frame
constexpr int FrameSamples = 882;

// At 441 Hz one period is exactly 100 samples. The peak of 0.5 gives an RMS of about 0.35, so the
// loudness checks can use 0.1 as a floor with room to spare.
std::shared_ptr<AudioClip> Sine(float hz, float seconds) {
    std::vector<float> s(static_cast<std::size_t>(seconds * Rate));
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = 0.5f * std::sin(2 * 3.14159265358979 * hz * i / Rate);
    return std::make_shared<AudioClip>("sine", 1, Rate, std::move(s));
}

// A host rendering through the loopback device, with a listener at the origin looking down +z.
class LoopbackAudio : public ::testing::Test {
protected:
    LoopbackAudio() {
        auto device = engine::OpenAlAudio::Loopback(t.host, Rate);
        // Taken before the move, because the unique_ptr is empty once the host owns the device.
        al = device.get();
        t.host.Install<host::AudioDevice>(std::move(device));
        t.host.CreateNode("listener").AddComponent<host::AudioListener>();
    }

    AudioSource& Source(std::shared_ptr<AudioClip> clip, const Vector3& at = {}) {
        auto* s = t.host.CreateNode("source").AddComponent<AudioSource>();
        s->GetNode().SetPosition(at);
        s->SetClip(std::move(clip));
        return *s;
    }

    // Runs host frames, collecting the left channel rendered after each one.
    std::vector<float> Run(int frames) {
        std::vector<float> left;
        for (int i = 0; i < frames; ++i) {
            t.host.Frame(FrameTime);
            // Rendering comes after the frame, so the block holds what that frame mixed. Both
            // sides advance 0.02 s, which keeps the host clock and the sound in step.
            const std::vector<float> out = al->Render(FrameSamples);
            // The samples are interleaved left, right, so a step of two picks the left channel.
            for (std::size_t j = 0; j < out.size(); j += 2)
                left.push_back(out[j]);
        }
        return left;
    }

    // Covers the half-open range [from, to), which must not be empty, since the sum is divided by
    // its length.
    static double Rms(const std::vector<float>& s, std::size_t from, std::size_t to) {
        double sum = 0;
        for (std::size_t i = from; i < to; ++i)
            sum += double(s[i]) * s[i];
        return std::sqrt(sum / double(to - from));
    }

    // From the first to the last rising zero crossing, interpolated between samples.
    static double Frequency(const std::vector<float>& s, std::size_t from) {
        double first = -1, last = -1;
        int crossings = 0;
        for (std::size_t i = from + 1; i < s.size(); ++i)
            if (s[i - 1] < 0 && s[i] >= 0) {
                // A straight line between the two samples gives the crossing: -0.1 at index 9 and
                // 0.3 at index 10 cross at 9 + 0.1 / 0.4 = 9.25.
                const double at = double(i - 1) + s[i - 1] / double(s[i - 1] - s[i]);
                if (first < 0) first = at;
                last = at;
                ++crossings;
            }
        // n crossings enclose n - 1 periods. With fewer than two there is no period to measure and
        // the result is 0.
        return crossings > 1 ? (crossings - 1) * Rate / (last - first) : 0;
    }

    test::TestHost t;
    engine::OpenAlAudio* al = nullptr;
};

TEST_F(LoopbackAudio, RendersWithoutHardware) {
    ASSERT_FALSE(al->Muted());
    EXPECT_TRUE(al->IsLoopback());
    EXPECT_EQ(al->Frequency(), Rate);
}

TEST_F(LoopbackAudio, PitchScalesTheFrequency) {
    for (float pitch : {1.0f, 1.5f, 0.5f}) {
        AudioSource& s = Source(Sine(441, 1));  // 441 whole periods: a seamless loop
        s.Loop = true;
        s.Pitch = pitch;
        s.Play();
        // 40 frames are 0.8 s of output. At pitch 1.5 that reads 1.2 s of a one second clip, so
        // this case also plays across the loop seam.
        const std::vector<float> out = Run(40);
        EXPECT_NEAR(Frequency(out, FrameSamples), 441.0 * pitch, 441.0 * pitch * 0.005) << "pitch " << pitch;
        t.host.Destroy(s.GetNode());
        // Gives the destroyed source a frame to stop, so its tone does not mix into the next
        // pitch's measurement.
        Run(1);
    }
}

TEST_F(LoopbackAudio, VolumeZeroAndMuteAreSilent) {
    struct Case {
        float volume;
        bool mute;
        bool heard;
    };
    for (const Case& c : {Case{1, false, true}, Case{0, false, false}, Case{1, true, false}}) {
        AudioSource& s = Source(Sine(441, 1));
        s.Loop = true;
        s.Volume = c.volume;
        s.Mute = c.mute;
        s.Play();
        const std::vector<float> out = Run(10);
        // The audible case skips the first block, while the silent ones are measured from sample
        // 0, so even a short burst at the start fails them.
        if (c.heard)
            EXPECT_GT(Rms(out, FrameSamples, out.size()), 0.1) << "volume " << c.volume;
        else
            EXPECT_LT(Rms(out, 0, out.size()), 1e-6) << "volume " << c.volume << " mute " << c.mute;
        t.host.Destroy(s.GetNode());
        Run(2);
    }
}

TEST_F(LoopbackAudio, OneShotEndsAtTheClipsEnd) {
    // No clip of its own, so the one-shot is the only thing that can be heard.
    AudioSource& s = Source(nullptr);
    s.PlayOneShot(Sine(441, 0.1f));  // five host frames long
    const std::vector<float> out = Run(4);
    EXPECT_EQ(s.OneShotCount(), 1u);
    const std::vector<float> rest = Run(6);
    EXPECT_EQ(s.OneShotCount(), 0u);
    EXPECT_GT(Rms(out, 0, out.size()), 0.1);
    // The clip has 4410 samples and the first four blocks took 3528, so it ends 882 samples into
    // `rest`. The margins of 64 and 256 samples leave room for the device's own edge at the end.
    const std::size_t end = static_cast<std::size_t>(0.1 * Rate) - 4 * FrameSamples;
    EXPECT_GT(Rms(rest, 0, end - 64), 0.1);              // still sounding up to the end...
    EXPECT_LT(Rms(rest, end + 256, rest.size()), 1e-4);  // ...and silent after it
}

TEST_F(LoopbackAudio, DistanceAttenuates3DSoundsOnly) {
    // Sources sit straight ahead on +z, so only the distance differs between near and far. Each
    // one is destroyed and flushed before the next level is taken.
    auto level = [&](float blend, float distance) {
        AudioSource& s = Source(Sine(441, 1), {0, 0, distance});
        s.Loop = true;
        s.SpatialBlend = blend;
        s.Play();
        const std::vector<float> out = Run(6);
        t.host.Destroy(s.GetNode());
        Run(2);
        return Rms(out, FrameSamples, out.size());
    };
    const double near3d = level(1, 2), far3d = level(1, 20);
    const double near2d = level(0, 2), far2d = level(0, 20);
    EXPECT_NEAR(far3d / near3d, 0.1, 0.01);  // logarithmic rolloff from 1 m: 1/2 against 1/20
    EXPECT_NEAR(far2d / near2d, 1.0, 0.01);
    EXPECT_NEAR(near3d / near2d, 0.5, 0.02);
}

TEST_F(LoopbackAudio, TimeScaleZeroHoldsTheSound) {
    AudioSource& s = Source(Sine(441, 1));
    s.Loop = true;
    s.Play();
    Run(3);
    t.host.GetTime().SetTimeScale(0);
    Run(1);  // the pause reaches the device in this frame's mix
    EXPECT_LT(Rms(Run(3), 0, 3 * FrameSamples), 1e-4);
    t.host.GetTime().SetTimeScale(1);
    const std::vector<float> resumed = Run(3);
    EXPECT_GT(Rms(resumed, FrameSamples, resumed.size()), 0.1);
}

TEST_F(LoopbackAudio, SourcesAreKeptWhileTheyLiveAndReleasedAfter) {
    // 2205 samples, or two and a half host frames, so the five frames below run past its end.
    AudioSource& s = Source(Sine(441, 0.05f));
    s.Play();
    Run(5);  // played to its end
    s.Play();
    Run(1);
    EXPECT_EQ(al->SourceCount(), 1u);  // the same AL source again
    EXPECT_EQ(al->BufferCount(), 1u);
    t.host.Destroy(s.GetNode());
    Run(2);
    EXPECT_EQ(al->SourceCount(), 0u);
}

TEST(OpenAlAudio, WithoutADeviceRunsMutedAndSaysSoOnce) {
    test::TestHost t;
    t.host.Install<host::AudioDevice>(std::make_unique<engine::OpenAlAudio>(t.host, "no such device"));
    // Shares the host, and so the log, with the installed device. The count below therefore covers
    // both constructions.
    engine::OpenAlAudio second(t.host, "no such device either");
    EXPECT_TRUE(t.host.Service<host::AudioDevice>()->Muted());
    EXPECT_TRUE(second.Muted());
    auto* s = t.host.CreateNode("source").AddComponent<AudioSource>();
    s->SetClip(Sine(441, 0.1f));
    s->Play();
    for (int i = 0; i < 10; ++i)
        t.host.Frame(FrameTime);
    EXPECT_FALSE(s->IsPlaying());  // the host's clock runs on
    std::size_t said = 0;
    for (const auto& line : t.log.Lines())
        said += line.text == "No audio device: running muted";
    EXPECT_EQ(said, 1u);
    EXPECT_TRUE(t.Errors().empty());
}

}  // namespace
