// korvana-artgen: draws every picture of the editor, the learn controls and the preset browser
// from the layout tables, deterministically and without a display.
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "tools/korvana-artgen/ArtFonts.h"
#include "tools/korvana-artgen/ArtGenerator.h"
#include "tools/korvana-artgen/ArtReport.h"
#include "tools/korvana-artgen/ContactSheet.h"
#include "tools/korvana-artgen/PngFile.h"

namespace {

constexpr const char* kUsage =
    "usage: korvana-artgen [--out DIR] [--embedded DIR] [--contact-sheet FILE.png] [--report FILE]\n"
    "  --out DIR              writes the editor's pictures, bmpNNNNN.png, into DIR\n"
    "  --embedded DIR         writes the browser's pictures under their symbols' names into DIR\n"
    "  --contact-sheet FILE   puts every picture on one sheet for review\n"
    "  --report FILE          lists every printed text, socket, fader track and scale, title tab and plate,\n"
    "                         and the rectangle of every control drawn over a picture\n"
    "Exit codes: 0 written, 1 a picture could not be drawn or written, 2 usage error.\n";

// Returns the usage exit code, so main can report a bad argument and leave in one return
// statement.
int usageError(const std::string& what) {
  std::cerr << "korvana-artgen: " << what << " (see --help)\n";
  return 2;
}

// Stops at the first picture that cannot be written; those written before it stay on disk. An
// empty list counts as success.
bool writeAll(const std::vector<Picture>& pictures, const std::string& dir) {
  std::error_code error;
  // The error code is not looked at here: a folder that could not be made shows up as a failed
  // write of the first picture.
  std::filesystem::create_directories(dir, error);
  for (const Picture& p : pictures) {
    const std::string path = (std::filesystem::path(dir) / p.name).string();
    if (!PngFile::write(p.image, p.alpha, path)) {
      std::cerr << "korvana-artgen: cannot write " << path << ": check that the folder is writable\n";
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string out, embedded, sheet, report;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    }
    // A null target marks an unknown option. A repeated option overwrites the earlier value, so
    // "--out a --out b" writes into b.
    std::string* target = arg == "--out" ? &out
                          : arg == "--embedded" ? &embedded
                          : arg == "--contact-sheet" ? &sheet
                          : arg == "--report" ? &report
                          : nullptr;
    if (target == nullptr) return usageError("unknown argument '" + arg + "'");
    // An empty value is refused because the code below takes an empty string to mean that the
    // option was not given.
    if (i + 1 >= argc || std::string(argv[i + 1]).empty()) return usageError(arg + " needs a value");
    *target = argv[++i];
  }
  if (out.empty() && embedded.empty() && sheet.empty() && report.empty())
    return usageError("nothing to write: give --out, --embedded, --contact-sheet or --report");

  // Declared outside the try block so that JUCE stays initialised until the fonts and pictures
  // made inside it have been destroyed.
  juce::ScopedJuceInitialiser_GUI juce;
  try {
    const ArtFonts fonts;
    const ArtGenerator generator(fonts);
    // Every failure is printed before leaving, so one run shows them all, and no output has been
    // written at that point.
    for (const std::string& failure : generator.failures()) {
      std::cerr << "korvana-artgen: " << failure << ": shorten the legend or move the row\n";
    }
    if (!generator.failures().empty()) return 1;
    // Both picture calls add to this one report, so it must be written after the two of them, and
    // both lists are drawn whichever outputs were asked for.
    ArtReport lines;
    const std::vector<Picture> editor = generator.editorPictures(lines);
    const std::vector<Picture> browser = generator.browserPictures(lines);
    if (!out.empty() && !writeAll(editor, out)) return 1;
    if (!embedded.empty() && !writeAll(browser, embedded)) return 1;
    if (!report.empty() && !lines.write(report)) {
      std::cerr << "korvana-artgen: cannot write " << report << ": check that the folder is writable\n";
      return 1;
    }
    if (!sheet.empty()) {
      // Holds pointers into editor and browser rather than copies, so neither list may change
      // while the sheet is composed.
      std::vector<const Picture*> all;
      for (const auto* list : {&editor, &browser})
        for (const Picture& p : *list) all.push_back(&p);
      std::error_code error;
      const auto parent = std::filesystem::path(sheet).parent_path();
      // A bare name such as sheet.png has no parent path, and then there is no folder to create.
      if (!parent.empty()) std::filesystem::create_directories(parent, error);
      if (!PngFile::write(ContactSheet::compose(all, fonts), false, sheet)) {
        std::cerr << "korvana-artgen: cannot write " << sheet << ": check that the folder is writable\n";
        return 1;
      }
    }
  } catch (const std::exception& e) {
    std::cerr << "korvana-artgen: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
