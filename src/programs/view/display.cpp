// holddisplay: the display opened through Xlib, as freeglut opens it.
#include "programs/view/display.h"

#include <cstdlib>

#include <X11/Xlib.h>

namespace tavrik::programs
{

// Opens an X connection into the caller's holder, whose destructor closes it only when one was
// opened, since XCloseDisplay needs a real connection.
heldisplay::~heldisplay()
{
    if (display) XCloseDisplay(static_cast<Display*>(display));
}

std::optional<std::string> holddisplay(heldisplay& held)
{
    const char* name = std::getenv("DISPLAY");
    // An empty DISPLAY counts as unset; a failed open leaves held.display null.
    if (name && *name && (held.display = XOpenDisplay(name))) return std::nullopt;
    const std::string why = name && *name ? "cannot open display '" + std::string(name) + "'"
                                          : "cannot open a display (DISPLAY is not set)";
    return why + "; tavrik-render --ds draws the same pictures to files";
}

} // namespace tavrik::programs
