// tavrik-textures: writes the textures of a model file as PNG images.
#include "programs/textures/exporttextures.h"

int main(int argc, char** argv)
{
    using namespace tavrik;
    return programs::exporttextures(argc, argv);
}
