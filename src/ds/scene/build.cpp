// The model dictionary of a model block, each model read and run in its rest pose.
#include "ds/scene/build.h"

#include "core/dictionary.h"
#include "ds/scene/readmodel.h"
#include "ds/scene/stream.h"

namespace tavrik::ds
{

using core::bytestream;
using core::dictentry;
using core::read32;
using core::readdictionary;
using core::seekto;
using core::texturetable;

// Reads the models first, then binds their textures, then runs each model's stream in its rest
// pose. A model that fails to read does not stop the others.
core::result<scene> buildscene(std::span<const std::uint8_t> file, std::size_t block,
                               std::optional<texturetable> table)
{
    std::optional<std::vector<dictentry>> entries = readdictionary(file, block + 8, 4);
    if (!entries)
        return core::failure("its model dictionary runs past the end of the file", block + 8);
    scene s;
    bytestream b{file};
    for (std::size_t i = 0; i < entries->size(); ++i) {
        const dictentry& e = (*entries)[i];
        seekto(b, e.data);
        // The word at the entry's data counts from the start of the block, not from the
        // dictionary.
        core::result<scenemodel> m = readmodel(file, block + read32(b), e.name);
        if (m) {
            // The dictionary position is kept because failures leave gaps: when model 0 fails,
            // model 1 is s.models[0] with index 1.
            m->index = static_cast<int>(i);
            s.models.push_back(std::move(*m));
        } else
            s.failures.push_back(
                core::failure("model " + std::to_string(i) + " '" + e.name + "': " + m.error().text,
                              m.error().offset));
    }
    // Binding comes before the move of the table, which it reads, and before the runs, which take
    // s.textures.
    if (table) s.textures = bindmaterials(s.models, *table);
    s.table = std::move(table);
    for (scenemodel& m : s.models)
        runstream(m, restpose(m), glm::mat4(1.0f), s.textures);
    return s;
}

} // namespace tavrik::ds
