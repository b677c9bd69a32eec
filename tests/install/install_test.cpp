// What `cmake --install` and `cpack -G DEB` put where: every program (with its --version), its
// man page, the README with its pictures, the licence and the example, and nothing from the
// tests, benchmarks, fuzz targets or tools; the package's name, fields and dependencies.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>

#include "programs.h"
#include "support/capture.h"
#include "support/childprocess.h"

namespace fs = std::filesystem;

namespace
{

using fileset = std::set<std::string>;

// Every file that an install under `prefix` holds, relative to it.
fileset expected(const std::string& prefix)
{
    fileset out;
    for (const std::string& p : programs()) {
        out.insert(prefix + "bin/" + p);
        out.insert(prefix + "share/man/man1/" + p + ".1.gz");
    }
    for (const char* doc : {"README.md", "LICENSE", "examples/example.tavrik"})
        out.insert(prefix + "share/doc/tavrik/" + doc);
    for (const auto& e : fs::directory_iterator(std::string(TAVRIK_SOURCE) + "/docs"))
        if (e.path().extension() == ".png")
            out.insert(prefix + "share/doc/tavrik/docs/" + e.path().filename().string());
    return out;
}

fileset filesunder(const std::string& dir)
{
    fileset out;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (!e.is_directory()) out.insert(fs::relative(e.path(), dir).string());
    return out;
}

std::string field(const std::string& deb, const std::string& name)
{
    childrun r = runchild(TAVRIK_DPKG_DEB, {"-f", deb, name});
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out.substr(0, r.out.find_last_not_of('\n') + 1);
}

} // namespace

TEST(install, intoprefix)
{
    scratchdir dir;
    childrun r = runchild(TAVRIK_CMAKE, {"--install", TAVRIK_BUILD, "--prefix", dir.path("p")}, ".",
                          {}, childinput::devnull, 120);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(filesunder(dir.path("p")), expected(""));
    for (const std::string& p : programs()) {
        SCOPED_TRACE(p);
        struct stat st {
        };
        ASSERT_EQ(stat(dir.path("p/bin/" + p).c_str(), &st), 0);
        EXPECT_TRUE(st.st_mode & S_IXOTH);
        // every program but tavrik, whose arguments keep their classic meaning, names its version
        if (p != "tavrik") {
            childrun version = runchild(dir.path("p/bin/" + p), {"--version"});
            EXPECT_EQ(version.status, 0);
            EXPECT_EQ(version.out, p + " " TAVRIK_VERSION "\n");
        }
        // the page as written, gzipped as Debian keeps man pages
        childrun page = runchild(TAVRIK_GZIP, {"-dc", dir.path("p/share/man/man1/" + p + ".1.gz")});
        EXPECT_EQ(page.out, readtextfile(std::string(TAVRIK_SOURCE) + "/docs/man/" + p + ".1"));
    }
}

TEST(install, debianpackage)
{
    scratchdir dir;
    childrun r = runchild(TAVRIK_CPACK,
                          {"-G", "DEB", "--config",
                           std::string(TAVRIK_BUILD) + "/CPackConfig.cmake", "-B", dir.path("")},
                          ".", {}, childinput::devnull, 300);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    childrun arch = runchild(TAVRIK_DPKG, {"--print-architecture"});
    const std::string deb =
        dir.path("tavrik_" TAVRIK_VERSION "_" + arch.out.substr(0, arch.out.find('\n')) + ".deb");
    ASSERT_TRUE(fs::exists(deb)) << r.out;

    EXPECT_EQ(field(deb, "Package"), "tavrik");
    EXPECT_EQ(field(deb, "Version"), TAVRIK_VERSION);
    EXPECT_NE(field(deb, "Maintainer"), "");
    EXPECT_EQ(field(deb, "Description").rfind("tools for Nintendo DS 3D model files\n ", 0), 0u);
    // what dpkg-shlibdeps found in the programs: the libraries they link
    const std::string depends = field(deb, "Depends");
    for (const char* library :
         {"libc6", "libstdc++6", "libpng16-16", "libglut3", "libgl1", "libegl1", "libglu1-mesa"})
        EXPECT_NE(depends.find(library), std::string::npos) << library << " in " << depends;

    childrun unpack = runchild(TAVRIK_DPKG_DEB, {"-x", deb, dir.path("root")});
    ASSERT_EQ(unpack.status, 0) << unpack.err;
    fileset files = expected("usr/");
    files.insert("usr/share/doc/tavrik/copyright");
    EXPECT_EQ(filesunder(dir.path("root")), files);
}
