#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "platform/gui/GuiLayer.h"
#include "soundmap/CMapLookAndFeel.h"
#include "tests/plugin/CKorvanavTestHost.h"

namespace default_look_test {

class DefaultLookTest : public CKorvanavFixture {
 protected:
  // Starts the desktop side on the plug-in's message thread, as the first window shown does, and
  // returns the default look it leaves.
  static juce::LookAndFeel* lookAfterDesktopStart() {
    void* look = juce::MessageManager::getInstance()->callFunctionOnMessageThread(
        [](void*) -> void* {
          GuiLayer::startDesktop();
          return &juce::LookAndFeel::getDefaultLookAndFeel();
        },
        nullptr);
    return static_cast<juce::LookAndFeel*>(look);
  }
};

TEST_F(DefaultLookTest, EveryGuiStartUpOfTheProcessMakesTheOneDarkLookTheDefault) {
  create();
  juce::LookAndFeel* first = lookAfterDesktopStart();
  EXPECT_NE(dynamic_cast<CMapLookAndFeel*>(first), nullptr);
  EXPECT_EQ(first->getTypefaceForFont(juce::Font(12.0f))->getName(), "DejaVu Sans");

  // The last instance goes, JUCE shuts down; the next instance starts it again.
  plugin.reset();
  create();
  EXPECT_EQ(lookAfterDesktopStart(), first);
}

}  // namespace default_look_test
