// The command line: the options (accepted and ignored but "--help") and the file name.
#include "programs/tavrik/args.h"

#include <cstring>

#include "core/trace.h"

namespace tavrik::programs
{

void usage(core::tracesink out)
{
    static const char* const lines[] = {
        "tavrik 2008.01.26: a dump and viewer of Nintendo DS model files",
        "tavrik is an utility to dump the contents of *.tavrik *.nsbtx files.",
        " ",
        "usage:   tavrik [options] filename.tavrik ",
        "options:",
        "         -d  --dump        dump the content of file only. ",
        "         -c  --code        dump also the code for mapping. ",
        "         -t  --texture     extract the textures, if any. ",
        "         -v  --vertex      dump also the vertex of polygons. ",
        "",
        "",
    };
    for (const char* line : lines)
        core::traceline(out, line);
}

// Takes the word without its two dashes; words other than "help" are passed over silently.
void longopt(const char* word, core::tracesink out)
{
    if (std::strcmp(word, "help") == 0) usage(out);
}

// Stops at the first word that does not start with '-', so options after the file name are not
// looked at. A lone "-" counts as an option, and an empty argument as the file name.
int parseopts(int argc, char** argv, core::tracesink out)
{
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (arg[0] != '-') return i;
        if (arg[1] == '-') longopt(arg + 2, out);
    }
    return argc;
}

std::optional<std::string> findfilename(int argc, char** argv, core::tracesink out)
{
    if (argc == 2) return std::string(argv[1]); // a lone argument is the name, even "--help"
    // Without arguments `first` becomes argc, which leads to the usage text below, as does a line
    // of options alone such as "-d -c". "--help model" prints the usage and still returns "model".
    int first = argc < 2 ? argc : parseopts(argc, argv, out);
    if (first >= argc) {
        usage(out);
        return std::nullopt;
    }
    return std::string(argv[first]);
}

} // namespace tavrik::programs
