#pragma once
// The keys of the preferences store and the defaults their users give.

#include "presets/EditorWindowSizes.h"

namespace KorvanavPrefs {
inline constexpr const char* kKorPrefSking = "skin";
inline constexpr const char* kKorPrefWindowHeight = "windowheight";
inline constexpr const char* kKorPrefPage = "page";
inline constexpr const char* kKorPrefConfigImported = "configimported";
inline constexpr int kKorDefaultSking = 0;
inline constexpr int kKorDefaultWindowHeight = EditorWindowSizes::kPageHeight;
inline constexpr int kKorDefaultPage = 2;
// What the editor can show: skins 0..2, pages 0..2, the window heights of its sizes.
inline constexpr int kKorSkinCount = 3;
inline constexpr int kKorPageCount = 3;
inline constexpr int kKorMinWindowHeight = EditorWindowSizes::kLowestHeight;
inline constexpr int kKorMaxWindowHeight = EditorWindowSizes::kHighestHeight;
inline constexpr const char* kPreferencesFileName = "KORVANA2.prefs";
}  // namespace KorvanavPrefs
