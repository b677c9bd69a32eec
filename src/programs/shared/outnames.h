// Output names made from input names: what a file name may hold, a name without its extension,
// the mirrored paths of members and the rule that no output is written twice in a run; used by
// tavrik-files and the batch runs of the DS programs.
#pragma once

#include <string>
#include <unordered_map>

#include "core/writewhole.h"
#include "files/resolve.h"

namespace tavrik::programs
{

// A name fit for a file name, the one cleaner of every output's name: bytes other than letters,
// digits, '.', '-' and '_' (control bytes, '/') made '_' (safebytes), and so are its leading dots
// (no "", ".", ".." nor hidden file).
std::string safebytes(const std::string& name);
std::string safename(const std::string& name);
// The name without its extension; a name that starts with its only dot keeps it.
std::string stemof(const std::string& name);

// The name an argument's outputs are named after: its last part, or for "." and "dir/" the
// folder's own name.
std::string topname(const std::string& arg);
// Whether `r` is an archive member known only by its number, whose outputs also take its first
// model's name.
bool isnumbered(const files::resolved& r);
// The name the outputs of the argument `arg`, opened as `r`, are named after, made safe: an
// archive member known by its number keeps the number however the path named it (its first
// model's name follows, see withfirstmodel); anything else its last part without extension.
std::string argumentname(const std::string& arg, const files::resolved& r);
// The output path of a member at `memberpath` of a container whose outputs go under `out`: its
// folders and archives as folders, its name without extension (whole when `numbered`), every
// part made safe.
std::string mirrored(const std::string& out, const std::string& memberpath, bool numbered);
// `out`, with '_' and the first model's name of the model file `bytes` when `numbered`.
std::string withfirstmodel(const std::string& out, const files::buffer& bytes, bool numbered);
// The output at `below` in the output folder `root` of a batch: the folder made when missing,
// the file not synced one by one.
core::outpath batchpath(const std::string& root, const std::string& below);

// The output paths a run has taken, files and the folders they lie in, each claimed in constant
// time however many share a name.
class outputnames
{
  public:
    struct claimed {
        std::string path;
        bool renamed = false; // not base + extension, which an earlier output took
    };
    // `base` + `extension` when no earlier output took that path, else the first of BASE-2,
    // BASE-3, ... free. A folder on the way that an earlier output took as a file is renamed
    // so too (FOLDER-2/...), for this output and every later one; a file's name that an earlier
    // output took as a folder is taken.
    claimed claim(const std::string& base, const std::string& extension);

  private:
    std::unordered_map<std::string, bool> taken;          // a path taken: true for a folder
    std::unordered_map<std::string, std::string> folders; // a folder as wanted: as it is
    std::unordered_map<std::string, unsigned> nextsuffix; // a name taken: the next to try
    std::string free(const std::string& stem, const std::string& extension, bool folder);
};

} // namespace tavrik::programs
