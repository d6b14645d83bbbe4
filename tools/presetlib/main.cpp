/*
 * Runs one presetlib command on the standard streams and returns its exit status.
 */
#include <iostream>

#include "tools/presetlib/PresetLibTool.h"

int main(int argc, char** argv) {
  PresetLibTool tool(std::cout, std::cerr);
  return tool.run(std::vector<std::string>(argv + 1, argv + argc));
}
