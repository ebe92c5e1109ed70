// SPDX-License-Identifier: GPL-3.0-or-later
// The set-up and the results.
#include "game/game_flow.h"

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
#include "game/race_loop.h"
#include "platform/backend.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/game_folders.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/pace.h"
#include "platform/random.h"
#include "platform/terminal.h"
#include "platform/text_screen.h"
#include "platform/window_console.h"

void resetProgram(const Edition& ed) {
    edition = &ed;
    resetWorld();
    resetPictures();
    resetRaceLoop();
    answers = Answers{};
    resetGraphics();
    resetKeyboard();
    resetConsole();
    resetRandom();
    resetFiles();
    resetPace();
    resetTextScreen();
    resetWindowConsole();
    resetBackend();
    resetRaceSignal();
}

void resetForNextRun() {
    resetWorld();
    resetPictures();
    resetRaceLoop();
    answers = Answers{};
    resetKeyboard();
    resetRandom();
    consoleEndScript();
}

namespace {

class ConsoleSource final : public AnswerSource {
public:
    void write(std::string_view text) override { consoleWrite(text); }
    void writeLn() override { consoleWriteLn(); }
    std::int16_t readNumber() override { return consoleReadInt(); }
    std::string readLine() override { return consoleReadLine(); }
    std::uint8_t readKey() override { return consoleReadKey(); }
};

// The tracks a player can race: every track file in the folders the game looks in.
std::vector<std::string> trackNames() {
    std::set<std::string> names;
    for (const std::filesystem::path& folder : gameFileFolders()) {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
            if (entry.path().extension() == ".ort" && entry.is_regular_file(ec))
                names.insert(entry.path().stem().string());
    }
    return {names.begin(), names.end()};
}

// What up and down step through at each question on the window's text screen.
void offerChoices(Question q) {
    if (!windowConsoleActive()) return;
    switch (q) {
        case Question::PlayerCount: {
            std::vector<std::string> counts;
            for (int n = 0; n <= edition->maxPlayers; ++n) counts.push_back(std::to_string(n));
            consoleOfferChoices(counts);
            break;
        }
        case Question::Arrow: consoleOfferChoices({"a", "n"}); break;
        case Question::Track: consoleOfferChoices(trackNames()); break;
        case Question::Speed: consoleOfferChoices({}, 10); break;
        case Question::Weather: consoleOfferChoices({"s", "w", "o", "c"}); break;
    }
}

// The console, with the given answers taken in their questions' places: each is echoed where
// a typed answer would be and recorded as one (the weather key is read without echo).
class GivenFirst final : public AnswerSource {
public:
    explicit GivenFirst(const GivenAnswers& given) : given_(given) {}
    void asking(Question q) override {
        question_ = q;
        offerChoices(q);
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
        } else if (question_ == Question::Track && given_.trackName) {
            text = *given_.trackName;
            given_.trackName.reset();
        } else {
            return console_.readLine();
        }
        take(text, true);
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
    static void take(const std::string& text, bool echoed) {
        if (echoed) consoleEchoAnswer(text + "\n");
        consoleRecordAnswer(text);
    }
    ConsoleSource console_;
    GivenAnswers given_;
    Question question_ = Question::PlayerCount;
};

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
    GivenFirst source(given);
    answers = askAnswers(*edition, source);
}

namespace {

void placeCars() {
    for (int k = 1; k <= 4; ++k) {
        Car& car = world.cars[k];
        PictureBuffer& backdrop = pictures.backdrops[k];
        allocatePicture(backdrop, edition->backdropRect);
        const ScreenRect& f = edition->firstFillRect;
        getImage(f.x1, f.y1, f.x2, f.y2, backdrop);
        const Place& p = edition->placement[k];
        car.x = p.x;
        car.y = p.y;
        car.heading = p.heading;
        car.tick = 0;
        car.delay = answers.speed;
        car.nextWaypoint = 1;
        car.human = answers.playerCount >= k;
    }
}

void drawFirstPicture() {
    for (int v = 0; v < edition->viewCount; ++v) {
        const View& view = edition->views[v];
        const Car& car = world.cars[view.viewCar];
        drawView(car.x, car.y, view);
    }
    for (int i = 0; i < edition->firstSaveCount; ++i) {
        const CarSight car = sightOfCar(edition->firstSaveCars[i]);
        for (int v = 0; v < edition->viewCount; ++v) {
            const View& view = edition->views[v];
            const Car& viewer = world.cars[view.viewCar];
            carInView(CarAction::saveBackdrop, car, view, {viewer.x, viewer.y});
        }
    }
    for (int v = 0; v < edition->viewCount; ++v) {
        const View& view = edition->views[v];
        const Car& car = world.cars[view.viewCar];
        carInView(CarAction::saveBackdrop, sightOfCar(view.viewCar), view, {car.x, car.y});
    }
    setLineStyle(0, 0, 1);
}

}  // namespace

void setUpRace(const GivenAnswers& given) {
    randomize();
    randomFill();
    askQuestions(given);
    // The dialogue is all out before the race, even when no read had to wait for it.
    std::fflush(stdout);
    initGraph();
    allocateTileBuffers();
    loadPictures();
    readDefaultTrack();
    placeCars();
    readNamedTrack(answers.trackName, edition->takesStartCell, edition->viewCount, edition->views[0].rowsAbove);
    if (edition->switchesToModeZero) setGraphMode(0);
    allocatePicture(pictures.scrollBuffer, edition->scrollBufferRect);
    randomize();
    drawFirstPicture();
}

void printResults() {
    closeGraph();
    // In a terminal the graphics screen used to clear the prompts away; start the results on
    // a line of their own there. The window's text screen is clear already.
    if (!consoleAtLineStart() && stdoutIsTerminal()) consoleEndStdoutLine();
    const char* labels[4] = {" Prvni hrac : ", " Druhy hrac : ", " Pocitac    : ", " Pocitac    : "};
    for (int k = 1; k <= 4; ++k) {
        consoleWrite(labels[k - 1]);
        consoleWrite(std::to_string(world.cars[k].laps));
        consoleWriteLn();
    }
}
