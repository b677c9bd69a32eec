// tavrik: prints the dump of a model file and shows its first model.
#include <optional>
#include <string>

#include "driver/args.h"
#include "driver/load.h"
#include "driver/startviewer.h"

int main(int argc, char** argv)
{
    std::optional<std::string> name = findfilename(argc, argv);
    tables t;
    if (!name || !loadmodelfile(name->c_str(), t)) return endrun(1);
    listobjects(t);
    if (!hasmodel(t)) return endrun(1);
    return startviewer(argc, argv, t);
}
