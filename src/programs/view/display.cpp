// nodisplay: opens and closes the display through Xlib, which freeglut opens it with too.
#include "programs/view/display.h"

#include <cstdlib>

#include <X11/Xlib.h>

namespace tavrik::programs
{

std::optional<std::string> nodisplay()
{
    const char* name = std::getenv("DISPLAY");
    if (name && *name) {
        if (Display* d = XOpenDisplay(name)) {
            XCloseDisplay(d);
            return std::nullopt;
        }
    }
    const std::string why = name && *name ? "cannot open display '" + std::string(name) + "'"
                                          : "cannot open a display (DISPLAY is not set)";
    return why + "; tavrik-render --ds draws the same pictures to files";
}

} // namespace tavrik::programs
