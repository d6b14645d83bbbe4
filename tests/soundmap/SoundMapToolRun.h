#pragma once
// korvana-soundmap's commands run in the test's own process, on the plug-in object they make, with
// what they print kept apart by stream.

#include <sstream>
#include <string>
#include <vector>

#include "tools/korvana-soundmap/SoundMapTool.h"

struct SoundMapToolRun {
  int exit = -1;
  std::string out;
  std::string err;

  std::vector<std::string> lines() const {
    std::vector<std::string> result;
    std::istringstream stream(out);
    for (std::string line; std::getline(stream, line);) result.push_back(line);
    return result;
  }
};

inline SoundMapToolRun runSoundMapTool(const std::vector<std::string>& arguments) {
  std::ostringstream out, err;
  SoundMapTool tool(out, err);
  SoundMapToolRun run;
  run.exit = tool.run(arguments);
  run.out = out.str();
  run.err = err.str();
  return run;
}

// A library of `presets` presets in `folder`, made by the fixture command.
inline bool makeFixtureLibrary(const std::string& folder, int presets) {
  return runSoundMapTool({"fixture", "--data", folder, "--presets", std::to_string(presets)}).exit == 0;
}
