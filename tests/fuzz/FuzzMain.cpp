// A seeded mutation fuzzer over every reader of outside data (scenes, templates, data assets,
// `check`, input and drive tracks, prefs), started from the shipped assets.
//   zorvan_fuzz run [--seconds S] [--loads N] [--seed K] [--jobs J] [--timeout T] [--corpus DIR]
//                   [--deep 0|1]
//   zorvan_fuzz replay DIR
// `run` keeps J worker processes loading mutated inputs; a worker that dies (a crash, a sanitizer
// report) or stops making progress for T seconds (a hang) has its input saved under the corpus
// folder as <target>/crash-<hash>.json or hang-<hash>.json and is replaced. `replay` loads every
// saved input once, in-process: the regression test of what was found and fixed.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fuzz/FuzzTargets.h"
#include "fuzz/Mutator.h"

namespace fs = std::filesystem;
using fuzz::Target;

namespace {

constexpr std::size_t TargetCount = std::size(fuzz::AllTargets);
// A worker starts afresh after this many loads, so what a long run caches stays bounded.
constexpr std::uint64_t LoadsPerWorker = 20000;

// One worker's record in memory shared with the parent. The worker writes loads and beatMs, the
// parent reads them and sets stop; Start resets all three before each fork. The fields are atomic
// because two processes use them at the same time.
struct Slot {
    std::atomic<std::uint64_t> loads[TargetCount];
    std::atomic<std::int64_t> beatMs;  // when the current load began
    std::atomic<int> stop;
};

std::int64_t NowMs() {
    // A steady clock, so a change of the system time cannot make a healthy worker look hung.
    // Parent and workers compare readings of the same clock.
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::uint64_t Hash(const std::string& text) {
    std::uint64_t h = 1469598103934665603ull;
    // Bytes are taken as unsigned so that values above 127 are not sign-extended into the upper
    // bits of the hash. Equal inputs get equal hashes, so the same input found twice lands in one
    // corpus file.
    for (unsigned char c : text)
        h = (h ^ c) * 1099511628211ull;
    return h;
}

fs::path ShippedAssets() {
    // An empty variable counts as unset and falls back to the path built in.
    if (const char* env = std::getenv("ZORVAN_ASSETS"); env && *env) return env;
    return ZORVAN_SOURCE_ASSETS;
}

struct Options {
    double seconds = 60;
    std::uint64_t loads = 0;  // 0: until the time is up
    std::uint64_t seed = 1;
    int jobs = 2;
    // In seconds, measured from the start of one load, not over the worker's life.
    double timeout = 20;
    fs::path corpus = ZORVAN_FUZZ_CORPUS;
    bool deep = true;  // nesting past parser stack limits too
};

// The inner loop of one worker process; never returns.
[[noreturn]] void Work(const Options& options, int index, std::uint64_t generation, const fs::path& dir,
                       Slot& slot) {
    // Copying the assets and building the game count against the timeout too, so the beat starts
    // before them.
    slot.beatMs = NowMs();
    fuzz::Loader loader(ShippedAssets(), dir);
    std::vector<std::vector<std::string>> seeds;
    for (Target t : fuzz::AllTargets)
        seeds.push_back(fuzz::Seeds(t, ShippedAssets()));
    // Each worker and each generation gets its own random sequence: worker 1 in generation 2 is
    // offset by 1000003 + 15838 = 1015841. Without the generation, a replacement would repeat its
    // predecessor's inputs and die on the same one.
    fuzz::Mutator mutator(options.seed * 0x9E3779B97F4A7C15ull +
                              static_cast<std::uint64_t>(index) * 1000003u + generation * 7919u,
                          options.deep);
    const fs::path current = dir / "current";
    for (std::uint64_t n = 0; n < LoadsPerWorker && !slot.stop; ++n) {
        // Targets take turns, so with eight of them a full worker life gives each 2500 loads.
        const std::size_t t = n % TargetCount;
        const std::string input = mutator.Mutate(seeds[t]);
        // Written before the load, so the file already holds the input if the load kills the
        // process. The first line names the target and the rest is the input, which is the layout
        // Keep splits again.
        fuzz::WriteText(current, std::string(fuzz::TargetName(fuzz::AllTargets[t])) + "\n" + input);
        slot.beatMs = NowMs();
        loader.Load(fuzz::AllTargets[t], input);
        ++slot.loads[t];
    }
    // _exit skips the destructors and exit handlers inherited from the parent, and it does not
    // flush stdio, so that is done first.
    std::fflush(nullptr);
    ::_exit(0);
}

struct Worker {
    pid_t pid = -1;
    std::uint64_t generation = 0;
};

// Resets the slot, then forks a worker. The caller must have added the old counts to its totals
// already, because they are cleared here.
pid_t Start(const Options& options, int index, Worker& w, const fs::path& work, Slot& slot) {
    const fs::path dir = work / ("w" + std::to_string(index));
    fs::create_directories(dir);
    for (auto& l : slot.loads)
        l = 0;
    // Set before the fork, or the old worker's last beat could make the new one look hung at once.
    slot.beatMs = NowMs();
    slot.stop = 0;
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Truncated for each generation, so the tail printed after a death belongs to the worker
        // that died.
        const int err = ::open((dir / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err >= 0) ::dup2(err, 2);
        // Also swallows any unflushed output the child inherited from the parent, which would
        // otherwise be printed twice.
        const int out = ::open("/dev/null", O_WRONLY);
        if (out >= 0) ::dup2(out, 1);
        Work(options, index, w.generation, dir, slot);
    }
    return pid;
}

// The input a worker died on, into the corpus; its path.
fs::path Keep(const Options& options, const fs::path& dir, const char* kind) {
    const std::string saved = fuzz::ReadText(dir / "current");
    // Only the first newline separates; later ones belong to the input. With no newline there is
    // no target to file it under, so nothing is saved and the path is empty.
    const std::size_t newline = saved.find('\n');
    if (newline == std::string::npos) return {};
    const std::string target = saved.substr(0, newline);
    const std::string input = saved.substr(newline + 1);
    char name[64];
    std::snprintf(name, sizeof name, "%s-%016llx.json", kind, static_cast<unsigned long long>(Hash(input)));
    const fs::path path = options.corpus / target / name;
    fs::create_directories(path.parent_path());
    fuzz::WriteText(path, input);
    return path;
}

// Steps back over one newline more than the lines asked for, since the text usually ends in one.
// For "a\nb\nc\n" and one line, at goes from 6 to 5 to 3, which prints the line c. A shorter file
// is printed whole.
void PrintTail(const fs::path& file, std::size_t lines) {
    const std::string text = fuzz::ReadText(file);
    std::size_t at = text.size();
    for (std::size_t n = 0; n <= lines && at > 0; ++n)
        at = text.rfind('\n', at - 1) == std::string::npos ? 0 : text.rfind('\n', at - 1);
    std::fprintf(stderr, "%s\n", text.substr(at).c_str());
}

// Memory-backed when the system has it: every load rewrites a few files, and a disk file system
// flushes a truncated file as it is closed.
fs::path ScratchRoot() {
    // The error code overload makes a missing folder read as false instead of throwing.
    std::error_code ec;
    return fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
}

int Run(const Options& options) {
    std::string pattern = (ScratchRoot() / "zorvan-fuzz-XXXXXX").string();
    // mkdtemp replaces the X characters in the string itself, so pattern is the real folder name
    // only after this call.
    if (!::mkdtemp(pattern.data())) {
        std::perror("zorvan_fuzz: mkdtemp");
        return 2;
    }
    const fs::path work = pattern;
    const int jobs = std::max(1, options.jobs);
    // The mapping is shared across fork, so the parent sees the counts as they grow and still has
    // them after a worker dies.
    void* shared = ::mmap(nullptr, sizeof(Slot) * static_cast<std::size_t>(jobs), PROT_READ | PROT_WRITE,
                          MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) {
        std::perror("zorvan_fuzz: mmap");
        return 2;
    }
    Slot* slots = new (shared) Slot[static_cast<std::size_t>(jobs)];
    std::vector<Worker> workers(static_cast<std::size_t>(jobs));
    for (int i = 0; i < jobs; ++i)
        workers[i].pid = Start(options, i, workers[i], work, slots[i]);

    std::uint64_t done[TargetCount] = {};
    // Adds the counts of ended workers, held in done, to those of the running ones. With 20000
    // loads in done and 300 in a live slot, the total is 20300.
    auto total = [&] {
        std::uint64_t sum = 0;
        for (std::size_t t = 0; t < TargetCount; ++t) {
            sum += done[t];
            for (int i = 0; i < jobs; ++i)
                sum += slots[i].loads[t];
        }
        return sum;
    };
    int crashes = 0, hangs = 0;
    const auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    // Whichever limit is reached first ends the run, so a load count still stops at the time
    // limit, 60 seconds by default.
    auto finished = [&] {
        return elapsed() >= options.seconds || (options.loads > 0 && total() >= options.loads);
    };
    double lastReport = 0;
    int running = jobs;
    bool stopping = false;
    while (running > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // Workers look at stop between loads, so each finishes its current input first. The hang
        // check goes on meanwhile, so a stuck load cannot hold up the end of the run.
        if (!stopping && finished()) {
            stopping = true;
            for (int i = 0; i < jobs; ++i)
                slots[i].stop = 1;
        }
        if (elapsed() - lastReport >= 10) {
            lastReport = elapsed();
            std::printf("fuzz: %llu loads, %.0f s, %d crashes, %d hangs\n",
                        static_cast<unsigned long long>(total()), elapsed(), crashes, hangs);
            std::fflush(stdout);
        }
        for (int i = 0; i < jobs; ++i) {
            Worker& w = workers[i];
            if (w.pid <= 0) continue;
            const fs::path dir = work / ("w" + std::to_string(i));
            int status = 0;
            // Gives 0 while the worker is still running and its pid once it has ended, which also
            // reaps it.
            const pid_t got = ::waitpid(w.pid, &status, WNOHANG);
            const bool hung =
                got == 0 && NowMs() - slots[i].beatMs > static_cast<std::int64_t>(options.timeout * 1000);
            if (got == 0 && !hung) continue;
            const char* kind = nullptr;
            if (hung) {
                ::kill(w.pid, SIGKILL);
                ::waitpid(w.pid, &status, 0);
                // The worker was reaped after the kill, so its process entry is gone before a
                // replacement starts.
                kind = "hang";
                ++hangs;
            } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                kind = "crash";
                ++crashes;
            }
            // A worker that reached its load limit or was told to stop exits with 0 and leaves
            // kind null: it is replaced or retired without a report. The input and log must be
            // read before Start reuses the folder.
            if (kind) {
                const fs::path kept = Keep(options, dir, kind);
                std::printf("fuzz: %s (%s), input kept as %s\n", kind,
                            WIFSIGNALED(status) ? strsignal(WTERMSIG(status)) : "exit status", kept.c_str());
                PrintTail(dir / "stderr", 30);
            }
            for (std::size_t t = 0; t < TargetCount; ++t)
                done[t] += slots[i].loads[t];
            ++w.generation;
            if (stopping) {
                // These loads are in done now; left in the slot, total would count them twice. In
                // the other branch Start clears them.
                for (auto& l : slots[i].loads)
                    l = 0;
                w.pid = -1;
                --running;
            } else {
                w.pid = Start(options, i, w, work, slots[i]);
            }
        }
    }
    std::printf("fuzz: %llu loads in %.0f s (seed %llu, %d jobs):", static_cast<unsigned long long>(total()),
                elapsed(), static_cast<unsigned long long>(options.seed), jobs);
    for (std::size_t t = 0; t < TargetCount; ++t)
        std::printf(" %s %llu", fuzz::TargetName(fuzz::AllTargets[t]),
                    static_cast<unsigned long long>(done[t]));
    std::printf("; %d crashes, %d hangs\n", crashes, hangs);
    std::error_code ec;
    fs::remove_all(work, ec);
    // 0 means nothing was found, 1 that at least one input was kept as a crash or hang, and 2,
    // returned earlier, that the setup failed.
    return crashes || hangs ? 1 : 0;
}

int Replay(const fs::path& corpus) {
    std::string pattern = (ScratchRoot() / "zorvan-replay-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return 2;
    int count = 0;
    {
        // The inner scope destroys the game before its folder is removed below.
        fuzz::Loader loader(ShippedAssets(), pattern);
        std::error_code ec;
        for (Target t : fuzz::AllTargets) {
            std::vector<fs::path> files;
            // With the error code, a target that has no corpus folder simply adds no files.
            for (const auto& e : fs::directory_iterator(corpus / fuzz::TargetName(t), ec))
                files.push_back(e.path());
            std::sort(files.begin(), files.end());
            for (const fs::path& f : files) {
                // Printed and flushed before the load, so if the process dies the last path shown
                // is the input that did it.
                std::printf("%s\n", f.c_str());
                std::fflush(stdout);
                loader.Load(t, fuzz::ReadText(f));
                ++count;
            }
        }
    }
    std::error_code ec;
    fs::remove_all(pattern, ec);
    std::printf("replayed %d inputs\n", count);
    return 0;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: zorvan_fuzz run [--seconds S] [--loads N] [--seed K] [--jobs J] [--timeout T] "
                 "[--corpus DIR] [--deep 0|1]\n       zorvan_fuzz replay DIR\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string command = argv[1];
    if (command == "replay") return argc == 3 ? Replay(argv[2]) : Usage();
    if (command != "run") return Usage();
    Options options;
    // Options come in name and value pairs. A name without a value ends the loop early and is
    // caught by the parity check below.
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const char* value = argv[i + 1];
        if (name == "--corpus") {
            options.corpus = value;
            continue;
        }
        char* end = nullptr;
        if (name == "--seconds")
            options.seconds = std::strtod(value, &end);
        else if (name == "--loads")
            options.loads = std::strtoull(value, &end, 10);
        else if (name == "--seed")
            options.seed = std::strtoull(value, &end, 10);
        else if (name == "--jobs")
            options.jobs = static_cast<int>(std::strtol(value, &end, 10));
        else if (name == "--timeout")
            options.timeout = std::strtod(value, &end);
        else if (name == "--deep")
            options.deep = std::strtol(value, &end, 10) != 0;
        else
            return Usage();
        // The number must use up the whole value, so "12x" is refused rather than read as 12.
        if (!end || *end) return Usage();
    }
    if ((argc - 2) % 2) return Usage();
    return Run(options);
}
