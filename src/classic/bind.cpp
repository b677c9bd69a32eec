// Binding of the texture table's textures and palettes to the materials that name them.
#include "classic/bind.h"

#include <algorithm>
#include <utility>

#include "core/printable.h"

namespace tavrik::classic
{

namespace
{

constexpr int directformat = 7; // direct colour: no palette

// Texture and palette are matched separately, so a material may take them from different entries.
// The data is moved, not copied, and a size of 0 marks that half of the entry as spent for later
// materials.
void bindentry(matinfo& mat, matinfo& entry, core::tracesink dump)
{
    if (entry.texsize != 0 && entry.texname == mat.texname) {
        core::trace(dump, "tex '%s' matched.\n", core::printable(entry.texname).c_str());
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
    // This tests the format the texture step may just have set, so the order of the two steps
    // matters.
    if (mat.format != directformat && entry.palsize != 0 && entry.palname == mat.palname) {
        core::trace(dump, "pal '%s' matched.\n", core::printable(entry.palname).c_str());
        mat.palname = entry.palname;
        mat.palsize = entry.palsize;
        mat.paldata = std::move(entry.paldata);
        entry.palsize = 0;
    }
}

} // namespace

void bindtextures(tables& t, core::tracesink dump)
{
    if (!t.textures) return;
    t.texcount = std::max(t.texnum, t.palnum);
    std::vector<matinfo>& table = *t.textures;
    // A negative count becomes 0 and a large one stops at the table's end: counts 3 and 5 with 4
    // entries visit 4.
    std::size_t count = std::min(table.size(), static_cast<std::size_t>(std::max(t.texcount, 0)));
    // The search goes on after a match, so among unspent entries of one name the last wins.
    for (modelinfo& model : t.models)
        for (matinfo& mat : model.mats)
            for (std::size_t k = 0; k < count; ++k)
                bindentry(mat, table[k], dump);
}

} // namespace tavrik::classic
