// The load step: block walk, companion texture file and binding, from a file or from bytes.
#include "classic/loadmodel.h"

#include "classic/bind.h"
#include "core/companion.h"
#include "core/filebytes.h"

namespace tavrik::classic
{

std::optional<loadfault> loadmodel(bytespan model, const companionlookup& companion, tables& t,
                                   const dumpto& d)
{
    core::bytestream s{model};
    if (std::optional<loadfault> fault = readbmd0(s, t, d)) return fault;
    // Empty both when the model file has no TEX0 block and when that block failed to read. The
    // lookup is called only in this case, so a model with its own textures never touches a
    // companion.
    if (!t.textures) {
        std::optional<std::vector<std::uint8_t>> bytes = companion();
        if (!bytes) {
            core::traceline(d.out, "No texture found.");
        } else {
            core::bytestream c{*bytes};
            // Only a failed texture block ends the run. After notexture the table stays empty,
            // binding is skipped and the models load without textures.
            if (readbtx0(c, t, d) == btx0result::failed)
                return loadfault{stage::readtex0, "ERROR readtex0"};
        }
    }
    if (t.textures) bindtextures(t, d.out);
    return std::nullopt;
}

std::optional<loadfault> loadmodelfile(const char* filename, tables& t, const dumpto& d)
{
    core::result<std::vector<std::uint8_t>> bytes = core::readfile(filename);
    if (!bytes) return loadfault{stage::open, "Open file '" + std::string(filename) + "' error."};
    std::string name = filename;
    // The lambda holds `name` and `d` by reference, which works because loadmodel calls it, if at
    // all, before returning. The file's bytes also live only until then.
    return loadmodel(
        *bytes, [&] { return core::findcompanion(name, d.out); }, t, d);
}

std::optional<loadfault> loadmodelbytes(bytespan model, std::optional<bytespan> companion,
                                        tables& t, const dumpto& d)
{
    return loadmodel(model, core::givencompanion(companion), t, d);
}

} // namespace tavrik::classic
