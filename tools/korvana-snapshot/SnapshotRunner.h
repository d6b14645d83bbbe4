#pragma once
// Runs korvana-snapshot's steps on a scene: the common steps and print words, the input either
// straight into the scene (a fixed test clock, no display) or through an X server as a host's
// window receives it (the real clock, 30 host idles a second, input injected with XTest).

#include <iosfwd>
#include <string>
#include <vector>

#include "platform/gui/UiService.h"
#include "tools/common/StepScript.h"
#include "tools/korvana-snapshot/StepWords.h"

struct RunOptions {
  std::string scene;
  std::string dataFolder;  // empty: a fresh temporary folder
  bool effectBuild = false;
  int page = -1;            // -1: as the preferences say
  int preferredHeight = 0;  // 0: as the preferences say
  int skin = -1;            // -1: as the preferences say
  int knobMode = 0;
  bool window = false;
  double seconds = 0.0;
  std::string screenshot;
  std::string out;
};

// Exit codes of the tool.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// Thrown when the tool cannot do what it was asked for a reason outside the steps (a file that
// cannot be written, no display).
struct ToolFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class SnapshotRunner {
 public:
  // The common steps and print words.
  static void addCommonWords(StepWords& words);
  // A menu as `print menu` prints it: where it opens, then its entries, a submenu's indented below it.
  static void printMenu(std::ostream& out, const UiService::Menu& menu);

  // Opens the scene, runs the steps and writes the pictures asked for. Returns the exit code;
  // messages go to `err`, printed words to `out`.
  static int run(const RunOptions& options, const std::vector<ScriptStep>& steps, std::ostream& out,
                 std::ostream& err);
};
