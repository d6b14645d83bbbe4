// korvana-snapshot: opens a scene of the editor's kit offscreen (or in an X11 window made as a
// host makes one), drives it with steps and writes what it shows as PNG pictures.
#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <cstdio>
#include <limits>
#include <map>
#include <iostream>
#include <optional>
#include <string>

#include "platform/gui/PngReader.h"
#include "presets/KorvanavPrefs.h"
#include "tools/common/DataFolderArgument.h"
#include "tools/common/InputFile.h"
#include "tools/common/NumberText.h"
#include "tools/common/ToolError.h"
#include "tools/korvana-snapshot/SnapshotRunner.h"

namespace {

// Printed only by --help, in front of kHelp; a bad command line gets one line from usageError()
// instead. An option added to run() needs its place here as well, since nothing ties the two
// together.
constexpr const char* kUsage =
    "usage: korvana-snapshot --scene NAME [--data DIR] [--effect] [--knob-mode circular|linear] [--do \"STEP; ...\"]\n"
    "                        [--script FILE] [--out FILE.png]\n"
    "                        [--page top|bottom|all] [--height H] [--skin 0|1|2]\n"
    "                        [--window --seconds S [--screenshot FILE.png]]\n"
    "       korvana-snapshot --list-scenes\n"
    "       korvana-snapshot diff A.png B.png\n";

// The ranges written out here, such as 400 to 1120 for --height, are plain text, while run()
// checks against the constants from KorvanavPrefs. A change of those limits has to be repeated
// here by hand.
constexpr const char* kHelp =
    "Opens a scene of the editor's kit, runs steps on it and writes what it shows as PNG pictures.\n"
    "Without --window the scene is drawn offscreen on a fixed test clock and every run gives the same\n"
    "bytes; with --window it opens in an X11 window made as a host makes one (real clock, 30 host idles a\n"
    "second, steps injected with XTest) and --screenshot takes the screen's pixels after S seconds.\n"
    "Questions (menus, message boxes, text entries, dialogs) are answered from the steps' queue. Data\n"
    "goes to a fresh temporary folder unless --data DIR names a folder that exists (the plug-in starts\n"
    "a library there when it holds none, as at its first start). The scenes on the plug-in object\n"
    "(editor, root, synth, sequencer, keyboard) make the instrument build, or the effect build with\n"
    "--effect; --page shows a page of the window, --height H (400 to 1120) sets page all's height and\n"
    "--skin a skin, as the user does once the window is open.\n\n"
    "Steps (one a line in --script files, or separated by \";\"; P is X Y or @NAME or @NAME.tl, with an\n"
    "optional +DX,DY, apart or attached (@knob0+0,-64); MODS among right, shift, alt, ctrl; texts with\n"
    "blanks, \";\" or \"/\" in double quotes):\n"
    "  set ID VALUE        a host write of a parameter, made on another thread\n"
    "  press P [MODS]      drag P      release P      click P [MODS]      move P\n"
    "  wheel P DISTANCE    key NAME [ctrl] (a character, backspace, delete, return, escape)\n"
    "  type TEXT           the characters, then Return, as a user ends an edit\n"
    "  idle MS             the clock moves on, with a host idle every 10 ms\n"
    "  menu PATH           the next menu's answer (\"Connect/OSC1/Saw\"), or menu cancel\n"
    "  dialog BUTTON [TEXT]  the next dialog's answer: a button's text or index, a dialog's result\n"
    "  snap FILE.png\n"
    "  print param ID | probe P | layout | menu | dialogs | events\n"
    "Scenes gallery and learn-window add:\n"
    "  led N STATE         print lamp N | edits (the begins and ends of automated edits since the last)\n"
    "and learn-window:\n"
    "  learn on|off        assign PARAM cc N | nrpn ID | none      print learn | learn-calls\n"
    "Scene cables adds (NAME a jack; set NAME VALUE writes an input jack's parameter):\n"
    "  disable NAME        enable NAME         print cables | cable-nodes NAME | highlighted\n"
    "Scenes small-curve and curve-window add:\n"
    "  curve K zero|ramp|sine    tracker K on|off    tracker-point K J forward|backward|still\n"
    "  print curve K\n"
    "and small-curve:  print lit K (the points drawn lit)\n"
    "and curve-window: open-curve K    print undo\n"
    "Scenes editor, root, synth, sequencer and keyboard add (set ID VALUE of the editor's own ids, 265 and\n"
    "up, runs on the GUI thread):\n"
    "  note-on N V         note-off N (-1: controller 123)          program N (waits for the load)\n"
    "  print window | scroll | page | skin | notes (since the last) | keys | door left|tracking | curve-window\n"
    "and scene editor names the toolbar's controls t<TAG> (t5003 the preset name, t256 the bank menu,\n"
    "t99001 the learn menu, ...) and adds:\n"
    "  map X Y             a click on the open Sound MAP window at X Y of its 640 x 542 (the map's view\n"
    "                      from row 30): a marker loads its preset, the map between markers morphs\n"
    "  print names (bank=, subbank=, preset= as the fields show them) | menu TAG (that menu's entries,\n"
    "        without popping it up; TAG as t256 or 256)\n"
    "        | led (led=on|off) | browser (shown or hidden: the sound-map window)\n"
    "        | markers (ID LEFT TOP SIZE of each visible marker of the Sound MAP, as map takes points)\n\n"
    "Exit status: 0 done; 1 failure (a file that cannot be written, no display, a --data folder out of\n"
    "reach, a file to read that this user may not read); 2 bad usage, a --script file or a picture to\n"
    "diff that is missing or cannot be read as one, a --data folder that does not exist, or a step that\n"
    "cannot run (reported with its number).\n";

// Page all's heights, as the editor keeps them.
constexpr int kLowestHeight = KorvanavPrefs::kKorMinWindowHeight;
constexpr int kHighestHeight = KorvanavPrefs::kKorMaxWindowHeight;

// -1 for anything but a whole number from 0 up (no option takes a negative one).
int wholeNumber(const std::string& word) {
  // The range is checked on the 64-bit value, before the cast. Were 4294967296 narrowed to int
  // first, it could come out as 0 and pass as a good --skin; here it gives -1, like a word that is
  // no number at all.
  const std::optional<int64_t> value = NumberText::Integer(word);
  return value && *value >= 0 && *value <= std::numeric_limits<int>::max() ? static_cast<int>(*value) : -1;
}

// Only reports and hands back the exit status; it does not end the program. Callers must write
// "return usageError(...)", or parsing would go on with the bad value.
int usageError(const std::string& reason) {
  std::fprintf(stderr, "korvana-snapshot: %s (--help shows the usage)\n", reason.c_str());
  return kExitUsage;
}

// The result is the printed count, not the exit status: pictures of equal size give kExitOk even
// when every pixel differs, so a script has to read "differing=". Pictures of different size give
// kExitFailure, and a file that is no picture gives kExitUsage.
int diff(const std::string& first, const std::string& second) {
  juce::Image pictures[2];
  const std::string* paths[2] = {&first, &second};
  for (int i = 0; i < 2; ++i) {
    std::string error;
    // A default juce::Image is not valid, so a path that IsRegular refuses and a file that
    // PngReader cannot decode both end at the check below, with the reason in `error`.
    if (InputFile::IsRegular(*paths[i], error)) pictures[i] = korvana::kit::PngReader::readFile(*paths[i], error);
    if (!pictures[i].isValid()) return usageError("diff " + *paths[i] + ": cannot read it as a picture (" + error + ")");
  }
  const juce::Image& a = pictures[0];
  const juce::Image& b = pictures[1];
  // The loops below read both pictures at the coordinates of the first, so the sizes have to agree
  // before any pixel is compared.
  if (a.getBounds() != b.getBounds()) {
    std::fprintf(stderr, "korvana-snapshot: the pictures differ in size: %dx%d and %dx%d\n", a.getWidth(),
                 a.getHeight(), b.getWidth(), b.getHeight());
    return kExitFailure;
  }
  long differing = 0;
  for (int y = 0; y < a.getHeight(); ++y) {
    for (int x = 0; x < a.getWidth(); ++x) {
      const juce::Colour p = a.getPixelAt(x, y);
      const juce::Colour q = b.getPixelAt(x, y);
      // A pixel counts once, however many of its channels differ. Alpha is left out: two pixels
      // with equal red, green and blue count as the same even if their opacity is not.
      if (p.getRed() != q.getRed() || p.getGreen() != q.getGreen() || p.getBlue() != q.getBlue()) ++differing;
    }
  }
  // The width is widened before the multiplication, so the product is formed as a long and not as
  // an int.
  std::printf("differing=%ld total=%ld\n", differing, static_cast<long>(a.getWidth()) * a.getHeight());
  return kExitOk;
}

// Takes the arguments without the program's name and returns the exit status. The forms that open
// no scene (help, diff, the list) are settled first; then the options are collected, checked
// against each other and handed to SnapshotRunner.
int run(const std::vector<std::string>& args) {
  // Help is recognised only as the first argument. Further along, the option loop treats it as an
  // unknown argument, or as the value of the option before it.
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
    std::printf("%s\n%s", kUsage, kHelp);
    return kExitOk;
  }
  if (!args.empty() && args[0] == "diff") {
    // With a size other than 3 and not below it, there are at least four arguments, so args[3]
    // exists when the message names it.
    if (args.size() != 3) return usageError(args.size() < 3 ? "diff needs two pictures" : "unexpected " + args[3]);
    return diff(args[1], args[2]);
  }
  // The list has to be asked for alone; beside other options it gets no special treatment, and the
  // loop below does not know it.
  if (args.size() == 1 && args[0] == "--list-scenes") {
    for (const auto& [name, entry] : SceneRegistry::scenes()) std::printf("%s\t%s\n", name.c_str(), entry.description.c_str());
    return kExitOk;
  }

  RunOptions options;
  // Gathers the steps of every --do and --script in the order of the command line, so the two can
  // be mixed and repeated.
  std::vector<ScriptStep> steps;
  bool hasSeconds = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Every option whose branch reads `value` has to be listed here. One left out would see an
    // empty string, and its value would be taken for the next argument.
    const bool takesValue = arg == "--scene" || arg == "--data" || arg == "--knob-mode" || arg == "--do" ||
                            arg == "--script" || arg == "--out" || arg == "--seconds" || arg == "--screenshot" ||
                            arg == "--page" || arg == "--height" || arg == "--skin";
    if (takesValue && i + 1 >= args.size()) return usageError("missing value after " + arg);
    // The next word is taken as it stands, even when it looks like an option: "--out --window"
    // names a picture "--window" and opens no window.
    const std::string value = takesValue ? args[++i] : std::string();
    if (arg == "--scene") {
      options.scene = value;
    } else if (arg == "--data") {
      options.dataFolder = value;
    } else if (arg == "--knob-mode") {
      if (value != "circular" && value != "linear") return usageError("--knob-mode is circular or linear, not " + value);
      options.knobMode = value == "linear" ? 2 : 0;
    } else if (arg == "--do" || arg == "--script") {
      std::string text = value;
      std::string error;
      // For --do the text is the value itself and the file is never read; for --script the
      // contents of the file replace the path held in `text`.
      if (arg == "--script" && !InputFile::Read(value, text, error)) return usageError("--script " + value + ": " + error);
      // Numbering goes on from the steps already gathered: after a --do with three steps, the
      // first step of a following --script is number 4. A failure shows in `error`, not in the
      // returned list, so it is checked before anything is added.
      std::vector<ScriptStep> more = parseSteps(text, static_cast<int>(steps.size()) + 1, error);
      if (!error.empty()) return usageError(error);
      steps.insert(steps.end(), more.begin(), more.end());
    } else if (arg == "--out") {
      options.out = value;
    } else if (arg == "--page") {
      static const std::map<std::string, int> pages = {{"top", 0}, {"bottom", 1}, {"all", 2}};
      const auto page = pages.find(value);
      if (page == pages.end()) return usageError("--page is top, bottom or all, not " + value);
      options.page = page->second;
    } else if (arg == "--height") {
      options.preferredHeight = wholeNumber(value);
      // Both limits are themselves allowed. A word that is no whole number arrives as -1 and fails
      // the lower bound, so one message serves for both mistakes.
      if (options.preferredHeight < kLowestHeight || options.preferredHeight > kHighestHeight) {
        return usageError("--height is " + std::to_string(kLowestHeight) + " to " + std::to_string(kHighestHeight) +
                          ", not " + value);
      }
    } else if (arg == "--skin") {
      options.skin = wholeNumber(value);
      // The -1 that wholeNumber() gives for "abc" or "-2" is caught by the first half of this
      // test.
      if (options.skin < 0 || options.skin > 2) return usageError("--skin is 0, 1 or 2, not " + value);
    } else if (arg == "--effect") {
      options.effectBuild = true;
    } else if (arg == "--window") {
      options.window = true;
    } else if (arg == "--seconds") {
      const std::optional<double> seconds = NumberText::Real(value);
      if (!seconds) return usageError("--seconds takes a number, not " + value);
      options.seconds = *seconds;
      // Written as a negated range so that NaN is refused too: every comparison with NaN is false,
      // whereas "below 0 or above 3600" would let it through.
      if (!(options.seconds >= 0.0 && options.seconds <= 3600.0)) return usageError("--seconds is 0 to 3600");
      // Kept apart from the value because 0 is a legal duration, so options.seconds alone could
      // not tell whether the option was given.
      hasSeconds = true;
    } else if (arg == "--screenshot") {
      options.screenshot = value;
    } else {
      return usageError("unknown argument " + arg);
    }
  }
  // The checks on combinations wait until the loop is done, because the options may come in any
  // order.
  if (options.scene.empty()) return usageError("--scene NAME is needed");
  // Refuses one without the other: --window needs a duration, and an offscreen run has no use for
  // one. Both or neither passes.
  if (options.window != hasSeconds) return usageError("--window and --seconds go together");
  if (!options.screenshot.empty() && !options.window) return usageError("--screenshot needs --window");
  // A folder without a library is started as the plug-in starts one at its first run; one that is
  // not there, or out of reach, is refused before anything is written.
  if (!options.dataFolder.empty() &&
      DataFolderArgument::inspect(options.dataFolder) == DataFolderArgument::Found::Nothing) {
    // Only Found::Nothing ends here, with the usage status; any other answer lets the folder go on
    // to SnapshotRunner.
    return usageError("--data " + options.dataFolder + ": no such folder");
  }

  try {
    return SnapshotRunner::run(options, steps, std::cout, std::cerr);
  } catch (const ToolFailure& failure) {
    // Only ToolFailure is turned into a message here; any other exception leaves run() and reaches
    // RunTool in main().
    std::fprintf(stderr, "korvana-snapshot: %s\n", failure.what());
    return kExitFailure;
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Starting at argv + 1 drops the program's name, so args[0] in run() is the first real argument.
  return RunTool("korvana-snapshot", [&] { return run(std::vector<std::string>(argv + 1, argv + argc)); });
}
