// SPDX-License-Identifier: GPL-3.0-or-later
// A window on the test's X server closed as its close button closes it: the window manager's
// WM_DELETE_WINDOW message, which the tests' server (no window manager) never sends itself.
// Xlib is opened at run time, as the game's window does, so the tests link nothing of X.
#pragma once
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <string>

// False when no message could be sent.
inline bool closeWindow(const std::string& display, const std::string& window) {
    void* xlib = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!xlib) return false;
    const auto open = reinterpret_cast<Display* (*)(const char*)>(::dlsym(xlib, "XOpenDisplay"));
    const auto atom = reinterpret_cast<Atom (*)(Display*, const char*, Bool)>(::dlsym(xlib, "XInternAtom"));
    const auto sendEvent =
        reinterpret_cast<Status (*)(Display*, Window, Bool, long, XEvent*)>(::dlsym(xlib, "XSendEvent"));
    const auto sync = reinterpret_cast<int (*)(Display*, Bool)>(::dlsym(xlib, "XSync"));
    const auto close = reinterpret_cast<int (*)(Display*)>(::dlsym(xlib, "XCloseDisplay"));
    bool sent = false;
    Display* d = open && atom && sendEvent && sync && close ? open(display.c_str()) : nullptr;
    if (d) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = static_cast<Window>(std::stoul(window));
        e.xclient.message_type = atom(d, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(atom(d, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        sent = sendEvent(d, e.xclient.window, False, NoEventMask, &e) != 0;
        sync(d, False);
        close(d);
    }
    ::dlclose(xlib);
    return sent;
}
