// The load step: container walk, companion texture file and binding, from a file or from bytes.
#include "load/loadmodel.h"

#include "formats/container.h"
#include "formats/trace.h"
#include "load/companion.h"
#include "load/filebytes.h"
#include "texture/bind.h"

// Fills the tables from a model's bytes, asks for the companion only if that left no textures, and
// binds last, once either source has supplied them. loadmodelfile and loadmodelbytes supply the
// bytes and the lookup. A missing companion is no failure: the model just stays unbound.
bool loadmodel(bytespan model, const companionlookup& companion, tables& t)
{
    bytestream s{model};
    if (!readbmd0(s, t)) return false;
    if (!t.textures) {
        std::optional<std::vector<std::uint8_t>> bytes = companion();
        if (!bytes) {
            traceline("No texture found.");
        } else {
            bytestream c{*bytes};
            if (readbtx0(c, t) == btx0result::failed) return false;
        }
    }
    if (t.textures) bindtextures(t);
    return true;
}

bool loadmodelfile(const char* filename, tables& t)
{
    std::optional<std::vector<std::uint8_t>> bytes = readfile(filename);
    if (!bytes) {
        trace("Open file '%s' error.\n", filename);
        return false;
    }
    std::string name = filename;
    return loadmodel(
        *bytes, [&] { return findcompanion(name); }, t);
}

companionlookup givencompanion(std::optional<bytespan> companion)
{
    // The lambda keeps the span, not the bytes, so the caller's buffer must outlive the lookup. An
    // empty span still counts as a file; only nullopt means there is none.
    return [companion]() -> std::optional<std::vector<std::uint8_t>> {
        if (!companion) return std::nullopt;
        return std::vector<std::uint8_t>(companion->begin(), companion->end());
    };
}

bool loadmodelbytes(bytespan model, std::optional<bytespan> companion, tables& t)
{
    return loadmodel(model, givencompanion(companion), t);
}
