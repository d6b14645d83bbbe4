/*
 * Sets programme words and engine flags, then reads the panel's lamps to check which source lights
 * each one and which lamps go out once read.
 */
#include "plugin/CablePanneau.h"

#include <gtest/gtest.h>

#include "RecordingEngine.h"
#include "presets/Parametres.h"

TEST(CablePanneau, LampsFollowLinkSwitchesAndEngineFlags) {
  RecordingEngine engine;
  ProgrammeVivant programme;
  CablePanneau panel(engine, programme);

  // 0.5 already counts as on, 0.49 as off.
  programme.setWord(Parametres::info(ParamId::LINK_5_6_VOLTAGE_PROCESSOR).word, 0.5f);
  programme.setWord(Parametres::info(ParamId::LINK_7_VOLTAGE_PROCESSOR).word, 0.49f);
  EXPECT_EQ(panel.GetEtatLed(1), 0);
  EXPECT_EQ(panel.GetEtatLed(2), 1);
  EXPECT_EQ(panel.GetEtatLed(3), 0);

  engine.externalInput_ = true;
  EXPECT_EQ(panel.GetEtatLed(0), 1);
  EXPECT_EQ(panel.GetEtatLed(0), 0);  // cleared by the read

  // Step lamps start at number 4, so step 15 lights lamp 4 + 15 = 19.
  engine.litStep_ = 15;
  EXPECT_EQ(panel.GetEtatLed(19), 1);
  EXPECT_EQ(panel.GetEtatLed(4), 0);

  engine.sequencerClock_ = true;
  EXPECT_EQ(panel.GetEtatLed(20), 1);
  EXPECT_EQ(panel.GetEtatLed(20), 0);

  for (int lamp : {-1, 21, 1000}) EXPECT_EQ(panel.GetEtatLed(lamp), 0);
}
