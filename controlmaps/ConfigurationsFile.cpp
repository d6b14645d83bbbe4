/*
 * Reads and changes one named value in a small XML settings file. Both methods parse the whole
 * file and look the value up through findValue, where the first match in document order counts;
 * writing changes the parsed tree and stores it whole.
 */
#include "controlmaps/ConfigurationsFile.h"

#include "platform/os/AtomicFile.h"
#include "controlmaps/SafeXmlReader.h"

namespace {
juce::XmlElement* findValue(juce::XmlElement& root, const juce::String& key) {
  for (auto* value : root.getChildWithTagNameIterator(ConfigurationsFile::kValueTag))
    if (value->getStringAttribute(ConfigurationsFile::kNameAttribute).equalsIgnoreCase(key)) return value;
  return nullptr;
}
}  // namespace

juce::String ConfigurationsFile::readDefault(const juce::File& file) {
  const auto root = SafeXmlReader::read(file);
  if (root == nullptr || !root->hasTagName(kRootTag)) return {};
  const auto* value = findValue(*root, kDefaultKey);
  return value == nullptr ? juce::String() : value->getStringAttribute(kValueAttribute);
}

bool ConfigurationsFile::writeDefault(const juce::File& file, const juce::String& defaultName) {
  auto root = SafeXmlReader::read(file);
  // A file that cannot be read or has another root tag is replaced by a fresh tree.
  if (root == nullptr || !root->hasTagName(kRootTag)) root = std::make_unique<juce::XmlElement>(kRootTag);
  // An empty name changes nothing in the tree, so a default already there stays.
  if (defaultName.isNotEmpty()) {
    auto* value = findValue(*root, kDefaultKey);
    if (value == nullptr) {
      value = root->createNewChildElement(kValueTag);
      value->setAttribute(kNameAttribute, kDefaultKey);
    }
    value->setAttribute(kValueAttribute, defaultName);
  }
  return AtomicFile::write(file.getFullPathName().toStdString(), root->toString().toStdString()) == 0;
}
