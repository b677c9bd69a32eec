// Helpers of the container tests.
#include "support/filestest.h"

#include <stdlib.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

#include <gtest/gtest.h>

#include "support/samples.h"

// Gives the container tests folders and small disks that clean up after themselves, sorted
// listings, tiny model and texture files, and a walk written out as text lines. An empty path
// marks a folder or mount that could not be made, and the destructors check it before undoing
// anything. walklines runs each walk in two forms and expects them to agree, then returns the
// lines of the first, so a test comparing its result also checks the threaded form.
tempdir::tempdir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "tavrikfiles.XXXXXX").string();
    // mkdtemp replaces the X's in the buffer itself, so it needs a writable string; on failure
    // `path` stays empty.
    if (mkdtemp(pattern.data())) path = pattern;
}

tempdir::~tempdir()
{
    std::error_code ec;
    // The error code overload keeps a failed removal from throwing out of a destructor.
    if (!path.empty()) std::filesystem::remove_all(path, ec);
}

std::string tempdir::put(const std::string& name, const bytes& data) const
{
    const std::string file = path + "/" + name;
    // `name` may hold folders of its own, as in "a/b.bin"; they are made first.
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    writefile(file, data);
    return file;
}

smalldisk::smalldisk(std::size_t size)
{
    const std::string options = "size=" + std::to_string(size);
    // `path` is set only once the mount has succeeded, and the destructor relies on that to know
    // whether to unmount.
    if (mountpoint.path.empty())
        why = "no temporary folder";
    else if (mount("tmpfs", mountpoint.path.c_str(), "tmpfs", 0, options.c_str()) != 0)
        why = std::string("mount: ") + std::strerror(errno);
    else
        path = mountpoint.path;
}

// This body runs before the member `mountpoint` is destroyed, so the disk is detached before its
// folder is removed. MNT_DETACH works even while a file on it is still open.
smalldisk::~smalldisk()
{
    if (!path.empty()) umount2(path.c_str(), MNT_DETACH);
}

bytes readback(const std::string& path)
{
    // A file that does not open gives an iterator already at its end, so a missing file and an
    // empty one both read as no bytes.
    std::ifstream in(path, std::ios::binary);
    return bytes(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> filesin(const std::string& dir)
{
    std::vector<std::string> out;
    std::error_code ec;
    // With the error code, a folder that cannot be opened lists as empty; filesunder, which passes
    // none, throws instead.
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
        out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> filesunder(const std::string& dir)
{
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
        if (e.is_regular_file()) out.push_back(std::filesystem::relative(e.path(), dir).string());
    std::sort(out.begin(), out.end());
    return out;
}

std::map<std::string, bytes> samplefiles()
{
    std::map<std::string, bytes> files;
    if (samplesdir().empty()) return files;
    for (const auto& e : std::filesystem::directory_iterator(samplesdir()))
        if (e.is_regular_file() && e.path().extension() != ".expected" &&
            e.path().extension() != ".status" && e.path().extension() != ".md")
            files[e.path().filename().string()] = samplebytes(e.path().filename().string());
    return files;
}

std::vector<std::string> folderpaths(const tavrik::files::container& c)
{
    std::vector<std::string> out;
    for (std::uint32_t f = 0; f < c.folders.size(); ++f)
        out.push_back(tavrik::files::folderpath(c.folders, f));
    return out;
}

tavrik::files::region inmemory(const bytes& data)
{
    return tavrik::files::memoryregion(data);
}

bytes fakefile(const char* magic, std::size_t fill)
{
    // Copies exactly four bytes, so `magic` must have at least that many.
    bytes b(magic, magic + 4);
    for (std::size_t k = 0; k < fill; ++k)
        b.push_back(std::uint8_t(k % 16));
    return b;
}

bytes texmodel(const std::string& name,
               const std::vector<std::pair<std::string, std::string>>& pairs)
{
    wmodel m;
    m.name = name;
    m.objs = {{"o", 0, {fxone, 0, 0}, 0, 0, {}}};
    m.polys = {{"p", {}}};
    m.code = {0x04, 0, 0, 0, 0x01};
    // Keeps one entry for each name: the first material goes in the entry, later ones in its
    // `more`. Pairs {a, p} and {a, q} give one texture entry "a" for materials 0 and 1, and two
    // palette entries.
    auto refer = [](std::vector<wnameref>& refs, const std::string& n, std::uint8_t mat) {
        for (wnameref& r : refs)
            if (r.name == n) return r.more.push_back(mat);
        refs.push_back({n, mat, {}});
    };
    for (std::size_t k = 0; k < pairs.size(); ++k) {
        m.mats.push_back({"mat" + std::to_string(k), 0});
        if (!pairs[k].first.empty()) refer(m.texrefs, pairs[k].first, std::uint8_t(k));
        if (!pairs[k].second.empty()) refer(m.palrefs, pairs[k].second, std::uint8_t(k));
    }
    // The stream selects material 0, so one must exist even when there are no pairs.
    if (m.mats.empty()) m.mats = {{"mat", 0}};
    return writebmd0({writemdl0({m})});
}

bytes texfile(const std::vector<std::string>& textures, const std::vector<std::string>& palettes)
{
    wtex0 t;
    for (const std::string& n : textures)
        t.textures.push_back({n, 3, 0, 0, false, {}, {}});
    for (const std::string& n : palettes)
        t.palettes.push_back({n, std::vector<std::uint16_t>(16, 0x7FFF), -1});
    return writebtx0(writetex0(t));
}

std::vector<std::string> walklines(const tavrik::files::container& c, int threads)
{
    using namespace tavrik::files;
    auto line = [](const item& it) {
        return std::string(kindname(it.file.what)) + " " + std::to_string(it.file.size) + " " +
               storedname(it.file.form) + " " + it.path;
    };
    std::vector<std::string> lines;
    tavrik::core::diagnostics problems;
    walk(
        std::make_shared<const container>(c), [&](const item& it) { lines.push_back(line(it)); },
        problems, threads, true);
    // the same walk with its lines made on the threads that walk its parts
    std::string text;
    tavrik::core::diagnostics again;
    walk(
        std::make_shared<const container>(c),
        [&](const item& it, std::string& part) { part += line(it) + "\n"; },
        [&](std::string_view t) { text += t; }, again, threads, true);
    std::string visited;
    for (const std::string& l : lines)
        visited += l + "\n";
    EXPECT_EQ(text, visited) << "the lines made on the walk's threads, " << threads << " threads";
    // Runs to the longer of the two lists; the index checks come first, so a missing problem fails
    // the test without reading past an end.
    for (std::size_t k = 0; k < problems.size() || k < again.size(); ++k)
        EXPECT_TRUE(k < problems.size() && k < again.size() && problems[k].path == again[k].path &&
                    problems[k].text == again[k].text)
            << "problem " << k << " of the walk that makes lines, " << threads << " threads";
    // Problems go after all the items, whenever in the walk they were found.
    for (const tavrik::core::diagnostic& p : problems)
        lines.push_back("! " + p.path + ": " + p.text);
    return lines;
}

std::vector<std::string> walklines(const tavrik::files::container& c)
{
    // The walk without workers is the reference and the one returned, so a difference at 3 threads
    // fails the test but does not change the result.
    const std::vector<std::string> alone = walklines(c, 0);
    EXPECT_EQ(walklines(c, 3), alone) << "the walk with parts walked on 3 threads";
    return alone;
}
