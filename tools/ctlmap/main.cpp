#include <iostream>

#include "tools/ctlmap/CtlMapTool.h"

int main(int argc, char** argv) {
  CtlMapTool tool(std::cout, std::cerr);
  return tool.run(std::vector<std::string>(argv + 1, argv + argc));
}
