// Test helpers for tavrik-render: running the built program and reading the PNGs it writes.
#pragma once

#include <string>
#include <vector>

#include "classic/records.h"
#include "support/childprocess.h"
#include "support/picture.h"

// Runs tavrik-render with `args` inside `dir`, with the environment variables `env`
// ("NAME=value") added; killed after a minute. Standard input is /dev/null, or with
// `heldinput` a pipe kept open and silent, like a terminal nobody types at.
childrun runrender(const std::vector<std::string>& args, const std::string& dir = ".",
                   const std::vector<std::string>& env = {}, bool heldinput = false);

constexpr tavrik::core::rgba cleargrey{51, 51, 51, 255}; // the viewer's clear colour, 0.2 of 255
// Pixels that are not the clear colour (alpha ignored).
std::size_t drawnpixels(const picture& p);
