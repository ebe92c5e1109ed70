// SPDX-License-Identifier: GPL-3.0-or-later
// The replay's sources and the recording's, and which of them the keyboard reads.
#include "game/demo_session.h"

#include <algorithm>
#include <optional>

#include "core/answers.h"
#include "game/answer_sources.h"
#include "game/game_flow.h"
#include "game/race_loop.h"
#include "platform/key_codes.h"
#include "platform/key_source.h"
#include "platform/keyboard.h"
#include "platform/random.h"
#include "platform/runtime_error.h"

namespace {

struct DemoSession {
    std::optional<DemoAnswers> answers;
    std::optional<DemoSource> demoSource;  // over answers
    std::optional<ScriptedKeys> keys;
    std::optional<AnswerRecording> answersKept;  // while recording
    std::vector<RecordedKey> keysKept;
    std::optional<KeyRecording> keyRecording;  // around the keys the keyboard reads
};

DemoSession session;

// The keyboard reads the replay's keys or the window's, through the recording when there is one.
void giveKeys() {
    KeySource& keys = session.keys ? static_cast<KeySource&>(*session.keys) : typedKeys();
    if (!session.answersKept) {
        keyboardUseSource(keys);
        return;
    }
    session.keyRecording.emplace(keys, session.keysKept);
    keyboardUseSource(*session.keyRecording);
}

}  // namespace

void replayDemoFile(const std::string& path, GivenAnswers& given) {
    Demo demo;
    std::string error;
    if (!readDemoFile(path, demo, error)) {
        if (error.rfind("line ", 0) == 0) fatalError(2, path + ": " + error);
        fatalError(2, "cannot open the demo \"" + path + "\": " + error);
    }
    replayAnswers(std::move(demo.answers), path, demo.lastLine);
    replayKeys(std::move(demo.keys));
    randomUseSeeds({demo.seeds[0], demo.seeds[1]});
    // A demo without a "laps" line was raced until Esc (unless --laps asks for an end now).
    if (demo.laps > 0 || !given.laps) given.laps = static_cast<std::int16_t>(demo.laps);
    if (demo.timeTrial) given.timeTrial = true;
}

void replayAnswers(std::vector<DemoAnswer> answers, std::string demoName, int lastLine) {
    session.answers.emplace();
    session.answers->lines.lines = std::move(answers);
    session.answers->demoName = std::move(demoName);
    session.answers->lastLine = lastLine;
    session.demoSource.emplace(*session.answers);
}

void replayKeys(std::vector<DemoKey> keys) {
    session.keys.emplace(std::move(keys));
    giveKeys();
}

void endReplay() {
    session.demoSource.reset();
    session.answers.reset();
    session.keys.reset();
    giveKeys();
}

bool answersReplayed() { return session.answers.has_value(); }

AnswerSource& dialogueSource() {
    static ConsoleSource console;
    if (session.demoSource) return *session.demoSource;
    return console;
}

void startRecording() {
    session.answersKept.emplace();
    session.keysKept.clear();
    giveKeys();
}

AnswerRecording* answerRecording() { return session.answersKept ? &*session.answersKept : nullptr; }

std::vector<std::string> answersRecorded() {
    return session.answersKept ? recordedAnswers(*session.answersKept) : std::vector<std::string>{};
}

void recordAnswersAs(const std::vector<std::string>& lines) {
    if (session.answersKept) session.answersKept = AnswerRecording{lines, {}};
}

std::string raceRecordingText() {
    Demo demo{};
    const auto& seeds = randomSeedsUsed();
    for (std::size_t i = 0; i < 2 && i < seeds.size(); ++i) demo.seeds[i] = seeds[i];
    for (const std::string& a : answersRecorded()) demo.answers.push_back({a, 0});
    demo.laps = raceLoop.lapsToWin;
    demo.timeTrial = raceLoop.timeTrial;
    for (const RecordedKey& k : session.keysKept) demo.keys.push_back({k.pass, k.code});
    // A race that ended without its Esc read (the window's display went away) ends with one
    // in the recording, at the pass it reached, so the recording replays.
    if (demo.keys.empty() || demo.keys.back().code != keyEscape) {
        const std::int64_t last = demo.keys.empty() ? 1 : demo.keys.back().pass;
        demo.keys.push_back({std::max(raceLoop.pass, last), keyEscape});
    }
    return formatDemo(demo);
}

void resetDemoSession() {
    keyboardUseSource(typedKeys());
    session.keyRecording.reset();
    session.keys.reset();
    session.demoSource.reset();
    session.answers.reset();
    session.answersKept.reset();
    session.keysKept.clear();
}
