// Files that anyone could drop into the data folder, fed to every program that reads it: the
// plug-in's construction (through vsthost), presetlib and ctlmap. Each program must finish
// without a sanitizer report, name what it refused, and leave the library and the maps as they
// were (a listing with checksums of the folder before and after).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "controlmaps/ControlMapRepository.h"
#include "platform/os/DiagnosticLog.h"
#include "presets/PresetTree.h"
#include "tests/plugin/ChildProcess.h"
#include "tests/presets/PresetTestFolder.h"
#include "tests/support/ScopedEnvironment.h"

namespace hostile_input_test {

namespace fs = std::filesystem;

// Holds 0xff, a byte that occurs nowhere in UTF-8, but neither a zero byte nor a slash, so Linux
// takes it as a file or folder name and it passes whole as a command's argument.
const std::string kBadUtf8 = "\xf4\xff\xdf\xc0\x41\xfe\x80\xff\xc3\xff\xf5";
// Tied to expectMapsIntact, which looks for controller 7 on parameter 1 and NRPN 428 on parameter
// 2: change them together. One case plants this same text under a bad file name, which leaves the
// name as the sole reason for a refusal.
const std::string kGoodMap =
    "<map name=\"good\" id=\"0\"><map name=\"map\">"
    "<control type=\"cc\" id=\"7\"><entry param=\"1\" min=\"0\" max=\"1\"/></control>"
    "<control type=\"nrpn\" id=\"428\"><entry param=\"2\" min=\"0\" max=\"1\"/></control></map></map>";

// The whole size is reserved first, so the long texts below grow without being copied: four
// characters 140000 times make 560000 bytes. The count must not be negative, as the cast would
// turn it into a huge size; zero gives an empty string.
std::string repeat(const std::string& text, int count) {
  std::string all;
  all.reserve(text.size() * static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) all += text;
  return all;
}

// Every entry below root, links not followed: type, and a checksum for regular files.
std::map<std::string, std::string> listing(const fs::path& root) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string relative = fs::relative(entry.path(), root).string();
    const fs::file_status status = entry.symlink_status();
    // Only regular files are opened: opening a FIFO to read waits for a writer, so the test itself
    // would hang on what it planted.
    if (fs::is_regular_file(status)) {
      std::ifstream in(entry.path(), std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(in)), {});
      // std::hash promises equal results for equal bytes within one run of a program, which is
      // enough as both listings come from the same run.
      entries[relative] = "file " + std::to_string(std::hash<std::string>{}(bytes));
    } else {
      entries[relative] = fs::is_directory(status) ? "folder" : fs::is_fifo(status) ? "fifo" : "other";
    }
  }
  return entries;
}

struct Command {
  std::vector<std::string> arguments;  // after the program
  std::string program;
  int exitCode;
  std::string inOutput;  // expected in standard output and error together
};

// An empty ctlmapSays or warning skips that check; the readers must still finish, exit with 0 and
// leave the rest of the folder as it was.
struct Case {
  const char* name;
  // Called on the finished scene but before the first listing, so what it plants is compared too
  // and must survive unless its path is exempted.
  std::function<void(const PresetTestFolder&)> plant;
  std::string ctlmapSays;             // expected in ctlmap list's output
  std::string warning;                // expected on the readers' standard error (the log shown)
  // Paths relative to the data folder, spelled as listing() spells its keys.
  std::set<std::string> mayChange;    // besides the files every run rewrites
  std::vector<Command> extra;         // further commands with their expected outcome
};

// A data folder with one bank, one sub-bank, two presets and one control map.
class Scene {
 public:
  // expectLibraryIntact and expectMapsIntact check these very names and numbers, so a change here
  // needs one there.
  Scene() {
    folder.bank(0, "Main");
    folder.subBank(0, 0, "Bass");
    folder.preset(0, 0, 0, "Deep", "deep parameters\n");
    folder.preset(0, 0, 1, "Round", "round parameters\n");
    folder.write("control/good.xml", kGoodMap);
  }

  ChildProcess::Outcome run(const std::string& program, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), ChildProcess::program(program));
    return ChildProcess::run(arguments);
  }
  std::string root() const { return folder.root().string(); }
  std::string control() const { return folder.at("control").string(); }

  // Reads the library in the test's own process, after the programs have run. The counts are
  // asserted before the names are read, so no name is asked for at an index that is not there. A
  // count of one bank also shows that the planted P1 folder, whose name file is a FIFO, is not
  // taken for a bank.
  void expectLibraryIntact() {
    PresetTree tree(nullptr);
    std::lock_guard guard(PresetTree::Lock());
    ASSERT_EQ(tree.GetNbBank(), 1);
    EXPECT_STREQ(tree.lectureNomFichier(0), "Main");
    ASSERT_EQ(tree.GetNbrBanque(0), 1);
    EXPECT_STREQ(tree.lectureNomBanque(0, 0), "Bass");
    ASSERT_EQ(tree.GetNbrInstrument(0, 0), 2);
    EXPECT_STREQ(tree.lectureNomInstrument(0, 0, 0), "Deep");
    EXPECT_STREQ(tree.lectureNomInstrument(0, 0, 1), "Round");
  }
  void expectMapsIntact() {
    ControlMapRepository repository;
    ASSERT_TRUE(repository.init(juce::File(control())));
    const auto good = repository.get("good");
    EXPECT_TRUE(good->hasEntry(Type::cc, 7, 1));
    EXPECT_TRUE(good->hasEntry(Type::nrpn, 428, 2));
  }

  PresetTestFolder folder;
};

std::vector<Case> cases() {
  return {
      {"a comment opened by <!--> hides closing tags from the depth count",
       [](const PresetTestFolder& f) {
         // The comment runs to the later "-->", so the 140000 closing tags are plain text and the
         // real depth is 140001. A count that took "<!-->" for a whole comment would go from 1
         // down to -139999 and back up to 1, and see nothing deep.
         f.write("control/hidden.xml", "<r><!-->" + repeat("</x>", 140000) + "-->" + repeat("<a>", 140000));
       },
       "unreadable: hidden (nested too deeply)", "", {}, {}},
      {"a processing instruction opened by <?> does the same",
       [](const PresetTestFolder& f) {
         f.write("control/pi.xml", "<r><?>" + repeat("</x>", 1000) + "?>" + repeat("<a>", 1000));
       },
       "unreadable: pi (nested too deeply)", "", {}, {}},
      {"a stray ampersand makes a map unreadable, and it refuses to be written",
       [](const PresetTestFolder& f) {
         // A bare ampersand is not well-formed XML. The file is not among the exempted paths, so
         // the second listing also proves that the refused assign and create left its bytes alone.
         f.write("control/amp.xml", "<map name=\"a & b\" id=\"1\"><map name=\"map\"><control type=\"cc\" id=\"7\">"
                                    "<entry param=\"3\"/></control></map></map>");
       },
       "unreadable: amp (", "", {}, {{{"assign", "amp", "cc", "9", "4"}, "ctlmap", 1, "cannot be read"},
                                      {{"create", "amp"}, "ctlmap", 1, "cannot be read"}}},
      {"a control map whose file name is not UTF-8",
       [](const PresetTestFolder& f) { f.write("control/" + kBadUtf8 + ".xml", kGoodMap); }, "",
       "not valid UTF-8", {}, {}},
      {"a folder whose name is not UTF-8 in a level left in mid-change",
       [](const PresetTestFolder& f) {
         // The marker is listed in mayChange as a run may deal with it; the badly named folder
         // beside it is not, and must stay with its content.
         f.write("save/P0/B0/.renumbering", "");
         f.write("save/P0/B0/" + kBadUtf8 + "/NomInstrument", "Stray");
       },
       "", "not valid UTF-8", {"save/P0/B0/.renumbering"}, {}},
      {"ctlmap create with a name that is not UTF-8", [](const PresetTestFolder&) {}, "", "", {},
       {{{"create", kBadUtf8}, "ctlmap", 1, "invalid configuration name"}}},
      {"a FIFO as the tree cache",
       [](const PresetTestFolder& f) { ASSERT_EQ(::mkfifo(f.at("ambt.dat").c_str(), 0600), 0); }, "", "", {}, {}},
      {"a FIFO as the session marker",
       [](const PresetTestFolder& f) { ASSERT_EQ(::mkfifo(f.at("session.dat").c_str(), 0600), 0); }, "", "", {}, {}},
      {"a FIFO as a bank's name file",
       [](const PresetTestFolder& f) {
         // mkfifo makes no parent folders, so the bank's folder has to exist first.
         fs::create_directories(f.at("save/P1"));
         ASSERT_EQ(::mkfifo(f.at("save/P1/NomPreset").c_str(), 0600), 0);
       },
       "", "", {}, {}},
      {"a FIFO as a preset's parameter file",
       [](const PresetTestFolder& f) {
         // mkfifo fails on a path that exists, so the scene's own parameter file goes first.
         fs::remove(f.at("save/P0/B0/I0/Parametres"));
         ASSERT_EQ(::mkfifo(f.at("save/P0/B0/I0/Parametres").c_str(), 0600), 0);
       },
       "", "", {}, {}},
      {"preferences in UTF-16", [](const PresetTestFolder& f) {
         // The length is given because the text holds zero bytes, at the first of which a plain
         // literal would end: 2 bytes of order mark and 8 characters of 2 bytes make 18. The
         // literal is split before the 1, or "\01" would be read as one octal escape.
         f.write("KORVANA2.prefs", std::string("\xff\xfes\0k\0i\0n\0:\0" "1\0\r\0\n\0", 18));
       }, "", "", {}, {}},
      {"an old MIDI template with bytes that are not UTF-8",
       [](const PresetTestFolder& f) { f.write("save/controlMidi", kBadUtf8 + " 7\nWIDTH_OSC1 7\n"); }, "", "", {}, {}},
  };
}

// The plug-in names what it refused in the developers' log, which the variable shows on its
// standard error here; the tools show it there themselves.
TEST(HostileInputTest, EveryReaderRefusesWhatItCannotReadAndKeepsTheRest) {
  const ScopedEnvironment shownLog(DiagnosticLog::kVariable, "1");
  // Exempt from the comparison, even if gone afterwards. The good map may be written anew with
  // other bytes, so its entries are checked by expectMapsIntact instead.
  const std::set<std::string> rewritten = {".library.lock", "ambt.dat", "session.dat", "KORVANA2.prefs",
                                           "control/good.xml", "control/configurations.props"};
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    Scene scene;
    const PresetTestFolder& folder = scene.folder;
    c.plant(folder);
    // Taken after planting and before the first program starts, or the planted files would escape
    // the comparison.
    const auto before = listing(folder.root());

    const std::vector<std::pair<std::string, std::vector<std::string>>> readers = {
        {"vsthost", {"info", std::string(KORVANA_BINARY_DIR) + "/lib/Korvanav2.so"}},
        {"presetlib", {"--data", scene.root(), "list"}},
        {"ctlmap", {"--folder", scene.control(), "list"}},
    };
    std::string warnings;
    for (const auto& [program, arguments] : readers) {
      const ChildProcess::Outcome outcome = scene.run(program, arguments);
      // A reader stuck on a FIFO shows up here. The assertion ends the whole test, as the output
      // of an unfinished program says nothing.
      ASSERT_TRUE(outcome.finished) << program << " did not finish";
      EXPECT_FALSE(ChildProcess::sanitizerReported(outcome)) << program << ":\n" << outcome.err;
      EXPECT_EQ(outcome.exitCode, 0) << program << ":\n" << outcome.err;
      if (program == "ctlmap" && !c.ctlmapSays.empty()) {
        EXPECT_NE(outcome.out.find(c.ctlmapSays), std::string::npos) << outcome.out;
      }
      // Gathered over the three readers: it is enough that one of them names the refused file.
      warnings += outcome.err;
    }
    if (!c.warning.empty()) {
      EXPECT_NE(warnings.find(c.warning), std::string::npos) << warnings;
    }
    // These run before the second listing, so what a refused command might have written is caught
    // by the same comparison.
    for (const Command& command : c.extra) {
      std::vector<std::string> arguments = command.arguments;
      // The folder option goes in front of the subcommand, as in the readers' list above.
      if (command.program == "ctlmap") arguments.insert(arguments.begin(), {"--folder", scene.control()});
      const ChildProcess::Outcome outcome = scene.run(command.program, arguments);
      ASSERT_TRUE(outcome.finished);
      EXPECT_FALSE(ChildProcess::sanitizerReported(outcome)) << outcome.err;
      EXPECT_EQ(outcome.exitCode, command.exitCode) << outcome.out << outcome.err;
      EXPECT_NE((outcome.out + outcome.err).find(command.inOutput), std::string::npos) << outcome.out << outcome.err;
    }

    const auto after = listing(folder.root());
    // Goes through the earlier listing alone: files that a run adds are accepted, lost or altered
    // ones are not.
    for (const auto& [path, descriptor] : before) {
      if (rewritten.count(path) != 0 || c.mayChange.count(path) != 0) continue;
      const auto found = after.find(path);
      ASSERT_NE(found, after.end()) << "lost: " << path;
      EXPECT_EQ(found->second, descriptor) << "changed: " << path;
    }
    scene.expectLibraryIntact();
    scene.expectMapsIntact();
  }
}

}  // namespace hostile_input_test
