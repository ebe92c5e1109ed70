// SPDX-License-Identifier: GPL-3.0-or-later
// Cars in every view of both programs: which cells of a view show a car and where its picture
// goes, and the backdrop that is saved and put back one pixel in from the cell's left edge.
#include <gtest/gtest.h>

#include <string>

#include "core/answers.h"
#include "display/car_drawing.h"
#include "display/pictures.h"
#include "editions/split.h"
#include "editions/wide.h"
#include "platform/graphics.h"
#include "support/fixtures.h"
#include "support/screen_model.h"

namespace {

using model::Image;

// A view as the screen shows it, written out by hand: where the cell of the view's own car
// (the anchor) starts, how wide a cell is, how many rows lie above the anchor, and how far
// into its cell a car picture starts.
struct ViewCase {
    const char* name;
    const Edition* ed;
    int view;
    int anchorLeft, anchorTop;
    int cellWidth;
    int rowsAbove;
    int pictureLeft;  // pixels from the cell's left edge
    int pixelWidth;
};

const ViewCase viewCases[] = {
    {"DuoraceLeftView", &splitEdition, 0, 160, 120, 40, 3, 5, 1},
    {"DuoraceRightView", &splitEdition, 1, 480, 120, 40, 3, 5, 1},
    {"SoloraceView", &wideEdition, 0, 320, 80, 80, 2, 15, 2},
};

class CarWindow : public ::testing::TestWithParam<ViewCase> {
protected:
    TempDir dir;
    void SetUp() override {
        const Edition& ed = *GetParam().ed;
        loadFixturePicturesFor(ed);
        for (int k = 1; k <= 4; ++k) allocatePicture(pictures.backdrops[k], ed.backdropRect);
    }
    const View& view() const { return GetParam().ed->views[GetParam().view]; }
};

std::string cellName(int dx, int dy) { return "dx " + std::to_string(dx) + ", dy " + std::to_string(dy); }

// The window is the 8 x 6 cells the view shows: columns -4..3 and rows -rowsAbove..5-rowsAbove
// around the view's car; a car anywhere else is not drawn.
TEST_P(CarWindow, DrawnOnlyInsideTheWindow) {
    const ViewCase& c = GetParam();
    int n = 0;
    for (int dx = -5; dx <= 4; ++dx)
        for (int dy = -c.rowsAbove - 1; dy <= 6 - c.rowsAbove; ++dy, ++n) {
            SCOPED_TRACE(cellName(dx, dy));
            const int set = 1 + n % 3, heading = 2 * (n % 4);
            model::fillScreenWithNoise(static_cast<unsigned>(n));
            Image expected = model::snapshot();
            carInView(CarAction::draw, {0, 50 + dx, 50 + dy, set, heading, heading, false}, view(), {50, 50});
            const bool inside = dx >= -4 && dx <= 3 && dy >= -c.rowsAbove && dy <= 5 - c.rowsAbove;
            if (inside)
                model::paintCar(expected, set, heading, c.anchorLeft + c.cellWidth * dx + c.pictureLeft,
                                c.anchorTop + 40 * dy + 5, c.pixelWidth);
            EXPECT_TRUE(model::screenShows(expected));
        }
}

// The backdrop is the cell without its leftmost column: (X + 1, Y) to (X + width - 1, Y + 39).
TEST_P(CarWindow, BackdropIsTheCellOnePixelInFromTheLeft) {
    const ViewCase& c = GetParam();
    for (int dx : {-4, 0, 3})
        for (int dy : {-c.rowsAbove, 0, 5 - c.rowsAbove}) {
            SCOPED_TRACE(cellName(dx, dy));
            const PictureBuffer& backdrop = pictures.backdrops[3];
            model::fillScreenWithNoise(1);
            const Image saved = model::snapshot();
            carInView(CarAction::saveBackdrop, {3, 30 + dx, 70 + dy, 0, 0, 0, false}, view(), {30, 70});
            EXPECT_EQ(model::capturedWidth(backdrop), c.cellWidth - 1);
            EXPECT_EQ(model::capturedHeight(backdrop), 40);
            model::fillScreenWithNoise(2);
            Image expected = model::snapshot();
            carInView(CarAction::restoreBackdrop, {3, 30 + dx, 70 + dy, 0, 0, 0, false}, view(), {30, 70});
            const int X = c.anchorLeft + c.cellWidth * dx, Y = c.anchorTop + 40 * dy;
            for (int x = X + 1; x <= X + c.cellWidth - 1; ++x)
                for (int y = Y; y <= Y + 39; ++y) expected.at(x, y) = saved.at(x, y);
            EXPECT_TRUE(model::screenShows(expected));
        }
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, CarWindow, ::testing::ValuesIn(viewCases),
                         [](const ::testing::TestParamInfo<ViewCase>& info) { return std::string(info.param.name); });

}  // namespace
