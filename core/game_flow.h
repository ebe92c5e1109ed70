// The program from start to exit: the set-up (dialogue, graphics, pictures, tracks, placement,
// first drawing), the race and the results.
#pragma once
#include <cstdint>
#include <string>

struct Dialogue {
    std::int16_t playerCount;
    std::string trackName;
    std::int16_t speed;
};

extern Dialogue dialogue;

void resetGameState();
// The dialogue alone (steps that read the console).
void askQuestions();
void setUpRace();
// CloseGraph, then the four result lines.
void printResults();
