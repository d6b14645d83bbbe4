/*
 * Builds small PNG files in memory, runs them through the reader and checks both the pixels and
 * the error text that come back. The helpers compare pixels in the form JUCE stores them, so a
 * wrong byte order or a missed premultiplication shows up as a different 32-bit value. The damage
 * tests derive their input from one valid picture, changing one bit or one length at a time, and
 * use its decoded image as the reference. The size and file tests are tables of cases in which an
 * empty expected error means that the picture must be read.
 */
#include "platform/gui/PngReader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/PngSamples.h"

namespace png_reader_test {

namespace fs = std::filesystem;
using korvana::kit::PngReader;
using PngSamples::Bytes;

// The loops reuse one error string, so it is cleared first; otherwise a message left by an earlier
// refusal could satisfy a later check that the error is not empty.
juce::Image decode(const Bytes& bytes, std::string& error) {
  error.clear();
  return PngReader::decode(bytes.data(), bytes.size(), error);
}

// The pixel as JUCE keeps it: premultiplied, in its own byte order.
uint32_t stored(const juce::Image& image, int x, int y) {
  const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readOnly);
  uint32_t value = 0;
  // Copies four bytes, so the image must hold 32-bit pixels. The copy avoids reading a byte
  // pointer as an integer, which alignment and aliasing rules do not allow in general.
  std::memcpy(&value, pixels.getPixelPointer(x, y), sizeof value);
  return value;
}

// Uses JUCE's own premultiply so that the expected value is rounded the same way as JUCE rounds.
// An alpha of 0 gives 0 whatever the colours are, and 255 leaves them unchanged.
uint32_t premultiplied(uint8_t alpha, uint8_t red, uint8_t green, uint8_t blue) {
  juce::PixelARGB pixel;
  pixel.setARGB(alpha, red, green, blue);
  pixel.premultiply();
  return pixel.getNativeARGB();
}

bool samePixels(const juce::Image& a, const juce::Image& b) {
  // Equal bounds keep the reads of b inside its pixels. Two null images have equal, empty bounds
  // and count as the same, so callers check that the image is valid before they ask.
  if (a.getBounds() != b.getBounds()) return false;
  for (int y = 0; y < a.getHeight(); ++y) {
    for (int x = 0; x < a.getWidth(); ++x) {
      if (stored(a, x, y) != stored(b, x, y)) return false;
    }
  }
  return true;
}

TEST(PngReader, EveryPixelFormatDecodesToItsPremultipliedPixels) {
  constexpr int kWidth = 9;
  constexpr int kHeight = 7;
  // Both ends of the range, their neighbours and the two middle values, where premultiplying is
  // most likely to round or clear a colour differently.
  const uint8_t alphas[] = {0, 1, 127, 128, 254, 255};
  struct Format {
    const char* name;
    png_uint_32 format;
    int channels;
  };
  const Format formats[] = {{"rgba", PNG_FORMAT_RGBA, 4},
                            {"rgb", PNG_FORMAT_RGB, 3},
                            {"gray", PNG_FORMAT_GRAY, 1},
                            {"gray and alpha", PNG_FORMAT_GA, 2}};
  for (const Format& f : formats) {
    SCOPED_TRACE(f.name);
    const bool hasAlpha = (f.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    const bool colour = (f.format & PNG_FORMAT_FLAG_COLOR) != 0;
    Bytes components;
    std::vector<uint32_t> expected;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        // Red follows x and green follows y, so swapped axes or channels are noticed. Red peaks at
        // 28 * 8 = 224 and green at 36 * 6 = 216, which fit a byte; blue reaches 8 * 6 * 7 = 336
        // and wraps to 80.
        const uint8_t red = static_cast<uint8_t>(28 * x);
        const uint8_t green = colour ? static_cast<uint8_t>(36 * y) : red;
        const uint8_t blue = colour ? static_cast<uint8_t>((x * y * 7) % 256) : red;
        const uint8_t alpha = hasAlpha ? alphas[(x + y) % 6] : 255;
        // Components go in the order red, green, blue, alpha, leaving out what the format lacks.
        // At x = 2, y = 1 rgba gets 56, 36, 14, 128, while gray and alpha gets 56, 128 and is
        // expected to decode with red, green and blue all 56.
        components.push_back(red);
        if (colour) components.insert(components.end(), {green, blue});
        if (hasAlpha) components.push_back(alpha);
        expected.push_back(premultiplied(alpha, red, green, blue));
      }
    }
    // Ties the channel count in the table to the format flags: 252 bytes for rgba, 189 for rgb, 63
    // for gray and 126 for gray and alpha.
    ASSERT_EQ(components.size(), static_cast<size_t>(kWidth * kHeight * f.channels));
    std::string error;
    const juce::Image image = decode(PngSamples::encode(kWidth, kHeight, f.format, components), error);
    ASSERT_TRUE(image.isValid()) << error;
    // Formats without alpha must come out as ARGB too, since stored() reads four bytes for each
    // pixel.
    EXPECT_EQ(image.getFormat(), juce::Image::ARGB);
    ASSERT_EQ(image.getWidth(), kWidth);
    ASSERT_EQ(image.getHeight(), kHeight);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        ASSERT_EQ(stored(image, x, y), expected[static_cast<size_t>(y * kWidth + x)]) << x << "," << y;
      }
    }
  }
}

// Any bit of the file flipped: an error, or (a bit of a chunk the picture can do without) the
// same picture; never anything else. Every bit of the signature, the header and the pixel data
// is an error.
TEST(PngReader, EveryFlippedBitIsAnErrorOrLeavesThePictureWhole) {
  const Bytes valid = PngSamples::picture(16, 12);
  std::string error;
  const juce::Image original = decode(valid, error);
  ASSERT_TRUE(original.isValid()) << error;
  // Byte ranges with the end excluded, starting with the eight bytes of the PNG signature.
  std::vector<std::pair<size_t, size_t>> vital = {{0, 8}};
  for (const PngSamples::Chunk& chunk : PngSamples::chunks(valid)) {
    if (chunk.type == "IHDR" || chunk.type == "IDAT") vital.emplace_back(chunk.begin, chunk.end);
  }
  ASSERT_EQ(vital.size(), 3u) << "signature, header, one block of pixels";
  int refused = 0;
  for (size_t bit = 0; bit < valid.size() * 8; ++bit) {
    const juce::Image image = decode(PngSamples::flipped(valid, bit), error);
    bool inVital = false;
    // The bit number counts through the whole file, so bit 63 is in byte 7, the last of the
    // signature, and bit 64 is in byte 8, just past that range.
    for (const auto& [begin, end] : vital) inVital = inVital || (bit / 8 >= begin && bit / 8 < end);
    if (image.isValid()) {
      ASSERT_FALSE(inVital) << "bit " << bit;
      ASSERT_TRUE(samePixels(image, original)) << "bit " << bit;
    } else {
      ASSERT_FALSE(error.empty()) << "bit " << bit;
      ++refused;
    }
  }
  size_t vitalBits = 0;
  // The signature alone gives 8 * 8 = 64 bits. Refusals may exceed the total, because flips in
  // other chunks may be refused as well.
  for (const auto& [begin, end] : vital) vitalBits += (end - begin) * 8;
  EXPECT_GE(static_cast<size_t>(refused), vitalBits);
}

TEST(PngReader, EveryCutBeforeTheLastPixelsIsAnError) {
  const Bytes valid = PngSamples::picture(16, 12);
  size_t pixelsEnd = 0;
  for (const PngSamples::Chunk& chunk : PngSamples::chunks(valid)) {
    // Each pixel chunk overwrites the value, so the end of the last one remains. It must not stay
    // 0, or the loop below would not require a single cut to fail.
    if (chunk.type == "IDAT") pixelsEnd = chunk.end;
  }
  ASSERT_GT(pixelsEnd, 0u);
  std::string error;
  const juce::Image original = decode(valid, error);
  // Starts with an empty input and stops one byte short of the whole file. From pixelsEnd on, the
  // reader may refuse the cut file or accept it, but an accepted one must show the full picture.
  for (size_t size = 0; size < valid.size(); ++size) {
    const juce::Image image = decode(PngSamples::cut(valid, size), error);
    if (size < pixelsEnd) {
      ASSERT_FALSE(image.isValid()) << size << " bytes";
      ASSERT_FALSE(error.empty()) << size << " bytes";
    } else if (image.isValid()) {
      ASSERT_TRUE(samePixels(image, original)) << size << " bytes";
    }
  }
}

// Refused from the header alone: a picture of that size would take gigabytes or terabytes.
TEST(PngReader, APictureLargerThan8192AWayIsRefusedFromItsHeader) {
  struct Case {
    const char* name;
    Bytes bytes;
    const char* error;  // empty when the picture is read
  };
  // The limit applies to each side and includes 8192. The 8193 pictures are valid and tiny in
  // area, so only the length of one side can be the reason to refuse them.
  const Case cases[] = {
      {"a header declaring 1000000 x 1000000", PngSamples::declaring(1000000, 1000000),
       "1000000 x 1000000 pixels, more than 8192 x 8192"},
      {"a header declaring 30000 x 30000", PngSamples::declaring(30000, 30000),
       "30000 x 30000 pixels, more than 8192 x 8192"},
      {"a valid picture 8193 wide", PngSamples::picture(8193, 1), "8193 x 1 pixels, more than 8192 x 8192"},
      {"a valid picture 8193 high", PngSamples::picture(1, 8193), "1 x 8193 pixels, more than 8192 x 8192"},
      {"a valid picture 8192 wide", PngSamples::picture(8192, 2), ""},
      {"a valid picture 8192 high", PngSamples::picture(2, 8192), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    const juce::Image image = decode(c.bytes, error);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(image.isValid(), std::string(c.error).empty());
  }
  std::string error;
  const juce::Image wide = decode(PngSamples::picture(8192, 2), error);
  // The last pixel of the last row, to show that a picture at the limit is decoded out to its far
  // corner and not merely accepted.
  EXPECT_EQ(wide.getPixelAt(8191, 1), juce::Colour(255, 1, 90));
}

// A caller that shows a picture at a known size passes it as the bound: a larger picture is
// refused from its header, its pixels never decoded, from memory or from a file. A bound above
// the reader's own is the reader's own.
TEST(PngReader, APictureLargerThanTheCallersBoundIsRefusedFromItsHeader) {
  struct Case {
    const char* name;
    Bytes bytes;
    int bound;
    const char* error;  // empty when the picture is read
  };
  // The bound includes its own value, and either side alone can break it. With a bound of 100000
  // the message still names 8192, which shows that the smaller of the two limits is the one
  // applied.
  const Case cases[] = {
      {"a picture of the bound", PngSamples::picture(16, 16), 16, ""},
      {"a smaller one", PngSamples::picture(5, 16), 16, ""},
      {"one pixel wider", PngSamples::picture(17, 16), 16, "17 x 16 pixels, more than 16 x 16"},
      {"one pixel taller", PngSamples::picture(16, 17), 16, "16 x 17 pixels, more than 16 x 16"},
      {"a blank picture within the bound", PngSamples::blank(64, 48), 64, ""},
      {"a valid 8192 x 8192 picture of a few kilobytes for a 1024 x 1024 view", PngSamples::blank(8192, 8192), 1024,
       "8192 x 8192 pixels, more than 1024 x 1024"},
      {"a bound above the reader's own", PngSamples::picture(8193, 1), 100000,
       "8193 x 1 pixels, more than 8192 x 8192"},
  };
  const fs::path folder = fs::temp_directory_path() / ("png-reader-bound-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    const juce::Image image = PngReader::decode(c.bytes.data(), c.bytes.size(), error, c.bound);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(image.isValid(), std::string(c.error).empty());
    PngSamples::write(folder / "picture.png", c.bytes);
    std::string fileError;
    // A refused picture has empty bounds, so this one comparison covers the cases that are read
    // and those that are refused.
    EXPECT_EQ(PngReader::readFile(folder / "picture.png", fileError, c.bound).getBounds(), image.getBounds());
    EXPECT_EQ(fileError, c.error);
  }
  std::string error;
  const juce::Image blank = decode(PngSamples::blank(64, 48), error);
  ASSERT_EQ(blank.getBounds(), juce::Rectangle<int>(0, 0, 64, 48)) << error;
  EXPECT_EQ(blank.getPixelAt(63, 47), juce::Colours::black);
  fs::remove_all(folder);
}

TEST(PngReader, FilesAreReadWhenRegularAndNoLargerThanTheCap) {
  const fs::path folder = fs::temp_directory_path() / ("png-reader-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  PngSamples::write(folder / "small.png", PngSamples::picture(5, 4));
  // A file one byte over the cap (sparse: nothing is written).
  std::ofstream(folder / "large.png").close();
  // The file holds only zeros and is no PNG, so the exact message "too large" shows that its size
  // is judged before its content.
  fs::resize_file(folder / "large.png", PngReader::kMostFileBytes + 1);
  // The signature takes 8 bytes and the header chunk 25, 33 in all, so a cut at 30 ends inside the
  // header's checksum.
  PngSamples::write(folder / "damaged.png", PngSamples::cut(PngSamples::picture(5, 4), 30));
  struct Case {
    const char* file;
    int width;
    const char* error;  // null: libpng's own message
  };
  // The empty name leaves the folder's own path, which exists but is a directory. A width of 0 is
  // that of the null image returned on failure.
  const Case cases[] = {{"small.png", 5, ""},
                        {"missing.png", 0, "cannot be opened"},
                        {"", 0, "not a regular file"},
                        {"large.png", 0, "too large"},
                        {"damaged.png", 0, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string error;
    const juce::Image image = PngReader::readFile(folder / c.file, error);
    EXPECT_EQ(image.getWidth(), c.width);
    if (c.error != nullptr) {
      EXPECT_EQ(error, c.error);
    } else {
      EXPECT_FALSE(error.empty());
    }
  }
  fs::remove_all(folder);
}

}  // namespace png_reader_test
