// SPDX-License-Identifier: GPL-3.0-or-later
// The program from start to exit: the set-up (dialogue, graphics, pictures, tracks, placement,
// first drawing), the race and the results.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct Answers;
struct Edition;
struct WindowQuestion;
enum class Question : std::uint8_t;

// Answers given before the dialogue (a launcher's flags, the answers of the last race run
// again): the dialogue takes each as if it had been typed and asks only the others.
struct GivenAnswers {
    std::optional<std::int16_t> playerCount;
    std::optional<bool> showArrow;
    std::optional<std::string> trackName;
    std::optional<std::int16_t> speed;
    std::optional<char> weather;
    // The laps that end the race (0: Esc ends it): --laps, or a demo's "laps" line. Asked on
    // the window's text screen when not given; never asked on a terminal.
    std::optional<std::int16_t> laps;
    // A time trial (--time-trial, a demo's "time-trial" line): the player cars race alone until
    // one completes the laps (3 when none are given). Asked on the window's text screen.
    std::optional<bool> timeTrial;
    // The answers are another side's (a network host's set-up): taken without an echo, as a
    // replay takes a demo's, and the dialogue is none typed here, so the window neither offers
    // nor keeps the last answers and asks no laps.
    bool fromElsewhere = false;
};

// The laps of a time trial when none are given.
constexpr std::int16_t timeTrialLaps = 3;

// Takes text as the answer to a question, read as the dialogue reads it. Empty when taken;
// otherwise why the dialogue would refuse it.
std::string giveAnswer(const Edition& ed, Question q, std::string_view text, GivenAnswers& given);
// All five answers of a finished dialogue, as given answers.
GivenAnswers givenAll(const Answers& a);

// Rebuilds every program-wide record, the platform's and the backend's included, for the
// edition given: what a fresh process starts with. The program entry calls it first; tests,
// fuzz targets and benchmarks call it before each run.
void resetProgram(const Edition& ed);
// The next run in the same program and window (the console in the window starts it again):
// the race's records as a fresh process has them, new seeds, and a replay's demo used up.
void resetForNextRun();
// The dialogue alone, read from dialogueSource() (game/demo_session.h) and kept in its
// recording; its answers go to the program-wide record.
void askQuestions(const GivenAnswers& given = {});
void setUpRace(const GivenAnswers& given = {});
// What a question of the dialogue shows on the window's text screen (its help on the row
// under it, its keys line at the bottom, each within the screen's 80 columns) and the answers
// up and down step through, for the edition and the tracks there are now.
WindowQuestion windowQuestion(Question q);
// The help of the laps question, asked on the text screen after the five.
std::string lapsHelp(bool timeTrialGiven);
// closeGraph, then the four result lines.
void printResults();
