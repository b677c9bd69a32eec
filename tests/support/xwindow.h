// A private X server (Xvfb) for the tests that run the real viewer, and the X tools that find,
// drive, capture and close its window.
#pragma once

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "childprocess.h"
#include "picture.h"

// A running Xvfb on a display number it chose itself; stopped when dropped.
struct xserver {
    pid_t pid = -1;
    std::string display; // ":N"
    ~xserver();
};

// Null, with `error` set, when Xvfb or one of the X tools is missing or the server does not start.
std::unique_ptr<xserver> startxserver(std::string& error);

// What a program on the server needs added to its environment: DISPLAY, and ASAN_OPTIONS
// without the leak check (Mesa's GLX driver keeps memory until it is unloaded at exit, which
// a sanitizer build's leak check would turn into exit status 1; the in-process tests check
// the drawing's leaks).
std::vector<std::string> clientenv(const xserver& x);
// Runs `program` with `args` inside `dir` on the server, standard input from /dev/null.
std::unique_ptr<child> startclient(const xserver& x, const std::string& program,
                                   const std::string& dir, const std::vector<std::string>& args);

// The id of the visible window titled exactly `title`, or "" when none appears in time.
std::string findwindow(const xserver& x, const std::string& title, double seconds);
struct geometry {
    int x = 0, y = 0, width = 0, height = 0;
};
std::optional<geometry> windowgeometry(const xserver& x, const std::string& window);
std::string windowname(const xserver& x, const std::string& window);
// Runs xdotool with the given arguments (bounded in time); false when it fails.
bool xdotool(const xserver& x, const std::string& args);
// Sends the window manager's close request (WM_DELETE_WINDOW), as a close button does.
bool closewindow(const xserver& x, const std::string& window);

// A connection of the test's own to the server, for watching windows come and go many times
// without starting a tool each time. While one is open, X errors (about a window gone
// meanwhile) are ignored instead of ending the test.
struct xconnection {
    void* display = nullptr; // Xlib's Display
    xconnection() = default;
    xconnection(const xconnection&) = delete;
    xconnection& operator=(const xconnection&) = delete;
    ~xconnection();
};
std::unique_ptr<xconnection> connectto(const xserver& x);
// The viewable windows at the top of the server's tree, and their titles.
struct titledwindow {
    unsigned long id = 0;
    std::string title;
};
std::vector<titledwindow> topwindows(xconnection& c);
// Sends `window` the window manager's close request, as closewindow does.
bool sendclose(xconnection& c, unsigned long window);

// The window's picture (xwd, then convert to PNG); empty when the capture fails.
picture capturewindow(const xserver& x, const std::string& window);
// How many pixels of the window differ from `expected` in red, green or blue (the window has no
// alpha to compare), looking again until none do or `seconds` pass: a window redraws in its
// own time.
std::size_t windowdiff(const xserver& x, const std::string& window, const picture& expected,
                       double seconds);
