// Everything a run does before the viewer: reading the model file and its companion
// texture file, binding, and the object listing.
#pragma once

#include "formats/records.h"

// Reads and binds; false when the run must end with status 1 (its message already printed).
bool loadmodelfile(const char* filename, tables& t);
void listobjects(const tables& t);
// A file without a model block has nothing to show: false, after saying so.
bool hasmodel(const tables& t);
// Flushes standard output and gives the exit status back.
int endrun(int status);
