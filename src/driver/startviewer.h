// Opens the viewer window, makes the textures, prints the key help and runs the main loop.
#pragma once

#include "formats/records.h"

// Returns the exit status once the main loop returns.
int startviewer(int argc, char** argv, tables& t);
