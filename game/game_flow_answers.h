// SPDX-License-Identifier: GPL-3.0-or-later
// The answers of the last game played on the window's text screen, kept between runs so that
// the next dialogue there can offer them (up on an empty answer recalls the last one).
#pragma once
#include <array>
#include <cstdint>
#include <string>

struct Answers;
enum class Question : std::uint8_t;

struct LastAnswers {
    // As typed: the player count, a or n, the track, the speed, the weather key; empty where
    // nothing is remembered.
    std::array<std::string, 5> texts;
    std::string laps;  // the laps that end the race; empty: Esc ended it; "t 3": a time trial of 3
    const std::string& text(Question q) const;
};

// The answers kept for this program in gameStateFolder() (duorace.answers, solorace.answers);
// none when there is no such file or it cannot be read.
LastAnswers readLastAnswers(const char* programName);
// Keeps these answers for the next run; a folder that cannot be written keeps nothing, without
// a word (remembering is a convenience, never a reason to stop a game).
void rememberAnswers(const char* programName, const Answers& a, int laps, bool timeTrial);
