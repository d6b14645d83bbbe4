#include <iostream>

#include "platform/os/DiagnosticLog.h"
#include "tools/ctlmap/CtlMapTool.h"

int main(int argc, char** argv) {
  DiagnosticLog::showOnStandardError(true);  // the names it skips, for whoever runs it
  CtlMapTool tool(std::cout, std::cerr);
  return tool.run(std::vector<std::string>(argv + 1, argv + argc));
}
