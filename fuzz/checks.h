// What the drawing code relies on after a good load, checked by the fuzz targets: an
// index that breaks it ends the run like a memory fault does.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "formats/records.h"

inline void fail(const char* what, int value)
{
    std::fprintf(stderr, "broken record: %s %d\n", what, value);
    std::abort();
}

inline void checkslot(const char* what, int slot)
{
    if (slot < -1 || slot >= slotcount) fail(what, slot);
}

inline void checkmodel(const modelinfo& m)
{
    for (const polyinfo& p : m.polys) {
        if (p.matid < -1 || p.matid >= static_cast<int>(m.mats.size())) fail("polygon matid", p.matid);
        checkslot("polygon slot", p.slot);
    }
    for (const objinfo& o : m.objs) {
        checkslot("object storeslot", o.storeslot);
        checkslot("object restoreslot", o.restoreslot);
    }
}
