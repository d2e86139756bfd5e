#include "content/DefaultClips.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "content/SoundSynth.h"
#include "host/core/Host.h"
#include "host/reflect/Resources.h"

namespace content {

namespace {

using namespace synth;

using Generator = Buffer (*)(std::size_t n, std::uint64_t seed);

std::uint64_t SeedOf(std::string_view name) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (char c : name) {
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ull;
    }
    return h;
}

// ---- Engine ----

// How an engine sounds beyond its cylinder count.
struct EngineCharacter {
    std::string_view name;
    double unevenOrders;  // level of the orders between firing pulses (uneven cylinders, crossplane)
    double halfOrders;    // extra weight on half the firing frequency (a burbling V8)
    double roughness;     // combustion and intake noise
};

constexpr std::array<EngineCharacter, 5> Characters = {{
    {"smooth", 0.05, 0.0, 0.06},   // an inline six: clean, even pulses
    {"raspy", 0.16, 0.05, 0.16},   // a small four: buzzy, busy, noisy
    {"burbly", 0.12, 0.45, 0.10},  // a big V8: lumpy half-orders under the firing
    {"diesel", 0.10, 0.12, 0.45},  // compression ignition: a hard knock clattering on every firing
    {"electric", 0.0, 0.0, 0.01},  // a motor: a clean whine, no combustion at all
}};

struct EngineLayerShape {
    std::string_view name;
    double falloff;      // firing harmonics fall off as k^-falloff
    double resonanceHz;  // exhaust resonance at pitch 1
    double noise;        // share of combustion noise
};

constexpr std::array<EngineLayerShape, 3> LayerShapes = {{
    {"low", 1.5, 300, 0.6},
    {"medium", 1.1, 600, 1.0},
    {"high", 0.8, 1100, 1.5},
}};

// A four-stroke engine whose whole cycle (two crank turns, every cylinder firing once) repeats
// EngineFiringHz ÷ cylinders times a second: the firing frequency is the strongest line, its
// harmonics fall off by the layer's slope and swell at an exhaust resonance, the orders between
// them come from the engine's character, and combustion noise pulses with each firing. One cycle
// is a whole number of samples and the loop a whole number of cycles, so the end meets the start
// at any playback speed.
Buffer EngineLayer(int cylinders, const EngineCharacter& character, const EngineLayerShape& shape,
                   std::uint64_t seed) {
    const double cycleHz = EngineFiringHz / cylinders;
    const auto period = static_cast<std::size_t>(std::lround(SampleRate / cycleHz));
    const std::size_t n = period * ((SamplesFor(2) + period - 1) / period);
    Noise noise(seed);
    Buffer cycle(period, 0.0f);
    for (int h = 1; h * cycleHz < 8000; ++h) {
        const double hz = h * cycleHz;
        const bool firing = h % cylinders == 0;
        const double k = static_cast<double>(h) / cylinders;  // multiple of the firing frequency
        double a = firing ? std::pow(k, -shape.falloff) : character.unevenOrders / std::sqrt(k + 1);
        if (!firing && (2 * h) % cylinders == 0) a += character.halfOrders / (k + 0.5);
        const double r = (hz - shape.resonanceHz) / (0.6 * shape.resonanceHz);
        a *= 1 + 0.8 * std::exp(-r * r);
        // The firing line stays the loudest, so the pitch heard is the engine's speed.
        if (h != cylinders) a = std::min(a, 0.7);
        const double phase = TwoPi * noise.Uniform01();
        for (std::size_t i = 0; i < period; ++i)
            cycle[i] += static_cast<float>(a * std::sin(TwoPi * h * static_cast<double>(i) / period + phase));
    }
    Normalize(cycle, 1);
    Buffer s(n);
    for (std::size_t i = 0; i < n; ++i)
        s[i] = cycle[i % period];

    Buffer combustion = LoopNoise(n, seed + 1, Biquad::BandPass(shape.resonanceHz * 2, 0.8));
    Normalize(combustion, 1);
    const double level = character.roughness * shape.noise;
    const double loop = static_cast<double>(n) / SampleRate;
    for (std::size_t i = 0; i < n; ++i) {
        const double pulse =
            0.5 + 0.5 * std::cos(TwoPi * cylinders * static_cast<double>(i % period) / period);
        s[i] += static_cast<float>(level * pulse * combustion[i]);
        s[i] *= static_cast<float>(1 + 0.04 * std::sin(TwoPi * 4 * At(i) / loop));  // slow breaths
    }
    // Two layers sound together across each cross-fade, under the tyres and the turbo.
    Normalize(s, 0.35f);
    return s;
}

Buffer EngineLow(std::size_t n, std::uint64_t seed) {
    (void)n;  // a whole number of cycles, about two seconds
    return EngineLayer(4, Characters[1], LayerShapes[0], seed);
}
Buffer EngineMedium(std::size_t n, std::uint64_t seed) {
    (void)n;  // a whole number of cycles, about two seconds
    return EngineLayer(4, Characters[1], LayerShapes[1], seed);
}
Buffer EngineHigh(std::size_t n, std::uint64_t seed) {
    (void)n;  // a whole number of cycles, about two seconds
    return EngineLayer(4, Characters[1], LayerShapes[2], seed);
}

// ---- Turbo, boost, backfire ----

// The compressor's whistle with a slight waver, over a band of rushing air.
Buffer TurboWhine(std::size_t n, std::uint64_t seed) {
    Buffer s(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = At(i);
        const double phase = TwoPi * 2400 * t + 2.0 * std::sin(TwoPi * 5 * t);
        s[i] = static_cast<float>(std::sin(phase) + 0.25 * std::sin(2 * phase) + 0.08 * std::sin(3 * phase) +
                                  0.15 * std::sin(TwoPi * 1200 * t));
    }
    Buffer air = LoopNoise(n, seed, Biquad::BandPass(3200, 2.5));
    Normalize(air, 1);
    Mix(s, air, 0.35f);
    Modulate(s, LoopWobble(n, 3, 0.85f, 1.0f, seed + 1));
    Normalize(s, 0.7f);
    return s;
}

// A valve venting: a hiss whose band sweeps down as the pressure falls, with a brief flutter.
Buffer BlowOff(std::size_t n, std::uint64_t seed) {
    Buffer noise = WhiteNoise(n, seed);
    Buffer s(n);
    Biquad band = Biquad::BandPass(2500, 1.2);
    Biquad hiss = Biquad::HighPass(4000);
    Biquad soften = Biquad::LowPass(10000);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = At(i);
        band.TuneBandPass(700 + 1800 * std::exp(-t / 0.2), 1.2);
        const double flutter = 1 - 0.3 * std::exp(-t / 0.15) * (0.5 + 0.5 * std::sin(TwoPi * 24 * t));
        s[i] = static_cast<float>((band.Process(noise[i]) + 0.3 * soften.Process(hiss.Process(noise[i]))) *
                                  flutter);
    }
    Decay(s, 0.18);
    FinishOneShot(s, 0.008, 0.05, 0.8f);
    return s;
}

// Nitrous: a steady high hiss.
Buffer Boost(std::size_t n, std::uint64_t seed) {
    Buffer s = LoopNoise(n, seed, Biquad::HighPass(1500));
    FilterLoop(s, Biquad::LowPass(9000));
    Mix(s, LoopNoise(n, seed + 1, Biquad::BandPass(4500, 0.8)), 0.7f);
    Modulate(s, LoopWobble(n, 6, 0.85f, 1.0f, seed + 2));
    Normalize(s, 0.6f);
    return s;
}

// An exhaust pop: a sharp crack over a short low boom and rumble.
Buffer Backfire(std::size_t n, std::uint64_t seed, double boomHz, double decay) {
    Buffer s = Thump(n, boomHz, boomHz * 0.5, 0.05, decay);
    Buffer crack = WhiteNoise(n, seed);
    Filter(crack, Biquad::HighPass(1000));
    Decay(crack, 0.004);
    Mix(s, crack, 0.7f);
    Buffer rumble = WhiteNoise(n, seed + 1);
    Filter(rumble, Biquad::LowPass(400));
    Decay(rumble, decay * 0.8);
    Mix(s, rumble, 0.8f);
    FinishOneShot(s, 0.001, 0.02, 0.9f);
    return s;
}

Buffer Backfire1(std::size_t n, std::uint64_t seed) {
    return Backfire(n, seed, 110, 0.06);
}
Buffer Backfire2(std::size_t n, std::uint64_t seed) {
    return Backfire(n, seed, 140, 0.045);
}
Buffer Backfire3(std::size_t n, std::uint64_t seed) {
    return Backfire(n, seed, 90, 0.08);
}

// ---- Wheels on surfaces ----

// Tyres on asphalt: a low road rumble, the tread's hum and a faint hiss.
Buffer RollAsphalt(std::size_t n, std::uint64_t seed) {
    Buffer s = LoopNoise(n, seed, Biquad::LowPass(350));
    FilterLoop(s, Biquad::LowPass(350));
    Normalize(s, 1);
    Buffer hum = LoopNoise(n, seed + 1, Biquad::BandPass(140, 3));
    Normalize(hum, 1);
    Mix(s, hum, 0.6f);
    Buffer hiss = LoopNoise(n, seed + 2, Biquad::HighPass(3000));
    FilterLoop(hiss, Biquad::LowPass(7000));
    Normalize(hiss, 1);
    Mix(s, hiss, 0.04f);
    Modulate(s, LoopWobble(n, 2, 0.85f, 1.0f, seed + 3));
    Normalize(s, 0.3f);  // under the engine at speed
    return s;
}

// Grass brushing the tyres: a soft, swishing mid band over a dull thud.
Buffer RollGrass(std::size_t n, std::uint64_t seed) {
    Buffer s = LoopNoise(n, seed, Biquad::BandPass(1500, 0.7));
    Normalize(s, 1);
    Modulate(s, LoopWobble(n, 5, 0.3f, 1.0f, seed + 1));
    Buffer thud = LoopNoise(n, seed + 2, Biquad::LowPass(200));
    Normalize(thud, 1);
    Mix(s, thud, 0.35f);
    Normalize(s, 0.3f);
    return s;
}

// Gravel: dense crunching stones over a rumble.
Buffer RollGravel(std::size_t n, std::uint64_t seed) {
    Buffer s = LoopGrains(n, 250, 3500, 2.5, seed);
    Mix(s, LoopGrains(n, 180, 1500, 2, seed + 1), 1.2f);
    Normalize(s, 1);
    Buffer rumble = LoopNoise(n, seed + 2, Biquad::LowPass(250));
    Normalize(rumble, 1);
    Mix(s, rumble, 0.45f);
    Normalize(s, 0.45f);
    return s;
}

// Sand: a soft, low hiss with a little grit.
Buffer RollSand(std::size_t n, std::uint64_t seed) {
    Buffer s = LoopNoise(n, seed, Biquad::LowPass(900));
    Normalize(s, 1);
    Buffer grit = LoopNoise(n, seed + 1, Biquad::BandPass(2500, 1));
    Normalize(grit, 1);
    Mix(s, grit, 0.25f);
    Modulate(s, LoopWobble(n, 3, 0.6f, 1.0f, seed + 2));
    Buffer grains = LoopGrains(n, 80, 2000, 2, seed + 3);
    Normalize(grains, 1);
    Mix(s, grains, 0.2f);
    Normalize(s, 0.22f);
    return s;
}

// Rubber sliding on asphalt: a squeal with vibrato and chatter, over rough noise.
Buffer SkidAsphalt(std::size_t n, std::uint64_t seed) {
    Buffer s(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = At(i);
        const double phase = TwoPi * 1000 * t + 2.2 * std::sin(TwoPi * 7 * t);
        s[i] = static_cast<float>(std::sin(phase) + 0.35 * std::sin(2 * phase) + 0.15 * std::sin(3 * phase));
    }
    Modulate(s, LoopWobble(n, 8, 0.55f, 1.0f, seed));
    Buffer rough = LoopNoise(n, seed + 1, Biquad::BandPass(2000, 1));
    Normalize(rough, 1);
    Mix(s, rough, 0.3f);
    Normalize(s, 0.7f);
    return s;
}

// Tyres tearing at grass: a ripping mid band.
Buffer SkidGrass(std::size_t n, std::uint64_t seed) {
    Buffer s = LoopNoise(n, seed, Biquad::BandPass(900, 0.9));
    Normalize(s, 1);
    Modulate(s, LoopWobble(n, 25, 0.2f, 1.0f, seed + 1));
    Buffer thud = LoopNoise(n, seed + 2, Biquad::LowPass(300));
    Normalize(thud, 1);
    Mix(s, thud, 0.3f);
    Normalize(s, 0.6f);
    return s;
}

// Sliding on gravel: heavy crunching, lower and denser than rolling.
Buffer SkidGravel(std::size_t n, std::uint64_t seed) {
    Buffer s = LoopGrains(n, 700, 2200, 1.8, seed);
    Mix(s, LoopGrains(n, 500, 900, 1.5, seed + 1), 1.3f);
    Normalize(s, 1);
    Buffer rumble = LoopNoise(n, seed + 2, Biquad::LowPass(300));
    Normalize(rumble, 1);
    Mix(s, rumble, 0.55f);
    Normalize(s, 0.75f);
    return s;
}

// Sliding in sand: a whooshing spray.
Buffer SkidSand(std::size_t n, std::uint64_t seed) {
    Buffer s = LoopNoise(n, seed, Biquad::BandPass(700, 0.8));
    Normalize(s, 1);
    Buffer low = LoopNoise(n, seed + 1, Biquad::LowPass(300));
    Normalize(low, 1);
    Mix(s, low, 0.5f);
    Modulate(s, LoopWobble(n, 6, 0.5f, 1.0f, seed + 2));
    Buffer grains = LoopGrains(n, 150, 1800, 2, seed + 3);
    Normalize(grains, 1);
    Mix(s, grains, 0.3f);
    Normalize(s, 0.6f);
    return s;
}

// ---- Body ----

// Metal grinding on metal: clanging inharmonic partials swelling at random, over gritty noise.
Buffer ScrapeMetal(std::size_t n, std::uint64_t seed) {
    constexpr std::array<double, 6> Partials = {1170, 1730, 2313, 3571, 4820, 6150};
    constexpr std::array<float, 6> Levels = {1, 0.7f, 0.8f, 0.5f, 0.4f, 0.25f};
    Buffer s(n, 0.0f);
    for (std::size_t k = 0; k < Partials.size(); ++k) {
        const Buffer swell = LoopWobble(n, 4 + 2.0 * k, 0, 1, seed + k);
        for (std::size_t i = 0; i < n; ++i)
            s[i] +=
                Levels[k] * swell[i] * swell[i] * static_cast<float>(std::sin(TwoPi * Partials[k] * At(i)));
    }
    Normalize(s, 1);
    Buffer grit = LoopNoise(n, seed + 10, Biquad::BandPass(3500, 0.7));
    Normalize(grit, 1);
    Modulate(grit, LoopWobble(n, 30, 0.3f, 1.0f, seed + 11));
    Mix(s, grit, 0.5f);
    Normalize(s, 0.7f);
    return s;
}

// A knock on the body: a short thump with a click and a little rattle.
Buffer ImpactLight(std::size_t n, std::uint64_t seed) {
    Buffer s = Thump(n, 120, 80, 0.03, 0.05);
    Buffer click = WhiteNoise(n, seed);
    Filter(click, Biquad::LowPass(3000));
    Decay(click, 0.012);
    Mix(s, click, 0.7f);
    Buffer rattle = WhiteNoise(n, seed + 1);
    Filter(rattle, Biquad::BandPass(1800, 2));
    Decay(rattle, 0.06);
    Mix(s, rattle, 0.4f);
    // Quiet beside the crash, so a harder knock always sounds louder.
    FinishOneShot(s, 0.001, 0.03, 0.35f);
    return s;
}

// A crash: a deep thump, crunching panels and falling debris.
Buffer ImpactHeavy(std::size_t n, std::uint64_t seed) {
    Buffer s = Thump(n, 80, 45, 0.06, 0.12);
    Buffer crunch = WhiteNoise(n, seed);
    Filter(crunch, Biquad::BandPass(600, 0.8));
    Decay(crunch, 0.1);
    Mix(s, crunch, 1.2f);
    Buffer debris = LoopGrains(n, 400, 2500, 2, seed + 1);
    Normalize(debris, 1);
    for (std::size_t i = 0; i < n; ++i)
        debris[i] *= static_cast<float>(std::exp(-At(i) / 0.2));
    Mix(s, debris, 0.35f);
    FinishOneShot(s, 0.002, 0.06, 0.95f);
    return s;
}

// The suspension hitting its stops: a low thud, heavier and louder up the range.
Buffer SuspensionThump(std::size_t n, std::uint64_t seed, double hz, double decay, float peak) {
    Buffer s = Thump(n, hz, hz * 0.7, 0.03, decay);
    Buffer knock = WhiteNoise(n, seed);
    Filter(knock, Biquad::LowPass(800));
    Decay(knock, 0.01);
    Mix(s, knock, 0.3f);
    FinishOneShot(s, 0.001, 0.03, peak);
    return s;
}

Buffer ThumpLow(std::size_t n, std::uint64_t seed) {
    return SuspensionThump(n, seed, 75, 0.04, 0.5f);
}
Buffer ThumpMedium(std::size_t n, std::uint64_t seed) {
    return SuspensionThump(n, seed, 65, 0.06, 0.7f);
}
Buffer ThumpHigh(std::size_t n, std::uint64_t seed) {
    return SuspensionThump(n, seed, 55, 0.09, 0.9f);
}

// A window shattering: a bright noisy burst, then shards tinkling down.
Buffer GlassBreak(std::size_t n, std::uint64_t seed) {
    Buffer s = WhiteNoise(n, seed);
    Filter(s, Biquad::HighPass(3000));
    Decay(s, 0.05);
    Buffer crack = WhiteNoise(n, seed + 1);
    Filter(crack, Biquad::BandPass(2000, 1));
    Decay(crack, 0.02);
    Mix(s, crack, 0.5f);
    Noise noise(seed + 2);
    const double length = static_cast<double>(n) / SampleRate;
    for (int k = 0; k < 45; ++k) {
        const float u = noise.Uniform01();
        const double start = 0.03 + (length - 0.2) * u * u;  // thicker at first
        const double hz = noise.Range(3000, 8000), tau = noise.Range(0.01f, 0.04f);
        const double level = noise.Range(0.15f, 0.5f) * (1 - start / length);
        for (std::size_t i = SamplesFor(start); i < n; ++i) {
            const double t = At(i) - start;
            if (t > 6 * tau) break;
            const double ring = std::sin(TwoPi * hz * t) + 0.3 * std::sin(TwoPi * 2.76 * hz * t);
            s[i] += static_cast<float>(level * ring * std::exp(-t / tau));
        }
    }
    FinishOneShot(s, 0.001, 0.05, 0.85f);
    return s;
}

// Wind: low rushing air rising and falling in gusts, with a faint whistle.
Buffer Wind(std::size_t n, std::uint64_t seed) {
    Buffer s = LoopNoise(n, seed, Biquad::LowPass(500));
    FilterLoop(s, Biquad::LowPass(500));
    Normalize(s, 1);
    Buffer whistle = LoopNoise(n, seed + 1, Biquad::BandPass(900, 4));
    Normalize(whistle, 1);
    Mix(s, whistle, 0.25f);
    const double loop = static_cast<double>(n) / SampleRate;  // whole gust cycles per loop
    for (std::size_t i = 0; i < n; ++i) {
        const double x = TwoPi * At(i) / loop;
        s[i] *= static_cast<float>(0.65 + 0.2 * std::sin(x) + 0.1 * std::sin(3 * x + 1) +
                                   0.05 * std::sin(6 * x + 2));
    }
    Normalize(s, 0.5f);
    return s;
}

// A button click: a short bright tick.
Buffer UiClick(std::size_t n, std::uint64_t seed) {
    Buffer s(n);
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<float>(std::sin(TwoPi * 2200 * At(i)));
    Decay(s, 0.006);
    Buffer tick = WhiteNoise(n, seed);
    Filter(tick, Biquad::HighPass(2000));
    Decay(tick, 0.0008);
    Mix(s, tick, 0.5f);
    FinishOneShot(s, 0.0005, 0.005, 0.7f);
    return s;
}

struct Entry {
    DefaultClip clip;
    Generator make;
};

constexpr std::array<Entry, 26> Entries = {{
    {{"engine_low", 2, true}, EngineLow},
    {{"engine_medium", 2, true}, EngineMedium},
    {{"engine_high", 2, true}, EngineHigh},
    {{"turbo_whine", 1, true}, TurboWhine},
    {{"turbo_blow_off", 0.7f, false}, BlowOff},
    {{"boost", 1, true}, Boost},
    {{"backfire_1", 0.3f, false}, Backfire1},
    {{"backfire_2", 0.25f, false}, Backfire2},
    {{"backfire_3", 0.35f, false}, Backfire3},
    {{"roll_asphalt", 2, true}, RollAsphalt},
    {{"roll_grass", 2, true}, RollGrass},
    {{"roll_gravel", 2, true}, RollGravel},
    {{"roll_sand", 2, true}, RollSand},
    {{"skid_asphalt", 1, true}, SkidAsphalt},
    {{"skid_grass", 1, true}, SkidGrass},
    {{"skid_gravel", 1, true}, SkidGravel},
    {{"skid_sand", 1, true}, SkidSand},
    {{"scrape_metal", 1, true}, ScrapeMetal},
    {{"impact_light", 0.4f, false}, ImpactLight},
    {{"impact_heavy", 0.9f, false}, ImpactHeavy},
    {{"thump_low", 0.25f, false}, ThumpLow},
    {{"thump_medium", 0.3f, false}, ThumpMedium},
    {{"thump_high", 0.4f, false}, ThumpHigh},
    {{"glass_break", 1.2f, false}, GlassBreak},
    {{"wind", 4, true}, Wind},
    {{"ui_click", 0.05f, false}, UiClick},
}};

std::array<DefaultClip, Entries.size()> MakeList() {
    std::array<DefaultClip, Entries.size()> out{};
    for (std::size_t i = 0; i < Entries.size(); ++i)
        out[i] = Entries[i].clip;
    return out;
}

const std::array<DefaultClip, Entries.size()> List = MakeList();

struct EngineKey {
    int cylinders;
    const EngineCharacter* character;
    const EngineLayerShape* layer;
};

// "engine/<cylinders>/<character>/<layer>", as "engine/6/smooth/low".
std::optional<EngineKey> ParseEngineKey(std::string_view name) {
    constexpr std::string_view Prefix = "engine/";
    if (!name.starts_with(Prefix)) return std::nullopt;
    name.remove_prefix(Prefix.size());
    const std::size_t a = name.find('/');
    const std::size_t b = a == std::string_view::npos ? a : name.find('/', a + 1);
    if (b == std::string_view::npos) return std::nullopt;
    int cylinders = 0;
    const std::string_view count = name.substr(0, a);
    const auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), cylinders);
    if (error != std::errc() || end != count.data() + count.size() || cylinders < MinCylinders ||
        cylinders > MaxCylinders)
        return std::nullopt;
    EngineKey key{cylinders, nullptr, nullptr};
    const std::string_view character = name.substr(a + 1, b - a - 1), layer = name.substr(b + 1);
    for (const EngineCharacter& c : Characters)
        if (c.name == character) key.character = &c;
    for (const EngineLayerShape& l : LayerShapes)
        if (l.name == layer) key.layer = &l;
    if (!key.character || !key.layer) return std::nullopt;
    return key;
}

bool IsKnown(std::string_view name) {
    return ParseEngineKey(name) ||
           std::any_of(Entries.begin(), Entries.end(), [&](const Entry& e) { return e.clip.name == name; });
}

std::shared_ptr<host::AudioClip> Finish(std::string_view name, Buffer samples) {
    for (float& v : samples)
        v = std::clamp(v, -1.0f, 1.0f);
    auto clip = std::make_shared<host::AudioClip>(std::string(name), 1, SampleRate, std::move(samples));
    clip->SetKey(std::string(ClipKeyPrefix) + std::string(name));
    return clip;
}

}  // namespace

std::span<const DefaultClip> DefaultClips() {
    return List;
}

std::shared_ptr<host::AudioClip> MakeDefaultClip(std::string_view name) {
    if (const auto engine = ParseEngineKey(name))
        return Finish(name, EngineLayer(engine->cylinders, *engine->character, *engine->layer, SeedOf(name)));
    for (const Entry& e : Entries)
        if (e.clip.name == name) return Finish(name, e.make(SamplesFor(e.clip.seconds), SeedOf(name)));
    return nullptr;
}

bool InstallDefaultClips(host::Host& host) {
    auto* resources = host.Service<host::Resources>();
    if (!resources) {
        host.GetLog().Error("No resource service is installed: the default sound clips are not served");
        return false;
    }
    resources->SetProvider<host::AudioClip>(
        [&host](std::string_view key) -> std::shared_ptr<host::AudioClip> {
            std::shared_ptr<host::AudioClip> clip;
            if (key.starts_with(ClipKeyPrefix)) clip = MakeDefaultClip(key.substr(ClipKeyPrefix.size()));
            if (!clip)
                host.GetLog().ErrorOnce(std::string("unknown-clip:") + std::string(key),
                                        "Unknown sound clip '{0}'", key);
            return clip;
        },
        [](std::string_view key) {
            if (!key.starts_with(ClipKeyPrefix)) return false;
            key.remove_prefix(ClipKeyPrefix.size());
            return IsKnown(key);
        });
    return true;
}

}  // namespace content
