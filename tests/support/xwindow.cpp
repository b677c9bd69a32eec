// Xvfb and the X tools for the viewer's end-to-end tests.
#include "xwindow.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <sstream>
#include <thread>

namespace
{

using clock = std::chrono::steady_clock;
using tavrik::core::rgba;

bool onpath(const std::string& tool)
{
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs a shell command line on the server's display, killed after `seconds`; its output.
std::optional<std::string> runtool(const xserver& x, const std::string& command, int seconds = 10)
{
    // In a pipeline, DISPLAY and the timeout apply to the first command only.
    std::string line =
        "DISPLAY=" + x.display + " timeout " + std::to_string(seconds) + " " + command;
    std::FILE* p = popen(line.c_str(), "r");
    if (!p) return std::nullopt;
    std::string out;
    char chunk[65536];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, p)) > 0;)
        out.append(chunk, n);
    // Any non-zero status drops the output, including the one `timeout` gives when it ends the
    // command. For a pipeline the shell reports the status of its last command.
    if (pclose(p) != 0) return std::nullopt;
    return out;
}

} // namespace

xserver::~xserver()
{
    // A pid of -1 must not reach kill(), where it would address every process the user may signal.
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    // Waiting reaps the server, so no zombie stays behind while the tests go on.
    waitpid(pid, nullptr, 0);
}

std::unique_ptr<xserver> startxserver(std::string& error)
{
    for (const char* tool : {"Xvfb", "xdotool", "xwd", "convert"})
        if (!onpath(tool)) {
            error = std::string(tool) + " is not installed";
            return nullptr;
        }
    int fds[2];
    if (pipe(fds) != 0) {
        error = "no pipe";
        return nullptr;
    }
    pid_t pid = fork();
    // The child keeps the write end open across exec, since Xvfb is given its number through
    // -displayfd. Its standard streams go to /dev/null.
    if (pid == 0) {
        close(fds[0]);
        int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, 0);
        dup2(devnull, 1);
        dup2(devnull, 2);
        std::string fd = std::to_string(fds[1]);
        // -noreset: a server whose last client leaves resets itself, and turns away the
        // clients that connect meanwhile (an xdotool between two of a test's steps)
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
               "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
        // Reached only when exec fails. _exit skips the exit handlers and buffered output copied
        // from the test process.
        _exit(127);
    }
    // With the parent's write end closed, a server that dies early shows up as end of file instead
    // of using up the whole ten seconds.
    close(fds[1]);
    auto x = std::make_unique<xserver>();
    // Stored before the wait, so that the early return below also stops the server through the
    // destructor. After a failed fork it is -1 and the destructor does nothing.
    x->pid = pid;
    // Xvfb writes the display number it chose once it accepts connections.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    auto end = clock::now() + std::chrono::seconds(10);
    // The number is read byte by byte until the newline, end of file or the deadline: '9', '9',
    // newline becomes ":99". Polling for 100 ms at a time keeps the deadline checked.
    while (clock::now() < end && poll(&p, 1, 100) >= 0) {
        char c;
        if (!(p.revents & (POLLIN | POLLHUP))) continue;
        if (read(fds[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    close(fds[0]);
    if (number.empty()) {
        error = "Xvfb did not start";
        return nullptr;
    }
    x->display = ":" + number;
    return x;
}

std::vector<std::string> clientenv(const xserver& x)
{
    const char* asan = getenv("ASAN_OPTIONS");
    // Existing options are kept and the new one is appended after a colon: "a=1" becomes
    // "a=1:detect_leaks=0". Coming last, it overrides an earlier detect_leaks.
    std::string options = std::string(asan ? asan : "") + (asan ? ":" : "") + "detect_leaks=0";
    return {"DISPLAY=" + x.display, "ASAN_OPTIONS=" + options};
}

std::unique_ptr<child> startclient(const xserver& x, const std::string& program,
                                   const std::string& dir, const std::vector<std::string>& args)
{
    return startchild(program, args, dir, clientenv(x), childinput::devnull);
}

std::string findwindow(const xserver& x, const std::string& title, double seconds)
{
    // --sync makes xdotool wait for a match, and the timeout bounds that wait. The title is put
    // into a regular expression, so special characters in it act as such. Fractions round up, 0.5
    // to 1, because `timeout 0` would mean no limit.
    auto out = runtool(x, "xdotool search --sync --onlyvisible --name '^" + title + "$'",
                       static_cast<int>(seconds + 0.999));
    if (!out) return "";
    // If several windows match, the first one printed is used.
    return out->substr(0, out->find('\n'));
}

std::optional<geometry> windowgeometry(const xserver& x, const std::string& window)
{
    auto out = runtool(x, "xdotool getwindowgeometry --shell " + window);
    if (!out) return std::nullopt;
    geometry g;
    std::istringstream lines(*out);
    for (std::string line; std::getline(lines, line);) {
        auto eq = line.find('=');
        // The output is KEY=VALUE lines such as WIDTH=640; keys not listed below are ignored, and
        // a missing one leaves its field at 0.
        if (eq == std::string::npos) continue;
        std::string key = line.substr(0, eq);
        int value = std::atoi(line.c_str() + eq + 1);
        if (key == "X") g.x = value;
        if (key == "Y") g.y = value;
        if (key == "WIDTH") g.width = value;
        if (key == "HEIGHT") g.height = value;
    }
    return g;
}

std::string windowname(const xserver& x, const std::string& window)
{
    auto out = runtool(x, "xdotool getwindowname " + window);
    if (!out) return "";
    return out->substr(0, out->find('\n'));
}

bool xdotool(const xserver& x, const std::string& args)
{
    return runtool(x, "xdotool " + args + " 2>/dev/null").has_value();
}

namespace
{

bool sendclose(Display* d, Window w)
{
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    // Format 32 means the data is passed as longs, whatever the width of a long.
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    Status sent = XSendEvent(d, w, False, NoEventMask, &ev);
    // Xlib buffers requests; without the flush the message could wait until a later call on this
    // connection.
    XFlush(d);
    return sent != 0;
}

// The test's own connections open, while which X errors are ignored, and the handler before.
std::mutex connections;
// This count and the saved handler are guarded by `connections`, because Xlib's error handler is
// one for the whole process.
int openconnections = 0;
int (*formerhandler)(Display*, XErrorEvent*) = nullptr;

// Xlib ignores the returned value. Its default handler would print the error and exit the process.
int ignoreerror(Display*, XErrorEvent*)
{
    return 0;
}

} // namespace

bool closewindow(const xserver& x, const std::string& window)
{
    // an X error (the window gone already) does not end the test: the program's status tells
    std::unique_ptr<xconnection> c = connectto(x);
    return c && sendclose(*c, std::strtoul(window.c_str(), nullptr, 10));
}

xconnection::~xconnection()
{
    if (!display) return;
    // Closed before the handler is restored, since XCloseDisplay can still deliver errors of
    // earlier requests, and those must reach ignoreerror.
    XCloseDisplay(static_cast<Display*>(display));
    std::lock_guard<std::mutex> hold(connections);
    if (--openconnections == 0) XSetErrorHandler(formerhandler);
}

std::unique_ptr<xconnection> connectto(const xserver& x)
{
    auto c = std::make_unique<xconnection>();
    c->display = XOpenDisplay(x.display.c_str());
    if (!c->display) return nullptr;
    std::lock_guard<std::mutex> hold(connections);
    // Only the first connection swaps the handler; a second swap would save ignoreerror as the
    // former one and lose the real one. A failed open returns before counting, matching the
    // destructor's early return.
    if (openconnections++ == 0) formerhandler = XSetErrorHandler(ignoreerror);
    return c;
}

std::vector<titledwindow> topwindows(xconnection& c)
{
    Display* d = static_cast<Display*>(c.display);
    std::vector<titledwindow> found;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) return found;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes a;
        char* name = nullptr;
        // A window can vanish after the query; these calls then return 0 and it is left out.
        // Windows without a title are left out as well.
        if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable &&
            XFetchName(d, children[i], &name) && name)
            found.push_back({children[i], name});
        if (name) XFree(name);
    }
    if (children) XFree(children);
    return found;
}

bool sendclose(xconnection& c, unsigned long window)
{
    return sendclose(static_cast<Display*>(c.display), window);
}

picture capturewindow(const xserver& x, const std::string& window)
{
    auto png = runtool(x, "xwd -silent -id " + window + " | convert xwd:- png:-");
    if (!png) return {};
    // Output that is not a readable PNG gives the same 0 by 0 picture as a failed tool.
    return readpicturebytes(*png).value_or(picture{});
}

namespace
{

std::size_t differing(const picture& window, const picture& p)
{
    // Pictures of different sizes have no matching pixels to compare, so every expected pixel
    // counts as different.
    if (window.width != p.width || window.height != p.height) return p.pixels.size();
    std::size_t n = 0;
    for (std::size_t i = 0; i < p.pixels.size(); ++i) {
        const rgba& a = window.pixels[i];
        const rgba& b = p.pixels[i];
        if (a.r != b.r || a.g != b.g || a.b != b.b) ++n;
    }
    return n;
}

} // namespace

std::size_t windowdiff(const xserver& x, const std::string& window, const picture& expected,
                       double seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::size_t diff = 0;
    // The window is captured at least once, even when `seconds` is 0. The result is the count from
    // the last capture, not the lowest one seen.
    do {
        diff = differing(capturewindow(x, window), expected);
        if (diff == 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < end);
    return diff;
}
