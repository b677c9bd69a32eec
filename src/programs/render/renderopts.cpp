// tavrik-render's options and arguments: each option sets what one viewer control would.
#include "programs/render/renderopts.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <functional>

#include "programs/shared/batch.h"

namespace tavrik::programs
{

namespace
{

// The limit of each side in readsize. The usage text and the message of --size spell out 8192
// themselves, so they must change with it.
constexpr int maxside = 8192; // pixels; a larger picture would need gigabytes in memory

// One entry per printed line, without its newline. Defaults and ranges are written out here by
// hand, so a change to renderopts' defaults or to the option tables below must be made here too.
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
    "was written, else 1. With --ds each picture written gets one line on standard output,",
    "PATH: model N 'NAME', WxH (and the frame when animations play).",
    "",
    "With --ds a MODEL may also be a member path (CONTAINER/MEMBER), and in batch use a ROM",
    "image, archive or folder, whose every model file is drawn, recursively, to",
    "FOLDER/TOP/PATH.png; no picture is written over one written before in the run (NAME-2).",
    "A model without a texture block takes its textures from its companion file, the",
    "--textures files, the texture files named as inputs, or one beside it, whichever holds",
    "the most of its names; without --anim, the animations beside it that name it play.",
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
    "                    texture transform, material colour, visibility) that apply to the",
    "                    model;",
    "                    repeatable. The first joint animation that applies plays",
    "  --joint N         with --ds: play joint animation N of those that apply, from 0 [A]",
    "  --frame N         with --ds: draw frame N, 0 or more (default 0); each animation",
    "                    shows it wrapped at its own frame count [, and .]",
    "  --frames A:B[:S]  with --ds: draw frames A to B, every S-th (default 1), one picture",
    "                    each: the picture name holds %d once, replaced by the frame number",
    "                    (with printf's flags and width too: %05d gives 00012); or into one",
    "                    animated WebP, lossless, each frame shown at its time (frame / 30 s),",
    "                    when the picture name ends in .webp",
    "  --no-anim         with --ds: play no animations found beside the model",
    "  --hide NAME       with --ds: leave out the polygons of the node or material NAME",
    "                    (its name's bytes exactly) in every model drawn that has one, and",
    "                    frame what is left; repeatable. A name that no model drawn has gets",
    "                    a warning line",
    "  --fit WHAT        with --ds: what the camera frames: 'rest', the model at rest",
    "                    (default), or 'all', the box swept over every frame of the joint",
    "                    animation played and the others, so that nothing leaves the picture",
    "  --textures FILE   with --ds: look for the textures of a model without a texture",
    "                    block in texture file FILE too; repeatable",
    "  -o, --output DIR  with --ds: draw every MODEL into folder DIR, made when missing",
    "  --jobs N          with --ds: draw N models of a batch at once (default: one per core)",
    "  --help            print this text",
    "  --version         print the program's name and version, and end",
    "Options take their value as the next argument or after '='; '--' ends the options.",
};

// Reads a whole decimal number from `lo` to `hi`, both included. `out` is set only on success, so
// a refused text leaves the default in place. `hi` must fit an int, as the 1L << 30 used by the
// callers does.
bool readint(const std::string& text, long lo, long hi, int& out)
{
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so an old ERANGE would refuse a good
    // number.
    errno = 0;
    long v = std::strtol(text.c_str(), &end, 10);
    // The first test catches text with no number, the empty one included, and the second catches
    // leftovers, as in "12px".
    if (end == text.c_str() || *end != '\0' || errno == ERANGE || v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}

bool readfloat(const std::string& text, float lo, float hi, float& out)
{
    char* end = nullptr;
    errno = 0;
    float v = std::strtof(text.c_str(), &end);
    // strtof also accepts "nan" and "inf". A NaN would pass both range tests, as every comparison
    // with it is false, so isfinite has to refuse it.
    if (end == text.c_str() || *end != '\0' || errno == ERANGE || !std::isfinite(v) || v < lo ||
        v > hi)
        return false;
    out = v;
    return true;
}

// "640x480" gives 640 by 480, and "256" a square of 256. With an 'x' both sides are needed: "640x"
// fails because readint refuses the empty text after it.
bool readsize(const std::string& s, int& width, int& height)
{
    std::size_t x = s.find('x');
    if (x == std::string::npos) {
        if (!readint(s, 1, maxside, width)) return false;
        height = width;
        return true;
    }
    return readint(s.substr(0, x), 1, maxside, width) &&
           readint(s.substr(x + 1), 1, maxside, height);
}

// A:B or A:B:S.
bool readframes(const std::string& s, renderopts& o)
{
    // For "10:40:5", `colon` is 2 and `second` is 5, which gives the first frame 10, `last` "40"
    // and the step 5.
    const std::size_t colon = s.find(':');
    if (colon == std::string::npos) return false;
    const std::size_t second = s.find(':', colon + 1);
    // Without a second colon the length computed from npos is huge, and substr cuts it at the end
    // of the text, so `last` is all that follows the first colon.
    const std::string last = s.substr(colon + 1, second - colon - 1);
    // Set here because A:B gives no step, and an earlier --frames may have left another one.
    o.framestep = 1;
    // A third colon would be left in the step's text, where readint refuses it.
    if (second != std::string::npos && !readint(s.substr(second + 1), 1, 1L << 30, o.framestep))
        return false;
    // A and B may be equal, which asks for a single frame.
    return readint(s.substr(0, colon), 0, 1L << 30, o.firstframe) &&
           readint(last, 0, 1L << 30, o.lastframe) && o.firstframe <= o.lastframe;
}

// Ignores the case of the name, so "A.PNG" matches ".png". `extension` itself must be given in
// lower case.
bool endswith(const std::string& s, const std::string& extension)
{
    if (s.size() <= extension.size()) return false; // a name before the extension
    std::string ext = s.substr(s.size() - extension.size());
    // tolower is undefined for negative values, which a plain char can hold for bytes above 127,
    // hence the cast to unsigned char.
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == extension;
}

bool endswithpng(const std::string& s)
{
    return endswith(s, ".png");
}

// Where the frame number goes in a picture name: its one '%', then printf's flags '0' and '-',
// a width of at most two digits and 'd'. Its length is 0 when the name holds no such field, or
// another '%'.
struct framefield {
    // `at` is the index of the '%', and `length` counts from it through the 'd'.
    std::size_t at = 0, length = 0;
    bool left = false, zeros = false; // the flags '-' and '0' ('-' wins, as in printf)
    int width = 0;
};
framefield fieldof(const std::string& name)
{
    const std::size_t at = name.find('%');
    // A second '%' anywhere refuses the name, so printf's "%%" for a plain percent sign is not
    // available.
    if (at == std::string::npos || name.find('%', at + 1) != std::string::npos) return {};
    // Sets only `at`; `length` stays 0 until the whole field has been recognised.
    framefield f{at};
    std::size_t end = at + 1;
    // The flags may come in any order and repeat. Zeros are used up here, so a width never starts
    // with one: "%05d" is the flag '0' and width 5, "%10d" is width 10 without a flag.
    for (; end < name.size() && (name[end] == '0' || name[end] == '-'); ++end)
        (name[end] == '-' ? f.left : f.zeros) = true;
    // `digits` keeps where the width starts, so that at most two digits are taken. "%123d" stops
    // at the '3' and fails the test for 'd' below. The width is thus 99 at most, which framename's
    // buffer relies on.
    for (const std::size_t digits = end; end < name.size() && end - digits < 2 &&
                                         std::isdigit(static_cast<unsigned char>(name[end]));
         ++end)
        f.width = 10 * f.width + (name[end] - '0');
    if (end >= name.size() || name[end] != 'd') return {};
    // For "pic%05d.png", `at` is 3 and `end` is 6, the index of the 'd', so the length is 4.
    f.length = end + 1 - at;
    return f;
}

// An option without a value: `name` is written without its dashes, and `set` stores what giving it
// means.
struct flagopt {
    const char* name;
    std::function<void(renderopts&)> set;
};
// addoptions registers every row, so a new flag needs a row here, a line in the usage text and, if
// it belongs to one view only, a test in checkds.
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
    {"no-anim", [](renderopts& o) { o.noanim = true; }},
};

// An option with one value. `set` returns false when it refuses the text, and addoptions then
// builds the error from `name` and `expects`.
struct valueopt {
    const char* name;
    const char* expects; // completes "--name needs ..."
    std::function<bool(renderopts&, const std::string&)> set;
};
// An option given once for each name, kept in `list` in the order given; an empty name is none.
std::function<bool(renderopts&, const std::string&)>
repeated(std::vector<std::string> renderopts::*list)
{
    // `list` is a pointer to a member, not to a vector, because the table is built before there is
    // a renderopts to fill. `o.*list` picks the vector of the options being parsed.
    return [list](renderopts& o, const std::string& v) {
        (o.*list).push_back(v);
        return !v.empty();
    };
}

// A setter may store something before it refuses the value, as polygon mode does. That is harmless
// only because a refused value ends the parsing with an error.
const valueopt values[] = {
    {"size", "a size of 1 to 8192 pixels, as W or WxH",
     [](renderopts& o, const std::string& v) { return readsize(v, o.width, o.height); }},
    {"model", "a model index of 0 or more",
     [](renderopts& o, const std::string& v) { return readint(v, 0, 1L << 30, o.model); }},
    {"rotx", "an angle from -360 to 360 degrees",
     [](renderopts& o, const std::string& v) { return readfloat(v, -360, 360, o.rotx); }},
    {"roty", "an angle in degrees",
     [](renderopts& o, const std::string& v) { return readfloat(v, -1e9f, 1e9f, o.roty); }},
    {"poly", "a polygon index of 0 or more",
     [](renderopts& o, const std::string& v) {
         // Giving a number is what turns the mode on, so --poly 0 differs from no --poly although
         // `poly` is 0 in both.
         o.polymode = 1;
         return readint(v, 0, 1L << 30, o.poly);
     }},
    {"vertex", "a group count of 0 or more",
     [](renderopts& o, const std::string& v) {
         o.vertexmode = 1;
         return readint(v, 0, 1L << 30, o.vertex);
     }},
    {"anim", "an animation file", repeated(&renderopts::anims)},
    {"textures", "a texture file", repeated(&renderopts::textures)},
    {"hide", "a node or material name", repeated(&renderopts::hide)},
    {"fit", "'rest' or 'all'",
     [](renderopts& o, const std::string& v) {
         // Notes that the option was given, since 'rest' leaves `fitall` at its default and
         // checkds could not tell otherwise.
         o.fitgiven = true;
         o.fitall = v == "all";
         return v == "rest" || v == "all";
     }},
    {"jobs", "a number of jobs from 1 to 1024",
     [](renderopts& o, const std::string& v) {
         // Read into an int first, as readint cannot fill the unsigned field. The lower limit of 1
         // keeps 0 free to mean that --jobs was not given.
         int jobs = 0;
         if (!readint(v, 1, 1024, jobs)) return false;
         o.jobs = static_cast<unsigned>(jobs);
         return true;
     }},
    {"joint", "a joint animation index of 0 or more",
     [](renderopts& o, const std::string& v) {
         o.jointgiven = true;
         return readint(v, 0, 1L << 30, o.joint);
     }},
    {"frame", "a frame of 0 or more",
     [](renderopts& o, const std::string& v) {
         // Frame 0 is also the default, so only this mark shows checkds that --frame was used.
         o.framegiven = true;
         return readint(v, 0, 1L << 30, o.frame);
     }},
    {"frames", "frames A:B or A:B:S, with A <= B and a step S of 1 or more",
     [](renderopts& o, const std::string& v) {
         o.sequence = true;
         return readframes(v, o);
     }},
};

// "--name needs EXPECTS, not 'VALUE'"; without the value when none was given.
commandlineerror needs(const std::string& name, const std::string& expects,
                       const std::string& value)
{
    // For "size" and the value "0" this ends in "as W or WxH, not '0'".
    return commandlineerror("--" + name + " needs " + expects +
                            (value.empty() ? "" : ", not '" + value + "'"));
}

// The options, each read as CLI11 meets it, so that the first wrong one is the one named. A
// flag gets "true" from CLI11 unless given a value; an option that is last gets "".
void addoptions(CLI::App& app, renderopts& opts, std::string& zoom)
{
    // The callbacks keep references to the table rows, which last as long as the program, and to
    // `opts` and `zoom`, which must outlive the parsing.
    for (const flagopt& f : flags)
        app.add_option_function<std::string>(
               "--" + std::string(f.name),
               [&opts, &f](const std::string& v) {
                   // Refuses a value attached with '=', as in --ds=no, which would otherwise still
                   // turn the flag on.
                   if (v != "true")
                       throw commandlineerror("--" + std::string(f.name) + " takes no value");
                   f.set(opts);
               })
            ->expected(0)
            ->trigger_on_parse();
    for (const valueopt& o : values)
        app.add_option_function<std::string>("--" + std::string(o.name),
                                             [&opts, &o](const std::string& v) {
                                                 // The empty value is tested first, so a setter sees
                                                 // only text that was really given. Allowing no value
                                                 // at all is what brings that case here, to be
                                                 // reported in this program's own words.
                                                 if (v.empty() || !o.set(opts, v))
                                                     throw needs(o.name, o.expects, v);
                                             })
            ->expected(0, 1)
            ->trigger_on_parse();
    // Registered apart from the table because it has a short form too, while a table row gives
    // only the long name.
    app.add_option_function<std::string>("-o,--output",
                                         [&opts](const std::string& v) {
                                             if (v.empty()) throw needs("output", "a folder", v);
                                             opts.output = v;
                                         })
        ->expected(0, 1)
        ->trigger_on_parse();
    // read once --ds is known: what the number means depends on it
    app.add_option_function<std::string>("--zoom",
                                         [&opts, &zoom](const std::string& v) {
                                             // Kept as text, even when empty; parserenderopts
                                             // converts it after the whole command line has been
                                             // read, so --ds may stand before or after --zoom.
                                             opts.zoomgiven = true;
                                             zoom = v;
                                         })
        ->expected(0, 1)
        ->trigger_on_parse();
}

// The options of tavrik's view that the DS view has no use for, and the ones it adds.
bool checkds(const renderopts& opts, std::string& error)
{
    // Without --ds, looks for an option that only the DS view understands. Those whose default is
    // also a valid value are recognised by their "given" marks, the others by a value that differs
    // from the default.
    if (!opts.ds) {
        // Only the first match in this order is named, whatever the order on the command line:
        // with --frame and --anim both given, the message names --anim.
        const char* option = !opts.lighting           ? "--no-lighting"
                             : !opts.anims.empty()    ? "--anim"
                             : opts.jointgiven        ? "--joint"
                             : opts.framegiven        ? "--frame"
                             : opts.sequence          ? "--frames"
                             : opts.noanim            ? "--no-anim"
                             : !opts.textures.empty() ? "--textures"
                             : !opts.hide.empty()     ? "--hide"
                             : opts.fitgiven          ? "--fit"
                             : !opts.output.empty()   ? "--output"
                             : opts.jobs              ? "--jobs"
                                                      : nullptr;
        if (option) error = std::string(option) + " applies only with --ds";
        return !option;
    }
    if (opts.framegiven && opts.sequence) {
        error = "--frame and --frames exclude each other";
        return false;
    }
    // The opposite test: options of the tavrik view that the DS view does not take.
    const char* option = opts.polymode     ? "--poly"
                         : opts.vertexmode ? "--vertex"
                         : opts.showaxes   ? "--axes"
                         : opts.dump       ? "--dump"
                                           : nullptr;
    if (option) error = std::string(option) + " does not apply with --ds";
    return !option;
}

// A picture sequence: one model file and a picture name with one "%d", or an animation.
bool checksequence(renderopts& opts, std::string& error)
{
    // Set before any check, since a .webp name needs no frame number and must not be refused for
    // lacking one.
    opts.webp = endswith(opts.out, ".webp");
    if (opts.batch || opts.files.size() > 1)
        error = "--frames draws one model file into pictures named by a name holding %d, or "
                "into one .webp animation";
    else if (opts.webp)
        return true;
    else if (fieldof(opts.out).length == 0)
        error = "with --frames the picture name must hold %d once (or with a width, %05d), for "
                "the frame number, or end in .webp: '" +
                opts.out + "'";
    else if (!endswithpng(framename(opts.out, 0)))
        error = "the picture name must end in .png (or .webp): '" + opts.out + "'";
    // The result is read from `error` itself, so it has to be empty when this is called.
    return error.empty();
}

// What the positional arguments ask for: one picture, a sequence, or a folder of them.
bool checkoutputs(std::vector<std::string> args, renderopts& opts, std::string& error)
{
    // With --output every argument is a model file, so none is taken off as the picture name and a
    // single one is enough. Without arguments it falls through to the message below.
    if (!opts.output.empty() && !args.empty()) {
        opts.batch = true;
        opts.out = opts.output;
        opts.files = args;
        if (opts.sequence) error = "--frames draws one model file, not a folder of them";
        return !opts.sequence;
    }
    if (args.size() < 2) {
        error = "a model file and a picture name (or an output folder) are needed";
        return false;
    }
    // Asked while the last argument is still in the list, as that is the one that may name a
    // folder.
    opts.batch = isbatch(args);
    opts.out = args.back();
    // `args` is a copy, so taking the last one off leaves the caller's list alone.
    args.pop_back();
    opts.files = args;
    // Before the test for a batch, because checksequence has to refuse a folder itself.
    if (opts.sequence) return checksequence(opts, error);
    if (opts.batch) return true;
    // Several files without a folder: most likely the folder is missing or misspelt, so the
    // message names the last argument.
    if (opts.files.size() > 1) {
        error = "with several model files the last argument must be an existing folder, and '" +
                opts.out + "' is none";
        return false;
    }
    if (!endswithpng(opts.out)) {
        error =
            "the picture name must end in .png (or name an existing folder): '" + opts.out + "'";
        return false;
    }
    return true;
}

} // namespace

void renderusage(std::FILE* to)
{
    // The text holds "%d" and "%05d", so each line must be passed as an argument and not as the
    // format.
    for (const char* line : usagelines)
        std::fprintf(to, "%s\n", line);
}

// Works in stages: the option callbacks fill `opts` and collect the other arguments in `args`,
// then the zoom is converted, then the options are checked against each other, and last the
// arguments are sorted into files and output. `opts` should come in with its defaults, since only
// what is given gets changed.
parseresult parserenderopts(int argc, char** argv, renderopts& opts, std::string& error)
{
    // argv[0] is the program itself, so less than two means that nothing was asked for.
    if (argc < 2) return parseresult::usage;
    CLI::App app{"", "tavrik-render"};
    std::vector<std::string> args;
    std::string zoom;
    addoptions(app, opts, zoom);
    app.add_option("FILE", args);
    // Any result other than run is handed on at once, before the checks on options that may be
    // half read.
    const parseresult r = readcommandline(app, argc, argv, error);
    if (r != parseresult::run) return r;
    // Without --zoom the empty text is not converted and `opts.zoom` keeps its default. With it,
    // an empty text is refused like a wrong one.
    if (opts.zoomgiven && !readfloat(zoom, 0, 1e9f, opts.zoom)) {
        error = needs("zoom",
                      opts.ds ? "a factor of the view's distance, 0 or more"
                              : "a camera distance of 0 or more",
                      zoom)
                    .what();
        return parseresult::fail;
    }
    // The order matters: checkoutputs acts on --output and --frames without looking at `ds`, so
    // checkds must have refused them first when --ds is missing.
    if (!checkds(opts, error) || !checkoutputs(args, opts, error)) return parseresult::fail;
    return parseresult::run;
}

std::string framename(const std::string& out, int frame)
{
    const framefield f = fieldof(out);
    // A name without a field comes back unchanged, so every frame number gives the same name.
    if (f.length == 0) return out;
    // Has to hold the widest result: a width of up to 99, or an int's own digits and sign, and the
    // closing zero.
    char number[128];
    // The '*' takes the width from the arguments; width 0 writes the bare number. '-' is tested
    // first because it wins over '0'.
    if (f.left)
        std::snprintf(number, sizeof number, "%-*d", f.width, frame);
    else if (f.zeros)
        std::snprintf(number, sizeof number, "%0*d", f.width, frame);
    else
        std::snprintf(number, sizeof number, "%*d", f.width, frame);
    // For "pic%05d.png" and frame 12 this joins "pic", "00012" and ".png".
    return out.substr(0, f.at) + number + out.substr(f.at + f.length);
}

} // namespace tavrik::programs
