/*
 * Prints a table of the roster's cars, joining figures read from their templates with acceleration
 * and top speed measured by simulation. One short-lived game reads the roster first; then a pool
 * of threads takes cars from a shared counter and measures them, and the main thread prints once
 * all have joined. Exit code 2 means that the roster could not be read or that some car's
 * measurement failed.
 */
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/CarFigures.h"
#include "app/Commands.h"
#include "app/Game.h"
#include "app/RosterData.h"

namespace app {

int RosterTable(const GameOptions& options, int jobs) {
    std::vector<RosterEntry> cars;
    {
        Game game(options);
        cars = ReadRoster(game.Host());
        if (game.ErrorCount() || cars.empty()) {
            std::fprintf(stderr, "zorvan roster: the roster cannot be read\n");
            return 2;
        }
    }
    // Every car is measured in games of its own, so cars run side by side on their own hosts.
    std::vector<CarFigures> figures(cars.size());
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> done{0};
    std::mutex progress;
    auto work = [&] {
        // The atomic increment hands each index to one thread. A thread stops when its number is
        // past the end.
        for (std::size_t i; (i = next++) < cars.size();) {
            figures[i] = MeasureAcceleration(options, cars[i].key);
            const std::size_t n = ++done;
            // Guards the progress line only; measuring runs outside the lock.
            std::lock_guard lock(progress);
            std::fprintf(stderr, "\rmeasuring %zu/%zu cars", n, cars.size());
            std::fflush(stderr);
        }
    };
    std::vector<std::thread> threads;
    // At least one thread, so a job count of 0 or less still measures the cars.
    const int count = std::clamp(jobs, 1, 64);
    for (int t = 0; t < count; ++t)
        threads.emplace_back(work);
    for (std::thread& t : threads)
        t.join();
    std::fprintf(stderr, "\n");

    std::printf("%-3s %-18s %-10s %7s %7s %-5s %8s %9s\n", "#", "name", "class", "kg", "kW", "drive",
                "0-100 s", "top km/h");
    int failures = 0;
    for (std::size_t i = 0; i < cars.size(); ++i) {
        const RosterEntry& c = cars[i];
        const CarFigures& f = figures[i];
        if (!f.ok) ++failures;
        // Stays "-" when there is no 0-100 time to show.
        char accel[16] = "-";
        if (f.zeroTo100) std::snprintf(accel, sizeof accel, "%.2f", *f.zeroTo100);
        std::printf("%-3zu %-18s %-10s %7.0f %7.0f %-5s %8s %9.1f\n", i + 1, c.name.c_str(), c.style.c_str(),
                    c.mass, c.power, c.drive.c_str(), accel, f.topSpeed);
    }
    return failures ? 2 : 0;
}

}  // namespace app
