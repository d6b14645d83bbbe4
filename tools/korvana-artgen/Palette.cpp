/*
 * Keeps one constant set of colours per skin and hands it out by reference, so callers share it
 * without copying.
 */
#include "tools/korvana-artgen/Palette.h"

namespace {

juce::Colour rgb(juce::uint32 c) { return juce::Colour(0xff000000 | c); }

// The values are matched to Palette's fields by position, and the rows to skin numbers, so a new
// field or skin must keep both orders.
const Palette kPalettes[] = {
    // graphite
    {rgb(0x1e2023), rgb(0x2c2f34), rgb(0x474c54), rgb(0x121316), rgb(0xe9e7e1), rgb(0xa94f1b),
     rgb(0xffffff), rgb(0x0b0c0d), rgb(0x50555d), rgb(0xd9d3c5), rgb(0x8e887c), rgb(0x141619),
     rgb(0xc9cdd3), rgb(0x383c43), rgb(0x5d626b), rgb(0x16181b), 3.0f},
    // aluminium
    {rgb(0xaeb3b9), rgb(0xcdd1d6), rgb(0xf0f2f4), rgb(0x80858c), rgb(0x15181c), rgb(0x1f4e79),
     rgb(0xffffff), rgb(0x202327), rgb(0x767b82), rgb(0x2a2e33), rgb(0x0f1113), rgb(0x2b2f35),
     rgb(0xdde1e6), rgb(0xa3a8af), rgb(0xd4d8dd), rgb(0x6e737a), 4.0f},
    // ivory
    {rgb(0xd3c8ae), rgb(0xeae2ce), rgb(0xfbf7ec), rgb(0xa39880), rgb(0x2a2017), rgb(0x7e2418),
     rgb(0xfff8ec), rgb(0x2b231b), rgb(0x857862), rgb(0x3a2f24), rgb(0x1c160f), rgb(0x3b2f25),
     rgb(0xeadfc8), rgb(0xc6bb9f), rgb(0xe6ddc6), rgb(0x8f846b), 3.0f},
};

}  // namespace

// There is no range check: skin must be 0 to 2.
const Palette& palette(int skin) { return kPalettes[skin]; }
