#pragma once

#include <cstddef>

// The row copy of a screen grab that arrives the plain way (GetImage, no shared memory): a
// copy into fresh memory is bound by the page faults of the target, and those go faster on a
// few threads at once. Small copies stay on the caller's thread, where they are fastest.
class TParallelCopy
{
public:
    // rows rows of rowBytes each, packed on both sides, in the opposite order: the source's
    // first row becomes the target's last. For a top-down screen image going into a picture
    // that keeps its rows bottom row first.
    static void CopyRowsReversed(void* target, const void* source, std::size_t rowBytes,
                                 std::size_t rows);
};
