#include "controlmaps/OldTemplateImport.h"

#include <sstream>
#include <string>

#include "controlmaps/ControlMapClient.h"
#include "platform/os/DataFolder.h"
#include "platform/os/RegularFile.h"
#include "platform/os/Utf8Bytes.h"
#include "presets/KorvanavPrefs.h"

juce::File OldTemplateImport::defaultTemplateFile() {
  return juce::File(juce::String((DataFolder::path() / kTemplateFile).string()));
}

void OldTemplateImport::run(juce::PropertySet* preferences, const juce::File& templateFile, ControlMapClient& client,
                            const ParameterLookup& lookup) {
  if (preferences == nullptr || preferences->getBoolValue(KorvanavPrefs::kKorPrefConfigImported, false)) return;
  // Marked first, so that a missing or broken template is not looked for again.
  preferences->setValue(KorvanavPrefs::kKorPrefConfigImported, true);
  std::string content;
  if (RegularFile::read(templateFile.getFullPathName().toStdString(), kMaxFileBytes, content) !=
      RegularFile::Status::Ok)
    return;
  try {
    client.create(kImportedMapName);
  } catch (const std::exception&) {
    return;  // no map of that name to fill: the bindings would land in another one
  }
  std::istringstream input(content);
  std::string token;
  while (input >> token) {
    // Parameter names are ASCII: other bytes name no parameter and are never decoded.
    const ParameterInfo parameter =
        Utf8Bytes::isValid(token) ? lookup(juce::String::fromUTF8(token.data(), static_cast<int>(token.size())))
                                  : ParameterInfo{};
    // A cable input's name is not assignable: the next token is read as a name again.
    if (parameter.kind >= 0) continue;
    long number = 0;
    if (!(input >> number)) break;
    if (parameter.id < 0 || number < 0 || number > kHighestNumber) continue;
    // NRPNs keep the file's 128 + n numbering: that is how live NRPN input arrives.
    client.assign(number <= ControlKey::kMaxControllerId ? Type::cc : Type::nrpn, static_cast<int>(number),
                  parameter.id);
  }
  client.save();
}
