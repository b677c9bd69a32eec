// The stages of a run before the viewer: the model file, the companion file, binding, the listing.
#include "driver/load.h"

#include "driver/companion.h"
#include "driver/filebytes.h"
#include "formats/container.h"
#include "formats/trace.h"
#include "texture/bind.h"

bool loadmodelfile(const char* filename, tables& t)
{
    std::optional<std::vector<std::uint8_t>> bytes = readfile(filename);
    if (!bytes) {
        trace("Open file '%s' error.\n", filename);
        return false;
    }
    bytestream s{*bytes};
    if (!readbmd0(s, t)) return false;
    if (!t.textures && !loadcompanion(filename, t)) return false;
    if (t.textures) bindtextures(t);
    return true;
}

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
