// tavrik-files' listing: one line per DS 3D file and archive, extraction to mirrored paths with
// no name written twice, one line per failure; the pictures are in pictures.cpp.
#include "programs/files/listing.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "core/filebytes.h"
#include "core/printable.h"
#include "core/writewhole.h"
#include "files/opencontainer.h"
#include "files/resolve.h"
#include "programs/shared/batch.h"
#include "programs/shared/batchinputs.h"
#include "programs/shared/outnames.h"
#include "programs/shared/report.h"

namespace tavrik::programs
{

using namespace files;
using core::printable;
namespace fs = std::filesystem;

namespace
{

} // namespace

// Turns a path argument into listing lines, JSON entries, extracted files or pictures. argument()
// sends a directory through folder() and anything else through resolve() to file(), which hands
// single files to list() and opens containers for walkcontainer(). For a plain listing
// walkcontainer() writes the lines itself; otherwise its items come back to list(). looked counts
// what the current argument held, while failures and stopped last across arguments; once stopped
// is set, list() does nothing more. appendline() makes the text line that both ways share.
void appendline(std::string& out, const fileinfo& f, std::string_view path)
{
    out += kindname(f.what);
    out += ' ';
    // The largest 64-bit size has 20 digits, so 24 bytes hold it with its terminator.
    char size[24];
    out.append(size, std::size_t(std::snprintf(size, sizeof size, "%llu",
                                               static_cast<unsigned long long>(f.size))));
    out += ' ';
    out += storedname(f.form);
    out += ' ';
    out += printable(path);
    out += '\n';
}

void listing::fail(const std::string& path, const std::string& what)
{
    reporter{"tavrik-files"}.report({core::severity::error, path, {}, what});
    ++failures;
}

void listing::writefailed(const std::string& path, const std::string& what,
                          const std::string& folder)
{
    // With a diagnostic from stopsrun the whole run ends; without one only this item fails and the
    // listing goes on. Either way failures grows by one.
    std::optional<core::diagnostic> why = stopsrun(folder, what);
    if (!why) return fail(path, what);
    reporter{"tavrik-files"}.report(*why);
    ++failures;
    stopped = true;
}

void listing::list(const resolved& r, const std::string& out, bool numbered)
{
    const fileinfo& f = r.file;
    if (stopped || !listed(f.what)) return;
    // Counted before any reading or writing, so an item that then fails still counts as found.
    ++looked.found;
    std::string target; // where --extract wrote it
    bool renamed = false;
    bool pictured = !images.empty() && (f.what == kind::model || f.what == kind::textures);
    if (pictured && f.size > core::maxfilesize) {
        // larger than any program loads: its pictures would take more than it can justify
        fail(r.path,
             "no pictures: larger than " + std::to_string(core::maxfilesize >> 20) + " MiB");
        // Only the pictures are dropped: extraction and the listing entry still go on.
        pictured = false;
    }
    // A plain listing does not load the file's bytes; they are read only when something is to be
    // written from them.
    if (isds(f.what) && (!extract.empty() || pictured)) {
        core::result<buffer> bytes = loadfile(f);
        if (!bytes) return fail(r.path, bytes.error().text);
        // its path below the output folder, without the '/' `out` starts with
        const std::string name =
            withfirstmodel(out, *bytes, numbered && f.what == kind::model).substr(1);
        if (!extract.empty()) {
            // claim() may give another path than the one asked for, so that no name is written
            // twice; renamed carries this to the line printed below.
            const outputnames::claimed c = extracted.claim(name, kindextension(f.what));
            target = extract + "/" + c.path;
            renamed = c.renamed;
            core::result<void> w = core::writewhole(batchpath(extract, c.path), *bytes, &inputs);
            if (!w)
                return writefailed(r.path, "cannot write " + target + ": " + w.error().text,
                                   extract);
        }
        if (pictured) pictures(r, *bytes, name);
        // stopped was false on entry and a failed write has returned already, so only pictures()
        // can have set it by here; the item then gets no entry or line.
        if (stopped) return;
    }
    if (json) {
        nlohmann::ordered_json entry = {{"kind", kindname(f.what)},
                                        {"bytes", f.size},
                                        {"stored", storedname(f.form)},
                                        {"path", r.path},
                                        {"written", nullptr}};
        // Stays null when nothing was extracted, even if pictures were made.
        if (!target.empty()) entry["written"] = target;
        files.push_back(std::move(entry));
        return;
    }
    if (!images.empty()) return;
    std::string line;
    appendline(line, f, r.path);
    // Goes in before the closing newline, which appendline has already put last.
    if (renamed) line.insert(line.size() - 1, " (written as " + printable(target) + ")");
    std::fwrite(line.data(), 1, line.size(), stdout);
}

void listing::walkcontainer(container c, const std::string& path, const std::string& out)
{
    core::diagnostics problems;
    auto walked = std::make_shared<const container>(std::move(c));
    if (extract.empty() && images.empty() && !json) {
        // lines only: made on the threads that walk the container's parts
        std::atomic<std::size_t> seen = 0, found = 0;
        walk(
            std::move(walked),
            [&](const item& it, std::string& text) {
                // Several threads may run this at once, hence the atomic counters; relaxed order
                // is enough, as only the totals are used, after walk.
                seen.fetch_add(1, std::memory_order_relaxed);
                if (!listed(it.file.what)) return;
                found.fetch_add(1, std::memory_order_relaxed);
                appendline(text, it.file, path + "/" + it.path);
            },
            [](std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); },
            problems, -1, verbose);
        looked.files += seen;
        looked.found += found;
    } else {
        resolved r; // one for every item, so that its strings keep their room
        walk(
            std::move(walked),
            [&](const item& it) {
                ++looked.files;
                if (!listed(it.file.what)) return;
                // only written files need their mirrored path
                const bool writes = !extract.empty() || !images.empty();
                const std::string target = writes ? mirrored(out, it.path, it.numbered) : "";
                r.path.assign(path).append("/").append(it.path);
                r.file = it.file;
                if (!images.empty()) { // the pictures look for palettes among its neighbours
                    // Assigned afresh, since r still holds the former item's parent.
                    r.parent.assign(path);
                    if (!it.parent.empty()) r.parent.append("/").append(it.parent);
                }
                r.in = it.in;
                r.index = it.index;
                list(r, target, it.numbered);
            },
            problems, -1, verbose);
    }
    // A problem inside the container gets the container's path put in front: game.nds and
    // data/a.narc give game.nds/data/a.narc. After a stop these are left unsaid.
    for (const core::diagnostic& p : problems)
        if (!stopped) fail(p.path.empty() ? path : path + "/" + p.path, p.text);
}

void listing::file(const resolved& r, const std::string& out, bool given, bool numbered)
{
    // An archive met in a folder is listed itself as well as its contents; one named as the
    // argument shows only its contents.
    if (r.file.what == kind::archive && !given) list(r, out, numbered);
    if (!iscontainer(r.file.what)) {
        ++looked.files;
        return list(r, out, numbered);
    }
    core::result<container> c = opencontainer(r.file);
    if (!c) return fail(r.path, c.error().text);
    walkcontainer(std::move(*c), r.path, out);
}

void listing::folder(const std::string& path, const std::string& out)
{
    walkfolder(
        path, out,
        [&](const resolved& r, const std::string& to) {
            // Added before file(), as the writes it leads to are handed inputs.
            inputs.add(r.path);
            file(r, to, false, false);
        },
        [&](const core::diagnostic& d) { fail(d.path, d.text); });
}

void listing::argument(const std::string& path)
{
    std::error_code ec;
    const std::string top = topname(path);
    const int failed = failures;
    // Reset for each argument, so that the check at the end concerns this path alone; failures
    // keeps its running total and is compared with the count taken above.
    looked = {};
    if (stopped) return;
    // With ec a failed check does not throw but counts as no directory, which leaves resolve() to
    // report the path.
    if (fs::is_directory(path, ec)) {
        folder(path, "/" + safename(top));
    } else {
        std::vector<resolved> way;
        core::result<resolved> r = resolve(path, &way);
        if (!r) {
            const core::diagnostic d = core::about(path, r.error());
            return fail(d.path, d.text);
        }
        inputs.add(way.empty() ? r->path : way.front().path);
        looked.one = !iscontainer(r->file.what);
        looked.members = r->file.what == kind::archive;
        const bool numbered = isnumbered(*r);
        file(*r, "/" + argumentname(path, *r), true, numbered);
    }
    // a path that holds nothing listed says so, unless what could not be read was said already
    if (looked.found == 0 && failures == failed) {
        reporter{"tavrik-files"}.report(nonefound(path, looked, "DS files, archives or ROM images",
                                                  "DS file, archive or ROM image"));
        ++failures;
    }
}

} // namespace tavrik::programs
