// One model file to one PNG, drawn the way the viewer shows it; called by tavrik-render's
// batch loop, and stage by stage by the benchmark.
#pragma once

#include <optional>
#include <string>

#include "driver/renderopts.h"
#include "formats/records.h"
#include "texture/decode.h"

// Reads the model file exactly as tavrik does, with the object listing. None, with `error`
// set to one line, when it cannot be read or holds no model and polygon `opts` asks for.
std::optional<tables> loadforrender(const std::string& file, const renderopts& opts,
                                    std::string& error);
// In the current context: the viewer's GL state and texture pass, then the viewer state
// and the GL state of the keys as `opts` sets them.
void prepareframe(tables& t, const renderopts& opts);
// The current framebuffer, top row first; opaque unless opts.keepalpha.
image readpicture(const renderopts& opts);
// Read, draw in a fresh offscreen context, write the PNG. False with `error` set to one line.
// The trace (the dump) goes to `dump`, which may be null.
bool renderfile(const std::string& file, const std::string& png, const renderopts& opts,
                std::FILE* dump, std::string& error);
