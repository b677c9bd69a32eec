// The command line of tavrik-render: the picture's size, the viewer state it is drawn with,
// the model files and where the pictures go; called by its main.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "ds/scene/records.h"
#include "programs/shared/cli.h"

namespace tavrik::programs
{

struct renderopts {
    int width = 512;
    int height = 512;
    int model = 0;          // Home / End
    float rotx = 0;         // left drag, up and down; -360..360 like the viewer keeps it
    float roty = 0;         // left drag, left and right
    float zoom = 2.5f;      // right drag; never below 0; with `ds` a factor of the default distance
    bool zoomgiven = false; // --zoom was given: under `ds` the default factor is 1
    int texturing = 1;      // T
    int colouring = 1;      // C
    int wireframe = 0;      // W
    int culling = 1;        // B
    int filtering = 0;      // F
    int polymode = 0;       // P, with `poly` as the polygon (Page Up / Page Down)
    int poly = 0;
    int vertexmode = 0; // V, with `vertex` groups beyond the first (F1 / F2)
    int vertex = 0;
    int showaxes = 0;       // F5
    bool dump = false;      // the dump of each model file on standard error
    bool keepalpha = false; // the framebuffer's alpha instead of an opaque picture
    bool ds = false;        // the DS view (tavrik-view's picture) instead of tavrik's
    int lighting = 1;       // L, in the DS view
    ds::lightset lights{};  // --light, in the DS view
    bool lightgiven = false;
    ds::alphazero alpha0 = ds::alphazero::hidden; // --alpha0, in the DS view
    bool alpha0given = false;
    std::vector<std::string> anims; // animation files played, in the DS view
    int frame = 0;                  // the frame drawn (, and .)
    bool framegiven = false;
    int joint = 0; // the joint animation played: index among those that apply (A)
    bool jointgiven = false;
    bool sequence = false;             // --frames: one picture per frame, `out` holding "%d"
                                       // (with a width, "%05d"), or with `webp` one animation
    bool webp = false;                 // --frames into one animated WebP named `out`
    int firstframe = 0, lastframe = 0; // the frames drawn, both included
    int framestep = 1;
    bool noanim = false;               // --no-anim: no animations found beside the model
    bool verbose = false;              // --verbose: a line per damaged member
    std::vector<std::string> textures; // --textures: texture files to look in, in the DS view
    std::vector<std::string> hide;     // --hide: node and material names not drawn, in the DS view
    bool fitall = false; // --fit all: frame the box swept over every frame played (without
                         // --fit, the default where animations are asked for)
    bool fitgiven = false;
    std::string output;             // -o: the output folder, made when missing
    unsigned jobs = 0;              // --jobs: models drawn at once; 0: one per core
    std::vector<std::string> files; // the model files
    std::string out;                // OUT.png for one file, else the output folder
    bool batch = false;             // `out` is a folder: one NAME.png per model file
};

// Fills `opts`; usage: no arguments at all; on fail `error` holds one line saying what is wrong.
// `help`, when given, gets the help, which --help and no arguments print.
parseresult parserenderopts(int argc, char** argv, renderopts& opts, std::string& error,
                            std::string* help = nullptr);
// The picture name of `frame` in a sequence: `out` with its "%d" replaced by the number, as
// printf writes it with the field's flags and width ("%05d": 00012).
std::string framename(const std::string& out, int frame);

} // namespace tavrik::programs
