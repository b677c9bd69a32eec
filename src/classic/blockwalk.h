// The classic block walk: the model file's blocks and the companion texture file's header,
// with their dump lines; called by the load step.
#pragma once

#include <optional>
#include <string>

#include "classic/dumpto.h"
#include "classic/records.h"
#include "core/bytestream.h"

namespace tavrik::classic
{

// The stage at which reading ends a run, with the line that tavrik prints for it (empty where it
// prints none); the program prints the line.
enum class stage {
    open,     // "Open file '%s' error."
    header,   // a header test: "DEBUG: file is not BMD0." and the like
    blocks,   // the block table or a block's tag cannot be read: no line
    readmdl0, // "ERROR readmdl0"
    unknown,  // "Unknown ID %c%c%c%c is not supported"
    readtex0, // the companion file's texture block: "ERROR readtex0"
};
struct loadfault {
    stage at = stage::blocks;
    std::string line;
};

// Walks the model file's block table into `t`, its dump into `d`. A fault ends the run with
// status 1; a damaged texture block does not (its "ERROR readtex0" line is in the dump).
std::optional<loadfault> readbmd0(core::bytestream& s, tables& t, const dumpto& d);

enum class btx0result {
    loaded,    // the texture table, texnum and palnum are set
    notexture, // a header test failed, its line in the dump: the run goes on without textures
    failed,    // the texture block failed: "ERROR readtex0", status 1
};
btx0result readbtx0(core::bytestream& s, tables& t, const dumpto& d);

} // namespace tavrik::classic
