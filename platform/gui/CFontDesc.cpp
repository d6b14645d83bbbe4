/*
 * Holds the two standard fonts privately and exposes them only by pointer.
 */
#include "platform/gui/CFontDesc.h"

namespace {
const CFontDesc normalFontSmall{"DejaVu Sans", 11};
const CFontDesc normalFont{"DejaVu Sans", 12};
}  // namespace

const CFontDesc* const kNormalFontSmall = &normalFontSmall;
const CFontDesc* const kNormalFont = &normalFont;
