// tavrik-files: lists the DS 3D files and archives inside ROM images, archives and folders,
// extracts them decompressed, writes their textures as pictures, and puts files back.
#include <malloc.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/printable.h"
#include "programs/files/listing.h"
#include "programs/files/replacing.h"
#include "programs/shared/batch.h"
#include "programs/shared/cli.h"

using namespace tavrik;

int main(int argc, char** argv)
{
    // The walk decompresses and reads archives into buffers, one after another on every core.
    // A fixed threshold keeps the allocator from raising its own after the first large buffer
    // is freed: past that, every thread's heap would keep buffers of a few MiB it no longer
    // uses, and the listing's memory would grow with the cores. Smaller buffers come from the
    // heaps, larger ones are mapped and given back at once.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    // What the heaps hold once freed is kept for the next buffers rather than given back page by
    // page, each time costing every thread a flush of its address translations.
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    CLI::App app{"Lists the DS 3D files (models, textures, animations) and archives inside ROM "
                 "images, archives and folders, one line each: KIND BYTES STORED PATH, BYTES "
                 "once decompressed, STORED plain, lz10, lz11 or rle. A PATH may name a member: "
                 "CONTAINER/MEMBER/... With --replace, writes a copy of a ROM image or archive "
                 "with members replaced instead. Exit status 0 when every PATH was read whole (or "
                 "the copy written), else 1.",
                 "tavrik-files"};
    programs::listing r;
    std::vector<std::string> paths;
    app.add_flag("--all", r.all, "also list every other member, as KIND other");
    app.add_flag("--verbose", r.verbose, programs::verbosehelp);
    app.add_option("--extract", r.extract,
                   "write every DS 3D file listed, decompressed, into this folder at its path "
                   "there, never over one written before in the run");
    app.add_option("--images", r.images,
                   "write every texture of every texture block found (in texture files and "
                   "models) as an RGBA PNG into this folder, at its file's path there plus the "
                   "texture's name, with the palette a material of a model beside it pairs it "
                   "with, else the palette of its name or its name plus _pl, else the first "
                   "that holds its colours; prints 'PNG WIDTHxHEIGHT FORMAT PALETTE HOW' per "
                   "picture (HOW: material, name or fit) instead of the listing");
    app.add_flag("--json", r.json,
                 "print what the lines say as one JSON document instead, {\"files\": [...]}, "
                 "each with its kind, bytes, stored, path and where --extract wrote it, and with "
                 "--images {\"images\": [...]}, each with its png, width, height, format, "
                 "palette and how");
    std::vector<std::string> replace;
    std::string output;
    bool force = false;
    app.add_option("--replace", replace,
                   "instead of listing, write a copy of a ROM image or archive with members "
                   "replaced: CONTAINER/MEMBER=FILE puts FILE (decompressed when it is "
                   "compressed) in the member's place, as deep inside archives as the path goes, "
                   "stored compressed again when the member was; give more than one for more "
                   "members of the same container. Prints 'replaced KIND BYTES STORED PATH: N "
                   "bytes stored, M before' per member")
        ->type_name("MEMBER=FILE");
    app.add_option("-o,--output", output,
                   "with --replace, the copy to write: another file than the container (the "
                   "original is never changed), written whole or not at all")
        ->type_name("NEW");
    app.add_flag("--force", force,
                 "with --replace, put a file in the place of a member of another kind (a "
                 "texture file over a model), which is otherwise refused");
    app.add_option("PATH", paths, "ROM images, archives, DS files, folders or member paths");
    app.final_callback([&] {
        const bool listing = !r.extract.empty() || !r.images.empty() || r.all || r.json;
        if (replace.empty() && paths.empty())
            throw programs::commandlineerror("PATH is required (--help lists the options)");
        if (replace.empty() && (!output.empty() || force))
            throw programs::commandlineerror(std::string(force ? "--force" : "-o") +
                                             " goes with --replace");
        if (!replace.empty() && output.empty())
            throw programs::commandlineerror("--replace needs -o NEW, the copy to write");
        if (!replace.empty() && (listing || !paths.empty()))
            throw programs::commandlineerror(
                "--replace writes one copy: no PATH, --all, --extract, --images or --json "
                "beside it");
    });
    if (std::optional<int> status = programs::parsecommandline(app, argc, argv)) return *status;
    if (!replace.empty()) return programs::replacemembers(replace, output, force);
    const programs::reporter lines{"tavrik-files"};
    for (const std::string& folder : {r.extract, r.images})
        if (!folder.empty() && !programs::makefolder(folder, lines)) return 1;
    for (const std::string& path : paths)
        r.argument(path);
    if (r.json) {
        // a path that is no UTF-8 keeps its other characters
        const nlohmann::ordered_json doc = r.images.empty()
                                               ? nlohmann::ordered_json{{"files", r.files}}
                                               : nlohmann::ordered_json{{"images", r.pictured}};
        std::printf("%s\n",
                    core::printablejson(
                        doc.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace))
                        .c_str());
    }
    std::fflush(stdout);
    return r.failures == 0 ? 0 : 1;
}
