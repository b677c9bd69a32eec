// Binding of the texture table's textures and palettes to the materials that name them.
#include "texture/bind.h"

#include <algorithm>
#include <utility>

#include "formats/trace.h"

namespace
{

// Moves texture and palette data out of the table into the materials that name them. bindtextures
// offers every entry to each material in model order, and bindentry takes what matches. A size of
// 0 marks a part as absent or already taken, so the first material with a matching name gets it.
constexpr int directformat = 7; // direct colour: no palette

void bindentry(matinfo& mat, matinfo& entry)
{
    if (entry.texsize != 0 && entry.texname == mat.texname) {
        trace("tex '%s' matched.\n", entry.texname.c_str());
        mat.texname = entry.texname;
        mat.texoffset = entry.texoffset;
        mat.texsize = entry.texsize;
        mat.format = entry.format;
        mat.color0 = entry.color0;
        mat.width = entry.width;
        mat.height = entry.height;
        mat.texdata = std::move(entry.texdata);
        mat.spdata = std::move(entry.spdata);
        entry.texsize = 0;
    }
    // Tested after the texture part, whose match may just have set the format.
    if (mat.format != directformat && entry.palsize != 0 && entry.palname == mat.palname) {
        trace("pal '%s' matched.\n", entry.palname.c_str());
        mat.palname = entry.palname;
        mat.palsize = entry.palsize;
        mat.paldata = std::move(entry.paldata);
        entry.palsize = 0;
    }
}

} // namespace

void bindtextures(tables& t)
{
    if (!t.textures) return;
    t.texcount = std::max(t.texnum, t.palnum);
    std::vector<matinfo>& table = *t.textures;
    // The larger count is used because an entry may hold only one of the two: 3 textures and 5
    // palettes need 5 entries. A negative count becomes 0 before the cast.
    std::size_t count = std::min(table.size(), static_cast<std::size_t>(std::max(t.texcount, 0)));
    for (modelinfo& model : t.models)
        for (matinfo& mat : model.mats)
            for (std::size_t k = 0; k < count; ++k)
                bindentry(mat, table[k]);
}
