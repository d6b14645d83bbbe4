/*
 * Imports an old MIDI template, a text of parameter names and controller numbers, into a control
 * map and checks the result through the repository and live control. The fixture points the data
 * directory at a temporary folder, where the tests write save/controlMidi before calling run(). A
 * flag in the preferences records that the import has happened, and while it is set the file is
 * not read again.
 */
#include "controlmaps/OldTemplateImport.h"

#include <gtest/gtest.h>

#include <map>

#include "controlmaps/ControlMapClient.h"
#include "controlmaps/ControlMapRepository.h"
#include "tests/controlmaps/ControlMapFixtures.h"

namespace old_template_import_test {
// A few patch-text names: two knobs and one cable input.
OldTemplateImport::ParameterInfo lookUp(const juce::String& name) {
  static const std::map<juce::String, OldTemplateImport::ParameterInfo> known{
      {"WIDTH_OSC1", {0, -1}}, {"FINE_TUNE_OSC1", {1, -1}}, {"IN_VCA", {190, 12}}};
  const auto found = known.find(name);
  return found == known.end() ? OldTemplateImport::ParameterInfo{} : found->second;
}

class OldTemplateImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("KORVANAV2_DATA_DIR", folder.path().c_str(), 1);
    ASSERT_TRUE(repository->init(folder.file("control")));
  }
  void TearDown() override { unsetenv("KORVANAV2_DATA_DIR"); }

  std::shared_ptr<ControlMap> imported() const { return repository->get(OldTemplateImport::kImportedMapName); }
  void import(ControlMapClient& client) {
    OldTemplateImport::run(&preferences, OldTemplateImport::defaultTemplateFile(), client, lookUp);
  }

  // Members are destroyed in reverse order, so the repository reference goes while the folder
  // still exists.
  TempFolder folder;
  std::shared_ptr<ControlMapRepository> repository = ControlMapRepository::acquire();
  juce::PropertySet preferences;
};

TEST_F(OldTemplateImportTest, TemplateBecomesAConfigurationOnce) {
  // Numbers up to 127 are controllers, higher ones are an NRPN plus 128. The highest NRPN, 16383,
  // is thus 16511, so 16512 is out of range and FINE_TUNE_OSC1 keeps 200. IN_VCA has no number
  // after it and stays unmapped.
  writeText(folder.path() / "save" / "controlMidi",
            "WIDTH_OSC1 7\nFINE_TUNE_OSC1 200\nUNKNOWN 9\nWIDTH_OSC2 -1\nIN_VCA WIDTH_OSC1 8\nFINE_TUNE_OSC1 16512\n");
  ControlMapClient client;
  import(client);
  EXPECT_TRUE(preferences.getBoolValue("configimported", false));
  ASSERT_TRUE(repository->exists(OldTemplateImport::kImportedMapName));
  const auto map = imported();
  EXPECT_EQ(map->getMappedParameters(), (std::vector<int>{0, 1}));
  EXPECT_TRUE(map->hasEntry(Type::cc, 8, 0));  // the later line rebinds it
  EXPECT_TRUE(map->hasEntry(Type::nrpn, 200, 1));
  EXPECT_EQ(client.getCurrentMap(), map);

  // An imported NRPN fires on live NRPN 72 (200 = 128 + 72).
  RecordingHandler handler;
  client.processControl(Type::nrpn, 128 + 72, 1.0f);
  client.processMapping(handler);
  ASSERT_EQ(handler.calls.size(), 1u);
  EXPECT_EQ(handler.calls[0].first, 1);

  // Emptied by hand, so a second read of the template would show up as mapped parameters.
  map->clear();
  import(client);
  EXPECT_TRUE(map->getMappedParameters().empty());  // not read again
}

TEST_F(OldTemplateImportTest, MissingEmptyAndMalformedTemplates) {
  {
    ControlMapClient client;
    import(client);
    EXPECT_TRUE(preferences.getBoolValue("configimported", false));
    EXPECT_FALSE(repository->exists(OldTemplateImport::kImportedMapName));
  }
  struct Case {
    const char* text;
    std::vector<int> parameters;
  };
  // Pairs may share a line. The bad number x leaves FINE_TUNE_OSC1 unmapped, and an empty file
  // still yields a map, an empty one.
  const Case cases[] = {{"", {}}, {"WIDTH_OSC1 7 FINE_TUNE_OSC1 x WIDTH_OSC1 9", {0}}};
  for (const auto& c : cases) {
    writeText(folder.path() / "save" / "controlMidi", c.text);
    // The previous import set the flag; without this reset the next case would not be read.
    preferences.setValue("configimported", false);
    ControlMapClient client;
    client.create(OldTemplateImport::kImportedMapName);
    client.assign(Type::cc, 50, 50);  // an existing map of that name is emptied and refilled
    import(client);
    ASSERT_TRUE(repository->exists(OldTemplateImport::kImportedMapName)) << c.text;
    EXPECT_EQ(imported()->getMappedParameters(), c.parameters) << c.text;
  }
}

TEST_F(OldTemplateImportTest, NothingWithoutAPreferencesStore) {
  writeText(folder.path() / "save" / "controlMidi", "WIDTH_OSC1 7\n");
  ControlMapClient client;
  // With no store the flag cannot be kept, so nothing is imported even though the template exists.
  OldTemplateImport::run(nullptr, OldTemplateImport::defaultTemplateFile(), client, lookUp);
  EXPECT_FALSE(repository->exists(OldTemplateImport::kImportedMapName));
}
}  // namespace old_template_import_test
