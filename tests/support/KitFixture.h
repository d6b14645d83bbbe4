#pragma once
// A fixture for tests of the drawing kit and what is built on it: JUCE's message manager on the
// test's thread, the kit's clock stopped, the scripted UI service installed, and a folder of test
// pictures that CBitmap reads (KORVANAV2_RESOURCE_DIR). A picture asked for and not found fails
// the test, unless the test said it expects it missing.

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/gui/CBitmap.h"
#include "platform/gui/KitClock.h"
#include "platform/gui/ScriptedUiService.h"
#include "platform/gui/Surface.h"

class KitFixture : public ::testing::Test {
 protected:
  static constexpr int64_t kClockStart = 1000000;

  KitFixture() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/kit-test-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) pictures_ = pattern;
    setenv(CBitmap::kResourceDirVariable, pictures_.c_str(), 1);
    missingBefore_ = CBitmap::missingIds().size();
  }

  ~KitFixture() override {
    unsetenv(CBitmap::kResourceDirVariable);
    std::error_code ignored;
    std::filesystem::remove_all(pictures_, ignored);
  }

  void TearDown() override {
    const std::vector<long> missing = CBitmap::missingIds();
    for (size_t i = missingBefore_; i < missing.size(); ++i) {
      ADD_FAILURE() << "picture " << missing[i] << " was asked for and not found";
    }
  }

  // Makes `id` a picture of the test's.
  void addPicture(long id, const juce::Image& image) {
    char name[32];
    std::snprintf(name, sizeof(name), "/bmp%05ld.png", id);
    ASSERT_TRUE(korvana::kit::writePng(image, pictures_ + name));
  }
  // A picture of one colour.
  static juce::Image plainImage(int width, int height, juce::Colour colour) {
    juce::Image image(juce::Image::ARGB, width, height, true);
    image.clear(image.getBounds(), colour);
    return image;
  }
  // Takes note that `id` will be reported missing on purpose.
  void expectMissing() { ++missingBefore_; }

  static CColor pixel(const korvana::kit::Surface& surface, int x, int y) { return surface.pixel(x, y); }

  juce::ScopedJuceInitialiser_GUI juce_;
  KitClock::Manual clock_{kClockStart};
  ScriptedUiService ui_;
  UiService::Installed installed_{ui_};
  std::string pictures_;

 private:
  size_t missingBefore_ = 0;
};
