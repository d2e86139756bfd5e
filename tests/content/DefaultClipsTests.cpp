/*
 * Checks the synthesized sound clips by measuring their samples: length, level, the join of loops,
 * the rest at the ends of one-shots, and the shape of the spectrum. Clips() builds the shared set
 * on first use, and the tests of the default set read it directly or through SpectrumOf. Engines
 * made to order, the repeatability check and the resource test obtain clips of their own instead.
 * Sound is judged mostly by limits and comparisons between clips, so a retuned clip can pass as
 * long as its character and rank hold.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "content/DefaultClips.h"
#include "content/FrequencyAnalysis.h"
#include "engine/scene/JsonResources.h"
#include "host/reflect/Resources.h"
#include "support/TestHost.h"

namespace {

using ClipPtr = std::shared_ptr<host::AudioClip>;

// Synthesized once for the whole file: the clips are immutable.
const std::map<std::string, ClipPtr>& Clips() {
    // A function-local static is filled on the first call, so whichever test runs first pays for
    // the synthesis and running a single test still works.
    static const std::map<std::string, ClipPtr> clips = [] {
        std::map<std::string, ClipPtr> out;
        for (const auto& d : content::DefaultClips())
            out[std::string(d.name)] = content::MakeDefaultClip(d.name);
        return out;
    }();
    return clips;
}

// The map's at() throws on a name missing from DefaultClips(), so a renamed clip fails the test
// that asks for it.
test::Spectrum SpectrumOf(const char* name) {
    return test::Spectrum(Clips().at(name)->FloatData(), 44100);
}

// Set ZORVAN_DUMP_CLIPS to a folder to get every clip as a WAV file to listen to.
void DumpWav(const std::filesystem::path& path, const host::AudioClip& clip) {
    std::ofstream f(path, std::ios::binary);
    // Writes the lowest byte first, as WAV wants, whatever the machine's own byte order: put(16,
    // 4) gives 10 00 00 00 in hex.
    auto put = [&](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            f.put(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    const auto data = static_cast<std::uint32_t>(clip.Samples() * 2);
    f << "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data header make 36. One second at 44100 Hz has 88200 bytes of data, so 88236 goes
    // here.
    put(36 + data, 4);
    f << "WAVEfmt ";
    put(16, 4), put(1, 2), put(1, 2), put(static_cast<std::uint32_t>(clip.Frequency()), 4);
    // Bytes per second and bytes per frame both assume one channel of 16 bits; a stereo clip would
    // need these, the channel count and the data size changed together.
    put(static_cast<std::uint32_t>(clip.Frequency() * 2), 4), put(2, 2), put(16, 2);
    f << "data";
    put(data, 4);
    // The cast keeps the two's complement bits: -1.0 becomes -32767, stored as 0x8001. Samples
    // must lie in -1 to 1 or they wrap round, which the calling test asserts before it dumps.
    for (float s : clip.FloatData())
        put(static_cast<std::uint16_t>(std::lround(s * 32767.0f)), 2);
}

TEST(DefaultClips, EachHasItsLengthStaysInRangeAndIsHeard) {
    const char* dump = std::getenv("ZORVAN_DUMP_CLIPS");
    for (const auto& d : content::DefaultClips()) {
        SCOPED_TRACE(std::string(d.name));
        const ClipPtr& clip = Clips().at(std::string(d.name));
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->Key(), "clip:" + std::string(d.name));
        EXPECT_EQ(clip->Channels(), 1);
        EXPECT_EQ(clip->Samples(), std::lround(d.seconds * 44100.0));
        const auto s = clip->FloatData();
        double power = 0;
        for (float v : s) {
            ASSERT_LE(std::abs(v), 1.0f);
            power += double(v) * v;
        }
        // Root mean square over the whole clip, so silence or one lone click in a long clip fails;
        // 0.05 is about 26 dB below full scale.
        EXPECT_GT(std::sqrt(power / double(s.size())), 0.05);
        if (dump) DumpWav(std::filesystem::path(dump) / (std::string(d.name) + ".wav"), *clip);
    }
}

TEST(DefaultClips, LoopsJoinWithoutAJumpAndOneShotsStartAndEndAtRest) {
    for (const auto& d : content::DefaultClips()) {
        SCOPED_TRACE(std::string(d.name));
        const auto s = Clips().at(std::string(d.name))->FloatData();
        if (d.loop) {
            // The step from the last sample to the first is an ordinary one for this clip.
            std::vector<float> steps;
            for (std::size_t i = 1; i < s.size(); ++i)
                steps.push_back(std::abs(s[i] - s[i - 1]));
            std::sort(steps.begin(), steps.end());
            // The limit is the clip's own 99.9th percentile step, so bright clips may jump further
            // than dull ones. With 44100 samples there are 44099 steps and the index is 44054,
            // leaving 44 larger steps. Multiplying before dividing matters, as 999 / 1000 alone is
            // 0.
            EXPECT_LE(std::abs(s.front() - s.back()), steps[steps.size() * 999 / 1000]);
        } else {
            EXPECT_LT(std::abs(s.front()), 0.01f);
            float tail = 0;
            for (std::size_t i = s.size() - 88; i < s.size(); ++i)
                tail = std::max(tail, std::abs(s[i]));
            EXPECT_LT(tail, 0.01f);  // the last 2 ms
        }
    }
}

TEST(DefaultClips, SoundLikeWhatTheyName) {
    // Engine layers fire at the same frequency, whatever the engine, so all three layers follow one
    // pitch; up the range they get brighter.
    EXPECT_NEAR(SpectrumOf("engine_low").Dominant(), content::EngineFiringHz, 3);
    EXPECT_NEAR(SpectrumOf("engine_medium").Dominant(), content::EngineFiringHz, 3);
    EXPECT_NEAR(SpectrumOf("engine_high").Dominant(), content::EngineFiringHz, 3);
    EXPECT_LT(SpectrumOf("engine_low").Centroid(), SpectrumOf("engine_medium").Centroid());
    EXPECT_LT(SpectrumOf("engine_medium").Centroid(), SpectrumOf("engine_high").Centroid());
    EXPECT_NEAR(SpectrumOf("turbo_whine").Dominant(), 2400, 20);
    // A tyre squeal is a tone; rolling and the other skids are noise.
    EXPECT_NEAR(SpectrumOf("skid_asphalt").Dominant(), 1000, 20);
    // The limits for tones and noise leave a gap from 100 to 200, so a clip drifting towards the
    // other kind fails before the two meet.
    EXPECT_GT(SpectrumOf("skid_asphalt").Peakiness(), 200);
    for (const char* noisy : {"skid_grass", "skid_gravel", "skid_sand", "roll_grass", "roll_gravel", "boost"})
        EXPECT_LT(SpectrumOf(noisy).Peakiness(), 100) << noisy;
    // Low rumbles against bright hisses.
    for (const char* low : {"roll_asphalt", "wind", "thump_low", "impact_heavy", "backfire_1"})
        EXPECT_LT(SpectrumOf(low).Centroid(), 500) << low;
    for (const char* bright : {"glass_break", "boost", "turbo_blow_off", "scrape_metal", "ui_click"})
        EXPECT_GT(SpectrumOf(bright).Centroid(), 2000) << bright;
    EXPECT_LT(SpectrumOf("roll_asphalt").Centroid(), SpectrumOf("roll_sand").Centroid());
    EXPECT_LT(SpectrumOf("roll_sand").Centroid(), SpectrumOf("roll_grass").Centroid());
    // Heavier hits are deeper.
    EXPECT_LT(SpectrumOf("impact_heavy").Dominant(), SpectrumOf("impact_light").Dominant());
    // The names do not rank pitch: thump_high must have the lower dominant frequency.
    EXPECT_LT(SpectrumOf("thump_high").Dominant(), SpectrumOf("thump_low").Dominant());
}

// Engines made to order: the cycle of `cylinders` firings tiles the loop, the firing line leads, and
// engines of other characters sound apart (the share of orders between the firing lines).
TEST(DefaultClips, EnginesAreMadeByCylindersAndCharacter) {
    struct Case {
        const char* name;
        int cylinders;
    };
    const Case cases[] = {{"engine/4/raspy/low", 4},   {"engine/6/smooth/medium", 6},
                          {"engine/8/burbly/high", 8}, {"engine/3/raspy/high", 3},
                          {"engine/4/diesel/low", 4},  {"engine/4/electric/medium", 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ClipPtr clip = content::MakeDefaultClip(c.name);
        ASSERT_NE(clip, nullptr);
        // Samples in one engine cycle, rounded to a whole number. Were the firing rate 100 Hz,
        // four cylinders would give 1764, and a loop of any multiple of that would pass.
        const auto period = static_cast<int>(std::lround(44100 * c.cylinders / content::EngineFiringHz));
        EXPECT_EQ(clip->Samples() % period, 0) << "whole engine cycles";
        const auto s = clip->FloatData();
        EXPECT_LT(std::abs(s.back() - s.front()), 0.05f);
        EXPECT_NEAR(test::Spectrum(s, 44100).Dominant(), content::EngineFiringHz, 3);
    }
    // Below the firing line sit only the orders between firings: a lumpy V8 has far more there.
    auto underFiring = [](const char* name) {
        // Dividing by the dominant frequency puts both engines on one scale. The check below asks
        // only that the ratios differ, not which is larger.
        const ClipPtr clip = content::MakeDefaultClip(name);
        const test::Spectrum s(clip->FloatData(), 44100);
        return s.Centroid() / s.Dominant();
    };
    EXPECT_NE(underFiring("engine/6/smooth/low"), underFiring("engine/4/raspy/low"));
    const auto smooth = content::MakeDefaultClip("engine/6/smooth/low"),
               burbly = content::MakeDefaultClip("engine/6/burbly/low");
    const auto a = smooth->FloatData(), b = burbly->FloatData();
    EXPECT_FALSE(std::equal(a.begin(), a.end(), b.begin(), b.end()));
    // Each name breaks one part of the pattern engine/cylinders/character/range: a count out of
    // bounds or not a number, an unknown character or range, a missing range, or a trailing slash.
    for (const char* bad :
         {"engine/0/smooth/low", "engine/17/smooth/low", "engine/6/loud/low", "engine/6/smooth",
          "engine/6/smooth/top", "engine/x/smooth/low", "engine/6/smooth/low/"})
        EXPECT_EQ(content::MakeDefaultClip(bad), nullptr) << bad;
}

TEST(DefaultClips, AreTheSameEveryTimeAndUnknownNamesGiveNone) {
    // A second synthesis, compared sample for sample with the shared one, so any noise in the clip
    // has to come out identical on each run.
    const ClipPtr again = content::MakeDefaultClip("roll_gravel");
    const auto a = again->FloatData(), b = Clips().at("roll_gravel")->FloatData();
    EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin(), b.end()));
    EXPECT_EQ(content::MakeDefaultClip("engine_loud"), nullptr);
}

TEST(DefaultClips, AreServedByKeyThroughTheResources) {
    test::TestHost t;
    test::TempAssets assets;
    // Installing before the resources exist must fail with one logged error. That error stays in
    // the list and is counted again at the end.
    EXPECT_FALSE(content::InstallDefaultClips(t.host));
    EXPECT_EQ(t.Errors().size(), 1u);

    engine::JsonResources::Install(t.host, assets.Root());
    ASSERT_TRUE(content::InstallDefaultClips(t.host));
    const auto clip = host::Resources::Load<host::AudioClip>(t.host, "clip:engine_low");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->Name(), "engine_low");
    // Compares pointers, not samples: the second load must return the very same clip object.
    EXPECT_EQ(host::Resources::Load<host::AudioClip>(t.host, "clip:engine_low"), clip);  // made once
    EXPECT_EQ(host::Resources::Load<host::AudioClip>(t.host, "clip:horn"), nullptr);
    EXPECT_EQ(host::Resources::Load<host::AudioClip>(t.host, "sounds/horn.wav"), nullptr);
    const auto errors = t.Errors();
    // One error from the early install, then one for each failed load in order, which puts
    // clip:horn at index 1. The successful loads must add none.
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[1], "Unknown sound clip 'clip:horn'");
}

}  // namespace
