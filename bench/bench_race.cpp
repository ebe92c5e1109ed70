// SPDX-License-Identifier: GPL-3.0-or-later
// Benchmarks of the race loop and the drawing calls, each timed side by side with a plain
// memcpy of the bytes it moves, batch for batch in turns. The summary at the end gives every
// figure as a share of memcpy's speed, which keeps the machine's speed out of the comparison.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/race_setup.h"
#include "core/cell_moves.h"
#include "core/edition.h"
#include "core/world.h"
#include "display/views.h"
#include "editions/split.h"
#include "editions/wide.h"
#include "game/race_loop.h"
#include "platform/graphics.h"

namespace {

// With one player every delay stays at the Speed answer, so no car takes a turn before pass
// 30001; a fresh set-up every 29,000 passes keeps every timed pass free of turns.
constexpr int idleSpeed = 30000;
constexpr int idleFreshEvery = 29000;
// With no player car 1's delay falls by one every pass and wraps after 32,768 passes; a fresh
// set-up every 30,000 passes keeps every car taking a turn in every timed pass.
constexpr int busyFreshEvery = 30000;

// Thread CPU time: on a shared machine the wall clock also counts the time other programs had
// the core.
double cpuNanoseconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e9 + static_cast<double>(ts.tv_nsec);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// A plain memcpy of a number of bytes. Both buffers start on a page: on this machine's class a
// block copy whose source and destination lie a few bytes apart within a page can run ten
// times slower, which would make the bound meaningless.
class PlainCopy {
public:
    explicit PlainCopy(std::size_t bytes) : bytes_(bytes) {
        const std::size_t rounded = (bytes + 4095) / 4096 * 4096;
        from_ = static_cast<std::uint8_t*>(std::aligned_alloc(4096, rounded));
        to_ = static_cast<std::uint8_t*>(std::aligned_alloc(4096, rounded));
        std::memset(from_, 7, rounded);
        std::memset(to_, 0, rounded);
    }
    ~PlainCopy() {
        std::free(from_);
        std::free(to_);
    }
    PlainCopy(const PlainCopy&) = delete;
    PlainCopy& operator=(const PlainCopy&) = delete;
    void run() {
        std::memcpy(to_, from_, bytes_);
        benchmark::DoNotOptimize(to_);
        benchmark::ClobberMemory();
    }

private:
    std::size_t bytes_;
    std::uint8_t* from_;
    std::uint8_t* to_;
};

// Times batches of the operation and batches of a memcpy of the bytes it stands for in turns,
// each batch after one untimed run that brings its data back into the cache. A shared host
// changes its speed from second to second; side by side both sides see the same speed, and the
// share is the median of the batches' ratios. prepare runs untimed before each batch.
template <class Prepare, class Op>
void sideBySide(benchmark::State& state, std::size_t bytes, Prepare prepare, Op op) {
    PlainCopy copy(bytes);
    const int batch = std::max(4, static_cast<int>(4'000'000 / std::max<std::size_t>(bytes, 1)));
    std::vector<double> shares, opNs, copyNs;
    for (auto _ : state) {
        prepare(batch + 1);
        op();
        const double t0 = cpuNanoseconds();
        for (int i = 0; i < batch; ++i) op();
        const double t1 = cpuNanoseconds();
        copy.run();
        const double t2 = cpuNanoseconds();
        for (int i = 0; i < batch; ++i) copy.run();
        const double t3 = cpuNanoseconds();
        opNs.push_back((t1 - t0) / batch);
        copyNs.push_back((t3 - t2) / batch);
        shares.push_back((t3 - t2) / (t1 - t0));
    }
    state.counters["ns"] = median(opNs);
    state.counters["memcpy_ns"] = median(copyNs);
    state.counters["share"] = median(shares);
}

// Passes beside memcpy; the set-ups between segments are not timed.
void passesBesideMemcpy(benchmark::State& state, const Edition& ed, std::size_t bytes) {
    setUpBenchmarkRace(ed, 0, 0);
    int left = busyFreshEvery;
    std::uint64_t passes = 0, turns = 0, scrolls = 0;
    const std::uint64_t bytesBefore = drawingCensus.bytes;
    std::uint64_t bytesOfSetUps = 0;
    auto prepare = [&](int needed) {
        if (left >= needed) return;
        const std::uint64_t before = drawingCensus.bytes;
        setUpBenchmarkRace(ed, 0, 0);
        bytesOfSetUps += drawingCensus.bytes - before;
        left = busyFreshEvery;
    };
    auto pass = [&] {
        const Car before1 = world.cars[1], before2 = world.cars[2];
        runPass(programRace());
        --left;
        ++passes;
        turns += static_cast<std::uint64_t>(raceLoop.turnsThisPass);
        // A view car that changed its cell scrolled its view.
        scrolls += static_cast<std::uint64_t>(before1.x != world.cars[1].x || before1.y != world.cars[1].y) +
                   static_cast<std::uint64_t>(ed.viewCount > 1 &&
                                              (before2.x != world.cars[2].x || before2.y != world.cars[2].y));
    };
    sideBySide(state, bytes, prepare, pass);
    const auto n = static_cast<double>(passes);
    state.counters["turns_per_pass"] = static_cast<double>(turns) / n;
    state.counters["scrolls_per_pass"] = static_cast<double>(scrolls) / n;
    state.counters["bytes_per_pass"] = static_cast<double>(drawingCensus.bytes - bytesBefore - bytesOfSetUps) / n;
}

// Passes in which no car takes a turn, for the figure of passes a second.
void idlePasses(benchmark::State& state, const Edition& ed) {
    setUpBenchmarkRace(ed, 1, idleSpeed);
    int left = idleFreshEvery;
    for (auto _ : state) {
        runPass(programRace());
        if (--left == 0) {
            state.PauseTiming();
            setUpBenchmarkRace(ed, 1, idleSpeed);
            left = idleFreshEvery;
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
}

// The census counts through the linker's wrapping of the picture calls; a build in which the
// calls escaped it (inlined across files, say) would count nothing and time memcpys of nothing
// in batches of millions.
std::uint64_t counted(std::uint64_t bytes, const char* what) {
    if (bytes == 0) {
        std::fprintf(stderr, "bench_race: the census counted no bytes for %s (are the picture calls wrapped?)\n", what);
        std::exit(1);
    }
    return bytes;
}

// Mean bytes a pass with every car taking a turn moves, from one untimed run of the same
// passes the benchmark times.
std::uint64_t bytesOfBusyPass(const Edition& ed) {
    setUpBenchmarkRace(ed, 0, 0);
    const std::uint64_t start = drawingCensus.bytes;
    for (int i = 0; i < busyFreshEvery; ++i) runPass(programRace());
    return (drawingCensus.bytes - start) / busyFreshEvery;
}

// A cell whose eight neighbours are free and passable, well inside the borders, so a view car
// standing there can scroll in every heading.
void findOpenCell(std::int16_t& x, std::int16_t& y) {
    for (int cx = 30; cx <= 70; ++cx)
        for (int cy = 30; cy <= 70; ++cy) {
            bool open = true;
            for (int dx = -1; dx <= 1 && open; ++dx)
                for (int dy = -1; dy <= 1 && open; ++dy) {
                    if (!isPassable(world.track.grid[cx + dx][cy + dy]) || cellOccupied(world, cx + dx, cy + dy))
                        open = false;
                }
            if (open) {
                x = static_cast<std::int16_t>(cx);
                y = static_cast<std::int16_t>(cy);
                return;
            }
        }
    std::fprintf(stderr, "no open cell for the scroll benchmark\n");
    std::exit(1);
}

std::uint64_t bytesOfScroll(const Edition& ed, int heading) {
    setUpBenchmarkRace(ed, 1, idleSpeed);
    std::int16_t x, y;
    findOpenCell(x, y);
    const Step s = headingStep(heading);
    const std::uint64_t start = drawingCensus.bytes;
    scrollView(world.track, ed.views[0], heading, x + s.dx, y + s.dy);
    return drawingCensus.bytes - start;
}

void scroll(benchmark::State& state, const Edition& ed, int heading, std::size_t bytes) {
    setUpBenchmarkRace(ed, 1, idleSpeed);
    std::int16_t x0, y0;
    findOpenCell(x0, y0);
    const View& view = ed.views[0];
    const Step s = headingStep(heading);
    sideBySide(
        state, bytes, [](int) {}, [&] { scrollView(world.track, view, heading, x0 + s.dx, y0 + s.dy); });
}

struct Region {
    const char* name;
    int width, height;
};
constexpr Region regions[] = {{"320x200", 320, 200}, {"640x160", 640, 160}};

void getImage(benchmark::State& state, Region r) {
    setUpBenchmarkRace(splitEdition, 1, idleSpeed);
    PictureBuffer buf;
    buf.bytes.resize(static_cast<std::size_t>(imageSize(0, 0, r.width - 1, r.height - 1)));
    sideBySide(
        state, static_cast<std::size_t>(r.width) * static_cast<std::size_t>(r.height), [](int) {},
        [&] { getImage(0, 10, r.width - 1, 10 + r.height - 1, buf); });
}

void putImage(benchmark::State& state, Region r) {
    setUpBenchmarkRace(splitEdition, 1, idleSpeed);
    PictureBuffer buf;
    buf.bytes.resize(static_cast<std::size_t>(imageSize(0, 0, r.width - 1, r.height - 1)));
    getImage(0, 10, r.width - 1, 10 + r.height - 1, buf);
    sideBySide(
        state, static_cast<std::size_t>(r.width) * static_cast<std::size_t>(r.height), [](int) {},
        [&] { putImage(0, 40, buf); });
}

void setUp(benchmark::State& state, const Edition& ed) {
    for (auto _ : state) setUpBenchmarkRace(ed, 1, idleSpeed);
}

// One run of a benchmark: its CPU time per iteration and its counters.
struct RunFigures {
    double ns;
    std::map<std::string, double> counters;
};

// Keeps every run of every benchmark for the summary (with --benchmark_repetitions, one run a
// repetition).
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, std::vector<RunFigures>> runsOf;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.error_occurred || r.run_type != Run::RT_Iteration) continue;
            RunFigures f{r.GetAdjustedCPUTime(), {}};
            for (const auto& [key, counter] : r.counters) f.counters[key] = counter.value;
            runsOf[r.run_name.function_name].push_back(f);
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

// A benchmark's runs from best to worst by the figure of merit.
template <class Merit>
std::vector<RunFigures> bestFirst(std::vector<RunFigures> runs, Merit merit) {
    std::stable_sort(runs.begin(), runs.end(),
                     [&](const RunFigures& a, const RunFigures& b) { return merit(a) > merit(b); });
    return runs;
}

// The census counts each byte a pass writes once, and the memcpy beside it copies as many
// bytes within the cache (its buffers, twice those bytes, fit in the second-level cache and
// are warmed before each batch). A pass in which every car turns draws its cars in small
// rectangles and scrolls its views in place: at least 0.8 of memcpy's speed.
constexpr double passTarget = 0.8;
// A scroll moves a view's rows in place, each row onto one that may still be in the cache a
// few rows away, in the chains of its heading: at least 0.6 (what 1.2 was when a move counted
// as the capture and the put it replaced).
constexpr double scrollTarget = 0.6;
// A capture or a put is a copy of rows: at least half memcpy's speed for the same bytes.
constexpr double copyTarget = 0.5;

struct Comparison {
    std::string name;  // a benchmark timed beside memcpy
    double target;     // least share of memcpy's speed
};

// Rounds of one batch each side; a round of a scroll or a pass takes about 0.2 ms.
constexpr int rounds = 400;

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    enterDataFolder();
    std::printf(
        "data: %s (%s)\n", enterDataFolder().c_str(),
        usingShippedData() ? "the shipped game data" : "plain pictures and a ring track made for the benchmark");

    std::vector<Comparison> comparisons;
    std::vector<std::string> idle;
    const Edition* editions[] = {&splitEdition, &wideEdition};
    for (const Edition* ed : editions) {
        const std::string p = ed->programName;
        benchmark::RegisterBenchmark((p + "/pass_no_turn").c_str(), [ed](benchmark::State& s) { idlePasses(s, *ed); });
        idle.push_back(p + "/pass_no_turn");
        const std::size_t busyBytes = counted(bytesOfBusyPass(*ed), "a pass");
        benchmark::RegisterBenchmark((p + "/pass_every_car_turns").c_str(), [ed, busyBytes](benchmark::State& s) {
            passesBesideMemcpy(s, *ed, busyBytes);
        })->Iterations(rounds);
        comparisons.push_back({p + "/pass_every_car_turns", passTarget});
    }
    for (const Region& r : regions) {
        for (const char* op : {"getImage", "putImage"}) {
            const std::string name = std::string(op) + "/" + r.name;
            if (op[0] == 'g')
                benchmark::RegisterBenchmark(name.c_str(), [r](benchmark::State& s) {
                    getImage(s, r);
                })->Iterations(rounds);
            else
                benchmark::RegisterBenchmark(name.c_str(), [r](benchmark::State& s) {
                    putImage(s, r);
                })->Iterations(rounds);
            comparisons.push_back({name, copyTarget});
        }
    }
    for (const Edition* ed : editions) {
        for (int h = 0; h < 8; ++h) {
            const std::string name = std::string(ed->programName) + "/scroll_heading_" + std::to_string(h);
            const std::size_t bytes = counted(bytesOfScroll(*ed, h), "a scroll");
            benchmark::RegisterBenchmark(name.c_str(), [ed, h, bytes](benchmark::State& s) {
                scroll(s, *ed, h, bytes);
            })->Iterations(rounds);
            comparisons.push_back({name, scrollTarget});
        }
    }
    for (const Edition* ed : editions)
        benchmark::RegisterBenchmark((std::string(ed->programName) + "/set_up").c_str(), [ed](benchmark::State& s) {
            setUp(s, *ed);
        })->Unit(benchmark::kMicrosecond);

    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // The host's other work slows a run and never speeds it up, and it comes and goes within
    // seconds: in its busy spells a scroll here takes up to a third longer beside a memcpy, which
    // suffers less. So a figure is judged by its best run, the machine's own speed, and the
    // median run shows what a busy host leaves of it. With --benchmark_enable_random_interleaving
    // the runs of every benchmark are spread over the whole benchmark.
    std::printf(
        "\nsummary, in CPU time (share of memcpy's speed = memcpy time / time, timed side by side; the best "
        "run of each, and the median run; target in brackets)\n");
    bool allMet = true;
    for (const std::string& name : idle) {
        const auto it = reporter.runsOf.find(name);
        if (it == reporter.runsOf.end()) continue;
        const auto runs = bestFirst(it->second, [](const RunFigures& f) { return -f.ns; });
        const double best = 1e9 / runs.front().ns, typical = 1e9 / runs[runs.size() / 2].ns;
        const bool met = best >= 5e6;
        allMet = allMet && met;
        std::printf("  %-40s %12.0f passes/s (median %.0f of %zu runs) [>= 5000000] %s\n", name.c_str(), best, typical,
                    runs.size(), met ? "met" : "MISSED");
    }
    for (const Comparison& c : comparisons) {
        const auto it = reporter.runsOf.find(c.name);
        if (it == reporter.runsOf.end() || !it->second.front().counters.count("share")) continue;
        const auto runs = bestFirst(it->second, [](const RunFigures& f) { return f.counters.at("share"); });
        const std::map<std::string, double>& k = runs.front().counters;
        const double share = k.at("share");
        const bool met = share >= c.target;
        allMet = allMet && met;
        std::printf("  %-40s %8.0f ns, memcpy %8.0f ns, share %5.2f (median %.2f of %zu) [>= %.2f] %s\n",
                    c.name.c_str(), k.at("ns"), k.at("memcpy_ns"), share, runs[runs.size() / 2].counters.at("share"),
                    runs.size(), c.target, met ? "met" : "MISSED");
        if (k.count("bytes_per_pass"))
            std::printf("  %-40s %8.0f passes/s, %.0f bytes a pass, %.2f scrolls a pass\n", "", 1e9 / k.at("ns"),
                        k.at("bytes_per_pass"), k.at("scrolls_per_pass"));
    }
    std::printf("%s\n", allMet ? "every target met" : "some target MISSED");
    return 0;
}
