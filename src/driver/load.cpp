// The stages of a run between the load step and the viewer: the listing and the model check.
#include "driver/load.h"

#include "formats/trace.h"

void listobjects(const tables& t)
{
    for (const modelinfo& model : t.models)
        for (std::size_t i = 0; i < model.objs.size(); ++i) {
            const objinfo& obj = model.objs[i];
            trace("obj %02x [parent %02x] (%9f,%9f,%9f) '%s'\n", static_cast<unsigned>(i),
                  static_cast<unsigned>(obj.parent), obj.trans[0], obj.trans[1], obj.trans[2],
                  obj.name.c_str());
        }
}

bool hasmodel(const tables& t)
{
    if (!t.models.empty()) return true;
    traceline("No model to show.");
    return false;
}

int endrun(int status)
{
    traceflush();
    return status;
}
