// SPDX-License-Identifier: GPL-3.0-or-later
// The window's events as the keyboard buffer sees them: typed text, special and extended keys,
// the window's own keys, closing, and gamepads, all pushed through SDL's event queue.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "game/race_loop.h"
#include "platform/gamepad_keys.h"
#include "platform/pace.h"
#include "platform/png_file.h"
#include "platform/screenshot.h"
#include "window/window_test_support.h"

namespace {

using Codes = std::vector<std::uint8_t>;

// Queues a press and its release, which is a full tap. SDL_PushEvent copies the event, so one
// struct serves for both. Nothing is handled until the caller runs backendPumpEvents. The modifier
// travels in the event's own keysym.mod; a pushed event leaves SDL's own modifier state as it was.
void pushKey(SDL_Scancode sc, Uint16 mod = KMOD_NONE, bool repeat = false) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.scancode = sc;
    e.key.keysym.sym = SDL_GetKeyFromScancode(sc);
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    SDL_PushEvent(&e);
}

// Queues one SDL_TEXTINPUT event. The copy stops one byte short of the array, and the zeroed event
// supplies the terminator, so longer text is cut rather than left open.
void pushText(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, text, sizeof e.text.text - 1);
    SDL_PushEvent(&e);
}

void pushWindowEvent(SDL_WindowEventID id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = id;
    SDL_PushEvent(&e);
}

using WindowKeys = DummyWindow;

// An extended key gives two codes, a 0 and then its scan code: left is {0, 75}. An empty list
// means the key press alone must give nothing; the matching text event is not pushed here, so a
// character in the buffer would have come from the key itself.
TEST_F(WindowKeys, EachKeyGivesTheCodesOfThePcKeyboard) {
    struct Case {
        const char* what;
        SDL_Scancode scancode;
        Uint16 mod;
        Codes expected;
    };
    const Case cases[] = {
        {"Esc", SDL_SCANCODE_ESCAPE, KMOD_NONE, {27}},
        {"Enter", SDL_SCANCODE_RETURN, KMOD_NONE, {13}},
        {"keypad Enter", SDL_SCANCODE_KP_ENTER, KMOD_NONE, {13}},
        {"Backspace", SDL_SCANCODE_BACKSPACE, KMOD_NONE, {8}},
        {"Tab", SDL_SCANCODE_TAB, KMOD_NONE, {9}},
        {"Shift+Tab", SDL_SCANCODE_TAB, KMOD_LSHIFT, {0, 15}},
        {"left", SDL_SCANCODE_LEFT, KMOD_NONE, {0, 75}},
        {"right", SDL_SCANCODE_RIGHT, KMOD_NONE, {0, 77}},
        {"up", SDL_SCANCODE_UP, KMOD_NONE, {0, 72}},
        {"down", SDL_SCANCODE_DOWN, KMOD_NONE, {0, 80}},
        {"Home", SDL_SCANCODE_HOME, KMOD_NONE, {0, 71}},
        {"End", SDL_SCANCODE_END, KMOD_NONE, {0, 79}},
        {"PgUp", SDL_SCANCODE_PAGEUP, KMOD_NONE, {0, 73}},
        {"PgDn", SDL_SCANCODE_PAGEDOWN, KMOD_NONE, {0, 81}},
        {"Ins", SDL_SCANCODE_INSERT, KMOD_NONE, {0, 82}},
        {"Del", SDL_SCANCODE_DELETE, KMOD_NONE, {0, 83}},
        {"F1", SDL_SCANCODE_F1, KMOD_NONE, {0, 59}},
        {"F5", SDL_SCANCODE_F5, KMOD_NONE, {0, 63}},
        {"F10", SDL_SCANCODE_F10, KMOD_NONE, {0, 68}},
        {"Ctrl+right is still right", SDL_SCANCODE_RIGHT, KMOD_LCTRL, {0, 77}},
        {"keypad 4 without Num Lock", SDL_SCANCODE_KP_4, KMOD_NONE, {0, 75}},
        {"keypad 6 without Num Lock", SDL_SCANCODE_KP_6, KMOD_NONE, {0, 77}},
        {"keypad 4 with Num Lock: its digit comes as text", SDL_SCANCODE_KP_4, KMOD_NUM, {}},
        {"a letter key: its character comes as text", SDL_SCANCODE_K, KMOD_NONE, {}},
        {"Shift alone", SDL_SCANCODE_LSHIFT, KMOD_NONE, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pushKey(c.scancode, c.mod);
        backendPumpEvents();
        // Draining in each round also empties the buffer, so the codes of one row cannot turn up
        // in the next.
        EXPECT_EQ(drainKeyboard(), c.expected);
    }
}

// One text event may carry several characters: "ab" gives two codes. The last row is a single
// accented letter in UTF-8, two bytes above 127, and neither byte may come through as a code.
TEST_F(WindowKeys, TypedTextKeepsItsCase) {
    struct Case {
        const char* text;
        Codes expected;
    };
    const Case cases[] = {
        {"k", {'k'}},
        {"K", {'K'}},
        {"a", {'a'}},
        {"d", {'d'}},
        {" ", {' '}},
        {"~", {'~'}},
        {"ab", {'a', 'b'}},
        // Only the characters of the old keyboard reach the game.
        {"\xc3\xa9", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        pushText(c.text);
        backendPumpEvents();
        EXPECT_EQ(drainKeyboard(), c.expected);
    }
}

// A typed letter arrives as a key press and as text. Only the text may count, or K would come
// twice. The arrow after it shows that text and extended keys keep their order in the queue.
TEST_F(WindowKeys, ShiftKAsSdlDeliversItGivesCapitalK) {
    pushKey(SDL_SCANCODE_LSHIFT, KMOD_LSHIFT);
    pushKey(SDL_SCANCODE_K, KMOD_LSHIFT);
    pushText("K");
    pushKey(SDL_SCANCODE_RIGHT);
    backendPumpEvents();
    EXPECT_EQ(drainKeyboard(), (Codes{'K', 0, 77}));
}

// The desktop's repeats of a held arrow are dropped; the window's own repeat, at the PC
// keyboard's rate, gives whole extended keys.
TEST_F(WindowKeys, HeldArrowRepeatsWholeExtendedKeys) {
    // Sends presses without a release, unlike pushKey, so the window goes on taking the key as
    // held.
    const auto press = [](bool repeat) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        e.key.repeat = repeat ? 1 : 0;
        e.key.keysym.scancode = SDL_SCANCODE_RIGHT;
        e.key.keysym.sym = SDLK_RIGHT;
        SDL_PushEvent(&e);
    };
    press(false);
    for (int i = 0; i < 3; ++i) press(true);
    backendPumpEvents();
    // Four presses have arrived, one real and three marked as repeats, yet only one pair of codes
    // is there.
    EXPECT_EQ(drainKeyboard(), (Codes{0, 77}));
    Codes repeated;
    const Uint32 start = SDL_GetTicks();
    // The repeat is produced while events are pumped, so the loop has to keep pumping. It ends at
    // the first codes; the ten seconds only bound the wait when none come.
    while (repeated.empty() && SDL_GetTicks() - start < 10000) {
        SDL_Delay(10);
        backendPumpEvents();
        repeated = drainKeyboard();
    }
    EXPECT_EQ(repeated, (Codes{0, 77}));
    pushKey(SDL_SCANCODE_RIGHT);  // and its release
    backendPumpEvents();
    // The extra press just sent may leave codes of its own; they are thrown away.
    drainKeyboard();
}

TEST_F(WindowKeys, FifteenCodesWaitAndAnExtendedKeyIsNeverCut) {
    // Twenty characters are more than the buffer holds. They are all alike, so the check is on how
    // many stay, not on which.
    for (int i = 0; i < 20; ++i) pushText("x");
    backendPumpEvents();
    EXPECT_EQ(drainKeyboard(), Codes(keyboardBufferSize, 'x'));

    // With one place left, the arrow's two codes do not fit. Neither may enter: a lone 0 would
    // make the next code read as the second half of an extended key.
    for (int i = 0; i < keyboardBufferSize - 1; ++i) pushText("x");
    pushKey(SDL_SCANCODE_RIGHT);
    backendPumpEvents();
    EXPECT_EQ(drainKeyboard(), Codes(keyboardBufferSize - 1, 'x'));
}

// Both players' keys in one frame: the race keeps only the last key of a pass, so each must
// come in a pass of its own.
TEST_F(WindowKeys, KeysOfOneFrameReachTheRaceOneAPass) {
    pushKey(SDL_SCANCODE_RIGHT);
    pushText("a");
    pushKey(SDL_SCANCODE_ESCAPE);
    backendPumpEvents();
    // Pumping only makes the keys wait; readKey has nothing until a pass delivers one.
    EXPECT_FALSE(keyPressed());
    // One entry for each pass, in the order the keys were pushed. The empty last entry shows that
    // a fourth pass finds nothing left over.
    const Codes expected[] = {{0, 77}, {'a'}, {27}, {}};
    for (const Codes& pass : expected) {
        pacePass(0);
        Codes got;
        while (keyPressed()) got.push_back(readKey());
        EXPECT_EQ(got, pass);
    }
}

// A key pressed while the race sleeps after a pass is the next pass's: the pass takes the
// window's events when it begins, before it reads its keys.
TEST_F(WindowKeys, AKeyPressedBetweenPassesReachesTheNextPass) {
    windowPasses.begin(1);
    pacePass(0);
    pushKey(SDL_SCANCODE_LEFT);
    // Nothing has pumped since the push, so the key is still in SDL's queue. The begin below has
    // to fetch it.
    EXPECT_FALSE(keyPressed());
    windowPasses.begin(2);
    Codes got;
    while (keyPressed()) got.push_back(readKey());
    EXPECT_EQ(got, (Codes{0, 75}));
}

// backendDeliverKey moves one waiting key into the buffer and returns whether it did. The first
// false comes from the 'a' not yet read, the last from having no key left to deliver.
TEST_F(WindowKeys, KeyStillInTheBufferHoldsTheNextBack) {
    pushText("a");
    pushText("d");
    backendPumpEvents();
    EXPECT_TRUE(backendDeliverKey());
    EXPECT_FALSE(backendDeliverKey());
    EXPECT_EQ(readKey(), 'a');
    EXPECT_TRUE(backendDeliverKey());
    EXPECT_EQ(readKey(), 'd');
    EXPECT_FALSE(backendDeliverKey());
}

TEST_F(WindowKeys, FullscreenKeysToggleAndNeverReachTheGame) {
    struct Case {
        const char* what;
        SDL_Scancode scancode;
        Uint16 mod;
    };
    const Case cases[] = {
        {"F11", SDL_SCANCODE_F11, KMOD_NONE},
        {"Alt+Enter", SDL_SCANCODE_RETURN, KMOD_LALT},
        {"right Alt+Enter", SDL_SCANCODE_RETURN, KMOD_RALT},
        {"Alt+keypad Enter", SDL_SCANCODE_KP_ENTER, KMOD_LALT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Read afresh for each row, since every row leaves the window in the other state: the
        // first row switches it one way, the second back again.
        const bool before = sdlFullscreen();
        pushKey(c.scancode, c.mod);
        backendPumpEvents();
        EXPECT_NE(sdlFullscreen(), before);
        // A held key toggles once, not at the repeat rate.
        pushKey(c.scancode, c.mod, true);
        backendPumpEvents();
        // Still the state the first press made; a second toggle on the repeat would have brought
        // back the old one.
        EXPECT_NE(sdlFullscreen(), before);
        // Enter is also a game key with code 13, so with Alt held it must be swallowed and not
        // only acted on.
        EXPECT_EQ(drainKeyboard(), Codes{});
    }
}

TEST_F(WindowKeys, ClosingTheWindowEndsTheRaceAsEsc) {
    struct Case {
        const char* what;
        bool quitEvent;
    };
    for (const Case c : {Case{"window close button", false}, Case{"quit request", true}}) {
        SCOPED_TRACE(c.what);
        // Without this the quit request of the first case could satisfy the check of the second.
        resetKeyboard();
        // A key that waits when the window closes. The close must replace it, so that the drain
        // finds 27 alone and the game does not have to work through older keys first.
        pushText("k");
        if (c.quitEvent) {
            SDL_Event e{};
            e.type = SDL_QUIT;
            SDL_PushEvent(&e);
        } else {
            pushWindowEvent(SDL_WINDOWEVENT_CLOSE);
        }
        backendPumpEvents();
        EXPECT_TRUE(keyboardQuitRequested());
        EXPECT_EQ(drainKeyboard(), Codes{27});
    }
}

// Losing the focus stops held keys, but keys already typed stay. The events are pumped on both
// sides of the resize, so each step gets its chance to drop them.
TEST_F(WindowKeys, FocusLossAndResizeKeepTheWaitingKeys) {
    pushKey(SDL_SCANCODE_LEFT);
    pushText("a");
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    backendPumpEvents();
    sdlResizeWindow(800, 500);
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    backendPumpEvents();
    EXPECT_FALSE(keyboardQuitRequested());
    EXPECT_EQ(drainKeyboard(), (Codes{0, 75, 'a'}));
}

TEST_F(WindowKeys, TitleShowsTheProgramThenTheStanding) {
    EXPECT_EQ(sdlWindowTitle(), "duorace");
    backendShowStanding("duorace \u2014 1: 2 laps  2: 1  3: 3  4: 0");
    EXPECT_EQ(sdlWindowTitle(), "duorace \u2014 1: 2 laps  2: 1  3: 3  4: 0");
}

namespace {

// F12's pictures go to the pictures folder; the tests point it at their own folder.
class PicturesIn {
public:
    // Clears all three variables before setting its own, so the settings of whoever runs the tests
    // cannot steer the pictures elsewhere. XDG_CONFIG_HOME counts because the desktop's list of
    // user folders is kept under it. With a null pictures argument only HOME is set, which leaves
    // the default folder to be used.
    PicturesIn(const std::string& home, const char* pictures) {
        for (const char* name : {"HOME", "XDG_PICTURES_DIR", "XDG_CONFIG_HOME"}) {
            const char* value = std::getenv(name);
            // The value is copied at once, because the pointer from getenv need not survive the
            // unsetenv that follows. An empty optional records a variable that was not set, which
            // differs from one set to an empty string.
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            ::unsetenv(name);
        }
        ::setenv("HOME", home.c_str(), 1);
        if (pictures) ::setenv("XDG_PICTURES_DIR", pictures, 1);
    }
    // Puts each variable back as it was, and removes those that did not exist, so later tests in
    // the same process see the old environment.
    ~PicturesIn() {
        for (const auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace

TEST_F(WindowKeys, F12SavesThe43PictureAndSaysWhereForTwoSeconds) {
    TempDir started;  // the current folder: the picture does not go here
    TempDir home;
    const PicturesIn where(home.path(), nullptr);
    const std::filesystem::path pictures = std::filesystem::path(home.path()) / "Pictures";  // made for it
    setGraphMode(0);
    // Each visible row its own colour in a run of 16, the hidden strip red.
    for (int y = 0; y < screen.rows; ++y)
        for (int x = 0; x < screen.width; ++x) putPixel(x, y, y < screen.height ? y % 16 : 4);
    backendShowStanding("duorace \u2014 1: 0 laps");
    pushKey(SDL_SCANCODE_F12);
    backendPumpEvents();
    EXPECT_EQ(drainKeyboard(), Codes{});

    EXPECT_TRUE(std::filesystem::is_empty(started.path()));
    std::vector<std::string> shots;
    for (const auto& entry : std::filesystem::directory_iterator(pictures))
        shots.push_back(entry.path().filename().string());
    // Fatal on a mismatch, since the next line takes the first element.
    ASSERT_EQ(shots.size(), 1u);
    const std::string& name = shots[0];
    EXPECT_EQ(name.rfind("duorace-", 0), 0u) << name;
    // The time of the shot is not known here, so only the length is compared, against a sample
    // name of the same form.
    EXPECT_EQ(name.size(), std::string("duorace-2026-12-22-183000.png").size()) << name;
    EXPECT_NE(sdlWindowTitle().find(name), std::string::npos) << sdlWindowTitle();

    int w = 0;
    int h = 0;
    std::vector<std::uint8_t> px;
    std::string error;
    ASSERT_TRUE(readPng((pictures / name).string(), w, h, px, error)) << error;
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 480);
    // 200 rows stretched to 480: every picture row is one whole surface row, the rows in order,
    // each 2 or 3 picture rows tall, and nothing of the hidden strip.
    std::vector<int> runs;
    // No colour is -1, so the first row always opens a run and runs.back() below has an element to
    // count in.
    int previous = -1;
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = px.data() + static_cast<std::size_t>(y) * 640;
        const int colour = row[0];
        for (int x = 1; x < w; ++x) ASSERT_EQ(row[x], colour) << "row " << y;
        if (colour != previous) runs.push_back(0);
        ++runs.back();
        previous = colour;
    }
    // Neighbouring surface rows differ in colour, so the number of runs is the number of rows
    // shown. Row 199 has colour 199 % 16 = 7 and the strip has 4, so any of the strip below it
    // would add a run.
    ASSERT_EQ(runs.size(), 200u);
    // 480 / 200 is 2.4, so whole rows must mix two heights: 120 rows of 2 and 80 rows of 3 make
    // 240 + 240 = 480.
    for (int length : runs) EXPECT_TRUE(length == 2 || length == 3) << length;
    int sourceRow = 0;
    previous = -1;
    for (int y = 0; y < h; ++y) {
        const int colour = px[static_cast<std::size_t>(y) * 640];
        // Each change of colour moves on one surface row, and the expected colour follows from the
        // count: the change after row 15 must lead to 16 % 16 = 0. Rows skipped or swapped would
        // break the sequence.
        if (y > 0 && colour != previous) ++sourceRow;
        EXPECT_EQ(colour, sourceRow % 16) << "row " << y;
        previous = colour;
    }

    // A standing that changes while the message is up waits for it to run out.
    backendShowStanding("duorace \u2014 1: 1 laps");
    EXPECT_NE(sdlWindowTitle().find(name), std::string::npos);
    // A little over the two seconds. The wait alone changes nothing; the pump after it puts the
    // standing back in the title.
    SDL_Delay(2050);
    backendPumpEvents();
    EXPECT_EQ(sdlWindowTitle(), "duorace \u2014 1: 1 laps");
}

// Many shots in one second each get a name of their own (the hundredth used to overwrite the
// ninety-ninth), and a link planted at a shot's name is never written through.
TEST_F(WindowKeys, F12NeverOverwritesAFileOrFollowsALink) {
    TempDir started;
    TempDir home;
    const std::filesystem::path pictures = std::filesystem::path(home.path()) / "shots";
    std::filesystem::create_directory(pictures);
    const PicturesIn where(home.path(), pictures.c_str());
    writeFile(home.path() + "/victim", {'k', 'e', 'e', 'p'});
    const std::string stem = screenshotFileName("duorace", static_cast<std::int64_t>(std::time(nullptr)));
    // Takes off the four characters of ".png" and adds the suffix of the second shot in the same
    // second: "duorace-2026-12-22-183000.png" becomes "duorace-2026-12-22-183000-2.png".
    const std::string next = stem.substr(0, stem.size() - 4) + "-2.png";
    std::filesystem::create_symlink(home.path() + "/victim", pictures / stem);
    std::filesystem::create_symlink(home.path() + "/victim", pictures / next);
    setGraphMode(0);
    constexpr int shots = 120;
    for (int i = 0; i < shots; ++i) {
        pushKey(SDL_SCANCODE_F12);
        backendPumpEvents();
    }
    EXPECT_EQ(readFile(home.path() + "/victim"), (std::vector<std::uint8_t>{'k', 'e', 'e', 'p'}));
    int pngs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(pictures)) {
        // symlink_status looks at the link itself. A plain status would follow it to the victim
        // and report a regular file, and the planted links would be counted as pictures.
        if (std::filesystem::is_symlink(entry.symlink_status())) continue;
        int w = 0;
        int h = 0;
        std::vector<std::uint8_t> px;
        std::string error;
        EXPECT_TRUE(readPng(entry.path().string(), w, h, px, error)) << entry.path() << ": " << error;
        ++pngs;
    }
    // One file for each press. A shot that replaced an earlier one would leave the count short,
    // even with every remaining file readable.
    EXPECT_EQ(pngs, shots);
}

TEST_F(WindowKeys, F12InTheDetectedModeKeepsEveryPixel) {
    TempDir dir;
    // The home folder does not exist, so the picture can only be found if XDG_PICTURES_DIR is
    // honoured.
    const PicturesIn where("/nonexistent-home", dir.path().c_str());
    for (int y = 0; y < screen.height; ++y)
        for (int x = 0; x < screen.width; ++x) putPixel(x, y, (x * 7 + y * 3) % 16);
    pushKey(SDL_SCANCODE_F12);
    backendPumpEvents();
    std::filesystem::path shot;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) shot = entry.path();
    int w = 0;
    int h = 0;
    std::vector<std::uint8_t> px;
    std::string error;
    ASSERT_TRUE(readPng(shot.string(), w, h, px, error)) << error;
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 480);
    // At 640 x 480 the surface is already 4:3, so nothing is stretched and the file must hold the
    // same colour numbers byte for byte.
    EXPECT_EQ(px, std::vector<std::uint8_t>(screen.pixels.begin(), screen.pixels.end()));
}

TEST(ScreenshotName, DateAndTimeOfTheShot) {
    setenv("TZ", "UTC", 1);
    // The name is made from local time, so the zone is fixed to make the expected text the same on
    // every machine; tzset makes the C library take up the new TZ.
    tzset();
    // 2026-12-22 18:30:00 UTC
    EXPECT_EQ(screenshotFileName("duorace", 1797964200), "duorace-2026-12-22-183000.png");
    EXPECT_EQ(screenshotFileName("solorace", 0), "solorace-1970-01-01-000000.png");
}

// Virtual pads: SDL's own game controller events, from a device made up in the test.
class WindowPads : public DummyWindow {
protected:
    void SetUp() override {
        // The dummy window never has the keyboard focus, and SDL drops the pad events of a
        // program without it.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        // Runs after the hint, so the hint is already in place for whatever the base set-up
        // starts.
        DummyWindow::SetUp();
    }

    // The index is only the pad's place in the list at the moment it was attached; SDL renumbers
    // as devices come and go, so detach looks the pad up by its instance id. The joystick handle
    // is open from attach until detach.
    struct VirtualPad {
        int deviceIndex = -1;
        SDL_Joystick* joystick = nullptr;
    };

    // Adds a pad and lets the window see it. The order of attaching matters: the first pad gets
    // the arrow keys of car 1, the second the letters of car 2. The checks are EXPECT because the
    // fatal ASSERT forms cannot be used in a function that returns a value.
    VirtualPad attach() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        // As many axes and buttons as SDL's controller enums have, so that those constants can be
        // used directly as indices in press and pushStick.
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        VirtualPad pad;
        pad.deviceIndex = SDL_JoystickAttachVirtualEx(&desc);
        EXPECT_GE(pad.deviceIndex, 0) << SDL_GetError();
        pad.joystick = SDL_JoystickOpen(pad.deviceIndex);
        EXPECT_NE(pad.joystick, nullptr) << SDL_GetError();
        backendPumpEvents();
        return pad;
    }

    void detach(VirtualPad& pad) {
        // The id has to be read before the close, after which the handle is no longer valid.
        const SDL_JoystickID id = SDL_JoystickInstanceID(pad.joystick);
        SDL_JoystickClose(pad.joystick);
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
        pad.joystick = nullptr;
        // The window learns of the removal here; without the pump the pad's place would still be
        // taken at the next attach.
        backendPumpEvents();
    }

    // A virtual pad only stores its state, and SDL compares it with the last one when events are
    // pumped. Without a pump between the two calls, press and release would cancel out and no
    // event would come.
    Codes press(const VirtualPad& pad, SDL_GameControllerButton button) {
        SDL_JoystickSetVirtualButton(pad.joystick, button, SDL_PRESSED);
        backendPumpEvents();
        SDL_JoystickSetVirtualButton(pad.joystick, button, SDL_RELEASED);
        backendPumpEvents();
        return drainKeyboard();
    }

    // Pumps between the moves for the same reason as press. Returning the stick to 0 makes the
    // next push a new one rather than a stick still held.
    Codes pushStick(const VirtualPad& pad, Sint16 x) {
        SDL_JoystickSetVirtualAxis(pad.joystick, SDL_CONTROLLER_AXIS_LEFTX, x);
        backendPumpEvents();
        SDL_JoystickSetVirtualAxis(pad.joystick, SDL_CONTROLLER_AXIS_LEFTX, 0);
        backendPumpEvents();
        return drainKeyboard();
    }
};

TEST_F(WindowPads, PadsGiveTheCodesOfTheirCarsKeys) {
    VirtualPad first = attach();
    VirtualPad second = attach();
    struct Case {
        const char* what;
        int pad;
        SDL_GameControllerButton button;
        Codes expected;
    };
    const Case cases[] = {
        {"first pad d-pad left: left arrow", 0, SDL_CONTROLLER_BUTTON_DPAD_LEFT, {0, 75}},
        {"first pad d-pad right: right arrow", 0, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, {0, 77}},
        {"second pad d-pad left: a", 1, SDL_CONTROLLER_BUTTON_DPAD_LEFT, {'a'}},
        {"second pad d-pad right: d", 1, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, {'d'}},
        {"first pad Back: Esc", 0, SDL_CONTROLLER_BUTTON_BACK, {27}},
        {"second pad Start: Esc", 1, SDL_CONTROLLER_BUTTON_START, {27}},
        {"first pad A: nothing", 0, SDL_CONTROLLER_BUTTON_A, {}},
        {"first pad d-pad up: nothing", 0, SDL_CONTROLLER_BUTTON_DPAD_UP, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(press(c.pad == 0 ? first : second, c.button), c.expected);
    }
    EXPECT_EQ(pushStick(first, -32768), (Codes{0, 75}));
    EXPECT_EQ(pushStick(first, 32767), (Codes{0, 77}));
    EXPECT_EQ(pushStick(second, 32767), Codes{'d'});
    // A stick off centre but below the threshold, such as a worn one at rest, must not steer.
    EXPECT_EQ(pushStick(second, padStickThreshold / 2), Codes{});
    detach(second);
    detach(first);
}

TEST_F(WindowPads, PadGivesTheSameCodesAsTheKeysOfItsCar) {
    VirtualPad first = attach();
    VirtualPad second = attach();
    // A row uses either key or text. Car 2 steers with letters, which reach the game as text, so
    // its rows have no scancode.
    struct Case {
        const char* what;
        int pad;
        SDL_GameControllerButton button;
        SDL_Scancode key;  // a special or extended key, or
        const char* text;  // a typed character
    };
    const Case cases[] = {
        {"car 1 left", 0, SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_SCANCODE_LEFT, nullptr},
        {"car 1 right", 0, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_SCANCODE_RIGHT, nullptr},
        {"car 2 left", 1, SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_SCANCODE_UNKNOWN, "a"},
        {"car 2 right", 1, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_SCANCODE_UNKNOWN, "d"},
        {"Esc from Back", 0, SDL_CONTROLLER_BUTTON_BACK, SDL_SCANCODE_ESCAPE, nullptr},
        {"Esc from Start", 1, SDL_CONTROLLER_BUTTON_START, SDL_SCANCODE_ESCAPE, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.text) {
            pushText(c.text);
        } else {
            pushKey(c.key);
        }
        backendPumpEvents();
        const Codes fromKeys = drainKeyboard();
        // Two empty lists would compare equal, so the keyboard must have given something before
        // the pad is compared with it.
        ASSERT_FALSE(fromKeys.empty());
        EXPECT_EQ(press(c.pad == 0 ? first : second, c.button), fromKeys);
    }
    detach(second);
    detach(first);
}

TEST_F(WindowPads, PadThatStaysKeepsItsCarWhenAnotherLeaves) {
    VirtualPad first = attach();
    VirtualPad second = attach();
    detach(first);
    // The remaining pad still steers car 2; it does not move up into the place just freed.
    EXPECT_EQ(press(second, SDL_CONTROLLER_BUTTON_DPAD_LEFT), Codes{'a'});
    // A pad plugged in now takes the free first place.
    VirtualPad third = attach();
    EXPECT_EQ(press(third, SDL_CONTROLLER_BUTTON_DPAD_RIGHT), (Codes{0, 77}));
    EXPECT_EQ(press(second, SDL_CONTROLLER_BUTTON_DPAD_RIGHT), Codes{'d'});
    detach(third);
    detach(second);
}

TEST_F(WindowPads, HeldDpadRepeatsAndFocusLossStopsIt) {
    VirtualPad pad = attach();
    SDL_JoystickSetVirtualButton(pad.joystick, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_PRESSED);
    backendPumpEvents();
    EXPECT_EQ(drainKeyboard(), (Codes{0, 77}));
    // Waits just past the first delay, so exactly one repeat is due by the next pump.
    SDL_Delay(padRepeatDelayMs + 20);
    backendPumpEvents();
    EXPECT_EQ(drainKeyboard(), (Codes{0, 77}));
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    backendPumpEvents();
    // Longer than the interval between repeats, so a repeat that had not stopped would show. The
    // button is still down: the loss of focus alone has to end it.
    SDL_Delay(padRepeatIntervalMs + 10);
    backendPumpEvents();
    EXPECT_EQ(drainKeyboard(), Codes{});
    detach(pad);
}

}  // namespace
