// The "BMD0" and "BTX0" containers; called by the driver's load step.
#pragma once

#include "formats/bytestream.h"
#include "formats/records.h"

#include <cstdint>
#include <vector>

// Why a container header was refused: the first of its tests that failed.
enum class headerfault {
    none,
    magic,    // not the expected four characters
    magic2,   // not the byte-order mark and version
    size,     // the size word is not the file's length
    noblocks, // a block count of zero
    table,    // a negative block count, or a block table past the end of the file
};
// The block offsets of a "BMD0" file, when its header passes every test.
headerfault readbmd0header(bytestream& s, std::vector<std::uint32_t>& offsets);

// Walks the model file's block table into `t`. False when the run must end with
// status 1; its message, if it has one, is printed.
bool readbmd0(bytestream& s, tables& t);

enum class btx0result {
    loaded,    // the texture table, texnum and palnum are set
    notexture, // a header test failed: the run goes on without textures
    failed,    // the texture block failed: "ERROR readtex0", status 1
};
btx0result readbtx0(bytestream& s, tables& t);
