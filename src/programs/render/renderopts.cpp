// tavrik-render's options and arguments: each option sets what one viewer control would.
#include "programs/render/renderopts.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <functional>

#include "programs/shared/batch.h"
#include "programs/shared/dsoptions.h"

namespace tavrik::programs
{

namespace
{

// Turns the command line into a renderopts, or into a one-line error. Each option is registered
// with a callback that checks its text and stores the value while CLI11 parses, so the first wrong
// value ends the parse. What depends on several options waits until the parse is over: the zoom
// number, the options that need or exclude --ds, and the split of the positional arguments into
// model files and output. The frame number field of a picture name is parsed by one function, used
// both to check the name and to fill the number in.
constexpr int maxside = 8192; // pixels; a larger picture would need gigabytes in memory

// Accepts the text only when all of it is one decimal number within lo to hi; otherwise out keeps
// its old value. "12" passes, while "12a" leaves end on the 'a' and an empty text leaves end at
// the start, so both are refused.
bool readint(const std::string& text, long lo, long hi, int& out)
{
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an ERANGE left from an
    // earlier call would refuse a good number.
    errno = 0;
    long v = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != '\0' || errno == ERANGE || v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}

bool readfloat(const std::string& text, float lo, float hi, float& out)
{
    char* end = nullptr;
    errno = 0;
    float v = std::strtof(text.c_str(), &end);
    // strtof also reads "inf" and "nan". A NaN compares false with both limits and would slip
    // through the range test, hence isfinite.
    if (end == text.c_str() || *end != '\0' || errno == ERANGE || !std::isfinite(v) || v < lo ||
        v > hi)
        return false;
    out = v;
    return true;
}

// "640" gives 640x640 and "640x480" gives 640x480. "640x" fails on its empty height, and
// "640x480x2" fails because the split is at the first 'x' and "480x2" is no number. The width may
// already be stored when the height is refused.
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
    const std::size_t colon = s.find(':');
    if (colon == std::string::npos) return false;
    const std::size_t second = s.find(':', colon + 1);
    // Without a second colon, second is npos and the count is far larger than the text; substr
    // cuts it to what is left. In "0:10:2" the colons are at 1 and 4, so the count is 2 and last
    // is "10".
    const std::string last = s.substr(colon + 1, second - colon - 1);
    // Set on each call, so that A:B means every frame even after an earlier --frames with a step.
    o.framestep = 1;
    if (second != std::string::npos && !readint(s.substr(second + 1), 1, 1L << 30, o.framestep))
        return false;
    // The comparison comes last because it needs both numbers read. A equal to B is allowed and
    // gives a single frame.
    return readint(s.substr(0, colon), 0, 1L << 30, o.firstframe) &&
           readint(last, 0, 1L << 30, o.lastframe) && o.firstframe <= o.lastframe;
}

// The extension must be passed in lower case, as only the name's end is lowered: "A.PNG" matches
// ".png". A bare ".png" does not.
bool endswith(const std::string& s, const std::string& extension)
{
    if (s.size() <= extension.size()) return false; // a name before the extension
    std::string ext = s.substr(s.size() - extension.size());
    // tolower is undefined for negative values other than EOF, which a plain char above 127 may
    // be; the cast to unsigned char avoids them.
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
    // at is the index of the '%', and length counts from it through the 'd'. A length of 0 is what
    // callers test for "no field".
    std::size_t at = 0, length = 0;
    bool left = false, zeros = false; // the flags '-' and '0' ('-' wins, as in printf)
    int width = 0;
};
// For "walk_%05d.png", at is 5, the '0' sets zeros, the '5' gives width 5 and the 'd' is at 8, so
// length is 8 + 1 - 5 = 4.
framefield fieldof(const std::string& name)
{
    const std::size_t at = name.find('%');
    // A second '%' anywhere disqualifies the name, so "%%d" is not read as an escaped percent
    // sign.
    if (at == std::string::npos || name.find('%', at + 1) != std::string::npos) return {};
    framefield f{at};
    std::size_t end = at + 1;
    // Flags may come in any order and repeat. Leading zeros are used up here, so the width that
    // follows starts with 1 to 9 or is absent.
    for (; end < name.size() && (name[end] == '0' || name[end] == '-'); ++end)
        (name[end] == '-' ? f.left : f.zeros) = true;
    // Two digits keep the width at 99 or less, which the fixed buffer in framename relies on. In
    // "%100d" the loop stops after "10", finds '0' where 'd' must be, and the name holds no field.
    for (const std::size_t digits = end; end < name.size() && end - digits < 2 &&
                                         std::isdigit(static_cast<unsigned char>(name[end]));
         ++end)
        f.width = 10 * f.width + (name[end] - '0');
    if (end >= name.size() || name[end] != 'd') return {};
    f.length = end + 1 - at;
    return f;
}

// "--name needs EXPECTS, not 'VALUE'"; without the value when none was given.
commandlineerror needs(const std::string& name, const std::string& expects,
                       const std::string& value)
{
    return commandlineerror("--" + name + " needs " + expects +
                            (value.empty() ? "" : ", not '" + value + "'"));
}

// A switch, read as CLI11 meets it: CLI11 gives "true" unless it was given a value.
void addswitch(CLI::App& app, const std::string& name, const std::string& help,
               std::function<void()> set)
{
    // The callback copies name and set, since it runs during the parse, after this function has
    // returned. trigger_on_parse makes it run when the option is met, not after the whole line is
    // read.
    app.add_option_function<std::string>(
           "--" + name,
           [name, set](const std::string& v) {
               if (v != "true") throw commandlineerror("--" + name + " takes no value");
               set();
           },
           help)
        ->type_name("")
        ->expected(0)
        ->trigger_on_parse();
}

// An option with a value, given as the next argument or after '=' ("" when it is last), read by
// `set` as CLI11 meets it, so that the first wrong one is the one named: a value it refuses
// ends the parse with "--NAME needs EXPECTS, not 'VALUE'".
CLI::Option* addvalue(CLI::App& app, const std::string& name, const std::string& type,
                      const std::string& help, const std::string& expects,
                      std::function<bool(const std::string&)> set)
{
    // expected(0, 1) lets an option without a value reach the callback as an empty text, so the
    // message comes from needs and not from CLI11.
    return app
        .add_option_function<std::string>(
            "--" + name,
            [name, expects, set](const std::string& v) {
                // The empty text is tested first, so set is not called with one.
                if (v.empty() || !set(v)) throw needs(name, expects, v);
            },
            help)
        ->type_name(type)
        ->expected(0, 1)
        ->trigger_on_parse();
}

// A value option given once for each name, kept in `list` in the order given; an empty name is
// none.
void addlist(CLI::App& app, const std::string& name, const std::string& type,
             const std::string& help, const std::string& expects, std::vector<std::string>& list)
{
    // The list is held by reference and must outlive the parse. The callback runs for each
    // occurrence, so repeated options add to the list.
    addvalue(app, name, type, help, expects, [&list](const std::string& v) {
        list.push_back(v);
        return true;
    });
}

const char* const description =
    "tavrik-render: draws what the tavrik viewer shows of a model file into a PNG, with no\n"
    "window and no X server; with --ds, what tavrik-view shows.\n"
    "  tavrik-render [options] MODEL OUT.png\n"
    "  tavrik-render [options] MODEL... FOLDER\n"
    "When the last argument is an existing folder, every model file before it is drawn to\n"
    "FOLDER/NAME.png (NAME: the model file's name without its extension), one progress line\n"
    "each on standard error, going on past files that fail. Otherwise exactly one model file\n"
    "and a picture name ending in .png are expected. The exit status is 0 when every picture\n"
    "was written, else 1. With --ds each picture written gets one line on standard output,\n"
    "PATH: model N 'NAME', WxH (and the frame when animations play).\n"
    "With --ds a MODEL may also be a member path (CONTAINER/MEMBER), and in batch use a ROM\n"
    "image, archive or folder, whose every model file is drawn, recursively, to\n"
    "FOLDER/TOP/PATH.png; no picture is written over one written before in the run (NAME-2).\n"
    "A model without a texture block takes its textures from its companion file, the\n"
    "--textures files, the texture files named as inputs, or one beside it, whichever holds\n"
    "the most of its names; without --anim, the animations beside it that name it play.\n"
    "The viewer control each option stands for is in brackets. Options take their value as\n"
    "the next argument or after '='; '--' ends the options.";

// Every option of tavrik-render, into `opts`; the --zoom value into `zoom`, read once --ds is
// known, since what the number means depends on it; the model files and the picture or folder
// into `args`.
void addoptions(CLI::App& app, renderopts& opts, std::string& zoom, std::vector<std::string>& args)
{
    // The callbacks below hold opts, zoom and args by reference, so all three must stay alive
    // until the parse has ended.
    app.description(description);
    addvalue(app, "size", "W[xH]",
             "picture size in pixels, 1 to 8192 (default 512x512) [window size]",
             "a size of 1 to 8192 pixels, as W or WxH",
             [&](const std::string& v) { return readsize(v, opts.width, opts.height); });
    // The upper limit of 1L << 30, which is 1073741824, fits an int, so the cast in readint loses
    // nothing. The other index options use the same limit.
    addvalue(app, "model", "N", "draw model N of the file, from 0 (default 0) [Home, End]",
             "a model index of 0 or more",
             [&](const std::string& v) { return readint(v, 0, 1L << 30, opts.model); });
    addvalue(app, "rotx", "DEG", "rotation about X in degrees, -360 to 360 (default 0) [left drag]",
             "an angle from -360 to 360 degrees",
             [&](const std::string& v) { return readfloat(v, -360, 360, opts.rotx); });
    // The limits only keep the value finite and bounded; unlike --rotx, more than a full turn is
    // accepted.
    addvalue(app, "roty", "DEG", "rotation about Y in degrees (default 0) [left drag]",
             "an angle in degrees",
             [&](const std::string& v) { return readfloat(v, -1e9f, 1e9f, opts.roty); });
    app.add_option_function<std::string>(
           "--zoom",
           [&](const std::string& v) {
               // The text is stored unread, so even an empty or wrong value passes here and is
               // refused in parserenderopts.
               opts.zoomgiven = true;
               zoom = v;
           },
           "camera distance, 0 or more (default 2.5) [right drag]")
        ->type_name("D")
        ->expected(0, 1)
        ->trigger_on_parse();
    addswitch(app, "no-textures", "draw without textures [T]", [&] { opts.texturing = 0; });
    addswitch(app, "no-colours", "draw every polygon white, without vertex colours [C]",
              [&] { opts.colouring = 0; });
    addswitch(app, "wireframe", "draw outlines, without textures [W]", [&] { opts.wireframe = 1; });
    addswitch(app, "no-culling", "draw back faces too [B]", [&] { opts.culling = 0; });
    addswitch(app, "filter", "linear texture filtering [F]", [&] { opts.filtering = 1; });
    addvalue(app, "poly", "N", "polygon mode: only polygon N of the model [P, Page Up, Page Down]",
             "a polygon index of 0 or more", [&](const std::string& v) {
                 // The mode is switched on before the number is checked. That is harmless, as a
                 // refused number ends the parse with an error.
                 opts.polymode = 1;
                 return readint(v, 0, 1L << 30, opts.poly);
             });
    addvalue(app, "vertex", "N",
             "vertex mode: each list stops after its first N + 1 groups; with --poly for one "
             "polygon only [V, F1, F2]",
             "a group count of 0 or more", [&](const std::string& v) {
                 opts.vertexmode = 1;
                 return readint(v, 0, 1L << 30, opts.vertex);
             });
    addswitch(app, "axes", "draw the axes [F5]", [&] { opts.showaxes = 1; });
    addswitch(app, "dump", "print tavrik's dump of each model file on standard error",
              [&] { opts.dump = true; });
    addswitch(app, "keep-alpha",
              "write the framebuffer's alpha (transparent background) instead of an opaque "
              "picture like the window's",
              [&] { opts.keepalpha = true; });
    // --ds may come before or after the options that depend on it, which is why checkds tests the
    // combinations after the parse and not these callbacks.
    addswitch(app, "ds",
              "draw the DS view, what tavrik-view shows: the model as the DS draws it, framed "
              "from the front and 30 degrees above. --rotx and --roty then turn it about its "
              "box's centre from that view, and --zoom is a factor of that view's distance "
              "(default 1); --poly, --vertex, --axes and --dump do not apply",
              [&] { opts.ds = true; });
    addswitch(app, "no-lighting", "with --ds: draw without the materials' lighting [L]",
              [&] { opts.lighting = 0; });
    addvalue(app, "light", "N:X,Y,Z:R,G,B",
             "with --ds: light N (0 to 3) of the DS shines in direction X,Y,Z (view space: the "
             "camera looks along negative Z) with colour R,G,B (each 0 to 31), as a game sets "
             "it; repeatable. Lights not given shine from the camera (0,0,-1) at 20,20,20, which "
             "keeps a material's colour",
             lightexpects, [&](const std::string& v) {
                 opts.lightgiven = true;
                 return readlight(v, opts.lights);
             });
    addvalue(app, "alpha0", "WHAT",
             "with --ds: what is drawn of a material at alpha 0: 'hidden', nothing, as the "
             "games draw them (default), or 'wire', its polygons' edges, the hardware's own rule",
             alphazeroexpects, [&](const std::string& v) {
                 opts.alpha0given = true;
                 return readalphazero(v, opts.alpha0);
             });
    addlist(app, "anim", "FILE",
            "with --ds: play the animations of FILE (joint, texture pattern, texture transform, "
            "material colour, visibility) that apply to the model; repeatable. The first joint "
            "animation that applies plays",
            "an animation file", opts.anims);
    addvalue(app, "joint", "N", "with --ds: play joint animation N of those that apply, from 0 [A]",
             "a joint animation index of 0 or more", [&](const std::string& v) {
                 opts.jointgiven = true;
                 return readint(v, 0, 1L << 30, opts.joint);
             });
    addvalue(app, "frame", "N",
             "with --ds: draw frame N, 0 or more (default 0); each animation shows it wrapped "
             "at its own frame count [, and .]",
             "a frame of 0 or more", [&](const std::string& v) {
                 // Frame 0 can be asked for explicitly and equals the default, so the value alone
                 // cannot show that the option was given. checkds needs this flag to tell the two
                 // apart; --joint has one for the same reason.
                 opts.framegiven = true;
                 return readint(v, 0, 1L << 30, opts.frame);
             });
    addvalue(app, "frames", "A:B[:S]",
             "with --ds: draw frames A to B, every S-th (default 1), one picture each: the "
             "picture name holds %d once, replaced by the frame number (with printf's flags and "
             "width too: %05d gives 00012); or into one animated WebP, lossless, each frame "
             "shown at its time (frame / 30 s), when the picture name ends in .webp",
             "frames A:B or A:B:S, with A <= B and a step S of 1 or more",
             [&](const std::string& v) {
                 opts.sequence = true;
                 return readframes(v, opts);
             });
    addswitch(app, "no-anim", "with --ds: play no animations found beside the model",
              [&] { opts.noanim = true; });
    addswitch(app, "verbose", std::string("with --ds: ") + verbosehelp,
              [&opts] { opts.verbose = true; });
    addlist(app, "hide", "NAME",
            "with --ds: leave out the polygons of the node or material NAME (its name's bytes "
            "exactly) in every model drawn that has one, and frame what is left; repeatable. A "
            "name that no model drawn has gets a warning line",
            "a node or material name", opts.hide);
    addvalue(app, "fit", "WHAT",
             "with --ds: what the camera frames: 'all', the box swept over every frame of the "
             "joint animation played and the others, so that nothing leaves the picture (the "
             "default with --anim, --frame or --frames), or 'rest', the model at rest (the "
             "default otherwise)",
             "'rest' or 'all'", [&](const std::string& v) {
                 opts.fitgiven = true;
                 // Any other word sets this to false, but the line below then refuses it and the
                 // parse ends.
                 opts.fitall = v == "all";
                 return v == "rest" || v == "all";
             });
    addlist(app, "textures", "FILE",
            "with --ds: look for the textures of a model without a texture block in texture "
            "file FILE too; repeatable",
            "a texture file", opts.textures);
    // Registered directly because addvalue puts "--" before one name and has no place for the
    // short form -o. The empty value is therefore refused by hand.
    app.add_option_function<std::string>(
           "-o,--output",
           [&opts](const std::string& v) {
               if (v.empty()) throw needs("output", "a folder", v);
               opts.output = v;
           },
           "with --ds: draw every MODEL into folder DIR, made when missing; a DIR ending in "
           ".png (or .webp) that is no folder names the one MODEL's picture instead")
        ->type_name("DIR")
        ->expected(0, 1)
        ->trigger_on_parse();
    addvalue(app, "jobs", "N",
             "with --ds: draw N models of a batch at once (default: one per core)",
             "a number of jobs from 1 to 1024", [&](const std::string& v) {
                 // readint writes an int, so the number goes through a local one before the cast.
                 // The minimum of 1 keeps a given value nonzero, which is how checkds recognises
                 // --jobs.
                 int jobs = 0;
                 if (!readint(v, 1, 1024, jobs)) return false;
                 opts.jobs = static_cast<unsigned>(jobs);
                 return true;
             });
    // Model files and output arrive in one list; checkoutputs decides which is which.
    app.add_option("MODEL", args, "the model files, then OUT.png or FOLDER");
}

// The options of tavrik's view that the DS view has no use for, and the ones it adds.
bool checkds(const renderopts& opts, std::string& error)
{
    if (!opts.ds) {
        // The first match in this chain is the one named, whatever the order on the command line:
        // "--jobs 2 --anim F" without --ds reports --anim.
        const char* option = !opts.lighting           ? "--no-lighting"
                             : !opts.anims.empty()    ? "--anim"
                             : opts.jointgiven        ? "--joint"
                             : opts.framegiven        ? "--frame"
                             : opts.sequence          ? "--frames"
                             : opts.noanim            ? "--no-anim"
                             : opts.verbose           ? "--verbose"
                             : !opts.textures.empty() ? "--textures"
                             : !opts.hide.empty()     ? "--hide"
                             : opts.fitgiven          ? "--fit"
                             : opts.lightgiven        ? "--light"
                             : opts.alpha0given       ? "--alpha0"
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
    // The reverse case: with --ds on, these options of the other view are refused instead of being
    // silently ignored.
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
    // Decided before the name is checked for a field, since an animation is a single file and its
    // name needs no %d.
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
    // Success is read from error itself, so it must arrive here empty.
    return error.empty();
}

// What the positional arguments ask for: one picture, a sequence, or a folder of them.
bool checkoutputs(std::vector<std::string> args, renderopts& opts, std::string& error)
{
    // -o naming a picture takes the one model file's, as the last argument would
    if (!opts.output.empty() && !args.empty() &&
        namesfile(opts.output, {".png", ".webp"}, args.size(), error)) {
        // namesfile can report a problem through error while returning true, so error is tested
        // before the name is used. It must be empty on entry.
        if (!error.empty()) return false;
        // From here on -o is treated like a last argument: the model M with -o a.png becomes the
        // list M, a.png. args is a by-value copy, so the caller's list is unchanged. Clearing
        // output keeps the folder case below from matching.
        args.push_back(opts.output);
        opts.output.clear();
    }
    // Here all positional arguments are model files, and even a single one counts as a batch.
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
    // isbatch is given the whole list, output included, so it must run before the last argument is
    // taken off.
    opts.batch = isbatch(args);
    opts.out = args.back();
    args.pop_back();
    opts.files = args;
    // Sequences leave here because their names follow other rules: .webp is allowed, and a batch
    // is an error.
    if (opts.sequence) return checksequence(opts, error);
    // The output of a batch is a folder, so the .png test further down must not see it.
    if (opts.batch) return true;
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

// Registers the options, parses, then runs the checks that need the finished options. error is
// expected to be empty on entry, since the later checks read it as their result.
parseresult parserenderopts(int argc, char** argv, renderopts& opts, std::string& error,
                            std::string* help)
{
    CLI::App app{"", "tavrik-render"};
    std::vector<std::string> args;
    std::string zoom;
    addoptions(app, opts, zoom, args);
    // with no arguments at all, the usage: the help, once the parse has added --version
    const parseresult r = readcommandline(app, argc < 2 ? 1 : argc, argv, error);
    // Filled in before any return that follows, so the caller has the help text for a usage or
    // failed result too.
    if (help) *help = app.help();
    // Without arguments the parse result is dropped; the parse was run for the help text.
    if (argc < 2) return parseresult::usage;
    if (r != parseresult::run) return r;
    // Read now that opts.ds is final, so the message fits the view even when --zoom came before
    // --ds. The range is the same for both views.
    if (opts.zoomgiven && !readfloat(zoom, 0, 1e9f, opts.zoom)) {
        error = needs("zoom",
                      opts.ds ? "a factor of the view's distance, 0 or more"
                              : "a camera distance of 0 or more",
                      zoom)
                    .what();
        return parseresult::fail;
    }
    // checkds goes first, and a failure there skips checkoutputs, so error holds one message.
    if (!checkds(opts, error) || !checkoutputs(args, opts, error)) return parseresult::fail;
    return parseresult::run;
}

// Frame 12 turns "a%05d.png" into "a00012.png", "a%4d.png" into "a  12.png" with two spaces, and
// "a%-4d.png" into "a12  .png". A name without a field comes back unchanged, so different frames
// then share it.
std::string framename(const std::string& out, int frame)
{
    const framefield f = fieldof(out);
    if (f.length == 0) return out;
    // Large enough for the widest field, 99 characters and the ending null; an int itself needs at
    // most 11. The width is passed as an argument, so text from the picture name does not become
    // part of a printf format.
    char number[128];
    if (f.left)
        std::snprintf(number, sizeof number, "%-*d", f.width, frame);
    else if (f.zeros)
        std::snprintf(number, sizeof number, "%0*d", f.width, frame);
    else
        std::snprintf(number, sizeof number, "%*d", f.width, frame);
    // Joins the text before the '%', the number, and the text after the 'd'.
    return out.substr(0, f.at) + number + out.substr(f.at + f.length);
}

} // namespace tavrik::programs
