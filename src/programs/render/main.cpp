// tavrik-render: draws what the viewer shows of model files into PNGs, headless.
#include <cstdio>

#include "programs/render/renderbatch.h"
#include "programs/render/renderopts.h"
#include "programs/shared/report.h"

// Parses the arguments into one renderopts and acts on the outcome: only parseresult::run leaves
// the switch and goes on to renderall, whose status is returned. Usage and help print the same
// text to standard output, but usage exits with 1 and help with 0.
int main(int argc, char** argv)
{
    using namespace tavrik::programs;
    renderopts opts;
    std::string error;
    std::string help;
    switch (parserenderopts(argc, argv, opts, error, &help)) {
    case parseresult::usage:
        std::fputs(help.c_str(), stdout);
        return 1;
    case parseresult::help:
        std::fputs(help.c_str(), stdout);
        return 0;
    case parseresult::version:
        std::printf("%s\n", versionline("tavrik-render").c_str());
        return 0;
    case parseresult::fail:
        reporter{"tavrik-render"}.say(error);
        return 1;
    case parseresult::run:
        break;
    }
    return renderall(opts);
}
