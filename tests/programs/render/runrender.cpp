// runrender and drawnpixels: the built tavrik-render as a child process, and its pictures.
#include "runrender.h"

using tavrik::core::rgba;

childrun runrender(const std::vector<std::string>& args, const std::string& dir,
                   const std::vector<std::string>& env, bool heldinput)
{
    return runchild(TAVRIK_RENDER, args, dir, env,
                    heldinput ? childinput::held : childinput::devnull, 60);
}

std::size_t drawnpixels(const picture& p)
{
    std::size_t n = 0;
    for (const rgba& c : p.pixels)
        if (c.r != cleargrey.r || c.g != cleargrey.g || c.b != cleargrey.b) ++n;
    return n;
}
