// Curve echoes made on another thread reach the curve views only on the GUI thread's next idle.
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <thread>
#include <vector>

#include "gui/editor/KORBigCurveEdit.h"
#include "gui/editor/KORSmallCurveView.h"
#include "gui/toolkit/GuiInterface.h"
#include "gui/toolkit/PendingEchoes.h"
#include "tools/support/FakeKorvanaInterface.h"

namespace curve_echo_thread_test {

// Both views start out reading 0, so any 0.75 they show must have come through the echo.
TEST(CurveEchoThreadTest, ACurveWrittenElsewhereIsReloadedAtTheNextIdleOnly) {
  juce::ScopedJuceInitialiser_GUI juce;
  FakeVstInstrument plugin;
  FakeKorvanaInterface instrument(&plugin);
  GuiInterface gui;
  PendingEchoes echoes(FakeVstInstrument::kIdCount);
  instrument.setGuiInterface(&gui);
  // The write below happens on another thread, so its echo goes through echoes and not straight
  // into gui.
  plugin.setEchoTarget([&](int id, float value) { echoes.echo(gui, id, value); });
  KORSmallCurveView small(&instrument, 100, 91);
  small.Resize(-1.0f, 1.0f, -1.0f, 1.0f);
  KORBigCurveEdit big(&instrument, 401, 241);
  big.Resize(-1.0f, 1.0f, -1.0f, 1.0f, 1);

  std::vector<float> level(FakeVstInstrument::kCurvePoints, 0.75f);
  // Joining at once means the write is over before the checks, so a view still at 0 shows a held
  // echo and not a late thread.
  std::thread([&] { plugin.SetCurve(1, level.data()); }).join();
  EXPECT_EQ(small.ValueAt(1, 0.0f), 0.0f);
  EXPECT_EQ(big.CurveValueAt(0.0f), 0.0f);

  // This call plays the part of the GUI thread's idle.
  echoes.deliver(gui);
  EXPECT_EQ(small.ValueAt(1, 0.0f), 0.75f);
  EXPECT_EQ(big.CurveValueAt(0.0f), 0.75f);
}

}  // namespace curve_echo_thread_test
