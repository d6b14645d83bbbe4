/*
 * Keeps preferences as key and value pairs in memory and saves them to a text file of "key:value"
 * lines, shared by counted users. A change marks the pairs as unsaved and, depending on the delay,
 * sets a due time for a background thread, saves at once, or waits for a later save. Saves go
 * through ensureWrittenToFile, which does nothing when no change is pending. Where both locks are
 * needed, the pairs' lock is taken before the saver's mutex. The last release stops the thread and
 * saves what is left.
 */
#include "presets/juce_korPreferencesManagerImplementation.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/AtomicFile.h"
#include "platform/os/RegularFile.h"
#include "platform/os/Utf8Bytes.h"
#include "presets/KorvanavPrefs.h"

namespace {

constexpr const char* kLineEnd = "\r\n";
constexpr juce::juce_wchar kSeparator = ':';

// Lines end at LF, CR or CR LF.
std::vector<std::string_view> splitLines(std::string_view text) {
  // The views point into text, which must outlive them. For "a\r\nb" the first line ends at 1 and
  // the next starts at 3, so CR LF does not yield an empty line in between.
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = std::min(text.find_first_of("\r\n", start), text.size());
    lines.push_back(text.substr(start, end - start));
    start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  return lines;
}

std::mutex& sharedLock() {
  static std::mutex lock;
  return lock;
}
juce_korPreferencesManagerImplementation* s_shared = nullptr;  // guarded by sharedLock()
int s_users = 0;                                               // guarded by sharedLock()

}  // namespace

// True makes the keys ignore case. The saver thread starts inside the constructor, so the members
// it uses must be declared ahead of m_saver.
juce_korPreferencesManagerImplementation::juce_korPreferencesManagerImplementation()
    : juce::PropertySet(true), m_saver([this] { runSaver(); }) {}

juce_korPreferencesManagerImplementation::~juce_korPreferencesManagerImplementation() {
  {
    std::lock_guard guard(m_saverMutex);
    // Set under the mutex so that the saver cannot test the flag, miss the notification and then
    // sleep forever, which would block the join.
    m_stopping = true;
  }
  m_saverWake.notify_all();
  m_saver.join();
  saveAndReport();
}

juce_korPreferencesManagerImplementation& juce_korPreferencesManagerImplementation::acquire() {
  std::lock_guard guard(sharedLock());
  if (s_shared == nullptr) s_shared = new juce_korPreferencesManagerImplementation;
  ++s_users;
  return *s_shared;
}

void juce_korPreferencesManagerImplementation::release() {
  // Declared outside the locked block so that the destructor, which joins the thread and may write
  // the file, runs after sharedLock() is released.
  std::unique_ptr<juce_korPreferencesManagerImplementation> last;
  {
    std::lock_guard guard(sharedLock());
    if (s_users == 0) return;
    if (--s_users == 0) {
      last.reset(s_shared);
      s_shared = nullptr;
    }
  }
}

// Null before the first acquire and after the last release. It does not count as a user, so the
// pointer holds good only while some acquire is outstanding.
juce_korPreferencesManagerImplementation* juce_korPreferencesManagerImplementation::getInstance() {
  std::lock_guard guard(sharedLock());
  return s_shared;
}

void juce_korPreferencesManagerImplementation::setPreferenceFile(const juce::File& file) {
  const juce::ScopedLock pairsLock(getLock());
  m_file = file;
  if (m_file == juce::File()) return;
  if (!m_file.exists()) m_file.create();
  std::string content;
  if (RegularFile::read(m_file.getFullPathName().toStdString(), kMaxFileBytes, content) != RegularFile::Status::Ok)
    return;
  juce::StringPairArray& pairs = getAllProperties();
  for (const std::string_view bytes : splitLines(content)) {
    if (!Utf8Bytes::isValid(bytes)) continue;
    const juce::String line = juce::String::fromUTF8(bytes.data(), static_cast<int>(bytes.size()));
    const int separator = line.indexOfChar(kSeparator);
    // Splits at the first separator, so "a:b:c" gives key "a" and value "b:c". A line without one
    // becomes a key with an empty value.
    const juce::String key = separator < 0 ? line : line.substring(0, separator);
    if (key.isEmpty()) continue;
    // Straight into the pairs: loading is not a change to save.
    pairs.set(key, separator < 0 ? juce::String() : line.substring(separator + 1));
  }
}

void juce_korPreferencesManagerImplementation::setPrefValue(const juce::String& key,
                                                            const juce::String& value) {
  if (key.isNotEmpty()) setValue(key, value);
}

void juce_korPreferencesManagerImplementation::setPrefIntValue(const juce::String& key, int value) {
  setPrefValue(key, juce::String(value));
}

juce::String juce_korPreferencesManagerImplementation::getPrefValue(
    const juce::String& key, const juce::String& defaultValue) {
  const juce::ScopedLock pairsLock(getLock());
  // The first read of an unknown key stores its default, so a read can also trigger a save. JUCE's
  // lock is re-entrant, which lets setValue take it again here.
  if (key.isNotEmpty() && !containsKey(key)) setValue(key, defaultValue);
  return getValue(key, defaultValue);
}

int juce_korPreferencesManagerImplementation::getPrefIntValue(const juce::String& key,
                                                              int defaultValue) {
  // Out-of-range numbers are corrected in the result, not in the stored text. A height is clamped
  // to its limits, while a skin or page index outside 0 to count - 1 gives the caller's default,
  // which is not checked itself.
  const int value = getPrefValue(key, juce::String(defaultValue)).getIntValue();
  if (key.equalsIgnoreCase(KorvanavPrefs::kKorPrefWindowHeight))
    return std::clamp(value, KorvanavPrefs::kKorMinWindowHeight, KorvanavPrefs::kKorMaxWindowHeight);
  const bool skin = key.equalsIgnoreCase(KorvanavPrefs::kKorPrefSking);
  if (skin || key.equalsIgnoreCase(KorvanavPrefs::kKorPrefPage)) {
    const int count = skin ? KorvanavPrefs::kKorSkinCount : KorvanavPrefs::kKorPageCount;
    return value >= 0 && value < count ? value : defaultValue;
  }
  return value;
}

void juce_korPreferencesManagerImplementation::propertyChanged() {
  m_needsWriting = true;
  // Each change pushes the due time back, so a burst is saved once: with a delay of 500 ms,
  // changes at 0 and 300 ms lead to one save at 800 ms. A negative delay just leaves the pairs
  // marked as unsaved.
  if (m_saveDelayMs > 0) {
    {
      std::lock_guard guard(m_saverMutex);
      m_saveDue = Clock::now() + std::chrono::milliseconds(m_saveDelayMs);
    }
    m_saverWake.notify_all();
  } else if (m_saveDelayMs == 0) {
    saveAndReport();
  }
}

void juce_korPreferencesManagerImplementation::runSaver() {
  std::unique_lock saverLock(m_saverMutex);
  while (!m_stopping) {
    if (!m_saveDue) {
      m_saverWake.wait(saverLock);
      continue;
    }
    m_saverWake.wait_until(saverLock, *m_saveDue);
    // A wake-up may mean a stop, a save made elsewhere that cleared the due time, or a change that
    // moved it later, so all three are checked again.
    if (m_stopping || !m_saveDue || Clock::now() < *m_saveDue) continue;
    m_saveDue.reset();
    // ensureWrittenToFile takes the pairs' lock and then this mutex. Holding the mutex across the
    // call would lock it twice and reverse that order against propertyChanged.
    saverLock.unlock();
    saveAndReport();
    saverLock.lock();
  }
}

void juce_korPreferencesManagerImplementation::saveAndReport() {
  bool written = false;
  try {
    written = ensureWrittenToFile();
  } catch (const std::bad_alloc&) {
    // No memory to write with, on the saver's thread or in the destructor, which nothing may
    // leave: a save that failed.
  }
  if (!written) juce::Logger::writeToLog(kSaveFailedMessage);
}

bool juce_korPreferencesManagerImplementation::ensureWrittenToFile() {
  const juce::ScopedLock pairsLock(getLock());
  if (!m_needsWriting) return true;
  m_needsWriting = false;
  {
    std::lock_guard guard(m_saverMutex);
    // This save covers the pending changes, so the saver need not wake for them.
    m_saveDue.reset();
  }
  try {
    return writeFile();
  } catch (...) {
    // Still to be written, by the next save or the last release.
    m_needsWriting = true;
    throw;
  }
}

bool juce_korPreferencesManagerImplementation::writeFile() {
  // With no file set there is nothing to write to, and that counts as success, so no failure is
  // logged.
  if (m_file == juce::File()) return true;
  juce::String text;
  const juce::StringPairArray& pairs = getAllProperties();
  for (int i = 0; i < pairs.size(); ++i)
    text << pairs.getAllKeys()[i] << juce::String::charToString(kSeparator) << pairs.getAllValues()[i] << kLineEnd;
  return AtomicFile::write(m_file.getFullPathName().toStdString(), text.toStdString()) == 0;
}
