// SPDX-License-Identifier: GPL-3.0-or-later
// A run's demos in one place. The demo a replay reads gives the dialogue its answers, the race
// its keys and randomize its seeds; the recording keeps the run's answers, keys and seeds: the
// demo --record writes and a time trial's record keeps. The program entry sets both up once;
// the dialogue reads dialogueSource() and the keyboard the key source given it here.
#pragma once
#include <string>
#include <vector>

#include "core/demo_file.h"

class AnswerSource;
struct AnswerRecording;
struct GivenAnswers;

// --replay FILE: the demo's answers, keys and seeds are the run's, and its laps and time trial
// are given answers (--laps keeps its own when the demo has no "laps" line). A demo that cannot
// be read ends the program (code 2).
void replayDemoFile(const std::string& path, GivenAnswers& given);
// The parts of a replay alone, for a test or a fuzz target that gives the rest itself. A
// dialogue the answers do not complete ends the program (code 2, naming demoName and lastLine).
void replayAnswers(std::vector<DemoAnswer> answers, std::string demoName, int lastLine);
void replayKeys(std::vector<DemoKey> keys);
// The replay is done with (its race is over): keys typed in the window count again and the
// next dialogue is the player's. A recording goes on.
void endReplay();
// The dialogue's answers come from a demo.
bool answersReplayed();
// What the dialogue reads: the demo's answers in a replay, else the console.
AnswerSource& dialogueSource();

// From now on every dialogue's answers (those given before it too, as if typed) and every key
// the race reads are kept, in a recording begun anew.
void startRecording();
// The recording the dialogue adds its answers to; null when none was started.
AnswerRecording* answerRecording();
// The answers kept since startRecording; none when no recording was started.
std::vector<std::string> answersRecorded();
// While recording, the answers kept so far become these lines: a network host records the
// answers of the set-up it sent, which are all its guest and spectators have.
void recordAnswersAs(const std::vector<std::string>& lines);
// The demo of the race run so far, as --record writes it. Every run records its answers and
// keys, so a time trial's record has its demo whether --record was given or not.
std::string raceRecordingText();

// No replay and no recording, as a fresh process starts (resetProgram).
void resetDemoSession();
