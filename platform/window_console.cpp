// SPDX-License-Identifier: GPL-3.0-or-later
// The text screen in the window: the blinking cursor, the line editor and the waits for keys
// typed into the window.
#include "platform/window_console.h"

#include <algorithm>
#include <chrono>

#include "platform/answer_lines.h"
#include "platform/backend.h"
#include "platform/console.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/runtime_error.h"
#include "platform/text_screen.h"

namespace {

using Clock = std::chrono::steady_clock;

// The text mode's cursor blinked about twice a second.
constexpr std::chrono::milliseconds blinkHalfPeriod{267};
constexpr std::uint8_t keyEnter = 13;
constexpr std::uint8_t keyBackspace = 8;
constexpr std::uint8_t keyEscape = 27;
constexpr std::uint8_t scanUp = 72;
constexpr std::uint8_t scanDown = 80;
constexpr std::chrono::milliseconds pollInterval{10};
constexpr int firstSpeedChoice = 100;
constexpr int largestStepped = 32760;

struct WindowConsole {
    bool active = false;
    bool cursorShown = true;
    Clock::time_point nextBlink{};
    std::vector<std::string> choices;
    int step = 0;
    bool numberOnly = false;
    std::string last;
    std::function<std::string(const std::string&)> settle;
    bool askingKey = false;
};

WindowConsole wc;

bool textShown() { return wc.active && screen.textMode && !screen.graphicsOn; }

void redraw() {
    if (!textShown()) return;
    drawTextScreen(screen, wc.cursorShown);
    backendPresent();
}

// A write shows the cursor at once, as typing does on a text screen.
void restartBlink() {
    wc.cursorShown = true;
    wc.nextBlink = Clock::now() + blinkHalfPeriod;
}

// The next code typed into the window, the cursor blinking meanwhile; false when the window
// was closed.
bool waitCode(std::uint8_t& code) {
    redraw();
    for (;;) {
        if (keyboardQuitRequested()) return false;
        if (keyboardTakeTyped(code)) return true;
        // Keys the window holds already come one after another without a wait.
        if (backendDeliverKey()) continue;
        const Clock::time_point now = Clock::now();
        if (now >= wc.nextBlink) {
            wc.cursorShown = !wc.cursorShown;
            wc.nextBlink = now + blinkHalfPeriod;
            redraw();
        }
        // Polled, not waited for: SDL's wait for events answers a key's event with a message
        // to the window, which an X server may take after the window that key closed is gone.
        backendSleepUntil(std::min(wc.nextBlink, now + pollInterval));
        backendPumpEvents();
        backendPresent();
    }
}

std::uint8_t readCode() {
    std::uint8_t code = 0;
    if (!waitCode(code)) quietExit(0);
    return code;
}

void echo(std::string_view text) {
    textScreenWrite(text);
    restartBlink();
    redraw();
}

void rubOut(std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) textScreenRubOut();
    restartBlink();
    redraw();
}

// Up or down from an extended key's scan code; 0 for any other key.
int direction(std::uint8_t scan) { return scan == scanUp ? 1 : scan == scanDown ? -1 : 0; }

}  // namespace

bool windowConsoleStart() {
    if (wc.active) return true;
    if (!backendTryOpen()) return false;
    wc.active = true;
    enterTextMode();
    restartBlink();
    redraw();
    return true;
}

bool windowConsoleActive() { return wc.active; }

bool windowConsoleAsksKey() { return wc.askingKey; }

void windowConsoleWrite(std::string_view text) {
    if (!wc.active || text.empty()) return;
    textScreenWrite(text);
    restartBlink();
    redraw();
}

void windowConsoleOfferChoices(std::vector<std::string> choices, int step) {
    wc.choices = std::move(choices);
    wc.step = step;
}

void windowConsoleAsk(WindowQuestion question) {
    wc.choices = std::move(question.choices);
    wc.step = question.step;
    wc.numberOnly = question.numberOnly;
    wc.last = std::move(question.last);
    wc.settle = std::move(question.settle);
    if (!wc.active) return;
    textScreen.help = std::move(question.help);
    textScreen.keysLine = std::move(question.keysLine);
    // The help under the question and the keys line below it need two rows of their own.
    textScreenReserveRows(2);
    redraw();
}

void windowConsoleEndQuestions() {
    wc.choices.clear();
    wc.step = 0;
    wc.numberOnly = false;
    wc.last.clear();
    wc.settle = nullptr;
    textScreen.help.clear();
    textScreen.keysLine.clear();
    textScreenReserveRows(0);
    redraw();
}

void windowConsoleNote(std::string_view line) {
    if (!wc.active) return;
    if (textScreen.column != 0) echo("\n");
    echo(line);
    echo("\n");
}

bool numberLineTakes(std::string_view line, bool complete) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    std::size_t i = 0;
    while (i < line.size() && blank(line[i])) ++i;
    if (i == line.size()) return true;
    const bool negative = line[i] == '-';
    if (line[i] == '+' || line[i] == '-') ++i;
    long magnitude = 0;
    bool digits = false;
    for (; i < line.size() && !blank(line[i]); ++i) {
        if (line[i] < '0' || line[i] > '9') return false;
        magnitude = magnitude * 10 + (line[i] - '0');
        if (magnitude > (negative ? 32768 : 32767)) return false;
        digits = true;
    }
    // After the number only blanks: the read would drop anything else unseen.
    for (; i < line.size(); ++i)
        if (!blank(line[i])) return false;
    return digits || !complete;
}

std::string windowConsoleStepChoice(const std::string& current, int dir) {
    if (current.empty() && !wc.last.empty() && dir > 0) return wc.last;
    if (wc.step > 0) {
        std::int16_t value = 0;
        bool bad = false;
        if (!parseWholeNumber(current, value, bad) || bad) return std::to_string(firstSpeedChoice);
        return std::to_string(std::clamp(value + dir * wc.step, 0, largestStepped));
    }
    if (wc.choices.empty()) return current;
    const auto n = static_cast<int>(wc.choices.size());
    const auto found = std::find(wc.choices.begin(), wc.choices.end(), current);
    const int index = found == wc.choices.end() ? (dir > 0 ? 0 : n - 1)
                                                : (static_cast<int>(found - wc.choices.begin()) + dir + n) % n;
    return wc.choices[static_cast<std::size_t>(index)];
}

std::string windowConsoleReadLine() {
    std::string line;
    for (;;) {
        const std::uint8_t code = readCode();
        if (code == keyEnter) {
            if (wc.numberOnly && !numberLineTakes(line, true)) continue;
            break;
        }
        if (code == 0) {
            const int dir = direction(readCode());
            if (dir == 0) continue;
            const std::string next = windowConsoleStepChoice(line, dir).substr(0, maxTextLength);
            rubOut(line.size());
            line = next;
            echo(line);
        } else if (code == keyBackspace) {
            if (line.empty()) continue;
            line.pop_back();
            rubOut(1);
        } else if (code >= 32 && code < 127 && line.size() < maxTextLength) {
            line.push_back(static_cast<char>(code));
            if (wc.numberOnly && !numberLineTakes(line, false)) {
                line.pop_back();
                continue;
            }
            echo(std::string_view(line).substr(line.size() - 1));
        }
    }
    if (wc.settle) {
        std::string answer = wc.settle(line).substr(0, maxTextLength);
        if (answer != line) {
            rubOut(line.size());
            line = std::move(answer);
            echo(line);
        }
    }
    echo("\n");
    return line;
}

std::uint8_t windowConsoleReadKey() {
    // Up and down show the key they would give at the cursor until Enter gives it; the read
    // itself echoes nothing, so whatever was shown is taken away again.
    std::string shown;
    for (;;) {
        const std::uint8_t code = readCode();
        if (code == 0) {
            const int dir = direction(readCode());
            if (dir == 0) continue;
            const std::string next = windowConsoleStepChoice(shown, dir);
            rubOut(shown.size());
            shown = next;
            echo(shown);
            continue;
        }
        rubOut(shown.size());
        if (code == keyEnter && !shown.empty()) return static_cast<std::uint8_t>(shown[0]);
        return code;
    }
}

std::uint8_t windowConsoleAskKey(std::string_view line, bool takesG) {
    if (!wc.active) return keyEscape;
    // Keys typed before the line showed (a second Esc after the race) choose nothing.
    backendPumpEvents();
    std::uint8_t stale = 0;
    do {
        while (keyboardTakeTyped(stale)) {
        }
    } while (backendDeliverKey());
    const int column = textScreen.column;
    const int row = textScreen.row;
    echo(line);
    std::uint8_t answer = keyEscape;
    wc.askingKey = true;
    for (;;) {
        std::uint8_t code = 0;
        if (!waitCode(code)) break;
        if (code == keyEnter || code == keyEscape) {
            answer = code;
            break;
        }
        if (code == 'r' || code == 'R') {
            answer = 'r';
            break;
        }
        if (takesG && (code == 'g' || code == 'G')) {
            answer = 'g';
            break;
        }
    }
    wc.askingKey = false;
    // Our line leaves the screen as it was: only what standard output holds stays on it.
    for (int c = column; c < textColumns; ++c) textScreen.cells[static_cast<std::size_t>(row * textColumns + c)] = ' ';
    textScreen.column = column;
    textScreen.row = row;
    restartBlink();
    redraw();
    return answer;
}

void windowConsoleStatus(std::string_view line) {
    if (!wc.active) return;
    textScreen.keysLine = std::string(line);
    textScreenReserveRows(line.empty() ? 0 : 1);
    redraw();
    // Shown while the program waits for the network, away from any read's own presents.
    backendPumpEvents();
    backendPresent();
}

std::vector<std::uint8_t> windowConsolePicture(std::string_view lines, std::string_view keysLine) {
    if (!wc.active) return {};
    const TextScreen kept = textScreen;
    textScreen.help.clear();
    textScreen.keysLine = std::string(keysLine);
    textScreenReserveRows(keysLine.empty() ? 0 : 1);
    if (textScreen.column != 0) textScreenWrite("\n");
    textScreenWrite(lines);
    textScreenWrite("\n");
    Surface picture;
    picture.width = textScreenWidth;
    picture.height = picture.rows = textScreenHeight;
    picture.pixels.assign(static_cast<std::size_t>(textScreenWidth * textScreenHeight), textBackground);
    drawTextScreen(picture, false);
    textScreen = kept;
    return {picture.pixels.begin(), picture.pixels.end()};
}

void windowConsolePause(std::string_view lines) {
    if (!wc.active) return;
    // The race's end went back to the text mode already; a wait in the graphics gives way to it.
    closeGraph();
    if (!textShown()) return;
    windowConsoleStatus("");
    windowConsoleNote(lines);
    windowConsoleNote("Press a key.");
    std::uint8_t code = 0;
    waitCode(code);
}

void windowConsoleShowError(std::string_view report) {
    if (!wc.active) return;
    // The program's end went back to the text mode, where its report was shown.
    closeGraph();
    if (!textShown()) return;
    if (textScreen.column != 0) echo("\n");
    echo(report);
    echo("\nPress a key.");
    std::uint8_t code = 0;
    waitCode(code);
}

void resetWindowConsole() { wc = WindowConsole{}; }
