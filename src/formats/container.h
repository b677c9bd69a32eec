// The "BMD0" and "BTX0" containers; called by the driver's load step.
#pragma once

#include "formats/bytestream.h"
#include "formats/records.h"

// Walks the model file's block table into `t`. False when the run must end with
// status 1; its message, if it has one, is printed.
bool readbmd0(bytestream& s, tables& t);

enum class btx0result {
    loaded,    // the texture table, texnum and palnum are set
    notexture, // a header test failed: the run goes on without textures
    failed,    // the texture block failed: "ERROR readtex0", status 1
};
btx0result readbtx0(bytestream& s, tables& t);
