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
inline constexpr const char* kPreferencesFileName = "KORVANA2.prefs";
}  // namespace KorvanavPrefs
