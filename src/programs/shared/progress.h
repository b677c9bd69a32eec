// The progress of a batch on a terminal: a bar with the count of files done and an estimate of
// the time left, redrawn in place; used by the batch runs of tavrik-gltf and tavrik-render.
#pragma once

#include <cstddef>
#include <string>

namespace tavrik::programs
{

// "[=========>          ] 12/100, 1:05 left: TEXT" cut to `columns` characters: `done` of
// `total` files after `seconds`, the time left estimated from the pace so far ("" before the
// first file is done).
std::string progressbar(std::size_t done, std::size_t total, double seconds,
                        const std::string& text, std::size_t columns);

} // namespace tavrik::programs
