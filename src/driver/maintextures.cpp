// tavrik-textures: writes the textures of a model file as PNG images.
#include "driver/exporttextures.h"

int main(int argc, char** argv)
{
    return exporttextures(argc, argv);
}
