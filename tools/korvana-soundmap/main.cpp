/*
 * Hands the arguments after the program name to SoundMapTool, run inside RunTool, whose result is
 * returned.
 */
#include <iostream>

#include "tools/common/ToolError.h"
#include "tools/korvana-soundmap/SoundMapTool.h"

int main(int argc, char** argv) {
  SoundMapTool tool(std::cout, std::cerr);
  return RunTool("korvana-soundmap", [&] { return tool.run(std::vector<std::string>(argv + 1, argv + argc)); });
}
