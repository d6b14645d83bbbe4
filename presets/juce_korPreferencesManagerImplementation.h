#pragma once
// The process-wide store of the user's choices (skin, window height, page, ...), string keys
// compared without regard to case, kept in a text file of "key:value" lines. A change is saved
// 300 ms after the last of a burst, by a saver thread of the store's own: a plug-in on Linux
// cannot count on a host message loop for a timer. Plug-in instances share one store through
// acquire()/release(); the last release writes what is pending and joins the thread.
// Changes are not broadcast: nothing listens to them, and JUCE's broadcaster ends the process
// when the memory it takes as it is made cannot be had.

#include <juce_core/juce_core.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

class juce_korPreferencesManagerImplementation : public juce::PropertySet {
 public:
  static constexpr int kSaveDelayMs = 300;
  static constexpr const char* kSaveFailedMessage = "Cannot save preferences file";

  juce_korPreferencesManagerImplementation();
  ~juce_korPreferencesManagerImplementation() override;

  // The shared store, made on the first acquire and destroyed by the last release.
  static juce_korPreferencesManagerImplementation& acquire();
  static void release();
  // The shared store while any user holds it, else null.
  static juce_korPreferencesManagerImplementation* getInstance();

  static constexpr std::size_t kMaxFileBytes = 64 * 1024;

  // Binds the store to file (created empty when missing) and reads it, replacing the values. A
  // store bound to no file (juce::File()) keeps its values in memory and writes nothing.
  // The file is taken as the UTF-8 it is written in: a line that is not valid UTF-8 is skipped,
  // and a file that is not a regular file, or too large, leaves the store as it was.
  void setPreferenceFile(const juce::File& file);
  void setPrefValue(const juce::String& key, const juce::String& value);
  void setPrefIntValue(const juce::String& key, int value);
  // The stored value; a missing key is stored with the default first (so it reaches the file).
  juce::String getPrefValue(const juce::String& key, const juce::String& defaultValue);
  // The value as an integer, kept within what the key's user can take: an out-of-range skin or
  // page reads as the default, a window height is clamped.
  int getPrefIntValue(const juce::String& key, int defaultValue);
  // Writes pending changes now; false when the file could not be replaced.
  bool ensureWrittenToFile();

 protected:
  void propertyChanged() override;

 private:
  using Clock = std::chrono::steady_clock;
  void runSaver();
  void saveAndReport();
  bool writeFile();

  juce::File m_file;
  int m_saveDelayMs = kSaveDelayMs;
  bool m_needsWriting = false;  // guarded by the property set's lock

  std::mutex m_saverMutex;  // taken after the property set's lock, never before it
  std::condition_variable m_saverWake;
  std::optional<Clock::time_point> m_saveDue;
  bool m_stopping = false;
  std::thread m_saver;
};
