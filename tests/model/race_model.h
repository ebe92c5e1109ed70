// SPDX-License-Identifier: GPL-3.0-or-later
// A second, self-contained account of a whole race, written from the game's rules alone: the
// random fill, the dialogue, the tracks and placements, the race loop with its keys, moves,
// driver, delays, checkpoints and laps. It shares no code with the game, so its trace can be
// held against the real programs' trace of the same demo.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace model {

enum class Program { duorace, solorace };

struct Key {
    int pass;
    int code;
};

// What a demo file holds: the seeds of the two randomize calls, the console answers in order
// and the race keys with the pass whose keyboard poll finds them waiting.
struct Demo {
    std::uint32_t seed1 = 0;
    std::uint32_t seed2 = 0;
    std::vector<std::string> answers;
    std::vector<Key> keys;
};

// The files of the run directory by name ("zakl.ort", "t.ort", ...).
using Files = std::map<std::string, std::vector<std::uint8_t>>;

struct Outcome {
    bool finished = false;           // false: the dialogue ran out of answers, or the default track is missing
    std::string failure;             // why it did not finish
    std::vector<std::string> trace;  // one line per pass, as the programs' --trace writes it
    std::array<int, 4> laps{};       // the four result lines
    bool namedTrackUsed = false;
    int playerCount = 0;
    int speed = 0;
    char weather = 0;
};

// Plays the whole program (set-up, race, results) on the demo and the files.
Outcome play(Program program, const Demo& demo, const Files& files);

// The text of a demo file for the demo.
std::string demoText(const Demo& demo);

}  // namespace model
