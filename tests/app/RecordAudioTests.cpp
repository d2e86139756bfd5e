/*
 * Records the same two-second drive into two WAV files, compares them byte for byte, then parses
 * the first and runs the spectrogram command on it. The steps share one directory named after the
 * process id, and later ones read what earlier ones wrote, so their order matters. A WAV with no
 * usable header comes last and must be refused.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/RunZorvan.h"
#include "app/SoundAnalysis.h"

namespace {

namespace fs = std::filesystem;

app_test::Result Zorvan(std::vector<std::string> args) {
    // Goes in front of the command name; RunZorvan then puts the program name before it, giving
    // zorvan --assets DIR run and so on.
    args.insert(args.begin(), {"--assets", (fs::path(ZORVAN_SOURCE_DIR) / "assets").string()});
    return app_test::RunZorvan(std::move(args));
}

// Binary mode keeps the bytes as stored; a file that cannot be opened gives an empty string.
std::string Bytes(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// A launch recorded twice: 48 kHz stereo, the same samples both times, heard from the car; the
// spectrogram reads it back, prints its levels and draws it.
TEST(RecordAudio, ARunRecordsWhatTheCarsListenerHearsTheSameEveryTime) {
    const fs::path dir = fs::temp_directory_path() / ("zorvan-record-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string drive = (dir / "drive.json").string();
    // The unnamed stream closes at the end of this statement, so the script is on disk before the
    // run reads it.
    std::ofstream(drive) << R"([{"t": 0, "Acceleration": 1}])";
    std::string first;
    for (const char* name : {"a.wav", "b.wav"}) {
        const auto r = Zorvan({"run", "proving_ground", "--car", "sedan", "--seconds", "2", "--drive", drive,
                               "--record-audio", (dir / name).string()});
        ASSERT_EQ(r.code, 0) << r.err;
        const std::string bytes = Bytes(dir / name);
        if (first.empty())
            first = bytes;
        else
            EXPECT_TRUE(bytes == first) << "the same run, the same samples";
    }
    app::Sound sound;
    std::string error;
    ASSERT_TRUE(app::ParseWav(first, sound, error)) << error;
    EXPECT_EQ(sound.frequency, 48000);
    EXPECT_EQ(sound.channels, 2);
    // 2 s at 48000 Hz is 96000 frames, a frame being one sample for each of the two channels.
    EXPECT_EQ(sound.Frames(), 96000u);
    EXPECT_GT(app::Rms(sound.samples), 0.02) << "the engine is heard";

    const auto r = Zorvan({"spectrogram", (dir / "a.wav").string(), "--out", (dir / "a.png").string()});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("2.00 s, 48000 Hz, 2 channels; RMS -"), std::string::npos) << r.out;
    // A PNG starts with one non-ASCII byte, so the letters sit at offsets 1 to 3.
    EXPECT_EQ(Bytes(dir / "a.png").substr(1, 3), "PNG");

    std::ofstream(dir / "bad.wav") << "RIFF....WAVEjunk";
    const auto bad = Zorvan({"spectrogram", (dir / "bad.wav").string()});
    EXPECT_EQ(bad.code, 2);
    EXPECT_NE(bad.err.find("bad.wav: no fmt chunk before the data"), std::string::npos) << bad.err;
    fs::remove_all(dir);
}

}  // namespace
