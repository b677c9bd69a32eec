// The one gate to the files that hold others, the rows of kinds() with a reader (the archive and
// the ROM image): which kind a file is, and the container it holds, its bytes decompressed first
// when they are stored so. Asked by the walk, the member paths, tavrik-files and the DS
// programs' inputs.
#pragma once

#include <memory>

#include "core/result.h"
#include "files/container.h"
#include "files/peek.h"

namespace tavrik::files
{

// Whether files of kind `k` hold others.
bool iscontainer(kind k);

// `f` with its kind settled: a plain file of no known magic that a container known by its
// reader alone recognizes (a ROM image, by its header's CRC) takes that kind. A file that cannot
// be read stays as it is.
void settle(fileinfo& f);

// How the bytes of a container are held while it is read.
struct openwith {
    std::shared_ptr<spares> reuse; // buffers for what is decompressed or read, given back there
    bool whole = false;            // plain bytes in a file are read into memory first, at once
};

// The container `f` is, read by its kind's reader from its bytes: decompressed when stored so,
// with `how.whole` read into memory. An error when it is none ("neither an archive nor a ROM
// image") or cannot be read.
core::result<container> opencontainer(const fileinfo& f, const openwith& how = {});

} // namespace tavrik::files
