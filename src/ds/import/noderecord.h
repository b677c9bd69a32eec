// A node's rest transform between its record's fixed point and plain numbers: quantised from a
// translation, rotation and scale, the stored rotation's form, and the transform the DS view
// reads back. Used by the glTF model reading and writemdl0.
#pragma once

#include <optional>
#include <string>

#include "ds/import/modelrecords.h"

namespace tavrik::ds
{

// The compressed form of a stored rotation: the pivot entry (row pivot / 3, column pivot % 3)
// is ±1, the rest of its row and column 0, the other four A, ±B, ±A as the flags say.
struct pivotform {
    unsigned pivot = 0;
    bool negpivot = false, negc = false, negd = false;
    std::int16_t a = 0, b = 0;
};

// None when the stored rotation is no rotation (the identity); the compressed form when its
// values take it exactly.
bool identityrotation(const noderecord& n);
std::optional<pivotform> compressed(const noderecord& n);

// `t`, `r` (column-vector form) and `s` in the record's fixed point: an error line when a value
// passes what its field holds (fx32 for translations and scales, fx16 for rotations).
std::optional<std::string> quantise(noderecord& n, const glm::dvec3& t, const glm::dmat3& r,
                                    const glm::dvec3& s);

// What the DS view reads back from the record.
nodetransform transformof(const noderecord& n);

// The nearest fixed-point value with 12 fraction bits; false when it passes `limit` steps.
bool fixed(double v, std::int64_t limit, std::int32_t& out);

} // namespace tavrik::ds
