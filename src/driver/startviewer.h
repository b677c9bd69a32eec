// Opens the viewer window, makes the textures, prints the key help and runs the main loop;
// called by main once the dump is done.
#pragma once

#include "formats/records.h"

// Returns the exit status once the main loop returns (the window was closed).
int startviewer(int argc, char** argv, tables& t);

// The steps around the window, for a caller that has its own GL context: the GL state the
// drawing relies on, the texture pass with its "poly" lines, and the key help.
void setglstate();
void texturepass(tables& t);
void printkeyhelp();
