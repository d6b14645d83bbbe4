/*
 * Checks the panel of weight sliders and the dialog around it. One test runs editWeights() against
 * a scripted dialog, to see which results store the slider values in the static
 * CPresetCache::sWeights; another puts the panel in a real modal window and clicks its OK button;
 * the last covers the keys and the layout. The weights are shared by the whole process, so the
 * fixture sets them before each test and restores the defaults afterwards.
 */
#include "soundmap/MapBuilderSettings.h"

#include <gtest/gtest.h>

#include <array>

#include "platform/gui/ScriptedUiService.h"
#include "soundmap/CMapLookAndFeel.h"
#include "soundmap/CPresetCache.h"

namespace map_builder_settings_test {

class MapBuilderSettingsTest : public ::testing::Test {
 protected:
  // The members are built before this body runs, so the panel already exists when these weights
  // are set.
  MapBuilderSettingsTest() { CPresetCache::sWeights = {1.0f, 10.0f, 7.0f, 2.0f}; }
  ~MapBuilderSettingsTest() override { CPresetCache::sWeights = CPresetCache::kDefaultWeights; }

  // Declared first so that it is destroyed last: the panel is a JUCE component and needs JUCE
  // running until it is gone.
  juce::ScopedJuceInitialiser_GUI juce_;
  ScriptedUiService ui;
  UiService::Installed installed{ui};
  MapBuilderSettings panel;
};

TEST_F(MapBuilderSettingsTest, OkTakesTheSliderValuesAndAnyOtherEndChangesNothing) {
  struct Case {
    const char* answer;  // how the dialog ends: its result
    bool taken;
  };
  // The result 1 is refused just like 0, so a result that is merely non-zero does not count as OK.
  for (const Case c : {Case{"1234", true}, Case{"0", false}, Case{"1", false}}) {
    // Set again in each round, because the accepted one leaves 3.5 in the third place.
    CPresetCache::sWeights = {1.0f, 10.0f, 7.0f, 2.0f};
    ui.setWhileShown([this] {
      // The dialog shows the weights; the user moves the parameters slider.
      EXPECT_EQ(panel.getWeight(MapBuilderSettings::kWeightAttribs), 10.0f);
      panel.setWeight(MapBuilderSettings::kWeightParams, 3.5f);
    });
    ui.answerDialog(c.answer);
    EXPECT_EQ(MapBuilderSettings::editWeights(panel), c.taken) << c.answer;
    const std::array<float, 4> expected =
        c.taken ? std::array<float, 4>{1.0f, 10.0f, 3.5f, 2.0f} : std::array<float, 4>{1.0f, 10.0f, 7.0f, 2.0f};
    EXPECT_EQ(CPresetCache::sWeights, expected) << c.answer;
    ASSERT_FALSE(ui.records().empty());
    EXPECT_EQ(ui.records().back().kind, "dialog");
    EXPECT_EQ(ui.records().back().title, "Generation settings");
  }
  EXPECT_TRUE(ui.takeFailures().empty());
}

TEST_F(MapBuilderSettingsTest, TheOkButtonEndsTheDialogHoldingThePanel) {
  juce::DialogWindow window("Generation settings", CMapLookAndFeel::kBackColor, true, false);
  window.setContentNonOwned(&panel, true);
  int result = -1;
  window.enterModalState(false, juce::ModalCallbackFunction::create([&result](int r) { result = r; }));
  panel.okButton().triggerClick();
  // The click and the end of the modal state both arrive through the message loop, so it has to be
  // pumped here; -1 means no result yet, and the wait gives up after about 100 turns of 5 ms.
  for (int i = 0; i < 100 && result < 0; ++i) juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
  EXPECT_EQ(result, MapBuilderSettings::kAccepted);
}

TEST_F(MapBuilderSettingsTest, KeysNameTheFourSliders) {
  panel.setWeight(MapBuilderSettings::kWeightInst, 1.25f);
  panel.setWeight(MapBuilderSettings::kWeightMatrix, 9.0f);
  // A key without a slider is ignored when set and reads as 0.
  panel.setWeight("Other", 5.0f);
  EXPECT_EQ(panel.getWeight(MapBuilderSettings::kWeightInst), 1.25f);
  EXPECT_EQ(panel.getWeight(MapBuilderSettings::kWeightMatrix), 9.0f);
  EXPECT_EQ(panel.getWeight("Other"), 0.0f);
  EXPECT_EQ(panel.slider(0).getName(), "slider inst");
  EXPECT_EQ(panel.slider(3).getMaximum(), 10.0);
  EXPECT_EQ(panel.getWidth(), 500);
  EXPECT_EQ(panel.getHeight(), 220);
}

}  // namespace map_builder_settings_test
