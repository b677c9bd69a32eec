// Binding of textures and palettes to materials by name; called by the driver's load step.
#pragma once

#include "formats/records.h"

// Hands every table texture and palette to the first material that names it, and sets texcount.
void bindtextures(tables& t);
