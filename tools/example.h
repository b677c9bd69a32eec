// The bundled example model; written by makeexample and checked by the tests.
#pragma once

#include "writer.h"

// A small textured house on a lawn: three objects, five materials in five texel formats.
bytes makeexample();
