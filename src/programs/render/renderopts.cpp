// tavrik-render's options and arguments: each option sets what one viewer control would.
#include "programs/render/renderopts.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace tavrik::programs
{

namespace
{

constexpr int maxside = 8192; // pixels; a larger picture would need gigabytes in memory

const char* const usagelines[] = {
    "tavrik-render: draws what the tavrik viewer shows of a model file into a PNG, with no",
    "window and no X server; with --ds, what tavrik-view shows.",
    "",
    "usage:   tavrik-render [options] MODEL OUT.png",
    "         tavrik-render [options] MODEL... FOLDER",
    "",
    "When the last argument is an existing folder, every model file before it is drawn to",
    "FOLDER/NAME.png (NAME: the model file's name without its extension), one progress line",
    "each on standard error, going on past files that fail. Otherwise exactly one model file",
    "and a picture name ending in .png are expected. The exit status is 0 when every picture",
    "was written, else 1.",
    "",
    "options (the viewer control each one stands for in brackets):",
    "  --size W[xH]      picture size in pixels, 1 to 8192 (default 512x512) [window size]",
    "  --model N         draw model N of the file, from 0 (default 0) [Home, End]",
    "  --rotx DEG        rotation about X in degrees, -360 to 360 (default 0) [left drag]",
    "  --roty DEG        rotation about Y in degrees (default 0) [left drag]",
    "  --zoom D          camera distance, 0 or more (default 2.5) [right drag]",
    "  --no-textures     draw without textures [T]",
    "  --no-colours      draw every polygon white, without vertex colours [C]",
    "  --wireframe       draw outlines, without textures [W]",
    "  --no-culling      draw back faces too [B]",
    "  --filter          linear texture filtering [F]",
    "  --poly N          polygon mode: only polygon N of the model [P, Page Up, Page Down]",
    "  --vertex N        vertex mode: each list stops after its first N + 1 groups; with",
    "                    --poly for one polygon only [V, F1, F2]",
    "  --axes            draw the axes [F5]",
    "  --dump            print tavrik's dump of each model file on standard error",
    "  --keep-alpha      write the framebuffer's alpha (transparent background) instead of",
    "                    an opaque picture like the window's",
    "  --ds              draw the DS view, what tavrik-view shows: the model as the DS draws",
    "                    it, framed from the front and 30 degrees above. --rotx and --roty",
    "                    then turn it about its box's centre from that view, and --zoom is a",
    "                    factor of that view's distance (default 1); --poly, --vertex, --axes",
    "                    and --dump do not apply",
    "  --no-lighting     with --ds: draw without the materials' lighting [L]",
    "  --anim FILE       with --ds: play the animations of FILE (joint, texture pattern,",
    "                    texture transform, material colour) that apply to the model;",
    "                    repeatable. The first joint animation that applies plays",
    "  --joint N         with --ds: play joint animation N of those that apply, from 0 [A]",
    "  --frame N         with --ds: draw frame N, 0 or more (default 0); each animation",
    "                    shows it wrapped at its own frame count [, and .]",
    "  --frames A:B[:S]  with --ds: draw frames A to B, every S-th (default 1), one picture",
    "                    each: the picture name holds %d once, replaced by the frame number",
    "  --help            print this text",
    "  --version         print the program's name and version, and end",
    "Options take their value as the next argument or after '='; '--' ends the options.",
};

bool readint(const char* text, long lo, long hi, int& out)
{
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno == ERANGE || v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}

bool readfloat(const char* text, float lo, float hi, float& out)
{
    char* end = nullptr;
    errno = 0;
    float v = std::strtof(text, &end);
    if (end == text || *end != '\0' || errno == ERANGE || !std::isfinite(v) || v < lo || v > hi)
        return false;
    out = v;
    return true;
}

bool readsize(const char* text, int& width, int& height)
{
    std::string s = text;
    std::size_t x = s.find('x');
    if (x == std::string::npos) {
        if (!readint(text, 1, maxside, width)) return false;
        height = width;
        return true;
    }
    return readint(s.substr(0, x).c_str(), 1, maxside, width) &&
           readint(s.substr(x + 1).c_str(), 1, maxside, height);
}

// A:B or A:B:S.
bool readframes(const char* text, renderopts& o)
{
    const std::string s = text;
    const std::size_t colon = s.find(':');
    if (colon == std::string::npos) return false;
    const std::size_t second = s.find(':', colon + 1);
    const std::string last = s.substr(colon + 1, second - colon - 1);
    o.framestep = 1;
    if (second != std::string::npos && !readint(s.c_str() + second + 1, 1, 1L << 30, o.framestep))
        return false;
    return readint(s.substr(0, colon).c_str(), 0, 1L << 30, o.firstframe) &&
           readint(last.c_str(), 0, 1L << 30, o.lastframe) && o.firstframe <= o.lastframe;
}

bool isfolder(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool endswithpng(const std::string& s)
{
    if (s.size() < 5) return false; // a name before the extension
    std::string ext = s.substr(s.size() - 4);
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".png";
}

struct flagopt {
    const char* name;
    std::function<void(renderopts&)> set;
};
const flagopt flags[] = {
    {"no-textures", [](renderopts& o) { o.texturing = 0; }},
    {"no-colours", [](renderopts& o) { o.colouring = 0; }},
    {"wireframe", [](renderopts& o) { o.wireframe = 1; }},
    {"no-culling", [](renderopts& o) { o.culling = 0; }},
    {"filter", [](renderopts& o) { o.filtering = 1; }},
    {"axes", [](renderopts& o) { o.showaxes = 1; }},
    {"dump", [](renderopts& o) { o.dump = true; }},
    {"keep-alpha", [](renderopts& o) { o.keepalpha = true; }},
    {"ds", [](renderopts& o) { o.ds = true; }},
    {"no-lighting", [](renderopts& o) { o.lighting = 0; }},
};

struct valueopt {
    const char* name;
    const char* expects; // completes "--name expects ..."
    std::function<bool(renderopts&, const char*)> set;
};
const valueopt values[] = {
    {"size", "a size of 1 to 8192 pixels, as W or WxH",
     [](renderopts& o, const char* v) { return readsize(v, o.width, o.height); }},
    {"model", "a model index of 0 or more",
     [](renderopts& o, const char* v) { return readint(v, 0, 1L << 30, o.model); }},
    {"rotx", "an angle from -360 to 360 degrees",
     [](renderopts& o, const char* v) { return readfloat(v, -360, 360, o.rotx); }},
    {"roty", "an angle in degrees",
     [](renderopts& o, const char* v) { return readfloat(v, -1e9f, 1e9f, o.roty); }},
    {"zoom", "a camera distance of 0 or more",
     [](renderopts& o, const char* v) {
         o.zoomgiven = true;
         return readfloat(v, 0, 1e9f, o.zoom);
     }},
    {"poly", "a polygon index of 0 or more",
     [](renderopts& o, const char* v) {
         o.polymode = 1;
         return readint(v, 0, 1L << 30, o.poly);
     }},
    {"vertex", "a group count of 0 or more",
     [](renderopts& o, const char* v) {
         o.vertexmode = 1;
         return readint(v, 0, 1L << 30, o.vertex);
     }},
    {"anim", "an animation file",
     [](renderopts& o, const char* v) {
         o.anims.push_back(v);
         return *v != '\0';
     }},
    {"joint", "a joint animation index of 0 or more",
     [](renderopts& o, const char* v) {
         o.jointgiven = true;
         return readint(v, 0, 1L << 30, o.joint);
     }},
    {"frame", "a frame of 0 or more",
     [](renderopts& o, const char* v) {
         o.framegiven = true;
         return readint(v, 0, 1L << 30, o.frame);
     }},
    {"frames", "frames A:B or A:B:S, with A <= B and a step S of 1 or more",
     [](renderopts& o, const char* v) {
         o.sequence = true;
         return readframes(v, o);
     }},
};

// One option at argv[i]; may take argv[i + 1] as its value.
bool readoption(int argc, char** argv, int& i, renderopts& opts, std::string& error)
{
    std::string word = argv[i] + 2;
    std::string value;
    std::size_t eq = word.find('=');
    bool hasvalue = eq != std::string::npos;
    if (hasvalue) {
        value = word.substr(eq + 1);
        word = word.substr(0, eq);
    }
    for (const flagopt& f : flags)
        if (word == f.name) {
            if (hasvalue) {
                error = "--" + word + " takes no value";
                return false;
            }
            f.set(opts);
            return true;
        }
    for (const valueopt& v : values)
        if (word == v.name) {
            if (!hasvalue) {
                if (i + 1 >= argc) {
                    error = "--" + word + " needs " + v.expects;
                    return false;
                }
                value = argv[++i];
            }
            if (!v.set(opts, value.c_str())) {
                error = "--" + word + " needs " + v.expects + ", not '" + value + "'";
                return false;
            }
            return true;
        }
    error = "unknown option '" + std::string(argv[i]) + "' (tavrik-render --help lists them)";
    return false;
}

// The options of tavrik's view that the DS view has no use for, and the ones it adds.
bool checkds(const renderopts& opts, std::string& error)
{
    if (!opts.ds) {
        const char* option = !opts.lighting        ? "--no-lighting"
                             : !opts.anims.empty() ? "--anim"
                             : opts.jointgiven     ? "--joint"
                             : opts.framegiven     ? "--frame"
                             : opts.sequence       ? "--frames"
                                                   : nullptr;
        if (option) error = std::string(option) + " applies only with --ds";
        return !option;
    }
    if (opts.framegiven && opts.sequence) {
        error = "--frame and --frames exclude each other";
        return false;
    }
    const char* option = opts.polymode     ? "--poly"
                         : opts.vertexmode ? "--vertex"
                         : opts.showaxes   ? "--axes"
                         : opts.dump       ? "--dump"
                                           : nullptr;
    if (option) error = std::string(option) + " does not apply with --ds";
    return !option;
}

// A picture sequence: one model file and a picture name with one "%d".
bool checksequence(const renderopts& opts, std::string& error)
{
    const std::size_t at = opts.out.find("%d");
    if (opts.batch || opts.files.size() > 1)
        error = "--frames draws one model file into pictures named by a name holding %d";
    else if (at == std::string::npos || opts.out.find("%d", at + 2) != std::string::npos)
        error = "with --frames the picture name must hold %d once, for the frame number: '" +
                opts.out + "'";
    else if (!endswithpng(framename(opts.out, 0)))
        error = "the picture name must end in .png: '" + opts.out + "'";
    return error.empty();
}

} // namespace

void renderusage(std::FILE* to)
{
    for (const char* line : usagelines)
        std::fprintf(to, "%s\n", line);
}

parseresult parserenderopts(int argc, char** argv, renderopts& opts, std::string& error)
{
    if (argc < 2) return parseresult::usage;
    std::vector<std::string> args;
    bool optionsended = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (optionsended || arg[0] != '-' || arg[1] == '\0') {
            args.push_back(arg);
        } else if (std::strcmp(arg, "--") == 0) {
            optionsended = true;
        } else if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            return parseresult::help;
        } else if (std::strcmp(arg, "--version") == 0) {
            return parseresult::version;
        } else if (arg[1] != '-') {
            error = "unknown option '" + std::string(arg) + "' (tavrik-render --help lists them)";
            return parseresult::fail;
        } else if (!readoption(argc, argv, i, opts, error)) {
            return parseresult::fail;
        }
    }
    if (!checkds(opts, error)) return parseresult::fail;
    if (args.size() < 2) {
        error = "a model file and a picture name (or an output folder) are needed";
        return parseresult::fail;
    }
    opts.out = args.back();
    args.pop_back();
    opts.files = args;
    opts.batch = isfolder(opts.out);
    if (opts.sequence) return checksequence(opts, error) ? parseresult::run : parseresult::fail;
    if (opts.batch) return parseresult::run;
    if (opts.files.size() > 1) {
        error = "with several model files the last argument must be an existing folder, and '" +
                opts.out + "' is none";
        return parseresult::fail;
    }
    if (!endswithpng(opts.out)) {
        error =
            "the picture name must end in .png (or name an existing folder): '" + opts.out + "'";
        return parseresult::fail;
    }
    return parseresult::run;
}

std::string pngname(const std::string& modelfile)
{
    std::size_t slash = modelfile.find_last_of('/');
    std::string name = slash == std::string::npos ? modelfile : modelfile.substr(slash + 1);
    std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) name = name.substr(0, dot);
    return name + ".png";
}

std::string framename(const std::string& out, int frame)
{
    std::string name = out;
    const std::size_t at = name.find("%d");
    if (at != std::string::npos) name.replace(at, 2, std::to_string(frame));
    return name;
}

} // namespace tavrik::programs
