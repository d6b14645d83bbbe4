// The pictures the build drew from the layout: sizes and frames, the transparency rule, and what
// the pixels of knobs, doors, keyboard slices and the compass show.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "ArtFiles.h"
#include "gui/editor/layout/EditorLayout.h"
#include "platform/gui/CBitmap.h"
#include "tests/support/PngSamples.h"

using namespace EditorLayout;
using ArtFiles::Pixels;

namespace artwork_test {

constexpr double kPi = 3.14159265358979323846;

std::string editorFile(int id) {
  char name[32];
  // Pads the id to five digits: 134 becomes bmp00134.png.
  std::snprintf(name, sizeof name, "/res/bmp%05d.png", id);
  return ArtFiles::artworkDir() + name;
}

// What a picture's size must be, read off the style tables and rectangles: a frame's size and
// the number of frames stacked in it.
struct Expected {
  int width, frameHeight, frames;
};

// Keyed by picture id, so table rows that share a picture fall on the same entry and the map's
// size is the number of distinct pictures.
std::map<int, Expected> expectedPictures() {
  std::map<int, Expected> e;
  for (int skin = 0; skin < kSkinCount; ++skin) {
    e[backgroundBitmap(skin)] = {920, 1120, 1};
    for (int f = 0; f < kDoorFrames; ++f) {
      // Each door frame is a picture of its own, hence a frame count of 1 despite the animation.
      e[leftDoorBitmap(f, skin)] = {175, 125, 1};
      e[trackingDoorBitmap(f, skin)] = {247, 127, 1};
    }
  }
  for (const KnobStyle& s : knobStyles()) {
    e[s.filmStrip] = {s.frameWidth, s.frameHeight, s.frameCount};
    // An overlay id of 0 means the style has none.
    if (s.overlay) e[s.overlay] = {s.frameWidth, s.frameHeight, s.frameCount};
  }
  for (const SliderStyle& s : sliderStyles()) {
    // A horizontal slider gives its cursor size directly in X1 and Y1; a vertical one gives two
    // corners, whose distance is the size whichever comes first.
    const int w = s.horizontal ? s.cursorX1 : std::abs(s.cursorX1 - s.cursorX2);
    const int h = s.horizontal ? s.cursorY1 : std::abs(s.cursorY1 - s.cursorY2);
    e[s.cursor] = e[s.overlay] = {w, h, 1};
  }
  for (const SwitchStyle& s : switchStyles()) {
    e[s.filmStrip] = {s.width, s.height, s.positions};
    if (s.overlay) e[s.overlay] = {s.width, s.height, s.positions};
  }
  // From here on most sizes are spelled out by hand rather than derived from a table. Those with
  // several frames are stacked: 9002 is 64 frames of 20 by 20, so 1280 high.
  e[9000] = {19, 19, 1};
  e[9002] = {20, 20, 64};
  e[4500] = {20, 20, 2};
  for (int id = 4501; id <= 4511; ++id) e[id] = {20, 20, 2};
  e[4513] = e[4515] = {20, 20, 2};
  e[4514] = e[4516] = {20, 20, 1};
  e[4517] = {450, 300, 1};
  // Eight frames, one for each combination of the slice's three keys being up or down.
  for (const KeyboardSlice& s : keyboardSlices()) e[s.bitmap] = {s.width, 126, 8};
  for (const ToolbarRow& r : toolbarControls()) {
    // Kick buttons and movie bitmaps carry an image height of their own, while an on/off button's
    // frame is as tall as its rectangle. Other toolbar kinds add nothing here.
    if (r.kind == ToolbarKind::KickButton) e[r.bitmap] = {r.right - r.left, r.imageHeight, 2};
    if (r.kind == ToolbarKind::OnOffButton) e[r.bitmap] = {r.right - r.left, r.bottom - r.top, 2};
    if (r.kind == ToolbarKind::MovieBitmap) e[r.bitmap] = {r.right - r.left, r.imageHeight, r.imageCount};
  }
  e[134] = {87, 17, 1};
  e[140] = e[141] = {28, 22, 1};
  e[130] = e[131] = {31, 22, 1};
  for (int id : {132, 133, 135, 136, 137, 138}) e[id] = {10, 17, 1};
  e[99100] = e[99101] = {34, 24, 1};
  e[99102] = {12, 24, 2};
  e[99005] = {280, 114, 1};
  e[99006] = {91, 21, 1};
  e[99002] = {64, 20, 2};
  e[99001] = {22, 61, 1};
  e[99000] = {11, 7, 1};
  e[99003] = {13, 13, 2};
  e[99004] = {13, 13, 2};
  return e;
}

TEST(Artwork, EveryPictureHasTheSizeAndFramesItsRowsImply) {
  const auto expected = expectedPictures();
  std::set<int> named(editorBitmaps().begin(), editorBitmaps().end());
  named.insert(learnBitmaps().begin(), learnBitmaps().end());
  EXPECT_EQ(named.size(), 186u);
  // Both sets hold 186 ids and the loop finds each named id among the expected ones, so the two
  // sets are equal and no expected picture goes unchecked.
  EXPECT_EQ(expected.size(), 186u);
  for (int id : named) {
    ASSERT_TRUE(expected.count(id)) << id;
    const Pixels p = ArtFiles::read(editorFile(id));
    ASSERT_TRUE(p.valid()) << id;
    const Expected& x = expected.at(id);
    EXPECT_EQ(p.width, x.width) << id;
    EXPECT_EQ(p.height, x.frameHeight * x.frames) << id;
  }
  // The sizes the issue names outright.
  const std::map<int, std::pair<int, int>> spots = {
      {1000, {920, 1120}}, {3001, {47, 2432}}, {9002, {20, 1280}}, {5028, {47, 1008}},
      {4517, {450, 300}},  {4500, {20, 40}},   {134, {87, 17}},    {99004, {13, 26}},
      {129, {31, 42}},     {1001, {175, 125}}, {1211, {247, 127}}};
  // These sizes do not pass through the tables, so a wrong row cannot hide by changing the picture
  // and the expectation together.
  for (const auto& [id, size] : spots) {
    const Pixels p = ArtFiles::read(editorFile(id));
    EXPECT_EQ(std::make_pair(p.width, p.height), size) << id;
  }
  size_t files = 0;
  for (const auto& f : std::filesystem::directory_iterator(ArtFiles::artworkDir() + "/res")) files += f.is_regular_file();
  // Catches pictures that were drawn but are not named in either bitmap list.
  EXPECT_EQ(files, 186u);
}

std::vector<std::string> allPictureFiles() {
  std::vector<std::string> files;
  for (const char* dir : {"/res", "/emb"})
    for (const auto& f : std::filesystem::directory_iterator(ArtFiles::artworkDir() + dir))
      files.push_back(f.path().string());
  // Directory order is unspecified; sorting makes failures appear in the same order on each run.
  std::sort(files.begin(), files.end());
  return files;
}

TEST(Artwork, TransparentPixelsArePureGreenAndNoVisiblePixelIs) {
  const auto files = allPictureFiles();
  EXPECT_EQ(files.size(), 186u + 38u);
  for (const std::string& file : files) {
    const Pixels p = ArtFiles::read(file);
    ASSERT_TRUE(p.valid()) << file;
    int wrong = 0;
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) {
        const auto* c = p.at(x, y);
        const bool green = c[0] == 0 && c[1] == 255 && c[2] == 0;
        // Counts breaches of the rule in both directions: a fully transparent pixel of another
        // colour, and a pure green pixel with any alpha above 0. A half-transparent pixel counts
        // as visible.
        wrong += (c[3] == 0) != green;
      }
    EXPECT_EQ(wrong, 0) << file;
  }
}

TEST(Artwork, FilmStripFramesAreTransparentInTheirCorners) {
  std::vector<std::pair<int, int>> strips;  // id, frame height
  for (const KnobStyle& s : knobStyles()) {
    strips.push_back({s.filmStrip, s.frameHeight});
    if (s.overlay) strips.push_back({s.overlay, s.frameHeight});
  }
  for (const SwitchStyle& s : switchStyles()) {
    strips.push_back({s.filmStrip, s.height});
    if (s.overlay) strips.push_back({s.overlay, s.height});
  }
  strips.push_back({9002, 20});
  strips.push_back({9000, 19});
  for (const auto& [id, frameHeight] : strips) {
    const Pixels p = ArtFiles::read(editorFile(id));
    ASSERT_TRUE(p.valid()) << id;
    // The frames are stacked, so each has corners of its own: in 9002 the second frame runs from
    // row 20 to row 39.
    for (int top = 0; top < p.height; top += frameHeight)
      for (auto [x, y] : {std::pair{0, top}, std::pair{p.width - 1, top}, std::pair{0, top + frameHeight - 1},
                          std::pair{p.width - 1, top + frameHeight - 1}})
        EXPECT_EQ(p.alpha(x, y), 0) << id << " at " << x << ", " << y;
  }
}

// The angle of a point seen from a knob's centre: 0 straight down, growing clockwise on screen.
double angleOf(double dx, double dy) {
  // Screen y grows downward, so a point straight below gives 0, one to the left pi/2 and one to
  // the right -pi/2, which the next line turns into 3 pi/2.
  double a = std::atan2(-dx, dy);
  return a < 0 ? a + 2 * kPi : a;
}

TEST(Artwork, EveryKnobFramePointsAtItsAngle) {
  // Relies on the first four knob styles being the ones with a bright pointer; a new row put
  // before them would shift what is tested.
  for (size_t style = 0; style < 4; ++style) {
    const KnobStyle& s = knobStyles()[style];
    const Pixels p = ArtFiles::read(editorFile(s.filmStrip));
    ASSERT_TRUE(p.valid());
    // The integer division is wanted: it finds the middle pixel, and 0.5 moves to that pixel's
    // centre. A 47-pixel frame gives 23 + 0.5 = 23.5.
    const double cx = s.frameWidth / 2 + 0.5, cy = s.frameHeight / 2 + 0.5;
    const double radius = std::min(s.frameWidth, s.frameHeight) / 2.0;
    for (int k = 0; k < s.frameCount; ++k) {
      // The travel runs from about 30 to 330 degrees, and each frame points at the middle of its
      // share. With 64 frames, frame 0 stands at 0.5233 + 0.5/64 * 5.2333 = 0.564 radians, about
      // 32 degrees.
      const double theta = 0.5233333 + (k + 0.5) / s.frameCount * (5.7566667 - 0.5233333);
      // The pointer: the bright pixels away from the middle; their weighted mean gives its
      // direction.
      double sx = 0, sy = 0, weight = 0;
      for (int y = 0; y < s.frameHeight; ++y)
        for (int x = 0; x < s.frameWidth; ++x) {
          const int py = k * s.frameHeight + y;
          const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
          const double l = p.luma(x, py);
          // Leaves out soft edges, dim pixels and the inner 40 percent of the radius, where a
          // bright spot would say little about the direction.
          if (p.alpha(x, py) < 255 || l < 200 || std::hypot(dx, dy) < 0.4 * radius) continue;
          sx += dx * (l - 200), sy += dy * (l - 200), weight += l - 200;
        }
      // Without a bright pixel the sums stay 0 and the angle would mean nothing, so the frame
      // fails here instead.
      ASSERT_GT(weight, 0) << s.filmStrip << " frame " << k;
      double error = std::abs(angleOf(sx, sy) - theta);
      // Angles wrap around: an error of 6.2 radians is really 2 pi - 6.2, about 0.08.
      error = std::min(error, 2 * kPi - error);
      EXPECT_LT(error * 180 / kPi, 3.0) << s.filmStrip << " frame " << k;
    }
  }
}

// The row of a wheel frame where its bright centre mark lies, or -1.
int markRow(const Pixels& p, int top, int height) {
  int best = -1;
  double brightest = 200;
  for (int y = 0; y < height; ++y) {
    const double l = p.luma(p.width / 2, top + y);
    if (l > brightest) brightest = l, best = y;
  }
  return best;
}

TEST(Artwork, WheelMarksRiseWithTheValueAlsoInReversedStrips) {
  for (const KnobStyle& s : knobStyles()) {
    // Keeps 64-frame styles that either do not allow circular dragging or spring back.
    if (s.frameCount != 64 || (s.circularAllowed && !s.springBack)) continue;  // wheels only
    const Pixels p = ArtFiles::read(editorFile(s.filmStrip));
    ASSERT_TRUE(p.valid()) << s.filmStrip;
    // The toolkit shows value frame k from strip row k, or row 63 - k when the style reverses.
    int previous = s.frameHeight;
    // Walks the middle half of the values, 16 to 47; a reversed strip is read from row 47 down to
    // row 16.
    for (int k = 16; k < 48; ++k) {
      const int row = s.reverseFrames ? 63 - k : k;
      const int mark = markRow(p, row * s.frameHeight, s.frameHeight);
      ASSERT_GE(mark, 0) << s.filmStrip << " frame " << k;
      // Neighbouring frames may put the mark on the same pixel row, so equality is allowed.
      EXPECT_LE(mark, previous) << s.filmStrip << " frame " << k;
      previous = mark;
    }
    // Value frame 16 lies in row 63 - 16 = 47 of a reversed strip, so low and high stand for the
    // same two values in either kind.
    const int low = markRow(p, (s.reverseFrames ? 47 : 16) * s.frameHeight, s.frameHeight);
    const int high = markRow(p, (s.reverseFrames ? 16 : 47) * s.frameHeight, s.frameHeight);
    // The loop alone would accept a mark that never moves; this asks for a total lift of more than
    // a quarter of the frame.
    EXPECT_GT(low - high, s.frameHeight / 4) << s.filmStrip;  // a rising value lifts the mark
  }
}

TEST(Artwork, DoorFramesCoverLessAndLessOfTheirRectangle) {
  for (int skin = 0; skin < kSkinCount; ++skin)
    for (int door = 0; door < 2; ++door) {
      // Above the largest possible share, 1, so that frame 0 passes the strict comparison.
      double previous = 2.0;
      for (int f = 0; f < kDoorFrames; ++f) {
        const int id = door == 0 ? leftDoorBitmap(f, skin) : trackingDoorBitmap(f, skin);
        const Pixels p = ArtFiles::read(editorFile(id));
        ASSERT_TRUE(p.valid()) << id;
        double covered = 0;
        for (int y = 0; y < p.height; ++y)
          for (int x = 0; x < p.width; ++x) covered += p.alpha(x, y) / 255.0;
        // The mean alpha over the rectangle. Comparing it with exactly 1 is sound, as an opaque
        // pixel adds 255 / 255.0 = 1 without rounding.
        const double share = covered / (p.width * p.height);
        if (f == 0) {
          EXPECT_EQ(share, 1.0) << id;
        }
        EXPECT_LT(share, previous) << id;
        previous = share;
      }
      // Even the last, most open frame still shows some of the door.
      EXPECT_GT(previous, 0.0);
    }
}

// Which key a pixel of the keyboard shows, well inside the key, from the component's own
// geometry: the perspective it undoes, white keys 690 / 29 pixels apart from x 5 along the front
// edge and, over the back part above row 73, black keys on the spacing that starts at x 15.
// -1 for pixels near an edge.
int keyUnder(int x, int y) {
  const double w = 693, h = 126, pitch = 690.0 / 29.0;
  if (y < 8 || y > 116) return -1;
  // Each row is stretched about the middle to undo the perspective, by nothing at the front edge
  // and more towards the back. For x 100, y 100 the factor is 693 / 684.33 = 1.0127 and u is 96.4;
  // (96.4 - 5) / 23.79 = 3.84 is then white key 3, note 36 + 5 = 41.
  const double u = std::trunc(w / 2) + (x - 0.5 * w) * w / (w - 42 * (h - y) / h);
  static const int whites[] = {0, 2, 4, 5, 7, 9, 11};
  // Keyed by the slot within the octave, valued in semitones. Slots 2 and 6 are absent because no
  // black key lies between E and F or between B and C.
  static const std::map<int, int> blacks = {{0, 1}, {1, 3}, {3, 6}, {4, 8}, {5, 10}};
  const double lb = (u - 15) / pitch;
  const int kb = static_cast<int>(std::floor(lb));
  const double nearBlack = std::abs(lb - kb - 0.5);
  // The note limit drops a black key past the top: slot 28 would be 36 + 48 + 1 = 85. The count is
  // tested before at(), which throws for a missing slot.
  const bool blackSlot = kb >= 0 && blacks.count(kb % 7) && 36 + 12 * (kb / 7) + blacks.at(kb % 7) <= 84;
  // Only the core of a black key counts, within 0.15 of a pitch from its middle, and rows 62 to 75
  // are left undecided so that the key's front edge is never sampled.
  if (y < 62 && blackSlot && nearBlack <= 0.15) return 36 + 12 * (kb / 7) + blacks.at(kb % 7);
  if (y < 76 && blackSlot && nearBlack <= 0.45) return -1;  // beside a black key
  const double lw = (u - 5) / pitch;
  const int kw = static_cast<int>(std::floor(lw));
  const double inside = lw - kw;
  // Gives up 8 percent of a white key's width on each side, where the gap to its neighbour lies.
  if (kw < 0 || kw >= 29 || inside < 0.08 || inside > 0.92) return -1;
  return 36 + 12 * (kw / 7) + whites[kw % 7];
}

TEST(Artwork, EachKeyboardSliceFrameDarkensExactlyTheKeysOfItsBits) {
  for (const KeyboardSlice& s : keyboardSlices()) {
    const Pixels p = ArtFiles::read(editorFile(s.bitmap));
    ASSERT_TRUE(p.valid()) << s.bitmap;
    // Neighbouring keys that merely reach into the slice are collected too, so the test also sees
    // whether they stay unchanged.
    std::map<int, std::vector<std::pair<int, int>>> probes;  // every key seen in the slice
    for (int y = 0; y < 126; ++y)
      for (int x = 0; x < s.width; ++x)
        if (const int note = keyUnder(s.xOffset + x, y); note >= 0) probes[note].push_back({x, y});
    // Ensures that meanLuma never divides by zero for the slice's three keys.
    for (int note : {s.firstNote, s.middleNote, s.lastNote})
      ASSERT_FALSE(probes[note].empty()) << s.bitmap << " shows no part of key " << note;
    auto meanLuma = [&](int note, int frame) {
      double sum = 0;
      for (auto [x, y] : probes[note]) sum += p.luma(x, frame * 126 + y);
      return sum / probes[note].size();
    };
    for (int frame = 0; frame < 8; ++frame) {
      std::set<int> pressed;
      // Bit 4 is the first key, 2 the middle and 1 the last, so frame 5 presses the first and
      // last.
      if (frame & 4) pressed.insert(s.firstNote);
      if (frame & 2) pressed.insert(s.middleNote);
      if (frame & 1) pressed.insert(s.lastNote);
      for (const auto& [note, pixels] : probes) {
        // Frame 0 has no key pressed and serves as the reference.
        const double drop = meanLuma(note, 0) - meanLuma(note, frame);
        if (pressed.count(note)) {
          EXPECT_GT(drop, 15.0) << s.bitmap << " frame " << frame << " key " << note;
        } else {
          // Exact equality works because the same pixels are summed in the same order, so even a
          // slight change in an unpressed key fails.
          EXPECT_EQ(drop, 0.0) << s.bitmap << " frame " << frame << " key " << note;
        }
      }
    }
  }
}

TEST(Artwork, CompassPointsEndOnTheCornerPoints) {
  const Pixels p = ArtFiles::read(ArtFiles::artworkDir() + "/emb/compass3inverted.png");
  ASSERT_TRUE(p.valid());
  EXPECT_EQ(p.width, 512);
  EXPECT_EQ(p.height, 512);
  const int points[4][2] = {{256, 32}, {480, 256}, {256, 480}, {32, 256}};
  for (const auto& pt : points) {
    // The unit step from the centre (256, 256) outward to the tip. For the right point it is (1,
    // 0), so the samples lie at x 480, 474 inside and 483 outside.
    const int dx = pt[0] == 256 ? 0 : (pt[0] > 256 ? 1 : -1), dy = pt[1] == 256 ? 0 : (pt[1] > 256 ? 1 : -1);
    EXPECT_GT(p.luma(pt[0], pt[1]), 170) << pt[0] << ", " << pt[1];                    // the point's tip
    EXPECT_GT(p.luma(pt[0] - 6 * dx, pt[1] - 6 * dy), 170) << pt[0] << ", " << pt[1];  // the point itself
    EXPECT_LT(p.luma(pt[0] + 3 * dx, pt[1] + 3 * dy), 110) << pt[0] << ", " << pt[1];  // nothing beyond
  }
}

TEST(Artwork, MorphCursorIsCentredOnItsHotSpot) {
  const Pixels p = ArtFiles::read(ArtFiles::artworkDir() + "/emb/arrowMorph.png");
  ASSERT_TRUE(p.valid());
  EXPECT_EQ(p.width, 16);
  EXPECT_EQ(p.height, 16);
  EXPECT_EQ(p.alpha(8, 8), 255);
  // Mirror images around (8, 8): the drawing is centred on the hot spot.
  for (int d = 1; d <= 7; ++d) {
    // With 16 pixels and the centre at 8, d reaches 1 and 15; column 0 and row 0 have no mirror
    // image and are not compared.
    EXPECT_EQ(p.alpha(8 + d, 8), p.alpha(8 - d, 8)) << d;
    EXPECT_EQ(p.alpha(8, 8 + d), p.alpha(8, 8 - d)) << d;
  }
  EXPECT_EQ(p.alpha(0, 0), 0);
}

// A picture put in the resource folder replaces the embedded one; one that cannot be read as a
// picture is passed over for it, reported, and never counted missing.
TEST(Artwork, APictureInTheResourceFolderThatCannotBeReadGivesWayToTheEmbeddedOne) {
  constexpr long kId = 9000;
  std::string folder = (std::filesystem::temp_directory_path() / "resource-pictures-XXXXXX").string();
  // mkdtemp replaces the X's in the string's own buffer, so folder holds the real name afterwards.
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
  setenv(CBitmap::kResourceDirVariable, folder.c_str(), 1);
  // The list belongs to the whole program and may already hold ids, so the test compares counts
  // instead of expecting it empty.
  const size_t missingBefore = CBitmap::missingIds().size();
  // Writes the file before building the bitmap, and copies the size out before forget(), after
  // which the bitmap must not be touched.
  const auto sizeShown = [](const PngSamples::Bytes& file, const std::string& path) {
    PngSamples::write(path, file);
    auto* bitmap = new CBitmap(kId);
    const std::pair<int, int> size{bitmap->getWidth(), bitmap->getHeight()};
    bitmap->forget();
    return size;
  };
  const std::string path = folder + "/bmp09000.png";
  // A readable 3 by 2 picture proves that the folder is consulted at all. Without this step the
  // damaged files would pass even if the folder were ignored, since the embedded picture is 19 by
  // 19.
  EXPECT_EQ(sizeShown(PngSamples::picture(3, 2), path), std::make_pair(3, 2));
  for (const PngSamples::Damage& damage : PngSamples::damagedPictures()) {
    EXPECT_EQ(sizeShown(damage.bytes, path), std::make_pair(19, 19)) << damage.name;
  }
  EXPECT_EQ(CBitmap::missingIds().size(), missingBefore);
  // The variable holds for the whole process, so later tests would otherwise look for pictures in
  // a folder that is gone.
  unsetenv(CBitmap::kResourceDirVariable);
  std::filesystem::remove_all(folder);
}

}  // namespace artwork_test
