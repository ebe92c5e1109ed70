// SPDX-License-Identifier: GPL-3.0-or-later
// The set-up and the results.
#include "game/game_flow.h"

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
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/pace.h"
#include "platform/random.h"

void resetGameState() {
    resetWorld();
    resetPictures();
    resetRaceLoop();
    answers = Answers{};
}

void resetProgram(const Edition& ed) {
    edition = &ed;
    resetGameState();
    resetGraphics();
    resetKeyboard();
    resetConsole();
    resetRandom();
    resetFiles();
    resetPace();
    resetBackend();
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

}  // namespace

void askQuestions() {
    ConsoleSource console;
    answers = askAnswers(*edition, console);
}

namespace {

void placeCars() {
    for (int k = 1; k <= 4; ++k) {
        Car& car = world.cars[k];
        PictureBuffer& backdrop = pictures.backdrops[k];
        allocatePicture(backdrop, edition->backdropRect);
        const ScreenRect& f = edition->firstFillRect;
        getImage(f.x1, f.y1, f.x2, f.y2, backdrop);
        car.backdrop = &backdrop;
        const CarPlace& p = edition->placement[k];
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
        const Car& car = world.cars[edition->firstSaveCars[i]];
        for (int v = 0; v < edition->viewCount; ++v) {
            const View& view = edition->views[v];
            const Car& viewer = world.cars[view.viewCar];
            carInView(saveBackdrop, car.x, car.y, viewer.x, viewer.y, view, 0, car.heading, car.heading, car.backdrop);
        }
    }
    for (int v = 0; v < edition->viewCount; ++v) {
        const View& view = edition->views[v];
        const Car& car = world.cars[view.viewCar];
        carInView(saveBackdrop, car.x, car.y, car.x, car.y, view, 0, car.heading, car.heading, car.backdrop);
    }
    setLineStyle(0, 0, 1);
}

}  // namespace

void setUpRace() {
    randomize();
    randomFill();
    askQuestions();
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
    // a line of their own there.
    if (!consoleAtLineStart() && stdoutIsTerminal()) consoleWriteLn();
    const char* labels[4] = {" Prvni hrac : ", " Druhy hrac : ", " Pocitac    : ", " Pocitac    : "};
    for (int k = 1; k <= 4; ++k) {
        consoleWrite(labels[k - 1]);
        consoleWrite(std::to_string(world.cars[k].laps));
        consoleWriteLn();
    }
}
