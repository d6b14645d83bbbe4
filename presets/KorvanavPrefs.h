#pragma once
// The keys of the preferences store and the defaults their users give.

namespace KorvanavPrefs {
inline constexpr const char* kKorPrefSking = "skin";
inline constexpr const char* kKorPrefWindowHeight = "windowheight";
inline constexpr const char* kKorPrefPage = "page";
inline constexpr const char* kKorPrefConfigImported = "configimported";
inline constexpr int kKorDefaultSking = 0;
inline constexpr int kKorDefaultWindowHeight = 527;
inline constexpr int kKorDefaultPage = 2;
// What the editor can show: skins 0..2, pages 0..2, window heights from 400 to the panel's
// 1093 pixels plus the 27 of the toolbar.
inline constexpr int kKorSkinCount = 3;
inline constexpr int kKorPageCount = 3;
inline constexpr int kKorMinWindowHeight = 400;
inline constexpr int kKorMaxWindowHeight = 1093 + 27;
inline constexpr const char* kPreferencesFileName = "KORVANA2.prefs";
}  // namespace KorvanavPrefs
