// The object listing and the model check.
#include "classic/listing.h"

#include "core/printable.h"

namespace tavrik::classic
{

// Prints a line for each object of the loaded models and tells whether there is a model at all.
// Both functions only read the tables, so the load step must have filled them first. Without
// models the listing prints nothing.
void listobjects(const tables& t, core::tracesink dump)
{
    for (const modelinfo& model : t.models)
        for (std::size_t i = 0; i < model.objs.size(); ++i) {
            const objinfo& obj = model.objs[i];
            core::trace(dump, "obj %02x [parent %02x] (%9f,%9f,%9f) '%s'\n",
                        static_cast<unsigned>(i), static_cast<unsigned>(obj.parent), obj.trans[0],
                        obj.trans[1], obj.trans[2], core::printable(obj.name).c_str());
        }
}

bool hasmodel(const tables& t, core::tracesink dump)
{
    if (!t.models.empty()) return true;
    core::traceline(dump, "No model to show.");
    return false;
}

} // namespace tavrik::classic
