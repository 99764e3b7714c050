// The choice among the sizes a cursor file holds. Each size is known by its
// first frame; an image that is an exact nearest-neighbour enlargement
// (2x, 3x, ...) of a smaller one counts as that one. Of the rest, the
// nominal size nearest to the one asked for is taken (the smaller of two
// equally near), and of that nominal size the largest image whose drawn
// pixels fit 48 x 48; when none of that size fits, the next nearest size.
//
// The work is bounded by the pixels of the file: images are first matched
// by their sizes (only a size that is k times another, k >= 2, both ways,
// is looked at), an image is reduced once per such k, and a reduced image
// is compared pixel by pixel only with the smaller images of equal digest,
// each pair at most once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/Cursor.h"

namespace formats {

// The index among the candidates, or -1 with the reason.
int ChooseSize(const std::vector<const RgbaImage*>& candidates, int preferred_size,
               std::string* reason);

// The pixel comparisons the last ChooseSize of this thread made, for the
// tests that hold the work to the file's size.
uint64_t LastChoicePixelsCompared();

}  // namespace formats
