// tavrik: prints the dump of a model file and shows its first model.
#include <cstdio>
#include <optional>
#include <string>

#include "classic/listing.h"
#include "classic/loadmodel.h"
#include "programs/tavrik/args.h"
#include "programs/tavrik/startviewer.h"

namespace
{

// Flushes standard output and gives the exit status back.
int endrun(int status)
{
    std::fflush(stdout);
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace tavrik;
    std::optional<std::string> name = programs::findfilename(argc, argv, stdout);
    if (!name) return endrun(1);
    // an unknown render code waits for one character of standard input before reading gives up
    const classic::dumpto dump{stdout, [] { std::getchar(); }};
    classic::tables t;
    if (std::optional<classic::loadfault> fault = classic::loadmodelfile(name->c_str(), t, dump)) {
        if (!fault->line.empty()) core::traceline(stdout, fault->line.c_str());
        return endrun(1);
    }
    classic::listobjects(t, stdout);
    if (!classic::hasmodel(t, stdout)) return endrun(1);
    return programs::startviewer(argc, argv, t, stdout);
}
