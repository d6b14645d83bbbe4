// A data folder the plug-ins cannot reach is no reason to fail: both builds load through their VST
// entry (vsthost, a process of its own for each run) and play without a library, and the
// developers' log names the folder and why. Root enters a folder of mode 000, so when this process
// is root those rows run vsthost as nobody.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <numbers>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tests/plugin/ChildProcess.h"
#include "tests/support/SignalAnalysis.h"
#include "tools/common/WavFile.h"

namespace unreachable_data_folder_test {

namespace fs = std::filesystem;

constexpr const char* kSetpriv = "/usr/bin/setpriv";
constexpr int kRate = 44100;
constexpr double kSineAmplitude = 0.5;

// A folder under TMPDIR for one row: the row's unreachable place, and a working folder the runs
// write their renders into, which the user nobody owns when this process is root. Everything goes
// with it, folders of mode 000 included.
class Scene {
 public:
  Scene() {
    std::string pattern = (fs::temp_directory_path() / "korvana-unreachable-XXXXXX").string();
    root_ = mkdtemp(pattern.data());
    fs::permissions(root_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    work_ = root_ / "work";
    fs::create_directory(work_);
    giveToNobody(work_);
  }
  ~Scene() {
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(root_, ignored))
      if (!fs::is_symlink(entry.symlink_status(ignored))) fs::permissions(entry.path(), fs::perms::owner_all, ignored);
    fs::remove_all(root_, ignored);
  }
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const fs::path& root() const { return root_; }
  // Where the runs' own files go: the notes, the input, the renders.
  fs::path work(const std::string& name) const { return work_ / name; }

 private:
  static void giveToNobody(const fs::path& path) {
    if (::geteuid() != 0) return;
    if (const passwd* nobody = ::getpwnam("nobody")) {
      EXPECT_EQ(::chown(path.c_str(), nobody->pw_uid, nobody->pw_gid), 0) << path;
    }
  }

  fs::path root_;
  fs::path work_;
};

// The words before a command that run it as nobody, when this process is root and nobody can run
// vsthost and write in `work`; nothing when this process is not root; no value when it is root
// and cannot drop its privileges.
std::optional<std::vector<std::string>> unprivileged(const fs::path& work) {
  if (::geteuid() != 0) return std::vector<std::string>{};
  const std::vector<std::string> prefix = {kSetpriv, "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
  if (!fs::exists(kSetpriv)) return std::nullopt;
  std::vector<std::string> probe = prefix;
  for (const std::string& word : {std::string("/usr/bin/test"), std::string("-x"), ChildProcess::program("vsthost"),
                                  std::string("-a"), std::string("-w"), work.string()})
    probe.push_back(word);
  if (ChildProcess::run(probe).exitCode != 0) return std::nullopt;
  return prefix;
}

struct Row {
  const char* name;
  bool needsUnprivileged;  // root would enter the folder
  // Makes the row's place in the scene; gives the variables that lead to it ("NAME=value", or
  // "-NAME" to remove one) and the data folder they name.
  std::function<std::vector<std::string>(const Scene&, fs::path& named)> plant;
  const char* reason;
};

std::vector<Row> rows() {
  return {
      {"ModeZero", true,
       [](const Scene& scene, fs::path& named) {
         named = scene.root() / "locked";
         fs::create_directory(named);
         fs::permissions(named, fs::perms::none);
         return std::vector<std::string>{"KORVANAV2_DATA_DIR=" + named.string()};
       },
       "permission denied"},
      {"BelowModeZeroHome", true,
       [](const Scene& scene, fs::path& named) {
         const fs::path home = scene.root() / "home";
         fs::create_directory(home);
         fs::permissions(home, fs::perms::none);
         named = home / ".local" / "share" / "korvanav2";
         return std::vector<std::string>{"-KORVANAV2_DATA_DIR", "-XDG_DATA_HOME", "HOME=" + home.string()};
       },
       "permission denied"},
      {"FileInTheWay", false,
       [](const Scene& scene, fs::path& named) {
         named = scene.root() / "file";
         std::ofstream(named) << "not a folder\n";
         return std::vector<std::string>{"KORVANAV2_DATA_DIR=" + named.string()};
       },
       "a file stands where it or a folder above it should be"},
      {"DanglingLink", false,
       [](const Scene& scene, fs::path& named) {
         named = scene.root() / "link";
         fs::create_symlink(scene.root() / "gone", named);
         return std::vector<std::string>{"KORVANAV2_DATA_DIR=" + named.string()};
       },
       "which does not exist"},
  };
}

// vsthost rendering one build with `options`, in this process's environment changed by `variables`.
std::unique_ptr<ChildProcess> startRender(const std::vector<std::string>& user, const std::vector<std::string>& variables,
                                          const char* build, const fs::path& out, const std::vector<std::string>& options) {
  std::vector<std::string> arguments = user;
  arguments.push_back("/usr/bin/env");
  for (const std::string& variable : variables) {
    if (variable.starts_with("-")) {
      arguments.push_back("-u");
      arguments.push_back(variable.substr(1));
    } else {
      arguments.push_back(variable);
    }
  }
  for (const std::string& word : {std::string("KORVANAV2_DIAGNOSTICS=1"), ChildProcess::program("vsthost"),
                                  std::string("render"), std::string(KORVANA_BINARY_DIR) + "/lib/" + build,
                                  std::string("-o"), out.string(), std::string("--seconds"), std::string("1")})
    arguments.push_back(word);
  arguments.insert(arguments.end(), options.begin(), options.end());
  return std::make_unique<ChildProcess>(arguments);
}

// The level in dB of the left channel of a render, from `from` to `to` seconds.
std::optional<double> levelDb(const fs::path& wav, double from, double to) {
  WavFile file;
  std::string error;
  if (!file.Lit(wav.string(), error)) return std::nullopt;
  const std::vector<float> left = file.Canal(0);
  const auto first = static_cast<size_t>(from * kRate);
  const auto last = std::min(left.size(), static_cast<size_t>(to * kRate));
  if (first >= last) return std::nullopt;
  return SignalAnalysis::EnDb(SignalAnalysis::Rms(std::span<const float>(left).subspan(first, last - first)));
}

class UnreachableDataFolderTest : public ::testing::TestWithParam<Row> {};

// Each build: loads, plays (the instrument sounds its note as with an empty library, the effect
// passes a sine at unity gain) and says which folder it could not use and why.
TEST_P(UnreachableDataFolderTest, BothBuildsLoadPlayAndNameTheFolder) {
  const Row& row = GetParam();
  Scene scene;
  const std::optional<std::vector<std::string>> user = unprivileged(scene.work(""));
  if (row.needsUnprivileged && !user)
    GTEST_SKIP() << "this process is root and cannot run vsthost as nobody (setpriv, or a build or TMPDIR nobody "
                    "may not reach): root enters a folder of mode 000, so the row would show nothing";
  const std::vector<std::string> as = user.value_or(std::vector<std::string>{});

  std::ofstream(scene.work("notes.txt")) << "0.1 0.5 69 100\n";
  std::vector<float> sine(kRate);
  for (size_t i = 0; i < sine.size(); ++i)
    sine[i] = static_cast<float>(kSineAmplitude * std::sin(2.0 * std::numbers::pi * 440.0 * static_cast<double>(i) / kRate));
  std::string error;
  ASSERT_TRUE((WavFile{kRate, 1, sine}.Ecrit(scene.work("sine.wav").string(), error))) << error;

  fs::path named;
  const std::vector<std::string> variables = row.plant(scene, named);
  const std::vector<std::string> notes = {"--notes", scene.work("notes.txt").string()};
  // The same note with a data folder that can be used but holds no library: the first programme.
  const auto reference = startRender(as, {"KORVANAV2_DATA_DIR=" + scene.work("usable").string()}, "Korvanav2.so",
                                     scene.work("reference.wav"), notes);
  const auto instrument = startRender(as, variables, "Korvanav2.so", scene.work("instrument.wav"), notes);
  const auto effect = startRender(as, variables, "Korvanav2Efx.so", scene.work("effect.wav"),
                                  {"--input", scene.work("sine.wav").string()});
  const ChildProcess::Outcome referenceRun = reference->wait();
  ASSERT_EQ(referenceRun.exitCode, 0) << referenceRun.err;

  const std::string namedMessage = "korvanav2: the data folder " + named.string() + " cannot be used: ";
  for (auto* run : {instrument.get(), effect.get()}) {
    const ChildProcess::Outcome outcome = run->wait();
    SCOPED_TRACE(run == instrument.get() ? "instrument" : "effect");
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_FALSE(ChildProcess::sanitizerReported(outcome)) << outcome.err;
    // One line, and no other step of the plug-in complains.
    EXPECT_TRUE(outcome.err.starts_with(namedMessage)) << outcome.err;
    EXPECT_NE(outcome.err.find(row.reason), std::string::npos) << outcome.err;
    EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
  }

  const std::optional<double> expected = levelDb(scene.work("reference.wav"), 0.1, 0.6);
  const std::optional<double> played = levelDb(scene.work("instrument.wav"), 0.1, 0.6);
  ASSERT_TRUE(expected && played);
  EXPECT_GT(*played, -40.0) << "the note sounds";
  EXPECT_NEAR(*played, *expected, 0.1);
  const std::optional<double> passed = levelDb(scene.work("effect.wav"), 0.5, 1.0);
  ASSERT_TRUE(passed);
  EXPECT_NEAR(*passed, SignalAnalysis::EnDb(kSineAmplitude / std::numbers::sqrt2), 0.5);
}

INSTANTIATE_TEST_SUITE_P(Folders, UnreachableDataFolderTest, ::testing::ValuesIn(rows()),
                         [](const ::testing::TestParamInfo<Row>& row) { return std::string(row.param.name); });

}  // namespace unreachable_data_folder_test
