#pragma once
// The editor window's fixed sizes. The editor lays itself out by them and the preferences store
// keeps a stored window height within them, so they live below both.

namespace EditorWindowSizes {
inline constexpr int kWidth = 920;
inline constexpr int kToolbarHeight = 27;
// The root panel, scrolled under the toolbar strip.
inline constexpr int kPanelHeight = 1093;
// The top and bottom pages: the strip and 500 rows of the panel.
inline constexpr int kPageHeight = 527;
// The heights the window may be given on the page that shows all of the panel.
inline constexpr int kLowestHeight = 400;
inline constexpr int kHighestHeight = kPanelHeight + kToolbarHeight;
}  // namespace EditorWindowSizes
