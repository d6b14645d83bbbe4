// The library's small texts: folder names and counts as the files hold them, and names cut to
// their callers' buffers.
#include "presets/LibraryText.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace library_text_test {

// Checks path joining, numbered folder names, and counts, which are padded to two digits but never
// cut: 7 gives 07 while 123 stays 123.
TEST(LibraryText, PathsFolderNamesAndCountsAreWrittenAsTheFilesHoldThem) {
  EXPECT_EQ(LibraryText::join("save/P3", "NomPreset"), "save/P3/NomPreset");
  EXPECT_EQ(LibraryText::numbered("B", 12), "B12");
  EXPECT_EQ(LibraryText::numbered("I", std::size_t{0}), "I0");
  EXPECT_EQ(LibraryText::countText(0), "00");
  EXPECT_EQ(LibraryText::countText(7), "07");
  EXPECT_EQ(LibraryText::countText(123), "123");
}

TEST(LibraryText, NamesAreCutToTheBufferAndEndAtTheirTerminator) {
  struct Case {
    std::string source;
    bool asCString;
    std::string copied;
  };
  // Five bytes leave room for four characters and the terminator, so Strings becomes Stri. A
  // string_view carries its length and is copied past an embedded NUL; a C string ends at the
  // first one, so the same source gives just Ab.
  const Case cases[] = {
      {"Pad", false, "Pad"},
      {"Strings", false, "Stri"},
      {std::string("Ab\0cd", 5), false, std::string("Ab\0c", 4)},
      {std::string("Ab\0cd", 5), true, "Ab"},
      {"Strings", true, "Stri"},
      {"", true, ""},
  };
  for (const Case& c : cases) {
    // Filled with x so that a NUL found below must have been written by copyName.
    char buffer[5] = {'x', 'x', 'x', 'x', 'x'};
    if (c.asCString) LibraryText::copyName(buffer, sizeof buffer, c.source.c_str());
    else LibraryText::copyName(buffer, sizeof buffer, std::string_view(c.source));
    // Compared by length, since a copied name may contain a NUL itself.
    EXPECT_EQ(std::string(buffer, c.copied.size()), c.copied) << c.source;
    EXPECT_EQ(buffer[c.copied.size()], '\0') << c.source;
  }
}

}  // namespace library_text_test
