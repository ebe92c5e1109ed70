// SPDX-License-Identifier: GPL-3.0-or-later
// The window's keys and gamepads: SDL events turned into PC keyboard codes that wait in the
// backend and reach the keyboard buffer one key a pass.
#include <SDL2/SDL.h>

#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/typed_keys.h"
#include "platform/window_console.h"
#include "platform_sdl/sdl_state.h"

namespace {

// A held key repeats at the PC keyboard's rate (platform/typed_keys.h), whatever the desktop's
// own repeat is set to. Only the key pressed last repeats, as on the PC.
constexpr Uint32 keyRepeatDelayMs = typematicDelayMs;
constexpr Uint32 keyRepeatIntervalMs = typematicIntervalMs;

struct HeldKey {
    SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN;
    std::vector<std::uint8_t> codes;  // what each repeat types; a text key's come with its text
    bool textKey = false;             // its codes come from the text event after the key event
    Uint32 nextRepeatMs = 0;
};

HeldKey held;
// The desktop's repeat of a text key also comes as a text event, right after its key event.
bool dropNextText = false;

void holdKey(SDL_Scancode sc, std::vector<std::uint8_t> codes) {
    held = HeldKey{};
    held.scancode = sc;
    held.textKey = codes.empty();
    held.codes = std::move(codes);
    held.nextRepeatMs = SDL_GetTicks() + keyRepeatDelayMs;
}

void releaseKey(SDL_Scancode sc) {
    if (sc == held.scancode) held = HeldKey{};
}

void repeatHeldKey() {
    if (held.scancode == SDL_SCANCODE_UNKNOWN || held.codes.empty()) return;
    const Uint32 now = SDL_GetTicks();
    if (static_cast<Sint32>(now - held.nextRepeatMs) < 0) return;
    typeCodes(sdl.typed, held.codes);
    // A pump that comes late gives one repeat, never a burst.
    held.nextRepeatMs += keyRepeatIntervalMs;
    if (static_cast<Sint32>(now - held.nextRepeatMs) >= 0) held.nextRepeatMs = now + keyRepeatIntervalMs;
}

void type(SDL_Scancode sc, std::vector<std::uint8_t> codes) {
    typeKey(sdl.typed, codes);
    holdKey(sc, std::move(codes));
}

void requestQuit() {
    forgetTypedKeys(sdl.typed);
    held = HeldKey{};
    keyboardRequestQuit();
}

// PC scan codes of the extended keys, which reach the game as 0 followed by the code.
int extendedScanCode(SDL_Scancode sc, Uint16 mod) {
    switch (sc) {
        case SDL_SCANCODE_UP: return 72;
        case SDL_SCANCODE_DOWN: return 80;
        case SDL_SCANCODE_LEFT: return 75;
        case SDL_SCANCODE_RIGHT: return 77;
        case SDL_SCANCODE_HOME: return 71;
        case SDL_SCANCODE_END: return 79;
        case SDL_SCANCODE_PAGEUP: return 73;
        case SDL_SCANCODE_PAGEDOWN: return 81;
        case SDL_SCANCODE_INSERT: return 82;
        case SDL_SCANCODE_DELETE: return 83;
        default: break;
    }
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F10) return 59 + (sc - SDL_SCANCODE_F1);
    // The keypad moves the cursor while Num Lock is off; with it on, its digits come as text.
    if ((mod & KMOD_NUM) == 0) {
        switch (sc) {
            case SDL_SCANCODE_KP_8: return 72;
            case SDL_SCANCODE_KP_2: return 80;
            case SDL_SCANCODE_KP_4: return 75;
            case SDL_SCANCODE_KP_6: return 77;
            case SDL_SCANCODE_KP_7: return 71;
            case SDL_SCANCODE_KP_1: return 79;
            case SDL_SCANCODE_KP_9: return 73;
            case SDL_SCANCODE_KP_3: return 81;
            case SDL_SCANCODE_KP_0: return 82;
            case SDL_SCANCODE_KP_PERIOD: return 83;
            default: break;
        }
    }
    return -1;
}

void onKeyDown(const SDL_KeyboardEvent& key) {
    const SDL_Scancode sc = key.keysym.scancode;
    const Uint16 mod = key.keysym.mod;
    const bool enter = sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER;
    // The window's own keys never reach the game.
    if ((enter && (mod & KMOD_ALT) != 0) || sc == SDL_SCANCODE_F11) {
        if (!key.repeat) sdlToggleFullscreen();
        return;
    }
    if (sc == SDL_SCANCODE_F12) {
        if (!key.repeat) sdlTakeScreenshot();
        return;
    }
    // In the race in full screen Tab is the window's: it hides and shows the laps' strip.
    if (sc == SDL_SCANCODE_TAB && sdl.fullscreen && screen.graphicsOn) {
        if (!key.repeat) sdlToggleStandingStrip();
        return;
    }
    // The desktop's repeats are dropped: the held key repeats at the PC's rate (repeatHeldKey).
    if (key.repeat) {
        dropNextText = held.textKey && sc == held.scancode;
        return;
    }
    dropNextText = false;
    // Printable characters arrive as text events, with the case and layout typed.
    switch (sc) {
        case SDL_SCANCODE_ESCAPE: type(sc, {27}); return;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER: type(sc, {13}); return;
        case SDL_SCANCODE_BACKSPACE: type(sc, {8}); return;
        case SDL_SCANCODE_TAB:
            if ((mod & KMOD_SHIFT) != 0) {
                type(sc, {0, 15});
            } else {
                type(sc, {9});
            }
            return;
        default: break;
    }
    const int ext = extendedScanCode(sc, mod);
    if (ext >= 0) {
        type(sc, {0, static_cast<std::uint8_t>(ext)});
    } else {
        // A key of text (or of nothing): its text event, if any, says what it types.
        holdKey(sc, {});
    }
}

void onText(const char* text) {
    if (dropNextText) {
        dropNextText = false;
        return;
    }
    std::vector<std::uint8_t> codes;
    for (const char* p = text; *p; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c >= 32 && c <= 126) {
            typeKey(sdl.typed, {c});
            codes.push_back(c);
        }
    }
    if (held.textKey && held.codes.empty()) held.codes = std::move(codes);
}

Pad* padById(SDL_JoystickID id) {
    for (Pad& p : sdl.pads)
        if (p.controller && p.id == id) return &p;
    return nullptr;
}

int slotOf(const Pad& pad) { return static_cast<int>(&pad - sdl.pads.data()); }

void updatePad(Pad& pad) {
    std::vector<std::uint8_t> codes;
    padUpdate(pad.tracker, slotOf(pad), pad.state, SDL_GetTicks(), codes);
    // While the text screen shows, a pad answers the dialogue too.
    PadState dialogue = pad.state;
    if (screen.graphicsOn) dialogue.dpadUp = dialogue.dpadDown = dialogue.south = false;
    // R only answers the keys line after the results: in an answer being typed it would be a letter.
    if (screen.graphicsOn || !windowConsoleAsksKey()) dialogue.west = false;
    padDialogueUpdate(pad.tracker, dialogue, codes);
    typeCodes(sdl.typed, codes);
}

// A new pad takes the first free slot, so pads that stay keep their cars.
void openPad(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    if (padById(id)) return;
    for (Pad& p : sdl.pads) {
        if (p.controller) continue;
        p = Pad{};
        p.controller = SDL_GameControllerOpen(deviceIndex);
        if (p.controller) p.id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(p.controller));
        return;
    }
}

void closePad(Pad& pad) {
    if (pad.controller) SDL_GameControllerClose(pad.controller);
    pad = Pad{};
}

// A pad whose release the window will not hear (it lost the focus) must not steer on.
void releasePads() {
    for (Pad& p : sdl.pads) {
        if (!p.controller) continue;
        p.state = PadState{};
        updatePad(p);
    }
}

void onPadButton(const SDL_ControllerButtonEvent& e) {
    Pad* pad = padById(e.which);
    if (!pad) return;
    const bool down = e.state == SDL_PRESSED;
    switch (e.button) {
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: pad->state.dpadLeft = down; break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: pad->state.dpadRight = down; break;
        case SDL_CONTROLLER_BUTTON_BACK: pad->state.back = down; break;
        case SDL_CONTROLLER_BUTTON_START: pad->state.start = down; break;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: pad->state.dpadUp = down; break;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: pad->state.dpadDown = down; break;
        case SDL_CONTROLLER_BUTTON_A: pad->state.south = down; break;
        case SDL_CONTROLLER_BUTTON_X: pad->state.west = down; break;
        default: return;
    }
    updatePad(*pad);
}

void onPadAxis(const SDL_ControllerAxisEvent& e) {
    if (e.axis != SDL_CONTROLLER_AXIS_LEFTX) return;
    Pad* pad = padById(e.which);
    if (!pad) return;
    pad->state.stickX = e.value;
    updatePad(*pad);
}

void onWindowEvent(const SDL_WindowEvent& e) {
    switch (e.event) {
        case SDL_WINDOWEVENT_CLOSE: requestQuit(); break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // A key whose release the window will not hear must not repeat on.
            held = HeldKey{};
            releasePads();
            break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESTORED: sdl.mustPresent = true; break;
        default: break;
    }
}

void handleEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT: requestQuit(); break;
        case SDL_WINDOWEVENT: onWindowEvent(e.window); break;
        case SDL_KEYDOWN: onKeyDown(e.key); break;
        case SDL_KEYUP: releaseKey(e.key.keysym.scancode); break;
        case SDL_TEXTINPUT: onText(e.text.text); break;
        case SDL_CONTROLLERDEVICEADDED: openPad(e.cdevice.which); break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (Pad* p = padById(e.cdevice.which)) closePad(*p);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: onPadButton(e.cbutton); break;
        case SDL_CONTROLLERAXISMOTION: onPadAxis(e.caxis); break;
        case SDL_RENDER_TARGETS_RESET: sdl.mustPresent = true; break;
        case SDL_RENDER_DEVICE_RESET:
            sdlDestroyTextures();
            sdl.mustPresent = true;
            break;
        default: break;
    }
}

// After the events: a held key and held pad directions repeat, and a title message runs out.
void afterEvents() {
    repeatHeldKey();
    for (Pad& p : sdl.pads)
        if (p.controller) updatePad(p);
    sdlExpireMessage();
}

}  // namespace

void sdlClosePads() {
    for (Pad& p : sdl.pads) closePad(p);
}

void sdlForgetTypedKeys() {
    forgetTypedKeys(sdl.typed);
    held = HeldKey{};
}

void sdlPumpEvents() {
    if (!sdl.window) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) handleEvent(e);
    afterEvents();
}

bool sdlWaitEvents(int ms) {
    if (!sdl.window) return false;
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, ms)) handleEvent(e);
    sdlPumpEvents();
    sdlDeliverKey();
    return true;
}

bool sdlDeliverKey() { return deliverTypedKey(sdl.typed); }
