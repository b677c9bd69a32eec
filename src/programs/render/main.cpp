// tavrik-render: draws what the viewer shows of model files into PNGs, headless.
#include <cstdio>

#include "programs/render/renderbatch.h"
#include "programs/render/renderopts.h"
#include "programs/version.h"

int main(int argc, char** argv)
{
    using namespace tavrik::programs;
    renderopts opts;
    std::string error;
    switch (parserenderopts(argc, argv, opts, error)) {
    case parseresult::usage:
        renderusage(stdout);
        return 1;
    case parseresult::help:
        renderusage(stdout);
        return 0;
    case parseresult::version:
        std::printf("tavrik-render %s\n", version);
        return 0;
    case parseresult::fail:
        std::fprintf(stderr, "tavrik-render: %s\n", error.c_str());
        return 1;
    case parseresult::run:
        break;
    }
    return renderall(opts);
}
