// A ROM image built from the real sample files at test or measuring time (never kept): their
// archives plain, compressed in each form and nested, their loose files in a named archive;
// used by the tests of the samples, the benchmark and tools/measure-containers.
#pragma once

#include <cstddef>
#include <map>
#include <string>

#include "filewriter.h"

// A ROM image of `samples` (file name to bytes; the archives show.narc and lobby.narc and any
// loose files), in copies until it holds at least `size` bytes of members, one copy at least.
// Copy K is folder cK: show.narc plain; lobby compressed 0x10 with no extension; a/0/8/1 the
// lobby archive plain, named as games name their files; pack.narc compressed 0x11, a named
// archive of the loose files (models compressed 0x30, each texture file with its extension in
// upper case) and of more/inner.narc, an archive holding show.narc. With `plainarchives` the
// archives are stored plain, as the games seen store theirs, and only the models inside
// pack.narc are compressed.
bytes samplerom(const std::map<std::string, bytes>& samples, std::size_t size,
                bool plainarchives = false);
