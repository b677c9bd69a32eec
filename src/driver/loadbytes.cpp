// The load step on files already in memory; used by the fuzz targets and the damaged-file tests.
#include "driver/loadbytes.h"

#include "formats/container.h"
#include "formats/trace.h"
#include "texture/bind.h"

bool loadmodelbytes(bytespan model, std::optional<bytespan> companion, tables& t)
{
    bytestream s{model};
    if (!readbmd0(s, t)) return false;
    if (!t.textures && !companion) traceline("No texture found.");
    if (!t.textures && companion) {
        bytestream c{*companion};
        if (readbtx0(c, t) == btx0result::failed) return false;
    }
    if (t.textures) bindtextures(t);
    return true;
}
