// SPDX-License-Identifier: GPL-3.0-or-later
// The set-up and the results.
#include "game/game_flow.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <set>

#include "core/answers.h"
#include "core/edition.h"
#include "core/track_files.h"
#include "core/world.h"
#include "display/car_drawing.h"
#include "display/pictures.h"
#include "display/views.h"
#include "game/demo_session.h"
#include "game/game_flow_answers.h"
#include "game/ghost.h"
#include "game/lap_times.h"
#include "game/race_loop.h"
#include "game/records.h"
#include "game/time_trial.h"
#include "platform/backend.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/game_folders.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/pace.h"
#include "platform/random.h"
#include "platform/runtime_error.h"
#include "platform/terminal.h"
#include "platform/text_screen.h"
#include "platform/window_console.h"

void resetProgram(const Edition& ed) {
    edition = &ed;
    resetWorld();
    resetPictures();
    resetRaceLoop();
    timeTrialSettings = TimeTrialSettings{};
    resetGhost();
    answers = Answers{};
    resetGraphics();
    resetKeyboard();
    resetConsole();
    resetDemoSession();
    resetRandom();
    resetFiles();
    resetPace();
    resetTextScreen();
    resetWindowConsole();
    resetBackend();
    resetPassHooks();
    resetRaceSignal();
}

void resetForNextRun() {
    resetWorld();
    resetPictures();
    resetRaceLoop();
    // A ghost given for the program (--ghost) drives in every race of it, from its start; a
    // record's or the last race's drives in its own race alone.
    if (ghost.forEveryRace)
        ghost.pass = 0;
    else
        resetGhost();
    answers = Answers{};
    resetKeyboard();
    resetRandom();
    endReplay();
}

namespace {

bool trackFileThere(const std::string& name) {
    std::error_code ec;
    return name.find('\0') == std::string::npos && std::filesystem::is_regular_file(findGameFile(name + ".ort"), ec);
}

// The tracks a player can race: every track file in the folders the game looks in.
std::vector<std::string> trackNames() {
    // The set sorts the names and drops duplicates, so a track found in two folders is offered
    // once.
    std::set<std::string> names;
    for (const std::filesystem::path& folder : gameFileFolders()) {
        // With the error code, a folder that cannot be opened gives an empty listing instead of an
        // exception.
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
            if (entry.path().extension() == ".ort" && entry.is_regular_file(ec))
                names.insert(entry.path().stem().string());
    }
    return {names.begin(), names.end()};
}

// The name of a track file that a name typed opens: the name itself when its file is there,
// else a file's name that differs from it only in case, as the original's file system took
// `Zakl` or `ZAKL` for zakl.ort. Only a name typed on the window's text screen is taken so:
// the answer becomes the file's name, so a recording holds the name that opened, while a
// terminal's line, a flag and a demo keep the file name as given (a replay races exactly as
// its recording did).
std::string settleTrackName(const std::string& typed) {
    if (typed.empty() || trackFileThere(typed)) return typed;
    const auto lower = [](std::string t) {
        for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return t;
    };
    for (const std::string& name : trackNames())
        if (lower(name) == lower(typed)) return name;
    return typed;
}

// "a, b, beach, zakl" cut to fit in `room` characters.
std::string nameList(const std::vector<std::string>& names, std::size_t room) {
    std::string list;
    for (const std::string& n : names) {
        const std::string next = list.empty() ? n : list + ", " + n;
        if (next.size() + 5 > room) return list.empty() ? "..." : list + ", ...";
        list = next;
    }
    return list;
}

std::string lastAnswerHelp(const std::string& help, const std::string& last) {
    if (last.empty()) return help;
    const std::string more = help + "  (Up: " + last + ", as last time)";
    return more.size() <= static_cast<std::size_t>(textColumns) ? more : help;
}

const char* const lineKeys = "Enter: take the answer   Backspace: rub out   Up/Down: step through the answers";

}  // namespace

WindowQuestion windowQuestion(Question q) {
    WindowQuestion w;
    w.keysLine = lineKeys;
    switch (q) {
        case Question::PlayerCount:
            for (int n = 0; n <= edition->maxPlayers; ++n) w.choices.push_back(std::to_string(n));
            w.help = "Players: how many people drive, 0 to " + std::to_string(edition->maxPlayers) +
                     "; with 0 the computer drives every car";
            w.numberOnly = true;
            break;
        case Question::Arrow:
            w.choices = {"a", "n"};
            w.help = "Arrow: a shows a yellow arrow of each car's heading (good on diagonals), n none";
            break;
        case Question::Track: {
            w.choices = trackNames();
            const std::string head = "Track: zakl for a first race; Enter alone: the plain grid, no laps";
            w.help = head;
            if (!w.choices.empty()) w.help = "Track: a name, zakl for a first race: " + nameList(w.choices, 40);
            w.settle = settleTrackName;
            break;
        }
        case Question::Speed:
            w.step = 10;
            w.help = "Speed: the cars' delay, 100-200 for a first race; bigger is slower, 0 fastest";
            w.numberOnly = true;
            break;
        case Question::Weather:
            w.choices = {"s", "w", "o", "c"};
            w.help = "Weather: one key, s summer, w winter, o autumn, c night";
            w.keysLine = "A key answers at once   Up/Down: step through the answers, Enter takes it";
            break;
    }
    return w;
}

std::string lapsHelp(bool timeTrialGiven) {
    return timeTrialGiven ? "Laps: the time trial ends when your car completes this many; Enter alone: 3"
                          : "Laps: the race ends at this many; t 3: a time trial of 3; Enter alone: at Esc";
}

namespace {

void offerChoices(Question q, const LastAnswers& last) {
    if (!windowConsoleActive()) return;
    WindowQuestion w = windowQuestion(q);
    w.last = last.text(q);
    w.help = lastAnswerHelp(w.help, w.last);
    windowConsoleAsk(std::move(w));
}

// A track name that opens no file races on the plain grid: the text screen says so before the
// race, with the names there are (a terminal has the line on standard error).
void noteUnknownTrack(const std::string& name) {
    if (!windowConsoleActive() || name.empty() || trackFileThere(name)) return;
    const std::string note = "no track " + name + ": the plain grid has no laps";
    const std::vector<std::string> names = trackNames();
    if (names.empty()) {
        windowConsoleNote(note);
    } else {
        windowConsoleNote(note.substr(0, 79));
        windowConsoleNote("the tracks: " + nameList(names, 67));
    }
}

// The console, with the given answers taken in their questions' places: each is echoed where
// a typed answer would be, unless it comes from elsewhere (the weather key is read without
// echo).
class GivenFirst final : public AnswerSource {
public:
    GivenFirst(AnswerSource& console, const GivenAnswers& given, const LastAnswers& last)
        : console_(console), given_(given), last_(last) {}
    void asking(Question q) override {
        question_ = q;
        offerChoices(q, last_);
    }
    void write(std::string_view text) override { console_.write(text); }
    void writeLn() override { console_.writeLn(); }
    std::int16_t readNumber() override {
        std::optional<std::int16_t>& given = question_ == Question::PlayerCount ? given_.playerCount : given_.speed;
        if (!given) return console_.readNumber();
        const std::int16_t value = *given;
        given.reset();
        take(std::to_string(value), true);
        return value;
    }
    std::string readLine() override {
        std::string text;
        if (question_ == Question::Arrow && given_.showArrow) {
            text = *given_.showArrow ? "a" : "n";
            given_.showArrow.reset();
            take(text, true);
        } else if (question_ == Question::Track && given_.trackName) {
            text = *given_.trackName;
            given_.trackName.reset();
            take(text, true);
        } else {
            text = console_.readLine();
        }
        if (question_ == Question::Track) noteUnknownTrack(text);
        return text;
    }
    std::uint8_t readKey() override {
        if (question_ != Question::Weather || !given_.weather) return console_.readKey();
        const char key = *given_.weather;
        given_.weather.reset();
        take(std::string(1, key), false);
        return static_cast<std::uint8_t>(key);
    }

private:
    void take(const std::string& text, bool echoed) const {
        if (echoed && !given_.fromElsewhere) consoleEchoAnswer(text + "\n");
    }
    AnswerSource& console_;
    GivenAnswers given_;
    const LastAnswers& last_;
    Question question_ = Question::PlayerCount;
};

// The laps that end the race, asked on the window's text screen alone after the five
// questions: standard output stays as the original's dialogue wrote it. Enter alone, or 0,
// leaves the race to Esc, as the original's was. A "t" before the number (or alone) makes the
// race a time trial of that many laps (3 with none): one question more would cost every
// player who knows the dialogue a keystroke.
struct LapsAnswer {
    std::int16_t laps;
    bool timeTrial;
};

bool readLapsAnswer(const std::string& line, bool timeTrialGiven, LapsAnswer& out) {
    std::string_view rest = line;
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    out.timeTrial = timeTrialGiven;
    if (!rest.empty() && (rest.front() == 't' || rest.front() == 'T')) {
        out.timeTrial = true;
        rest.remove_prefix(1);
    }
    std::int16_t laps = 0;
    bool bad = false;
    if (!parseWholeNumber(rest, laps, bad) || bad || laps < 0) {
        // Blanks alone: no number given.
        if (rest.find_first_not_of(' ') != std::string_view::npos) return false;
        laps = 0;
    }
    out.laps = laps;
    return true;
}

LapsAnswer askLaps(const LastAnswers& last, bool timeTrialGiven) {
    WindowQuestion w;
    w.help = lastAnswerHelp(lapsHelp(timeTrialGiven), last.laps);
    w.keysLine = lineKeys;
    w.step = 1;
    w.last = last.laps;
    windowConsoleAsk(std::move(w));
    LapsAnswer answer{};
    for (;;) {
        if (textScreen.column != 0) windowConsoleWrite("\n");
        windowConsoleWrite(timeTrialGiven ? "Laps (Enter: 3) : " : "Laps (Enter: Esc ends it) : ");
        if (readLapsAnswer(windowConsoleReadLine(), timeTrialGiven, answer)) return answer;
    }
}

}  // namespace

std::string giveAnswer(const Edition& ed, Question q, std::string_view text, GivenAnswers& given) {
    const auto number = [&](std::optional<std::int16_t>& into) -> std::string {
        std::int16_t value = 0;
        bool bad = false;
        if (!parseWholeNumber(text, value, bad) || bad) return "is not a whole number from -32768 to 32767";
        into = value;
        return "";
    };
    switch (q) {
        case Question::PlayerCount: {
            std::optional<std::int16_t> count;
            if (std::string why = number(count); !why.empty()) return why;
            if (!playerCountAccepted(ed, *count))
                return std::string("is not a player count of ") + ed.programName + " (0 to " +
                       std::to_string(ed.maxPlayers) + ")";
            given.playerCount = count;
            return "";
        }
        case Question::Arrow:
            if (!arrowAnswerAccepted(text)) return "is neither a (the arrow shown) nor n";
            given.showArrow = text == "a";
            return "";
        case Question::Track:
            if (text.find_first_of(std::string_view("\n\r\0", 3)) != std::string_view::npos)
                return "holds a line end or a NUL, which no typed answer can";
            given.trackName = std::string(text.substr(0, maxTextLength));
            return "";
        case Question::Speed: {
            std::optional<std::int16_t> speed;
            if (std::string why = number(speed); !why.empty()) return why;
            // Taken as typed: the dialogue makes a negative speed 0, and a recording keeps
            // the number given.
            given.speed = speed;
            return "";
        }
        case Question::Weather:
            if (text.size() != 1 || !weatherAccepted(static_cast<unsigned char>(text[0])))
                return "is not one of s, w, o and c";
            given.weather = text[0];
            return "";
    }
    return "";
}

// Turns finished answers back into given ones, so that asking each of the five questions once
// needs no console read.
GivenAnswers givenAll(const Answers& a) {
    GivenAnswers g;
    g.playerCount = a.playerCount;
    g.showArrow = a.showArrow;
    g.trackName = a.trackName;
    g.speed = a.speed;
    g.weather = a.weather;
    return g;
}

void askQuestions(const GivenAnswers& given) {
    // Only a dialogue typed on the window's text screen offers the last answers and keeps its
    // own; a terminal's, a flag's and a demo's are as they always were.
    const bool typedInWindow = windowConsoleActive() && !answersReplayed() && !given.fromElsewhere;
    const LastAnswers last = typedInWindow ? readLastAnswers(edition->programName) : LastAnswers{};
    GivenFirst givenFirst(dialogueSource(), given, last);
    std::optional<RecordingSource> recorded;
    if (AnswerRecording* kept = answerRecording()) recorded.emplace(givenFirst, *kept);
    answers = askAnswers(*edition, recorded ? static_cast<AnswerSource&>(*recorded) : givenFirst);
    raceLoop.timeTrial = given.timeTrial.value_or(false);
    raceLoop.lapsToWin = given.laps.value_or(0);
    if (!given.laps && typedInWindow) {
        const LapsAnswer a = askLaps(last, raceLoop.timeTrial);
        raceLoop.lapsToWin = a.laps;
        raceLoop.timeTrial = a.timeTrial;
    }
    // A time trial ends by itself.
    if (raceLoop.timeTrial && raceLoop.lapsToWin <= 0) raceLoop.lapsToWin = timeTrialLaps;
    if (windowConsoleActive()) windowConsoleEndQuestions();
    if (typedInWindow) rememberAnswers(edition->programName, answers, raceLoop.lapsToWin, raceLoop.timeTrial);
}

namespace {

// Needs the answers and an open graphics screen. The places come from the edition; setUpRace reads
// the named track afterwards, which moves the cars marked in takesStartCell to its start cells.
void placeCars() {
    for (int k = 1; k <= 4; ++k) {
        Car& car = world.cars[k];
        PictureBuffer& backdrop = pictures.backdrops[k];
        allocatePicture(backdrop, edition->backdropRect);
        const ScreenRect& f = edition->firstFillRect;
        // All four backdrops start from the same screen rectangle, before any car's own
        // surroundings are saved.
        getImage(f.x1, f.y1, f.x2, f.y2, backdrop);
        const Place& p = edition->placement[k];
        car.x = p.x;
        car.y = p.y;
        car.heading = p.heading;
        car.tick = 0;
        car.delay = answers.speed;
        car.nextWaypoint = 1;
        // With one player only car 1 is human, with two cars 1 and 2, and with none no car is.
        car.human = answers.playerCount >= k;
    }
}

// The view of a car left out of a time trial would show the nothing beyond the grid: it is
// black instead, and no car is ever drawn in it.
void blankViewsOfAbsentCars() {
    for (int v = 0; v < edition->viewCount; ++v) {
        const View& view = edition->views[v];
        if (!raceLoop.absent[view.viewCar]) continue;
        for (int y = view.top; y <= view.bottom; ++y)
            for (int x = view.left; x <= view.right; ++x) putPixel(x, y, 0);
    }
}

// A time trial races against the ghost of its record's total, when the record has a race.
void ghostOfTheRecord() {
    if (!timeTrialSettings.keepRecords) return;
    const std::optional<RecordKey> key = currentRecordKey();
    if (!key) return;
    std::vector<std::string> notes;
    const std::optional<Record> record = loadRecord(*key, RecordKind::Total, notes);
    if (!record || record->demo.empty()) return;
    std::string why;
    if (!loadGhost(record->demo, record->car, why)) reportError("the record's ghost cannot drive: " + why);
}

void drawFirstPicture(const Race& race) {
    const World& w = race.world;
    for (int v = 0; v < edition->viewCount; ++v) {
        const View& view = edition->views[v];
        const Car& car = w.cars[view.viewCar];
        drawView(w.track, car.x, car.y, view);
    }
    for (int i = 0; i < edition->firstSaveCount; ++i) {
        const CarSight car = sightOfCar(w, edition->firstSaveCars[i], race.showArrow);
        for (int v = 0; v < edition->viewCount; ++v) {
            const View& view = edition->views[v];
            const Car& viewer = w.cars[view.viewCar];
            carInView(CarAction::saveBackdrop, car, view, {viewer.x, viewer.y});
        }
    }
    for (int v = 0; v < edition->viewCount; ++v) {
        const View& view = edition->views[v];
        const Car& car = w.cars[view.viewCar];
        carInView(CarAction::saveBackdrop, sightOfCar(w, view.viewCar, race.showArrow), view, {car.x, car.y});
    }
    setLineStyle(0, 0, 1);
}

}  // namespace

void setUpRace(const GivenAnswers& given) {
    randomize();
    randomFill(world.track);
    askQuestions(given);
    // The dialogue is all out before the race, even when no read had to wait for it.
    std::fflush(stdout);
    initGraph();
    allocateTileBuffers();
    loadPictures(answers.weather);
    readDefaultTrack(world.track);
    placeCars();
    readNamedTrack(world, answers.trackName, edition->takesStartCell, edition->viewCount, edition->views[0].rowsAbove);
    if (raceLoop.timeTrial) leaveOnlyPlayerCars(world, raceLoop, answers.playerCount);
    if (edition->switchesToModeZero) setGraphMode(0);
    allocatePicture(pictures.scrollBuffer, edition->scrollBufferRect);
    randomize();
    drawFirstPicture(programRace());
    if (raceLoop.timeTrial) blankViewsOfAbsentCars();
    if (raceLoop.timeTrial && !ghostDrives()) ghostOfTheRecord();
    showGhost();
}

namespace {

std::string placeText(int place) {
    static const char* const ordinals[] = {"", "1st", "2nd", "3rd", "4th"};
    const std::string text = std::string("    ") + ordinals[place] + " place";
    return place == 1 ? text + ", the winner" : text;
}

}  // namespace

void printResults() {
    closeGraph();
    // In a terminal the graphics screen used to clear the prompts away; start the results on
    // a line of their own there. The window's text screen is clear already.
    if (!consoleAtLineStart() && stdoutIsTerminal()) consoleEndStdoutLine();
    const char* labels[4] = {" Prvni hrac : ", " Druhy hrac : ", " Pocitac    : ", " Pocitac    : "};
    const std::vector<int> places = raceWon(world, raceLoop) ? racePlaces(world, raceLoop) : std::vector<int>{};
    for (int k = 1; k <= 4; ++k) {
        consoleWrite(labels[k - 1]);
        consoleWrite(std::to_string(world.cars[k].laps));
        // A race that a car won: its place beside each racing car's laps, on the text screen
        // alone (standard output keeps the original's four lines).
        const auto at = std::find(places.begin(), places.end(), k);
        if (at != places.end()) windowConsoleWrite(placeText(static_cast<int>(at - places.begin()) + 1));
        consoleWriteLn();
    }
    if (raceLoop.timeTrial) {
        showTimeTrialResults();
        return;
    }
    // The lap times on the text screen alone, below the four lines.
    if (windowConsoleActive()) {
        for (const std::string& line : lapTimesScreenLines(raceLoop.times, racingCars(raceLoop), textColumns - 1))
            windowConsoleWrite(line + "\n");
    }
}
