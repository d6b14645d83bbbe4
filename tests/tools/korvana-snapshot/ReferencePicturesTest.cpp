// The editor's window on each page in each skin, as korvana-snapshot draws it on the real plug-in
// object, against the reference pictures kept beside this test (reference/PAGE-skinN.png), so that
// any change of the artwork or of the editor's drawing shows as a difference to review.
//
// The references keep 5 bits of each colour channel, which halves their size nearly; a pixel
// differs when a channel is further from the reference than that rounding and a little more.
// With KORVANA_UPDATE_REFERENCES=1 the test writes what the build draws now as the new references
// instead of comparing (DEVELOPERS.md, "Reference pictures").
#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/tools/ToolHarness.h"

namespace reference_pictures_test {

const std::filesystem::path kReferences = KORVANA_REFERENCE_DIR;
constexpr int kStep = 8;               // references keep channel values in steps of 8
constexpr int kChannelTolerance = 12;  // half a step of rounding, and 8 levels of drift
constexpr int kPixelAllowance = 16;    // differing pixels a picture may have: stray edge pixels

struct Page {
  const char* name;
  std::vector<std::string> options;
};

// Page all at its largest height shows the whole panel.
const Page kPages[] = {
    {"top", {"--page", "top"}},
    {"bottom", {"--page", "bottom"}},
    {"all", {"--page", "all", "--height", "1120"}},
};

juce::Image quantised(const juce::Image& picture) {
  juce::Image out = picture.convertedToFormat(juce::Image::RGB).createCopy();
  juce::Image::BitmapData data(out, juce::Image::BitmapData::readWrite);
  auto round = [](juce::uint8 v) { return static_cast<juce::uint8>(std::min(255, (v + kStep / 2) / kStep * kStep)); };
  for (int y = 0; y < out.getHeight(); ++y)
    for (int x = 0; x < out.getWidth(); ++x) {
      const juce::Colour c = data.getPixelColour(x, y);
      data.setPixelColour(x, y, juce::Colour(round(c.getRed()), round(c.getGreen()), round(c.getBlue())));
    }
  return out;
}

bool writePng(const juce::Image& picture, const std::filesystem::path& path) {
  std::filesystem::create_directories(path.parent_path());
  const juce::File file(path.string());
  file.deleteFile();
  juce::FileOutputStream stream(file);
  return stream.openedOk() && juce::PNGImageFormat().writeImageToStream(picture, stream);
}

struct Difference {
  int pixels = 0;
  juce::Rectangle<int> area;  // the smallest rectangle holding them
  juce::Image marked;         // the shot dimmed, its differing pixels in red
};

Difference compare(const juce::Image& shot, const juce::Image& reference) {
  Difference d;
  d.marked = shot.convertedToFormat(juce::Image::RGB).createCopy();
  const juce::Image::BitmapData a(shot, juce::Image::BitmapData::readOnly);
  const juce::Image::BitmapData b(reference, juce::Image::BitmapData::readOnly);
  juce::Image::BitmapData m(d.marked, juce::Image::BitmapData::readWrite);
  for (int y = 0; y < shot.getHeight(); ++y)
    for (int x = 0; x < shot.getWidth(); ++x) {
      const juce::Colour p = a.getPixelColour(x, y), q = b.getPixelColour(x, y);
      const bool differs = std::abs(p.getRed() - q.getRed()) > kChannelTolerance ||
                           std::abs(p.getGreen() - q.getGreen()) > kChannelTolerance ||
                           std::abs(p.getBlue() - q.getBlue()) > kChannelTolerance;
      m.setPixelColour(x, y, differs ? juce::Colours::red : p.darker(0.7f));
      if (!differs) continue;
      ++d.pixels;
      d.area = d.pixels == 1 ? juce::Rectangle<int>(x, y, 1, 1) : d.area.getUnion({x, y, 1, 1});
    }
  return d;
}

TEST(ReferencePictures, EachPageInEachSkinLooksAsItsReference) {
  const char* update = std::getenv("KORVANA_UPDATE_REFERENCES");
  const bool updating = update != nullptr && std::string(update) == "1";
  const std::filesystem::path review = std::filesystem::temp_directory_path() / "korvana-reference-review";
  for (int skin = 0; skin < 3; ++skin) {
    for (const Page& page : kPages) {
      const std::string name = std::string(page.name) + "-skin" + std::to_string(skin) + ".png";
      ToolHarness harness;
      std::vector<std::string> arguments{"--scene", "editor", "--data", harness.folder().string(),
                                         "--skin", std::to_string(skin), "--out", "shot.png"};
      arguments.insert(arguments.end(), page.options.begin(), page.options.end());
      const ToolRun run = harness.run("korvana-snapshot", arguments);
      ASSERT_EQ(run.exit, 0) << name << ": " << run.err;
      const juce::Image shot = juce::ImageFileFormat::loadFrom(juce::File(harness.file("shot.png").string()));
      ASSERT_TRUE(shot.isValid()) << name;
      if (updating) {
        EXPECT_TRUE(writePng(quantised(shot), kReferences / name)) << "cannot write " << (kReferences / name);
        continue;
      }
      const juce::Image reference = juce::ImageFileFormat::loadFrom(juce::File((kReferences / name).string()));
      ASSERT_TRUE(reference.isValid()) << (kReferences / name) << " is missing";
      ASSERT_EQ(shot.getBounds(), reference.getBounds()) << name;
      const Difference d = compare(shot, reference);
      if (d.pixels <= kPixelAllowance) continue;
      writePng(shot, review / name);
      writePng(d.marked, review / ("diff-" + name));
      ADD_FAILURE() << name << ": " << d.pixels << " pixels differ within (" << d.area.toString() << "); the shot and its "
                    << "differences are in " << review << ". If the change is meant, review them and run "
                    << "KORVANA_UPDATE_REFERENCES=1 build/bin/korvana_snapshot_tests --gtest_filter='ReferencePictures*'";
    }
  }
}

}  // namespace reference_pictures_test
