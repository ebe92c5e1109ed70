// SPDX-License-Identifier: GPL-3.0-or-later
// The console on the window's text screen, on SDL's dummy driver: keys go in as window events
// (through the backend's whole input chain), the dialogue reads them with the console's own
// rules, and the surface the window shows is checked pixel by pixel against the font.
#include "platform/window_console.h"

#include <SDL2/SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "core/answers.h"
#include "core/world.h"
#include "editions/split.h"
#include "game/demo_session.h"
#include "game/game_flow.h"
#include "game/race_loop.h"
#include "platform/backend.h"
#include "platform/console.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/text_screen.h"
#include "platform_sdl/sdl_backend.h"
#include "platform_sdl/sdl_test_hooks.h"
#include "support/fixtures.h"

namespace {

// A key as the window receives it: typed text, a key without text, or a button of the test's
// virtual pad going down or up.
struct Key {
    char text = 0;
    SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN;
    SDL_GameControllerButton button = SDL_CONTROLLER_BUTTON_INVALID;
    bool pressed = false;
};

SDL_JoystickID padId = -1;

std::vector<Key> typed(const std::string& text) {
    std::vector<Key> keys;
    for (const char c : text) {
        if (c == '\n') {
            keys.push_back({0, SDL_SCANCODE_RETURN});
        } else if (c == '\b') {
            keys.push_back({0, SDL_SCANCODE_BACKSPACE});
        } else if (c == '\x1b') {
            keys.push_back({0, SDL_SCANCODE_ESCAPE});
        } else if (c == '^') {
            keys.push_back({0, SDL_SCANCODE_UP});
        } else if (c == 'v') {
            keys.push_back({0, SDL_SCANCODE_DOWN});
        } else {
            keys.push_back({c, SDL_SCANCODE_UNKNOWN});
        }
    }
    return keys;
}

void push(const Key& key) {
    SDL_Event e{};
    if (key.button != SDL_CONTROLLER_BUTTON_INVALID) {
        e.type = key.pressed ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
        e.cbutton.which = padId;
        e.cbutton.button = static_cast<Uint8>(key.button);
        e.cbutton.state = key.pressed ? SDL_PRESSED : SDL_RELEASED;
    } else if (key.text != 0) {
        e.type = SDL_TEXTINPUT;
        e.text.text[0] = key.text;
    } else {
        e.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        e.key.keysym.scancode = key.scancode;
        e.key.keysym.sym = SDL_GetKeyFromScancode(key.scancode);
    }
    SDL_PushEvent(&e);
}

// The player: one key reaches the window each time the console takes the window's events, as
// keys typed one after another do.
std::deque<Key> player;
bool closeWhenDone = false;

void typingPump() {
    if (!player.empty()) {
        push(player.front());
        player.pop_front();
    } else if (closeWhenDone) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_CLOSE;
        SDL_PushEvent(&e);
    }
    sdlBackend.pumpEvents();
}

class TextScreenWindow : public ::testing::Test {
protected:
    void SetUp() override {
        resetForEdition(splitEdition);
        player.clear();
        closeWhenDone = false;
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        // What the dialogue remembers goes to the test's own folder.
        setenv("XDG_STATE_HOME", state.path().c_str(), 1);
        Backend b = sdlBackend;
        b.pumpEvents = typingPump;
        installBackend(b);
        backendSetTitle("duorace");
        ASSERT_TRUE(windowConsoleStart());
        ASSERT_TRUE(sdlWindowOpen());
    }
    void TearDown() override {
        backendClose();
        unsetenv("SDL_VIDEODRIVER");
        resetForEdition(splitEdition);
        resetBackend();
    }
    void type(const std::string& text) {
        for (const Key& k : typed(text)) player.push_back(k);
    }
    TempDir state;
    void pressPad(SDL_GameControllerButton button) {
        player.push_back({0, SDL_SCANCODE_UNKNOWN, button, true});
        player.push_back({0, SDL_SCANCODE_UNKNOWN, button, false});
    }
};

using Rows = std::vector<std::string>;

Rows screenRows() {
    Rows rows;
    for (int r = 0; r < textRows; ++r) rows.push_back(textScreenRowText(r));
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
}

// The pixels of the window's surface: the glyph of each expected character in each cell, in
// light grey on black, and the cursor's two rows in its cell in either phase of its blink.
// Our own lines (the help, the keys line) by row, drawn in their own colour.
using HelpRows = std::vector<std::pair<int, std::string>>;

void expectSurfaceShows(const Rows& rows, int cursorColumn, int cursorRow, const HelpRows& help = {}) {
    ASSERT_EQ(screen.width, textScreenWidth);
    ASSERT_EQ(screen.height, textScreenHeight);
    int wrong[2] = {0, 0};  // cursor shown, cursor hidden
    for (int phase = 0; phase < 2; ++phase) {
        for (int row = 0; row < textRows; ++row) {
            std::string text = row < static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(row)] : "";
            std::uint8_t ink = textForeground;
            for (const auto& [helpRow, line] : help)
                if (helpRow == row) {
                    text = line;
                    ink = textHelpColour;
                }
            for (int column = 0; column < textColumns; ++column) {
                const auto c = static_cast<std::uint8_t>(column < static_cast<int>(text.size()) ? text[column] : ' ');
                for (int y = 0; y < glyphHeight; ++y) {
                    const bool cursor = phase == 0 && column == cursorColumn && row == cursorRow && y >= cursorFirstRow;
                    for (int x = 0; x < glyphWidth; ++x) {
                        const bool lit = cursor || (consoleFont[c][static_cast<std::size_t>(y)] & (0x80 >> x)) != 0;
                        const int got = screen.pixels[static_cast<std::size_t>((row * glyphHeight + y) * screen.width +
                                                                               column * glyphWidth + x)];
                        if (got != (lit ? (cursor ? textForeground : ink) : textBackground)) ++wrong[phase];
                    }
                }
            }
        }
    }
    EXPECT_TRUE(wrong[0] == 0 || wrong[1] == 0) << wrong[0] << " and " << wrong[1] << " pixels differ";
}

const std::string title = "duorace: four cars, two players, one split screen";
const std::string loadPrompt = "load : (  Zadejte trat(e,b,beach,zakl,osm,..)";

}  // namespace

// The dialogue as a player types it into the window: a rejected player count read again on
// the next line, a typing error taken back with backspace, the weather key without echo, and
// the laps asked on the text screen alone. Standard output holds exactly what the terminal's
// console writes.
TEST_F(TextScreenWindow, ADialogueWithARejectedAnswerAndABackspace) {
    TempDir dir;
    writeTrack("zakl.ort", uniformTrack(0));
    type("3\n1\na\nzakx\bl\n100\nw\n");
    ::testing::internal::CaptureStdout();
    askQuestions();
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "\n" + title + "\nHrac : (0,1,2)Zluta sipka (a/n)" + loadPrompt + "Speed : Pocasi (s,w,o,c)");
    EXPECT_EQ(answers.playerCount, 1);
    EXPECT_TRUE(answers.showArrow);
    EXPECT_EQ(answers.trackName, "zakl");
    EXPECT_EQ(answers.speed, 100);
    EXPECT_EQ(answers.weather, 'w');
    const Rows rows{"",
                    title,
                    "Hrac : (0,1,2)3",
                    "1",
                    "Zluta sipka (a/n)a",
                    loadPrompt + "zakl",
                    "Speed : 100",
                    "Pocasi (s,w,o,c)",
                    "Laps (Enter: Esc ends it) :"};
    EXPECT_EQ(screenRows(), rows);
    EXPECT_EQ(textScreen.column, 0);
    EXPECT_EQ(textScreen.row, 9);
    expectSurfaceShows(rows, 0, 9);
    EXPECT_EQ(raceLoop.lapsToWin, 0);
}

// Thirty rejected answers fill the screen: it scrolls up above the rows of the help and the
// keys line, and the last lines stay.
TEST_F(TextScreenWindow, AFullScreenScrolls) {
    TempDir dir;
    std::string keys;
    for (int i = 0; i < 30; ++i) keys += "7\n";
    type(keys + "2\nn\n\n5\ns\n");
    ::testing::internal::CaptureStdout();
    askQuestions();
    ::testing::internal::GetCapturedStdout();
    Rows transcript{"", title, "Hrac : (0,1,2)7"};
    for (int i = 1; i < 30; ++i) transcript.push_back("7");
    for (const char* line : {"2", "Zluta sipka (a/n)n"}) transcript.push_back(line);
    transcript.push_back(loadPrompt);
    transcript.push_back("Speed : 5");
    transcript.push_back("Pocasi (s,w,o,c)");
    transcript.push_back("Laps (Enter: Esc ends it) :");
    // The cursor's empty row, then the help's and the keys line's.
    const Rows rows(transcript.end() - (textRows - 3), transcript.end());
    EXPECT_EQ(screenRows(), rows);
    expectSurfaceShows(rows, 0, textRows - 3);
    EXPECT_EQ(answers.playerCount, 2);
}

// Up and down step the answer being typed through the answers offered; what they leave is
// edited and read like typed text.
TEST_F(TextScreenWindow, UpAndDownStepThroughTheAnswersOffered) {
    struct Case {
        const char* what;
        std::vector<std::string> choices;
        int step;
        std::string keys;
        std::string line;
    };
    const Case cases[] = {
        {"up from nothing takes the first", {"a", "n"}, 0, "^\n", "a"},
        {"up again the next", {"a", "n"}, 0, "^^\n", "n"},
        {"and round to the first", {"a", "n"}, 0, "^^^\n", "a"},
        {"down from nothing takes the last", {"0", "1", "2"}, 0, "v\n", "2"},
        {"from a typed answer on", {"0", "1", "2"}, 0, "1v\n", "0"},
        {"an answer not offered starts again", {"b", "beach", "zakl"}, 0, "xy^\n", "b"},
        {"backspace edits the stepped answer", {"b", "beach", "zakl"}, 0, "^^\bh\n", "beach"},
        {"numbers from 100", {}, 10, "^\n", "100"},
        {"in steps", {}, 10, "^^^v\n", "110"},
        {"from a typed number", {}, 10, "5^\n", "15"},
        {"never below 0", {}, 10, "5vv\n", "0"},
        {"nothing offered: nothing changes", {}, 0, "ab^v\n", "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetTextScreen();
        consoleOfferChoices(c.choices, c.step);
        type(c.keys);
        EXPECT_EQ(consoleReadLine(), c.line);
        EXPECT_EQ(textScreenRowText(0), c.line);
        EXPECT_TRUE(player.empty());
    }
}

// The weather key: up shows the key it would give at the cursor, Enter gives it, and the screen
// keeps no echo of it; a typed key is taken at once.
TEST_F(TextScreenWindow, ASingleKeyReadShowsTheSteppedKeyButEchoesNothing) {
    struct Case {
        std::string keys;
        std::uint8_t key;
    };
    const Case cases[] = {{"^^\n", 'w'}, {"v\n", 'c'}, {"o", 'o'}, {"^x", 'x'}, {"\n", 13}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        resetTextScreen();
        consoleWrite("Pocasi (s,w,o,c)");
        consoleOfferChoices({"s", "w", "o", "c"});
        type(c.keys);
        EXPECT_EQ(consoleReadKey(), c.key);
        EXPECT_EQ(textScreenRowText(0), "Pocasi (s,w,o,c)");
        EXPECT_EQ(textScreen.column, 16);
    }
}

// After the results a line of ours names the keys; the choice made, it leaves the screen. A key
// that came before the line showed (a second Esc pressed to end the race) chooses nothing.
TEST_F(TextScreenWindow, TheKeysLineAfterTheResults) {
    struct Case {
        std::string keys;
        bool close;
        std::uint8_t answer;
    };
    const Case cases[] = {
        {"\n", false, 13},   {"r", false, 'r'},   {"R", false, 'r'},
        {"xq\n", false, 13}, {"\x1b", false, 27}, {"", true, 27},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        resetTextScreen();
        consoleWrite(" Pocitac    : 0\n");
        type("\x1b" + c.keys);
        closeWhenDone = c.close;
        EXPECT_EQ(windowConsoleAskKey("Enter: play again   Esc: end"), c.answer);
        EXPECT_EQ(screenRows(), Rows{" Pocitac    : 0"});
        EXPECT_EQ(textScreen.column, 0);
        EXPECT_EQ(textScreen.row, 1);
        closeWhenDone = false;
        resetKeyboard();
    }
}

// A pad alone answers the keys line after the results: A is Enter, X is R, Back is Esc. While an
// answer is typed X is no letter.
TEST_F(TextScreenWindow, APadAnswersTheKeysLine) {
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    const int device = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(device, 0) << SDL_GetError();
    padId = SDL_JoystickGetDeviceInstanceID(device);
    backendPumpEvents();
    const std::pair<SDL_GameControllerButton, std::uint8_t> cases[] = {
        {SDL_CONTROLLER_BUTTON_A, 13},
        {SDL_CONTROLLER_BUTTON_X, 'r'},
        {SDL_CONTROLLER_BUTTON_BACK, 27},
    };
    for (const auto& [button, answer] : cases) {
        SCOPED_TRACE(answer);
        // The Esc that ended the race comes before the line and chooses nothing.
        type("\x1b");
        pressPad(button);
        // Should the pad give nothing, the window closes once its presses are taken.
        closeWhenDone = true;
        EXPECT_EQ(windowConsoleAskKey("Enter: play again   R: race again with the same answers   Esc: end"), answer);
        // The button's release.
        while (!player.empty()) backendPumpEvents();
        resetKeyboard();
    }
    closeWhenDone = false;
    pressPad(SDL_CONTROLLER_BUTTON_X);
    type("e\n");
    EXPECT_EQ(windowConsoleReadLine(), "e");
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == padId) SDL_JoystickDetachVirtual(i);
    backendPumpEvents();
}

// Graphics take the window over and give it back cleared, as the switch back to the text mode
// cleared the screen; the window stays open throughout.
TEST_F(TextScreenWindow, GraphicsComeAndGoInTheSameWindow) {
    consoleWrite("before the race");
    initGraph();
    EXPECT_EQ(screen.width, detectedWidth);
    EXPECT_EQ(screen.height, detectedHeight);
    EXPECT_TRUE(sdlWindowOpen());
    closeGraph();
    EXPECT_TRUE(sdlWindowOpen());
    EXPECT_EQ(screen.height, textScreenHeight);
    EXPECT_EQ(screenRows(), Rows{});
    consoleWrite(" Prvni hrac : 0");
    expectSurfaceShows({" Prvni hrac : 0"}, 15, 0);
}

// With standard output a terminal the prompts stay on it, so the results start on a line of
// their own there; the text screen, cleared by the graphics, shows them from its first row.
TEST_F(TextScreenWindow, ResultsStartOnTheFirstRowWhenStandardOutputIsATerminal) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    std::fflush(stdout);
    const int saved = dup(1);
    dup2(terminal, 1);
    consoleWrite("Pocasi (s,w,o,c) ");
    initGraph();
    printResults();
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    close(terminal);
    std::string written;
    char buf[256];
    for (ssize_t n; (n = read(master, buf, sizeof buf)) > 0;) written.append(buf, static_cast<std::size_t>(n));
    close(master);
    EXPECT_EQ(written.substr(0, 36), "Pocasi (s,w,o,c) \r\n Prvni hrac : 0\r\n");
    EXPECT_EQ(textScreenRowText(0), " Prvni hrac : 0");
    EXPECT_EQ(textScreenRowText(3), " Pocitac    : 0");
}

// The reading rules live in the console's reader alone: a line typed into the window is read
// exactly as the same line from a terminal or a pipe.
TEST_F(TextScreenWindow, ALineIsReadAsTheSameLineFromStandardInput) {
    struct Case {
        std::string line;
    };
    const Case cases[] = {{"  12abc"}, {" 7 extra words"}, {"-5"}, {"+3"}, {"32768"}, {"-32768"}, {"x"}, {"\n\n 4"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // From the window.
        resetConsole();
        type(c.line + "\n");
        std::int16_t fromWindow = 0;
        const bool windowRead = consoleReadNumber(fromWindow);
        EXPECT_TRUE(player.empty());
        // From a pipe on standard input, with the window's console out of the way.
        resetWindowConsole();
        resetConsole();
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const std::string bytes = c.line + "\n";
        ASSERT_EQ(::write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        ::close(fds[1]);
        const int savedStdin = ::dup(0);
        ::dup2(fds[0], 0);
        ::close(fds[0]);
        std::int16_t fromPipe = 0;
        const bool pipeRead = consoleReadNumber(fromPipe);
        ::dup2(savedStdin, 0);
        ::close(savedStdin);
        EXPECT_EQ(windowRead, pipeRead);
        if (windowRead && pipeRead) {
            EXPECT_EQ(fromWindow, fromPipe);
        }
        ASSERT_TRUE(windowConsoleStart());
    }
}

// At a number question the line editor takes only what a whole number's line holds, so a slip
// of the finger never ends the program with run-time error 106; Enter waits for a number.
TEST_F(TextScreenWindow, ANumberQuestionTakesOnlyWhatANumberHolds) {
    struct Case {
        std::string keys;
        std::string line;
    };
    const Case cases[] = {
        {"1x\n", "1"},          {"abc12\n", "12"}, {"99999\n", "9999"}, {"-32769\n", "-3276"},
        {"-32768\n", "-32768"}, {"--5\n", "-5"},   {"+\n\b7\n", "7"},   {" 12 3\n", " 12 "},
        {"1-\n", "1"},          {"\n", ""},        {"x\b\b4\n", "4"},   {"5\b\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        resetTextScreen();
        WindowQuestion q;
        q.numberOnly = true;
        windowConsoleAsk(q);
        type(c.keys);
        EXPECT_EQ(windowConsoleReadLine(), c.line);
        EXPECT_EQ(textScreenRowText(0), c.line.substr(0, c.line.find_last_not_of(' ') + 1));
        // Any line left is the next answer's.
        while (!player.empty()) backendPumpEvents();
        resetKeyboard();
    }
    windowConsoleEndQuestions();
    // The other questions take any text, as they always did.
    type("1x\n");
    EXPECT_EQ(windowConsoleReadLine(), "1x");
}

// Our help shows on the row under the question and the keys line on the bottom row, in their
// own colour and never in the cells (so never on standard output); the help follows an answer
// read again on the next line, and both go when the dialogue is over.
TEST_F(TextScreenWindow, TheHelpIsUnderTheQuestionAndTheKeysLineAtTheBottom) {
    WindowQuestion q;
    q.help = "Speed: the cars' delay";
    q.keysLine = "Enter: take the answer";
    windowConsoleAsk(q);
    consoleWrite("Speed : ");
    backendPresent();
    expectSurfaceShows({"Speed :"}, 8, 0, {{1, q.help}, {24, q.keysLine}});
    type("\n");
    windowConsoleReadLine();
    expectSurfaceShows({"Speed :"}, 0, 1, {{2, q.help}, {24, q.keysLine}});
    windowConsoleEndQuestions();
    expectSurfaceShows({"Speed :"}, 0, 1);
    EXPECT_EQ(textScreen.reservedRows, 0);
}

// A track name typed in another case than its file's takes the file, as the original's file
// system did: the echo and the recording hold the file's name. A name that opens nothing says
// so on the text screen, with the tracks there are, before the race.
TEST_F(TextScreenWindow, ATrackNameTypedInAnotherCaseTakesTheFile) {
    struct Case {
        std::string typed;
        std::string answer;
        Rows notes;
    };
    const Case cases[] = {
        {"ZAKL", "zakl", {}},
        {"Ring", "ring", {}},
        {"zakl", "zakl", {}},
        {"nowhere", "nowhere", {"no track nowhere: the plain grid has no laps", "the tracks: ring, zakl"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        TempDir dir;
        writeTrack("zakl.ort", uniformTrack(0));
        writeTrack("ring.ort", uniformTrack(0));
        resetTextScreen();
        resetConsole();
        startRecording();
        type("1\nn\n" + c.typed + "\n100\ns\n");
        ::testing::internal::CaptureStdout();
        askQuestions();
        EXPECT_EQ(::testing::internal::GetCapturedStdout(),
                  "\n" + title + "\nHrac : (0,1,2)Zluta sipka (a/n)" + loadPrompt + "Speed : Pocasi (s,w,o,c)");
        EXPECT_EQ(answers.trackName, c.answer);
        EXPECT_EQ(answersRecorded()[2], c.answer);
        Rows shown{loadPrompt + c.answer};
        shown.insert(shown.end(), c.notes.begin(), c.notes.end());
        shown.push_back("Speed : 100");
        const Rows rows = screenRows();
        ASSERT_GE(rows.size(), 4 + shown.size());
        EXPECT_EQ(Rows(rows.begin() + 4, rows.begin() + 4 + static_cast<std::ptrdiff_t>(shown.size())), shown);
    }
}

// The last answers typed on the text screen are kept for the next game: up on an empty answer
// recalls each, the help says what it was, and the laps are kept too.
TEST_F(TextScreenWindow, TheLastAnswersAreOfferedAndUpRecallsThem) {
    TempDir dir;
    writeTrack("zakl.ort", uniformTrack(0));
    type("1\na\nzakl\n150\no3\n");
    askQuestions();
    EXPECT_EQ(raceLoop.lapsToWin, 3);
    EXPECT_TRUE(std::filesystem::exists(state.path() + "/duorace/duorace.answers"));
    resetTextScreen();
    raceLoop.lapsToWin = 0;
    // Up on each empty answer, then Enter (the weather: up shows the key, Enter takes it).
    type("^\n^\n^\n^\n^\n^\n");
    askQuestions();
    EXPECT_EQ(answers.playerCount, 1);
    EXPECT_TRUE(answers.showArrow);
    EXPECT_EQ(answers.trackName, "zakl");
    EXPECT_EQ(answers.speed, 150);
    EXPECT_EQ(answers.weather, 'o');
    EXPECT_EQ(raceLoop.lapsToWin, 3);
    // A second up steps on from the answer recalled.
    resetTextScreen();
    type("^^\n");
    WindowQuestion q;
    q.step = 10;
    q.last = "150";
    windowConsoleAsk(q);
    EXPECT_EQ(windowConsoleReadLine(), "160");
}

// A race that a car won: beside each racing car's laps its place, on the text screen alone.
TEST_F(TextScreenWindow, AWonRaceNamesThePlacesBesideTheResults) {
    initGraph();
    raceLoop.lapsToWin = 2;
    world.cars[1].laps = 1;
    world.cars[2].laps = 2;
    world.cars[3].laps = 1;
    world.cars[4].laps = 0;
    raceLoop.lastLapPass[1] = 50;
    raceLoop.lastLapPass[2] = 90;
    raceLoop.lastLapPass[3] = 40;
    ::testing::internal::CaptureStdout();
    printResults();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              " Prvni hrac : 1\n Druhy hrac : 2\n Pocitac    : 1\n Pocitac    : 0\n");
    EXPECT_EQ(screenRows(), (Rows{" Prvni hrac : 1    3rd place", " Druhy hrac : 2    1st place, the winner",
                                  " Pocitac    : 1    2nd place", " Pocitac    : 0    4th place"}));
}
