/*
 * Checks the morphing panel from its geometry up to its effect on the instrument. Snapshots are
 * put into corners 0 to 3, which are North, East, South and West; a pointer position then gives
 * the weights, and the weights give a mix that is read from the component or from the fake
 * instrument. Further tests cover what the mouse shows and hides, what a filled corner displays,
 * the comparison text put on the clipboard, and number formatting.
 */
#include "soundmap/CMorpherComponent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <locale>

#include "tests/soundmap/BrowserFixture.h"
#include "tools/support/ComponentPointer.h"

namespace c_morpher_component_test {

constexpr int kCable = 178;  // taken from the nearest corner
// Lies above 117, the last parameter that a drag sets live, so it changes on a press but not on a
// drag.
constexpr int kUnautomated = 150;

class CMorpherComponentTest : public BrowserFixture {
 protected:
  CMorpherComponentTest() {
    instrument.methods[kCable] = ISoundMapSupport::kMorphHeaviest;
    for (size_t i = 0; i < entries.size(); ++i) {
      entries[i].id = 1001001 + static_cast<int>(i);
      entries[i].x = 100.0f * static_cast<float>(i);
      entries[i].y = 50.0f;
      // Instrument numbers 1 to 4 and the names S0 to S3 differ per corner, so a marker or label
      // taken from the wrong entry shows up.
      entries[i].instrument = static_cast<int>(i) + 1;
      entries[i].name[0] = 'S';
      entries[i].name[1] = static_cast<char>('0' + i);
    }
    morph.setVisible(true);
  }
  // A snapshot in a corner: the instrument's programme at that moment, with these values.
  void snap(int corner, float mark, float cable, float unautomated = 0.0f) {
    // The values must be in place before `updatePreset`, which takes the snapshot. They also stay
    // in the instrument afterwards, so after two calls it holds the second set.
    FakeInstrument::set(instrument.current, kMarkParameter, mark);
    FakeInstrument::set(instrument.current, kCable, cable);
    FakeInstrument::set(instrument.current, kUnautomated, unautomated);
    morph.updatePreset(&entries[static_cast<size_t>(corner)], corner);
  }
  float mixed(int id) const { return FakeInstrument::get(morph.result(), id); }

  // Declared before `morph`, which keeps pointers to these entries, so they outlive it.
  std::array<CPresetCacheEntry, 4> entries{};
  CMorpherComponent morph{&instrument};
};

TEST_F(CMorpherComponentTest, EachCornerWeighsTheInverseOfItsDistanceToThePointer) {
  struct Case {
    const char* what;
    std::vector<int> corners;
    juce::Point<int> pointer;
    std::array<float, 4> weights;
  };
  const float diagonal = std::sqrt(2.0f * 112.0f * 112.0f);
  // The corner points are North (256, 32), East (480, 256), South (256, 480) and West (32, 256).
  // Empty corners weigh 0. On a corner's own point the distance is 0, and the weight is a finite
  // 1e6 instead of a division by zero.
  const std::vector<Case> cases = {
      {"North and South, 96 and 352 away", {0, 2}, {256, 128}, {1 / 96.0f, 0, 1 / 352.0f, 0}},
      {"on North's point", {0, 2}, {256, 32}, {1e6f, 0, 1 / 448.0f, 0}},
      {"as far from North as from East", {0, 1}, {368, 144}, {1 / diagonal, 1 / diagonal, 0, 0}},
      {"four corners from the centre", {0, 1, 2, 3}, {256, 256}, {1 / 224.0f, 1 / 224.0f, 1 / 224.0f, 1 / 224.0f}},
  };
  for (const Case& c : cases) {
    // A new component per case, because corners filled by one case would add weights to the next.
    CMorpherComponent fresh(&instrument);
    for (int corner : c.corners) fresh.updatePreset(&entries[static_cast<size_t>(corner)], corner);
    const std::array<float, 4> weights = fresh.weightsAt(static_cast<float>(c.pointer.x), static_cast<float>(c.pointer.y));
    for (size_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(weights[i], c.weights[i]) << c.what << ", corner " << i;
  }
}

TEST_F(CMorpherComponentTest, TheMixFollowsThePointer) {
  struct Case {
    const char* what;
    juce::Point<int> pointer;
    float mark;
    float cable;
    float tolerance;
  };
  // North: mark 0, cable 10; South: mark 1, cable 20.
  snap(0, 0.0f, 10.0f);
  snap(2, 1.0f, 20.0f);
  // With weights 1/96 and 1/352 the share of South is 96 / (96 + 352) = 0.2142857, which is also
  // the mark, as North contributes 0. On a corner's point the other corner still weighs 1/448
  // against 1e6, about 2e-9, well inside the tolerance.
  for (const Case& c : {Case{"96 and 352 away", {256, 128}, 0.2142857f, 10.0f, 1e-6f},
                        Case{"on North's point", {256, 32}, 0.0f, 10.0f, 1e-6f},
                        Case{"on South's point", {256, 480}, 1.0f, 20.0f, 1e-6f},
                        Case{"half way: the mean, and the lower corner's cable", {256, 256}, 0.5f, 10.0f, 1e-6f}}) {
    morph.doMorphing(c.pointer.x, c.pointer.y);
    EXPECT_NEAR(mixed(kMarkParameter), c.mark, c.tolerance) << c.what;
    EXPECT_EQ(mixed(kCable), c.cable) << c.what;
  }
}

TEST_F(CMorpherComponentTest, APressLoadsTheWholeMixADragOnlyTheAutomatableParameters) {
  snap(0, 0.0f, 10.0f, 0.0f);
  snap(2, 1.0f, 20.0f, 1.0f);
  ComponentPointer pointer(morph);
  pointer.press({256, 128}, juce::ModifierKeys::leftButtonModifier);
  // One entry is recorded per load, so this expects a single load with one lock seen during it.
  EXPECT_EQ(instrument.locksSeenBySetChunk, std::vector<int>{1});
  // The second snapshot left 1 in this parameter, so the mixed value shows that the press wrote
  // it.
  EXPECT_NEAR(FakeInstrument::get(instrument.current, kUnautomated), 0.2142857f, 1e-6f);
  EXPECT_TRUE(morph.arrows().isVisible());
  EXPECT_FALSE(morph.isTrailShown());

  pointer.drag({256, 352});
  // One load only; the drag set parameters 0 to 117 live, leaving the others as the press mixed them.
  EXPECT_EQ(instrument.locksSeenBySetChunk.size(), 1u);
  // At (256, 352) North is 320 away and South 128, so South's share is 320 / 448, about 0.714.
  EXPECT_NEAR(FakeInstrument::get(instrument.current, kMarkParameter), 320.0f / 448.0f, 1e-6f);
  EXPECT_NEAR(FakeInstrument::get(instrument.current, kUnautomated), 0.2142857f, 1e-6f);

  pointer.release({256, 352});
  EXPECT_FALSE(morph.arrows().isVisible());
  EXPECT_TRUE(morph.isTrailShown());
  pointer.press({256, 300}, juce::ModifierKeys::leftButtonModifier);
  EXPECT_FALSE(morph.isTrailShown());
}

TEST_F(CMorpherComponentTest, ACornerTakesThePresetItsNameAndItsMarker) {
  snap(3, 0.5f, 7.0f);
  EXPECT_EQ(morph.corner(3), &entries[3]);
  EXPECT_EQ(morph.label(3).getText(), juce::String(entries[3].name));
  EXPECT_TRUE(morph.cornerButton(3).isVisible());
  EXPECT_EQ(morph.cornerButton(3).type(), entries[3].instrument);
  EXPECT_FALSE(morph.cornerButton(0).isVisible());
  EXPECT_EQ(morph.label(0).getText(), "<no preset loaded>");
  // One bit per filled corner: 8 here, as corner 3 is the only one filled.
  EXPECT_EQ(morph.getPointMask(), 1 << 3);
}

TEST_F(CMorpherComponentTest, TheComparisonListsEveryPairOfFilledCornersOnTheClipboard) {
  struct Case {
    std::vector<int> corners;
    std::string lines;
  };
  // Map places (0, 50), (100, 50), (200, 50), (300, 50).
  for (const Case& c : {Case{{0, 3}, "North-West, 300\n"},
                        Case{{0, 1, 2, 3},
                             "North-East, 100\nNorth-South, 200\nNorth-West, 300\nEast-South, 100\nEast-West, 200\n"
                             "South-West, 100\n"}}) {
    CMorpherComponent fresh(&instrument);
    for (int corner : c.corners) fresh.updatePreset(&entries[static_cast<size_t>(corner)], corner);
    const std::string text = fresh.debugDumpSnapshots();
    EXPECT_EQ(text, "\n\n\nCouple, Dist. carte\n" + c.lines);
    // Asserted first, since `back()` on an empty container is undefined.
    ASSERT_FALSE(ui.clipboard().empty());
    EXPECT_EQ(ui.clipboard().back(), text);
  }
}

TEST_F(CMorpherComponentTest, StringifyAppliesOnlyWhatIsGivenWithADecimalPoint) {
  struct Case {
    double value;
    int width;
    int precision;
    std::ios::fmtflags flags;
    char fill;
    const char* text;
  };
  // A process whose streams write a decimal comma, as a host may set it.
  struct DecimalComma : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
  };
  // The locale takes ownership of the facet, so nothing here deletes it. Streams created from now
  // on pick up the comma unless they are given another locale.
  const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new DecimalComma));
  // Zero for width, precision or fill means not given. Were a precision of 0 applied, 123.456789
  // would come out as 1e+02 instead of the default six digits, 123.457. With width 8 and precision
  // 4, the five characters of 123.5 get three stars in front.
  for (const Case& c : {Case{300.0, 0, 0, std::ios::dec, 0, "300"}, Case{123.456789, 0, 0, std::ios::dec, 0, "123.457"},
                        Case{223.60679774997897, 0, 0, std::ios::dec, 0, "223.607"},
                        Case{123.456789, 8, 4, std::ios::dec, '*', "***123.5"},
                        Case{2.5, 0, 3, std::ios::fixed, 0, "2.500"}, Case{2.5, 6, 0, {}, 0, "   2.5"}}) {
    EXPECT_EQ(stringify(c.value, c.width, c.precision, c.flags, c.fill), c.text) << c.value;
  }
  // The checks in the loop are EXPECT and not ASSERT, so a mismatch does not return early and
  // leave the comma locale to later tests.
  std::locale::global(previous);
}

}  // namespace c_morpher_component_test
