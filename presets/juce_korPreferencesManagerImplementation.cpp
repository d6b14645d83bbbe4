#include "presets/juce_korPreferencesManagerImplementation.h"

#include <cstdlib>
#include <memory>

namespace {

constexpr const char* kLineEnd = "\r\n";
constexpr juce::juce_wchar kSeparator = ':';

std::mutex& sharedLock() {
  static std::mutex lock;
  return lock;
}
juce_korPreferencesManagerImplementation* s_shared = nullptr;  // guarded by sharedLock()
int s_users = 0;                                               // guarded by sharedLock()

}  // namespace

juce_korPreferencesManagerImplementation::juce_korPreferencesManagerImplementation()
    : juce::PropertySet(true), m_saver([this] { runSaver(); }) {}

juce_korPreferencesManagerImplementation::~juce_korPreferencesManagerImplementation() {
  {
    std::lock_guard guard(m_saverMutex);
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

juce_korPreferencesManagerImplementation* juce_korPreferencesManagerImplementation::getInstance() {
  std::lock_guard guard(sharedLock());
  return s_shared;
}

void juce_korPreferencesManagerImplementation::setPreferenceFile(const juce::File& file) {
  const juce::ScopedLock pairsLock(getLock());
  m_file = file;
  if (!m_file.existsAsFile()) m_file.create();
  if (!m_file.existsAsFile() || !m_file.hasReadAccess()) return;
  juce::StringArray lines;
  m_file.readLines(lines);
  juce::StringPairArray& pairs = getAllProperties();
  for (const juce::String& line : lines) {
    const int separator = line.indexOfChar(kSeparator);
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
  if (key.isNotEmpty() && !containsKey(key)) setValue(key, defaultValue);
  return getValue(key, defaultValue);
}

int juce_korPreferencesManagerImplementation::getPrefIntValue(const juce::String& key,
                                                              int defaultValue) {
  return getPrefValue(key, juce::String(defaultValue)).getIntValue();
}

void juce_korPreferencesManagerImplementation::propertyChanged() {
  sendChangeMessage();
  m_needsWriting = true;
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
    if (m_stopping || !m_saveDue || Clock::now() < *m_saveDue) continue;
    m_saveDue.reset();
    saverLock.unlock();
    saveAndReport();
    saverLock.lock();
  }
}

void juce_korPreferencesManagerImplementation::saveAndReport() {
  if (!ensureWrittenToFile()) juce::Logger::writeToLog(kSaveFailedMessage);
}

bool juce_korPreferencesManagerImplementation::ensureWrittenToFile() {
  const juce::ScopedLock pairsLock(getLock());
  if (!m_needsWriting) return true;
  m_needsWriting = false;
  {
    std::lock_guard guard(m_saverMutex);
    m_saveDue.reset();
  }
  return writeFile();
}

bool juce_korPreferencesManagerImplementation::writeFile() {
  if (m_file == juce::File()) return false;
  const juce::TemporaryFile pending(m_file, juce::TemporaryFile::useHiddenFile);
  {
    juce::FileOutputStream out(pending.getFile());
    if (!out.openedOk()) return false;
    const juce::StringPairArray& pairs = getAllProperties();
    for (int i = 0; i < pairs.size(); ++i)
      out << pairs.getAllKeys()[i] << juce::String::charToString(kSeparator)
          << pairs.getAllValues()[i] << kLineEnd;
    out.flush();
    if (out.getStatus().failed()) return false;
  }
  return pending.overwriteTargetFileWithTemporary();
}
