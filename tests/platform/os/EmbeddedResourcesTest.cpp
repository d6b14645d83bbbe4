/*
 * Looks up files built into the program by name and compares their bytes with what the files hold.
 * The lookup takes the bare file name, whether the file was embedded singly or with its folder,
 * and gives null for a name it does not have.
 */
#include "platform/os/EmbeddedResources.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace embedded_resources_test {

std::string bytesOf(const korvana::EmbeddedResource& r) {
  // The length comes from bytes(), not from a terminator, so a zero byte inside a resource would
  // not cut the comparison short.
  return {reinterpret_cast<const char*>(r.begin), r.bytes().size()};
}

TEST(EmbeddedResources, HoldsTheFilesBytesUnderTheirNames) {
  const auto* source = korvana::EmbeddedResources::find("source.cpp");
  ASSERT_NE(source, nullptr);
  // Opened as binary so that no line-end translation changes the bytes being compared.
  std::ifstream in(KORVANA_SOURCE_DIR "/tests/platform/os/EmbeddedResourcesTest.cpp",
                   std::ios::binary);
  const std::string onDisk{std::istreambuf_iterator<char>(in), {}};
  EXPECT_EQ(bytesOf(*source), onDisk);

  const auto* second = korvana::EmbeddedResources::find("second.txt");  // path with blanks
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(bytesOf(*second), "second\n");
}

TEST(EmbeddedResources, AFolderIsEmbeddedFileByFileUnderTheFileNames) {
  const auto* a = korvana::EmbeddedResources::find("a.txt");
  const auto* b = korvana::EmbeddedResources::find("b.txt");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(bytesOf(*a), "ay\n");
  EXPECT_EQ(bytesOf(*b), "bee\n");
}

TEST(EmbeddedResources, UnknownNameIsNull) {
  EXPECT_EQ(korvana::EmbeddedResources::find("missing.png"), nullptr);
  EXPECT_EQ(korvana::EmbeddedResources::find(""), nullptr);
}

}  // namespace embedded_resources_test
