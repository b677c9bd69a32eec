// The replacement run: parsing each MEMBER=FILE, refusing an output that is one of the inputs,
// writing through a temporary file, and the lines.
#include "programs/files/replacing.h"

#include <sys/stat.h>

#include <csignal>
#include <cstdio>

#include "core/printable.h"
#include "core/writewhole.h"
#include "files/replace.h"
#include "programs/shared/report.h"

namespace tavrik::programs
{

using namespace files;

namespace
{

bool regularfile(const std::string& path)
{
    struct stat st {
    };
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// MEMBER=FILE split at the '=' after which a file is named, when a member path comes before
// it; else at the first '=' that follows a member path; else none.
std::optional<replacement> readpair(const std::string& given)
{
    std::optional<replacement> fallback;
    for (std::size_t eq = given.find('='); eq != std::string::npos; eq = given.find('=', eq + 1)) {
        replacement r{given.substr(0, eq), given.substr(eq + 1)};
        if (r.member.empty() || r.file.empty() || !memberpath(r.member)) continue;
        if (regularfile(r.file)) return r;
        if (!fallback) fallback = r;
    }
    return fallback;
}

std::string number(std::uint64_t n)
{
    return std::to_string(n);
}

} // namespace

int replacemembers(const std::vector<std::string>& pairs, const std::string& output, bool force)
{
    const reporter r{"tavrik-files"};
    // a write past the file size limit fails with its reason, rather than ending the run
    std::signal(SIGXFSZ, SIG_IGN);
    std::vector<replacement> list;
    for (const std::string& given : pairs) {
        std::optional<replacement> one = readpair(given);
        if (!one) {
            r.say("--replace " + given +
                  ": not CONTAINER/MEMBER=FILE, a member of a ROM image or archive on disk and "
                  "the file to put in its place");
            return 1;
        }
        list.push_back(std::move(*one));
    }
    core::result<replaceplan> plan = planreplace(list, force);
    if (!plan) {
        r.report(plan.error());
        return 1;
    }
    struct stat out {
    };
    if (::stat(output.c_str(), &out) == 0) {
        if (S_ISDIR(out.st_mode)) {
            r.report({core::severity::error, output, {}, "is a folder"});
            return 1;
        }
        for (const std::string& input : plan->inputs) {
            struct stat in {
            };
            if (::stat(input.c_str(), &in) == 0 && in.st_dev == out.st_dev &&
                in.st_ino == out.st_ino) {
                r.say("-o " + output + " is " + input +
                      ", which this run reads: name another file (the original is never "
                      "changed)");
                return 1;
            }
        }
    }
    core::wholefile file;
    auto unwritten = [&] {
        r.report({core::severity::error, output, {}, "cannot be written: " + file.error});
        return 1;
    };
    if (!file.open(output)) return unwritten();
    core::result<std::vector<replaced>> done =
        writereplaced(*plan, [&](std::span<const std::uint8_t> b) { return file.write(b); });
    if (!done && !file.error.empty()) return unwritten();
    if (!done) {
        r.report(done.error());
        return 1;
    }
    if (!file.commit()) return unwritten();
    for (const replaced& d : *done) {
        std::string line = "replaced " + std::string(kindname(d.what)) + " " + number(d.size) +
                           " " + storedname(d.form) + " " + core::printable(d.path) + ": " +
                           number(d.packed) + " bytes stored, " + number(d.was) + " before";
        if (d.moved == d.path) line += ", moved past the other files";
        if (!d.moved.empty() && d.moved != d.path)
            line += ", in " + core::printable(d.moved) + ", which moved past the other files";
        std::printf("%s\n", line.c_str());
    }
    return 0;
}

} // namespace tavrik::programs
