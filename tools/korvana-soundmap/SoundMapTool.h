#pragma once
// The commands of korvana-soundmap, each run on the real plug-in object, made in this process on
// the data folder given:
//   build --data DIR [--weights INST,ATT,PAR,MATX] [--set ID=VALUE ...] [--stop-after-step N]
//   positions --data DIR
//   features --data DIR
//   fixture --data DIR --presets N
//   render --data DIR --view map|list|morph [--zoom Z] [--do "STEP; ..."] --out FILE.png
//   window --data DIR [--seconds S] [--screenshot FILE.png]

#include <iosfwd>
#include <string>
#include <vector>

#include "tools/common/StepScript.h"

class CKorvanav;

class SoundMapTool {
 public:
  static constexpr int kOk = 0;
  static constexpr int kFailure = 1;
  static constexpr int kUsage = 2;

  SoundMapTool(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}
  // arguments: everything after the program name.
  int run(const std::vector<std::string>& arguments);

 private:
  struct Setting {
    int id = 0;
    float value = 0.0f;
  };
  struct Options {
    std::string data;
    bool weightsGiven = false;
    float weights[4] = {};
    std::vector<Setting> settings;
    int stopAfterStep = -1;  // -1: run every step
    int presets = -1;
    std::string view;
    double zoom = 0.0;  // 0: as the browser opens
    std::vector<ScriptStep> steps;
    std::string out;
    double seconds = 0.0;
    std::string screenshot;
  };

  int usageError(const std::string& argument, const std::string& why);
  int parseOptions(const std::string& command, const std::vector<std::string>& arguments, Options& options);
  // kOk when the command may use the data folder: it holds a library, or the command makes one.
  int checkDataFolder(const std::string& command, const std::string& folder);
  int build(CKorvanav& plugin, const Options& options);
  int positions(CKorvanav& plugin);
  int features(CKorvanav& plugin);
  int fixture(CKorvanav& plugin, int presets);
  int render(CKorvanav& plugin, const Options& options);
  int window(CKorvanav& plugin, const Options& options);

  std::ostream& out_;
  std::ostream& err_;
};
