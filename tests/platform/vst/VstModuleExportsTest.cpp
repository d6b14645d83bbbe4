/*
 * Runs nm through the shell on each of two built modules and compares the set of dynamic symbols
 * it lists with the two entry points allowed. A symbol that leaks out fails the test just as a
 * missing entry point does.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "tests/support/ChildRun.h"

namespace vst_module_exports_test {

// Defined dynamic symbols of a module, as `nm -D --defined-only` lists them.
std::set<std::string> exportedSymbols(const std::string& path) {
  const std::string command = "nm -D --defined-only '" + path + "'";
  std::set<std::string> names;
  std::istringstream out(runShell(command).out);
  for (std::string line; std::getline(out, line);) {
    std::istringstream fields(line);
    std::string address, kind, name;
    // A line that lacks one of the three fields, such as an empty one, adds no name.
    if (fields >> address >> kind >> name) names.insert(name);
  }
  return names;
}

TEST(VstModuleExportsTest, ModulesExportOnlyTheEntryPoints) {
  for (const char* module : {"Korvanav2.so", "Korvanav2Efx.so"}) {
    const std::filesystem::path path = std::filesystem::path(KORVANA_BINARY_DIR) / "lib" / module;
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    EXPECT_EQ(exportedSymbols(path.string()), (std::set<std::string>{"VSTPluginMain", "main"})) << module;
  }
}

}  // namespace vst_module_exports_test
