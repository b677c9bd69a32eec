// Crafted containers that make a careless reader's work explode: a name table that names one
// file many times under long paths, archives whose members share one stream, compressed levels
// nested inside one another; for the tests, the fuzz seeds and tools/measure-hostile.
#pragma once

#include <cstdint>
#include <string>

#include "filewriter.h"

// A ROM image every file number of which holds `file`, its name table `depth` folders of
// `namelen`-byte names one inside another, the deepest holding `lists` folders that each list
// the file numbers 0 to `count` - 1 (one-byte names).
bytes nametablebomb(const bytes& file, int depth, std::size_t namelen, int lists,
                    std::uint32_t count);

// An unnamed archive whose member 0 is `first` and whose `copies` members after it all lie on
// the one stored `shared`.
bytes sharedarchive(const bytes& first, const bytes& shared, std::size_t copies);

// A joint animation file of one animation `name` that LZ11 stores, padded with zeros to `size`
// bytes once decompressed: 67 KiB for 1 GiB.
bytes animationbomb(const std::string& name, std::uint32_t size);
