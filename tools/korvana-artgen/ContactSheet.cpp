/*
 * Arranges pictures in rows on one sheet of fixed width. compose turns each picture into a tile,
 * then finds all the places, since the sheet's height must be known before its image is made, and
 * only then draws the frames and names. Tiles and places match by index, and the tiles point at
 * the caller's pictures instead of copying them.
 */
#include "tools/korvana-artgen/ContactSheet.h"

#include <algorithm>
#include <map>

#include "tools/korvana-artgen/ArtCatalogue.h"

namespace {

constexpr int kSheetWidth = 2400;
constexpr int kGap = 14;
constexpr int kLabelHeight = 14;

// How a picture is shown: as it is, or its frames in a grid of `columns`.
struct Tile {
  const Picture* picture;
  int frameHeight;
  int frames;
  int columns;
  int width() const { return picture->image.getWidth() * columns + (columns - 1) * 2; }
  int height() const { return ((frames + columns - 1) / columns) * (frameHeight + 2) - 2; }
};

// The number in the name finds the catalogue entry that says how to cut the image. A name without
// one, or a number not in the catalogue, gives a single frame of the whole image. 64 frames make
// 16 columns and 4 rows; 5 frames make one row of 5.
Tile tileOf(const Picture& p) {
  const auto& catalogue = pictureCatalogue();
  int id = 0;
  if (std::sscanf(p.name.c_str(), "bmp%05d.png", &id) == 1 && catalogue.count(id)) {
    const PictureSpec& s = catalogue.at(id);
    const int columns = s.frames >= 16 ? 16 : s.frames;
    return {&p, s.frameHeight, s.frames, s.frames > 1 ? columns : 1};
  }
  return {&p, p.image.getHeight(), 1, 1};
}

void checkerboard(juce::Graphics& g, juce::Rectangle<int> r) {
  g.setColour(juce::Colour(0xffcfcfcf));
  g.fillRect(r);
  g.setColour(juce::Colour(0xffa8a8a8));
  for (int y = r.getY(); y < r.getBottom(); y += 6)
    for (int x = r.getX() + ((y - r.getY()) / 6 % 2) * 6; x < r.getRight(); x += 12)
      g.fillRect(juce::Rectangle<int>(x, y, 6, 6).getIntersection(r));
}

}  // namespace

namespace ContactSheet {

juce::Image compose(const std::vector<const Picture*>& pictures, const ArtFonts& fonts) {
  std::vector<Tile> tiles;
  for (const Picture* p : pictures) tiles.push_back(tileOf(*p));
  // Shelves: left to right, a new shelf when the row is full.
  std::vector<juce::Point<int>> places;
  int x = kGap, y = kGap, shelf = 0;
  for (const Tile& t : tiles) {
    const int w = std::max(t.width(), 60);
    // Without the x > kGap test, a tile too wide for the sheet would leave an empty shelf above
    // it.
    if (x + w > kSheetWidth - kGap && x > kGap) x = kGap, y += shelf + kLabelHeight + kGap, shelf = 0;
    places.push_back({x, y});
    x += w + kGap;
    shelf = std::max(shelf, t.height());
  }
  // y advances only on a wrap, so the last shelf is added here. An empty list gives 14 + 0 + 14 +
  // 14 = 42.
  const int height = y + shelf + kLabelHeight + kGap;
  juce::Image sheet(juce::Image::ARGB, kSheetWidth, height, true);
  juce::Graphics g(sheet);
  g.fillAll(juce::Colour(0xff303236));
  const juce::Font label = fonts.regular(ArtFonts::kMinCapHeight);
  for (size_t i = 0; i < tiles.size(); ++i) {
    const Tile& t = tiles[i];
    const juce::Point<int> at = places[i];
    for (int f = 0; f < t.frames; ++f) {
      const int col = f % t.columns, row = f / t.columns;
      const juce::Rectangle<int> dest(at.x + col * (t.picture->image.getWidth() + 2),
                                      at.y + row * (t.frameHeight + 2), t.picture->image.getWidth(), t.frameHeight);
      checkerboard(g, dest);
      g.drawImage(t.picture->image, dest.getX(), dest.getY(), dest.getWidth(), dest.getHeight(), 0,
                  f * t.frameHeight, dest.getWidth(), t.frameHeight);
    }
    g.setColour(juce::Colour(0xffe6e6e6));
    g.setFont(label);
    g.drawSingleLineText(juce::String(t.picture->name).upToLastOccurrenceOf(".", false, false), at.x,
                         at.y + t.height() + kLabelHeight - 3);
  }
  return sheet;
}

}  // namespace ContactSheet
