// korvana-artgen as a program: repeatable output, the embedded copies, its command line.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "ArtFiles.h"
#include "platform/os/EmbeddedResources.h"

namespace artgen_tool_test {

const std::string kTool = std::string(KORVANA_BINARY_DIR) + "/bin/korvana-artgen";

// A file that cannot be opened yields an empty string, so a missing copy shows up as a difference
// from the built bytes.
std::string bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The build's pictures are the reference: a fresh run's files and the resources linked into this
// program are each compared with them byte by byte.
TEST(Artgen, ASecondRunWritesTheSameBytesAndTheEmbeddedCopiesAreThem) {
  const std::string dir = ArtFiles::temporaryDir("artgen");
  ASSERT_FALSE(dir.empty());
  ASSERT_EQ(ArtFiles::run(kTool + " --out " + dir + "/res --embedded " + dir + "/emb --report " + dir +
                          "/report.txt 2>&1"),
            0);
  int compared = 0;
  for (const char* sub : {"/res", "/emb"}) {
    for (const auto& f : std::filesystem::directory_iterator(ArtFiles::artworkDir() + sub)) {
      const std::string name = f.path().filename().string();
      const std::string built = bytesOf(f.path().string());
      EXPECT_EQ(bytesOf(dir + sub + "/" + name), built) << name;
      // Resources are looked up by bare file name, without the folder the file came from.
      const korvana::EmbeddedResource* embedded = korvana::EmbeddedResources::find(name);
      ASSERT_NE(embedded, nullptr) << name;
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(embedded->begin), embedded->bytes().size()), built)
          << name;
      ++compared;
    }
  }
  // The loops pass trivially over empty folders; the count of 186 pictures and 38 embedded ones
  // rules that out.
  EXPECT_EQ(compared, 186 + 38);
  EXPECT_EQ(bytesOf(dir + "/report.txt"), bytesOf(ArtFiles::artworkDir() + "/report.txt"));
  std::filesystem::remove_all(dir);
}

TEST(Artgen, ContactSheetHoldsEveryPicture) {
  const std::string dir = ArtFiles::temporaryDir("artgen-sheet");
  // The art folder does not exist yet, so the tool has to create it.
  ASSERT_EQ(ArtFiles::run(kTool + " --contact-sheet " + dir + "/art/sheet.png 2>&1"), 0);
  const ArtFiles::Pixels sheet = ArtFiles::read(dir + "/art/sheet.png");
  ASSERT_TRUE(sheet.valid());
  // Wide enough for the backgrounds and tall enough to hold them next to everything else.
  EXPECT_GE(sheet.width, 920);
  // The height of a background, 1120, plus that of the 512-pixel compass picture.
  EXPECT_GE(sheet.height, 1120 + 512);
  EXPECT_FALSE(std::filesystem::exists(dir + "/res"));
  std::filesystem::remove_all(dir);
}

TEST(Artgen, CommandLine) {
  std::string out;
  EXPECT_EQ(ArtFiles::run(kTool + " --help 2>/dev/null", &out), 0);
  EXPECT_NE(out.find("--contact-sheet"), std::string::npos);
  struct Case {
    std::string arguments;
    int exitCode;
    std::string mentions;
  };
  const std::string dir = ArtFiles::temporaryDir("artgen-cli");
  // An ordinary file used below as if it were a folder, so that writing the report under it must
  // fail.
  std::ofstream(dir + "/file") << "x";
  // Exit code 2 stands for a wrong command line, 1 for a failure while writing.
  const Case cases[] = {
      {"--frobnicate", 2, "--frobnicate"},
      {"--out", 2, "--out"},
      {"", 2, "nothing to write"},
      {"--report " + dir + "/file/report.txt", 1, "cannot write"},
  };
  for (const Case& c : cases) {
    // The order of the redirections matters: stderr goes to the captured output first, then stdout
    // is thrown away, so only error messages are read.
    EXPECT_EQ(ArtFiles::run(kTool + " " + c.arguments + " 2>&1 >/dev/null", &out), c.exitCode) << c.arguments;
    EXPECT_NE(out.find(c.mentions), std::string::npos) << out;
    if (c.exitCode == 2) {
      // A command line error is a single line, without a usage text after it.
      EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    }
  }
  std::filesystem::remove_all(dir);
}

}  // namespace artgen_tool_test
