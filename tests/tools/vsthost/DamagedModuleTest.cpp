// vsthost on a module cut short or damaged: the system's loader would end the host with a signal
// (SIGBUS past the end of a file cut short, SIGSEGV on a damaged table); vsthost checks the file
// first and fails with a message instead. And a plug-in named without a folder is the file in the
// current folder, not a module of that name on the library path.
#include <gtest/gtest.h>
#include <link.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>

#include "tests/tools/ToolHarness.h"

namespace damaged_module_test {

namespace fs = std::filesystem;
using Header = ElfW(Ehdr);
using Segment = ElfW(Phdr);
using Dynamic = ElfW(Dyn);
using Rela = ElfW(Rela);

const std::string kInstrument = ToolHarness::module("Korvanav2.so");

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The instrument's module as bytes and as the ELF records a damage changes in place.
class Module {
 public:
  Module() : bytes_(readAll(kInstrument)) {}
  std::string& bytes() { return bytes_; }
  Header& header() { return record<Header>(0); }
  // The first segment of that type.
  Segment& segment(ElfW(Word) type, int skip = 0) {
    for (std::size_t i = 0; i < header().e_phnum; ++i) {
      Segment& found = record<Segment>(header().e_phoff + i * sizeof(Segment));
      if (found.p_type == type && skip-- == 0) return found;
    }
    throw std::runtime_error("no such segment");
  }
  Dynamic& dynamic(ElfW(Sxword) tag) {
    const Segment& table = segment(PT_DYNAMIC);
    for (std::size_t at = table.p_offset; at < table.p_offset + table.p_filesz; at += sizeof(Dynamic)) {
      if (record<Dynamic>(at).d_tag == tag) return record<Dynamic>(at);
    }
    throw std::runtime_error("no such dynamic entry");
  }
  // The record at an address of the loaded image (the first segment loads the file's start).
  template <class T>
  T& loaded(ElfW(Addr) address) {
    for (std::size_t i = 0; i < header().e_phnum; ++i) {
      const Segment& load = record<Segment>(header().e_phoff + i * sizeof(Segment));
      if (load.p_type == PT_LOAD && address >= load.p_vaddr && address < load.p_vaddr + load.p_filesz) {
        return record<T>(load.p_offset + (address - load.p_vaddr));
      }
    }
    throw std::runtime_error("no such address");
  }

 private:
  template <class T>
  T& record(std::size_t offset) {
    return *reinterpret_cast<T*>(bytes_.data() + offset);
  }
  std::string bytes_;
};

class DamagedModuleTest : public ::testing::Test {
 protected:
  // vsthost info on the bytes written as NAME: exit 1 and one line, "NAME is damaged: ..."
  std::string refused(const std::string& name, const std::string& bytes) {
    tool.write(name, bytes);
    const ToolRun run = tool.run("vsthost", {"info", name});
    EXPECT_EQ(run.exit, 1) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line:\n" << run.err;
    const std::string line = run.firstErrorLine();
    EXPECT_EQ(line.rfind("vsthost: " + name + " is damaged: ", 0), 0u) << line;
    EXPECT_TRUE(line.ends_with("; install or build it again")) << line;
    return line;
  }
  ToolHarness tool;
};

TEST_F(DamagedModuleTest, AModuleCutShortAtAnyLengthIsRefusedWithAMessage) {
  const std::string whole = readAll(kInstrument);
  ASSERT_GT(whole.size(), 2'000'000u);
  const std::size_t lengths[] = {10, 1000, 100'000, 1'000'000, whole.size() / 2, whole.size() - 1};
  for (const std::size_t length : lengths) {
    SCOPED_TRACE(length);
    const std::string line = refused("cut.so", whole.substr(0, length));
    EXPECT_NE(line.find("past the end of the file (" + std::to_string(length) + " bytes): it was cut short"),
              std::string::npos)
        << line;
  }
}

// Headers damaged so that the loader would fault, stop on an inconsistency or leave the module's
// start-up half done: the check names the damage; what only loading shows, a trial load in a
// child process does.
TEST_F(DamagedModuleTest, AModuleWithDamagedHeadersIsRefusedWithAMessage) {
  struct Case {
    const char* name;
    std::function<void(Module&)> damage;
    std::string says;
  };
  const Case cases[] = {
      {"program headers past the end", [](Module& m) { m.header().e_phoff = m.bytes().size(); },
       "its program headers' table ends at byte"},
      {"a segment longer than the file", [](Module& m) { m.segment(PT_LOAD).p_filesz = m.bytes().size() + 1; },
       "past the end of the file"},
      {"a segment over the one before",
       [](Module& m) {
         // Moved down by whole alignments, so that its place in the file still maps to it.
         Segment& second = m.segment(PT_LOAD, 1);
         const Segment& first = m.segment(PT_LOAD);
         const ElfW(Addr) gap = second.p_vaddr - (first.p_vaddr + first.p_memsz);
         second.p_vaddr -= (gap / second.p_align + 1) * second.p_align;
       },
       "overlaps the segment loaded before it"},
      {"thread-local data without its segment", [](Module& m) { m.segment(PT_TLS).p_type = PT_NULL; },
       "holds thread-local data that its segment does not set up"},
      {"start-up functions cut by a wrong count", [](Module& m) { m.dynamic(DT_INIT_ARRAYSZ).d_un.d_val /= 2; },
       "does not give its section's place and size"},
      {"the dynamic table ended early", [](Module& m) { m.dynamic(DT_FINI_ARRAY).d_tag = DT_NULL; },
       "its dynamic table ends before its last entry"},
      {"relocations of a size the loader refuses", [](Module& m) { m.dynamic(DT_RELAENT).d_un.d_val += 1; },
       "the system's loader stopped on it: Inconsistency detected by ld.so"},
      // The loader writes where a relocation says: far outside the module, a fault the trial load
      // ends in (SIGSEGV, or the address sanitizer's report of it).
      {"a relocation far outside the module",
       [](Module& m) { m.loaded<Rela>(m.dynamic(DT_RELA).d_un.d_ptr).r_offset = 0x7ff0'0000'0000; }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Module module;
    c.damage(module);
    const std::string line = refused("damaged.so", module.bytes());
    EXPECT_NE(line.find(c.says), std::string::npos) << line;
  }
}

// A module cut short while vsthost runs it (a copy written over it): the next page it touches
// past the new end raises SIGBUS, answered as the check would answer.
TEST_F(DamagedModuleTest, AModuleCutShortWhileLoadedEndsInAFailureWithAMessage) {
  fs::copy_file(kInstrument, tool.file("live.so"));
  const std::string script = "cd '" + tool.folder().string() +
                             "' || exit; KORVANAV2_DATA_DIR=data '" KORVANA_BINARY_DIR +
                             std::string("/bin/vsthost' render ./live.so -o out.wav --seconds 5 --realtime 2>err & ") +
                             "pid=$!; while kill -0 $pid && ! grep -q live.so /proc/$pid/maps; do sleep 0.02; done; "
                             "truncate -s 1000 live.so; wait $pid; echo $?";
  const ToolRun run = runShell(script);
  EXPECT_EQ(run.out, "1\n");
  EXPECT_EQ(tool.read("err"),
            "vsthost: ./live.so was cut short while it was loaded (a bus error at a page past its end); install or "
            "build it again, and never write over a module a host has loaded\n");
  EXPECT_FALSE(fs::exists(tool.file("out.wav")));
}

// `vsthost info X.so` is the X.so of the current folder, as README's check of an installed module
// has it, whatever the library path holds; ./X.so and a link to it are the same module.
TEST_F(DamagedModuleTest, APluginNamedWithoutAFolderIsTheFileInTheCurrentFolder) {
  const fs::path lib = fs::path(kInstrument).parent_path();
  fs::create_directories(tool.file("elsewhere"));
  fs::copy_file(EDITOR_TEST_PLUGIN, tool.file("elsewhere/Korvanav2.so"));
  fs::create_symlink(kInstrument, tool.file("link.so"));
  const std::map<std::string, std::string> environment = {{"KORVANAV2_DATA_DIR", tool.folder().string()},
                                                          {"LD_LIBRARY_PATH", tool.file("elsewhere").string()}};
  const fs::path vsthost = fs::path(KORVANA_BINARY_DIR) / "bin" / "vsthost";
  const ToolRun named = ChildRun{vsthost, {"info", kInstrument}, environment, {}, {}}.run();
  ASSERT_EQ(named.exit, 0) << named.err;
  ASSERT_NE(named.out.find("name: Korvanav2\n"), std::string::npos) << named.out;
  const std::pair<std::string, fs::path> ways[] = {
      {"Korvanav2.so", lib}, {"./Korvanav2.so", lib}, {"link.so", tool.folder()}, {"./link.so", tool.folder()}};
  for (const auto& [plugin, folder] : ways) {
    const ToolRun run = ChildRun{vsthost, {"info", plugin}, environment, folder, {}}.run();
    EXPECT_EQ(run.exit, 0) << plugin << ": " << run.err;
    EXPECT_EQ(run.out, named.out) << plugin;
  }
}

}  // namespace damaged_module_test
