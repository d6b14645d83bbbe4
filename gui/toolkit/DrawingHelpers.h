#pragma once
// The few free helpers of the toolkit: the toolkit's empty rectangle, union and intersection of
// rectangles, and the millisecond clock behind every time gate of the editor and its widgets.
//
// The toolkit marks "no rectangle" with (-1, -1, -1, -1); like every rectangle whose right is not
// past its left or whose bottom is not past its top, it tests as empty.

#include <cstdint>

#include "platform/gui/CRect.h"

inline const CRect kEmptyRect{-1, -1, -1, -1};

// Grows `a` to the bounding box of both. An empty `a` becomes `b`; an empty `b` leaves `a` as it is.
void unionRect(CRect& a, CRect b);

// The overlap of two rectangles: the empty rectangle (-1, -1, -1, -1) when either is empty,
// otherwise (larger left, larger top, smaller right, smaller bottom), which is itself empty when
// the two do not overlap.
CRect operator&(CRect a, CRect b);

// Milliseconds of the kit's monotonic clock (the manual clock of tests and tools when one is set).
int64_t getTimeMillis();
