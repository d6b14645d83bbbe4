/*
 * Drives an effect's editor through the dispatcher, in the order a host would: size, knob mode,
 * open, idle, keys, close. The frame must be fetched after the open call and is gone after close,
 * while the size can be asked for in either state.
 */
#include "platform/gui/AEffGUIEditor.h"

#include <gtest/gtest.h>

#include "tests/platform/gui/KitEditorHarness.h"
#include "tests/support/KitFixture.h"

namespace a_eff_gui_editor_test {

using AEffGUIEditorTest = KitFixture;

TEST_F(AEffGUIEditorTest, TheHostOpensIdlesAndClosesTheEditorThroughTheDispatcher) {
  ProbeEffect effect;
  EXPECT_NE(effect.getAeffect()->flags & effFlagsHasEditor, 0);
  ERect* rect = nullptr;
  ASSERT_EQ(effect.dispatch(EffectOpcode::EditGetRect, 0, 0, &rect), 1);
  EXPECT_EQ(rect->right, 80);
  EXPECT_EQ(rect->bottom, 60);
  EXPECT_EQ(effect.editor().getKnobMode(), AEffGUIEditor::kCircularMode);
  effect.dispatch(EffectOpcode::SetEditKnobMode, 0, AEffGUIEditor::kLinearMode);
  EXPECT_EQ(effect.editor().getKnobMode(), AEffGUIEditor::kLinearMode);

  ASSERT_EQ(effect.dispatch(EffectOpcode::EditOpen), 1);
  CFrame* frame = effect.editor().getFrame();
  ASSERT_NE(frame, nullptr);
  effect.dispatch(EffectOpcode::EditIdle);
  EXPECT_TRUE(frame->getSurface().pixel(20, 20).sameRgb(kGreenCColor));

  // Keys from the host reach the focus view; the wheel the view under the mouse.
  frame->setFocusView(effect.editor().view);
  effect.dispatch(EffectOpcode::EditKeyDown, 'q');
  // The move has to come first: the wheel call carries no position, so the view logs the wheel at
  // the 30,30 where the mouse was last seen.
  CPoint where(30, 30);
  frame->onMouseMoved(where, 0);
  EXPECT_TRUE(effect.editor().onWheel(1.0f));
  EXPECT_EQ(effect.editor().view->log, (std::vector<std::string>{"focus", "key q", "hover 30,30", "wheel 30,30"}));

  effect.dispatch(EffectOpcode::EditClose);
  EXPECT_EQ(effect.editor().getFrame(), nullptr);
  // With no frame left, the wheel is reported as not handled.
  EXPECT_FALSE(effect.editor().onWheel(1.0f));
  ASSERT_EQ(effect.dispatch(EffectOpcode::EditGetRect, 0, 0, &rect), 1);
  EXPECT_EQ(rect->right, 80);
}

}  // namespace a_eff_gui_editor_test
