// SPDX-License-Identifier: GPL-3.0-or-later
// The console in the window, on the text screen, as the text mode of the game's machines showed
// the dialogue and the results: what the console writes appears there as well as on standard
// output, and its reads take the keys typed into the window, echoed and edited on the screen
// as the text mode's line input did. While graphics are on the window shows them; closeGraph
// brings the text screen back, cleared.
//
// Up and down (the arrow keys, or a pad's d-pad) step the answer being typed through the
// answers offered for the question; a pad's south button is Enter.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Opens the window now and shows the empty text screen. False (and nothing changed) when no
// window can be had.
bool windowConsoleStart();
bool windowConsoleActive();

// Text at the cursor: what the console writes, and the echo of answers.
void windowConsoleWrite(std::string_view text);
// A line typed in the window: printable keys are echoed, backspace takes back the last one,
// Enter ends the line and moves to the next one. The line is returned without its end.
// Closing the window ends the program with 0.
std::string windowConsoleReadLine();
// One key, without echo; Enter gives 13. Closing the window ends the program with 0.
std::uint8_t windowConsoleReadKey();
// What up and down step through from now on (each question offers its own): a list of
// answers, or with a step above 0, whole numbers in that step (from 100 when nothing is
// typed yet).
void windowConsoleOfferChoices(std::vector<std::string> choices, int step);
// The answer after `current` when up (+1) or down (-1) is pressed.
std::string windowConsoleStepChoice(const std::string& current, int direction);

// What the text screen shows and takes while one question is asked; the game's dialogue gives
// one before each question's first read.
struct WindowQuestion {
    std::string help;      // what the question asks and takes, on the row under it
    std::string keysLine;  // the keys that answer it, on the bottom row
    std::vector<std::string> choices;
    int step = 0;
    // The line editor takes only what a whole number's line can hold (blanks, a sign, digits
    // up to 32767), and Enter only a line that is a number or blank, so a slip of the finger
    // cannot end the program with the run-time error that a terminal's line gives.
    bool numberOnly = false;
    // The answer of the last game: up on an empty line recalls it before any choice.
    std::string last;
    // Turns the line typed into the answer when Enter ends it (the track name a file has); the
    // echo shows the answer taken.
    std::function<std::string(const std::string&)> settle;
};
void windowConsoleAsk(WindowQuestion question);
// The dialogue is over: its help, its keys line and their rows go.
void windowConsoleEndQuestions();
// A line of ours on the text screen (never on standard output), such as a note on an answer.
void windowConsoleNote(std::string_view line);
// Whether the line so far can still become a whole number's line; complete: whether Enter may
// end it (a number, or blanks alone, which the read skips as a terminal's does).
bool numberLineTakes(std::string_view line, bool complete);

// Shows a line of ours (never written to standard output) and waits for Enter, R or Esc:
// returns 13, 'r' or 27; closing the window counts as Esc. The line is taken away again. A pad's
// X button is R there.
// With takesG, G answers too ('g'): race again against the ghost of the race just run.
std::uint8_t windowConsoleAskKey(std::string_view line, bool takesG = false);
// True while windowConsoleAskKey waits for its key.
bool windowConsoleAsksKey();
// A status line of ours on the bottom row, such as a network wait's ("connecting to HOST, 9 s
// left"); shown at once, replaced by the next, empty takes it away. Never on standard output.
void windowConsoleStatus(std::string_view line);
// The text screen as a textScreenWidth x textScreenHeight picture, with lines of ours under what
// it holds and a keys line on the bottom row, for the presenter to show in place of the
// graphics while the program waits (so never on the surface, in its screenshots or traces).
// The text screen itself stays as it is. Empty when the console is not in the window.
std::vector<std::uint8_t> windowConsolePicture(std::string_view lines, std::string_view keysLine);
// Lines of ours under what the screen holds (the results of a race a player's leaving ended,
// and why), then "Press a key." and a key; closing the window counts as a key.
void windowConsolePause(std::string_view lines);
// The end of the program by an error: the report on the text screen (the graphics screen
// gives way to it), then "Press a key." and a key.
void windowConsoleShowError(std::string_view report);

void resetWindowConsole();
