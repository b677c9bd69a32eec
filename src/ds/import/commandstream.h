// The render command stream of a model to write: node commands in the hierarchy's order, the
// draws in their order, the skin blends, and the matrix stack's slots shared out among them.
// Called by writemdl0.
#pragma once

#include <vector>

#include "core/result.h"
#include "ds/import/bytewriter.h"
#include "ds/import/modelrecords.h"

namespace tavrik::ds
{

struct streamplan {
    bytes stream;                        // ends with 0x01, padded to 4 bytes
    std::vector<std::vector<int>> slots; // per draw of a skinned polygon, per model matrix its
                                         // slot at the draw (-1: not used there); else empty
    int unused = 0;                      // the first slot the stream never uses
};

// Every node is placed by a node command (the root first, children after their parent, in
// index order), each draw made when the nodes it needs are placed. A node's matrix is stored
// in a slot when something needs it after another command moved on; the root's always, when
// there are others. Where the 31 slots run short, the slot needed again the latest is given up
// and its matrix made again from its parent's when it is needed. An error when the model has
// no node or more than one root, or a skinned polygon needs more matrices at once than the
// slots hold.
core::result<streamplan> planstream(const modelrecord& m);

} // namespace tavrik::ds
