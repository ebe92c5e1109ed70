// SPDX-License-Identifier: GPL-3.0-or-later
// A window on SDL's dummy video driver, which needs no display: the backend runs its whole
// event and picture chain there, so the window's keys and pictures are tested anywhere.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "editions/split.h"
#include "platform/backend.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform_sdl/sdl_backend.h"
#include "platform_sdl/sdl_test_hooks.h"
#include "support/fixtures.h"

class DummyWindow : public ::testing::Test {
protected:
    void SetUp() override {
        resetForEdition(splitEdition);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        installBackend(sdlBackend);
        backendSetTitle("duorace");
        initGraph();
        ASSERT_TRUE(sdlWindowOpen());
        backendPumpEvents();
        resetKeyboard();
    }
    void TearDown() override {
        closeGraph();
        unsetenv("SDL_VIDEODRIVER");
        resetForEdition(splitEdition);
    }
};

// Every key the window received, as passes one after another would read them.
inline std::vector<std::uint8_t> drainKeyboard() {
    std::vector<std::uint8_t> codes;
    do {
        while (keyPressed()) codes.push_back(readKey());
    } while (backendDeliverKey());
    return codes;
}
