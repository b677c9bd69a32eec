// Shared by the fuzz targets: the input layout of a model file with its companion file,
// and what the drawing code relies on after a good load (a broken index ends the run
// like a memory fault does).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "classic/loadmodel.h"
#include "classic/records.h"
#include "core/trace.h"

inline void fail(const char* what, int value)
{
    std::fprintf(stderr, "broken record: %s %d\n", what, value);
    std::abort();
}

inline void checkslot(const char* what, int slot)
{
    if (slot < -1 || slot >= tavrik::core::slotcount) fail(what, slot);
}

inline void checkmodel(const tavrik::classic::modelinfo& m)
{
    for (const tavrik::classic::polyinfo& p : m.polys) {
        if (p.matid < -1 || p.matid >= static_cast<int>(m.mats.size()))
            fail("polygon matid", p.matid);
        checkslot("polygon slot", p.slot);
    }
    for (const tavrik::core::matinfo& mat : m.mats) {
        // what binding hands over is whole: the texels, index words and colours it counts
        if (mat.texdata.size() != mat.texsize) fail("texel bytes", int(mat.texdata.size()));
        if (mat.format == 5 && mat.spdata.size() != mat.texsize / 2)
            fail("index bytes", int(mat.spdata.size()));
        if (mat.paldata.size() != mat.palsize / 2) fail("palette colours", int(mat.paldata.size()));
    }
    for (const tavrik::classic::objinfo& o : m.objs) {
        checkslot("object storeslot", o.storeslot);
        checkslot("object restoreslot", o.restoreslot);
    }
}

// Input: a 4-byte little-endian length n, then n bytes of model file, then the companion
// texture file (read only when the model file yields no texture table). Loads it as a run
// does, silently; false when the run would end there.
inline bool loadinput(const std::uint8_t* data, std::size_t size, tavrik::classic::tables& t)
{
    if (size < 4) return false;
    std::size_t n =
        data[0] | data[1] << 8 | data[2] << 16 | static_cast<std::size_t>(data[3]) << 24;
    tavrik::core::bytespan rest{data + 4, size - 4};
    n = std::min(n, rest.size());
    if (tavrik::classic::loadmodelbytes(rest.first(n), rest.subspan(n), t, {})) return false;
    for (const tavrik::classic::modelinfo& m : t.models)
        checkmodel(m);
    return true;
}
