#pragma once
// The style tables as compile-time data, shared by the units of the layout library (the panel
// rows take their sizes from them). Users of the library read them through EditorLayout.h.
#include "gui/editor/layout/EditorLayout.h"

namespace EditorLayout::detail {

inline constexpr KnobStyle kKnobs[] = {
    // strip, overlay, w, h, frames, spring back, circular allowed, reverse, step on click
    {3001, 3010, 47, 38, 64, false, true, false, false},
    {3002, 3011, 27, 24, 64, false, true, false, false},
    {3003, 3012, 24, 23, 64, false, true, false, false},
    {3004, 3013, 22, 22, 64, false, true, false, false},
    {3007, kNoBitmap, 46, 39, 64, true, true, false, false},
    {3008, kNoBitmap, 22, 40, 64, false, false, true, false},
    {3009, kNoBitmap, 25, 59, 64, false, false, false, false},
    {4014, kNoBitmap, 16, 24, 2, false, false, false, true},
};

inline constexpr SliderStyle kSliders[] = {
    // cursor, overlay, w, h, x1, y1, x2, y2, travel, steps, horizontal, click steps
    {2002, 2003, 17, 81, 17, 13, 0, 0, 68, 0, false, false},
    {2004, 2005, 82, 21, 17, 21, 0, 0, 65, 0, true, false},
    {2004, 2005, 67, 21, 17, 21, 0, 0, 50, 0, true, false},
    {2006, 2007, 18, 78, 18, 18, 0, 0, 60, 0, false, false},
    {2008, 2009, 16, 79, 16, 19, 0, 0, 60, 0, false, false},
    {2010, 2011, 17, 78, 17, 18, 0, 0, 60, 0, false, false},
    {2022, 2023, 17, 86, 17, 18, 0, 0, 68, 0, false, false},
    {2012, 2013, 17, 86, 17, 18, 0, 0, 68, 0, false, false},
    {2014, 2015, 17, 86, 17, 18, 0, 0, 68, 0, false, false},
    {2016, 2017, 21, 86, 21, 18, 0, 0, 68, 0, false, false},
    {2018, 2019, 21, 86, 21, 18, 0, 0, 68, 0, false, false},
    {2020, 2021, 12, 86, 12, 18, 0, 0, 68, 0, false, false},
    {2102, 2103, 14, 9, 11, 9, 0, 0, 4, 2, true, true},
    {2100, 2101, 18, 14, 9, 11, 0, 0, 6, 2, false, true},
    {2100, 2101, 22, 40, 9, 11, 0, 0, 28, 5, false, false},
    {2106, 2107, 14, 9, 11, 9, 0, 0, 4, 2, true, true},
    {2104, 2105, 18, 18, 9, 11, 0, 0, 6, 2, false, true},
    {2104, 2105, 18, 36, 9, 11, 0, 0, 21, 3, false, true},
    {2104, 2105, 18, 38, 9, 11, 0, 0, 27, 3, false, true},
    {2104, 2105, 15, 40, 9, 11, 0, 0, 28, 5, false, true},
};

inline constexpr SwitchStyle kSwitches[] = {
    // strip, overlay, w, h, positions, reverse
    {4011, 4012, 24, 33, 2, true},
    {4100, kNoBitmap, 11, 11, 2, false},
    {4101, kNoBitmap, 11, 11, 2, false},
    {4014, kNoBitmap, 16, 24, 2, false},
    {4018, kNoBitmap, 12, 13, 2, false},
    {4019, kNoBitmap, 12, 13, 2, false},
    {4020, kNoBitmap, 12, 13, 2, false},
    {4021, kNoBitmap, 12, 13, 2, false},
    {4022, kNoBitmap, 21, 5, 2, false},
    {4023, kNoBitmap, 13, 13, 2, true},
    {4024, kNoBitmap, 17, 26, 2, false},
    {4025, kNoBitmap, 17, 26, 2, false},
    {4026, kNoBitmap, 17, 26, 2, false},
};

inline constexpr ConnectorStyle kConnectors[] = {
    // bitmap, w, h, frames, plug bitmap
    {kNoBitmap, 19, 19, 0, kNoBitmap},
    {kNoBitmap, 19, 19, 0, 9000},
    {9002, 20, 20, 64, kNoBitmap},
};

inline constexpr ButtonStyle kButtons[] = {
    // bitmap, w, h, disabled bitmap
    {4500, -1, -1, kNoBitmap},
    {4501, 20, 20, kNoBitmap},
    {4502, 20, 20, kNoBitmap},
    {4503, 20, 20, kNoBitmap},
    {4504, 20, 20, kNoBitmap},
    {4505, 20, 20, kNoBitmap},
    {4506, 20, 20, kNoBitmap},
    {4507, 20, 20, kNoBitmap},
    {4508, 20, 20, kNoBitmap},
    {4509, 20, 20, kNoBitmap},
    {4510, 20, 20, kNoBitmap},
    {4511, 20, 20, kNoBitmap},
    {4513, 20, 20, 4514},
    {4515, 20, 20, 4516},
};

struct OpenSize {
  int id;
  Size size;
};

inline constexpr OpenSize kOpenSizes[] = {
    {134, {87, 17}},     // the widest name field
    {4500, {20, 40}},    // two 20 x 20 status rows
    {4517, {450, 300}},  // the curve window
    {99004, {13, 26}},   // two 13 x 13 status rows
};

}  // namespace EditorLayout::detail
