// makeexample: writes the bundled example model to the path given (examples/example.tavrik).
#include <cstdio>

#include "example.h"

int main(int argc, char** argv)
{
    const char* path = argc > 1 ? argv[1] : "examples/example.tavrik";
    if (!writefile(path, makeexample())) {
        std::fprintf(stderr, "makeexample: cannot write '%s'\n", path);
        return 1;
    }
    return 0;
}
