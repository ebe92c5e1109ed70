// SPDX-License-Identifier: GPL-3.0-or-later
// Both programs replay hundreds of random demos headless; every pass of their trace and the
// result lines must match the race model's account of the same demo.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <thread>

#include "tests/model/demo_maker.h"
#include "tests/model/race_model.h"
#include "tests/support/files.h"
#include "tests/support/pictures.h"
#include "tests/support/run.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string l;
    while (std::getline(in, l)) lines.push_back(l);
    return lines;
}

std::string resultLines(const std::array<int, 4>& laps) {
    return " Prvni hrac : " + std::to_string(laps[0]) + "\n Druhy hrac : " + std::to_string(laps[1]) +
           "\n Pocitac    : " + std::to_string(laps[2]) + "\n Pocitac    : " + std::to_string(laps[3]) + "\n";
}

// The demo's head and its keys up to a little past the pass where the traces part.
std::string demoExcerpt(const model::Demo& demo, int pass) {
    std::string shown;
    for (const std::string& line : splitLines(model::demoText(demo))) {
        if (line.rfind("keys ", 0) == 0 && std::stoi(line.substr(5)) > pass + 20) {
            shown += "...\n";
            break;
        }
        shown += line + "\n";
    }
    return shown;
}

struct Verdict {
    bool ok = true;
    std::string message;
};

Verdict compare(const ModelCase& c, const std::string& dir, const std::string& binary) {
    Verdict v;
    writeText(dir + "/d.demo", model::demoText(c.demo));
    for (const auto& [name, bytes] : c.files) writeFile(dir + "/" + name, bytes);
    const ProgramRun run =
        runBinary(binary, {"--headless", "--replay", "d.demo", "--trace", "t.txt"}, "", 60.0, {}, dir);
    const model::Outcome expected = model::play(c.program, c.demo, c.files);
    std::ostringstream m;
    m << c.note << " (run directory " << dir << ")\n";
    if (!expected.finished) {
        v.ok = false;
        m << "the model could not play the demo: " << expected.failure;
    } else if (run.exitCode != 0) {
        v.ok = false;
        m << "exit code " << run.exitCode << ", stderr: " << run.err;
    } else {
        const std::vector<std::string> got = splitLines(readText(dir + "/t.txt"));
        const std::size_t n = std::max(got.size(), expected.trace.size());
        for (std::size_t i = 0; i < n && v.ok; ++i) {
            const std::string g = i < got.size() ? got[i] : "(no line)";
            const std::string e = i < expected.trace.size() ? expected.trace[i] : "(no line)";
            if (g != e) {
                v.ok = false;
                m << "pass " << i + 1 << " differs\n  program: " << g << "\n  model:   " << e << "\n"
                  << (i > 0 ? "  before:  " + expected.trace[i - 1] + "\n" : "") << demoExcerpt(c.demo, int(i + 1));
            }
        }
        const std::string results = resultLines(expected.laps);
        if (v.ok && (run.out.size() < results.size() || run.out.substr(run.out.size() - results.size()) != results)) {
            v.ok = false;
            m << "result lines differ\n  program output ends: "
              << run.out.substr(run.out.size() > 200 ? run.out.size() - 200 : 0) << "\n  model: " << results;
        }
    }
    v.message = m.str();
    return v;
}

// Runs the cases on a few threads at once, each in its own directory with links to the pictures.
std::vector<Verdict> runAll(const std::vector<ModelCase>& cases, const std::string& root) {
    std::vector<std::string> pictures;
    for (const auto& e : fs::directory_iterator(root))
        if (e.path().extension() == ".ksp") pictures.push_back(e.path().filename().string());
    std::vector<Verdict> verdicts(cases.size());
    std::atomic<std::size_t> next{0};
    auto worker = [&] {
        for (std::size_t i = next++; i < cases.size(); i = next++) {
            const std::string dir = root + "/case" + std::to_string(i);
            fs::create_directory(dir);
            for (const std::string& p : pictures) fs::create_symlink(root + "/" + p, dir + "/" + p);
            const bool duo = cases[i].program == model::Program::duorace;
            verdicts[i] = compare(cases[i], dir, duo ? DUORACE_BINARY : SOLORACE_BINARY);
            if (verdicts[i].ok) fs::remove_all(dir);
        }
    };
    const unsigned threads = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) pool.emplace_back(worker);
    for (std::thread& t : pool) t.join();
    return verdicts;
}

void expectAgreement(const std::vector<ModelCase>& cases) {
    TempDir dir;
    for (char weather : weatherLetters) writeFixtureTiles(weather);
    writeFixtureCars();
    const std::vector<Verdict> verdicts = runAll(cases, dir.path());
    int shown = 0, failed = 0;
    for (const Verdict& v : verdicts) {
        if (v.ok) continue;
        ++failed;
        if (shown++ < 5) ADD_FAILURE() << v.message;
    }
    EXPECT_EQ(failed, 0) << "of " << cases.size() << " demos";
}

// Under the sanitizers every run costs several times as much; fewer demos keep CI short.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif

// MODEL_DEMOS and MODEL_SEED ask for a longer sweep than the usual 300 demos.
int fromEnvironment(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

TEST(ModelReplay, shortRacesOfBothProgramsMatchTheModelPassByPass) {
    std::mt19937 gen(static_cast<std::uint32_t>(fromEnvironment("MODEL_SEED", 20261222)));
    std::vector<ModelCase> cases;
    const int count = fromEnvironment("MODEL_DEMOS", sanitized ? 120 : 300);
    for (int k = 0; k < count; ++k) cases.push_back(makeModelCase(gen, RaceKind::shortRace));
    expectAgreement(cases);
}

// With no player and Speed 0 car 1's delay falls below -32768 after 32,768 passes and wraps;
// with one player and Speed 32767 the first turns come when the ticks reach 32767.
TEST(ModelReplay, longRacesAtTheLimitsOfTheDelaysMatchTheModel) {
    std::mt19937 gen(7);
    std::vector<ModelCase> cases;
    for (RaceKind kind : {RaceKind::delayWrap, RaceKind::longestDelay})
        for (model::Program program : {model::Program::duorace, model::Program::solorace}) {
            ModelCase c = makeModelCase(gen, kind);
            while (c.program != program) c = makeModelCase(gen, kind);
            cases.push_back(std::move(c));
        }
    expectAgreement(cases);
}

}  // namespace
