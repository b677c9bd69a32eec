// tavrik-render: draws what the viewer shows of model files into PNGs, headless.
#include <cstdio>

#include "driver/renderbatch.h"
#include "driver/renderopts.h"
#include "formats/trace.h"
#include "render/letters.h"

int main(int argc, char** argv)
{
    renderopts opts;
    std::string error;
    switch (parserenderopts(argc, argv, opts, error)) {
    case parseresult::usage:
        renderusage(stdout);
        return 1;
    case parseresult::help:
        renderusage(stdout);
        return 0;
    case parseresult::fail:
        std::fprintf(stderr, "tavrik-render: %s\n", error.c_str());
        return 1;
    case parseresult::run:
        break;
    }
    askonunknown = false;      // nobody is there to answer
    drawletter = bitmapletter; // the axis letters without GLUT
    return renderall(opts);
}
