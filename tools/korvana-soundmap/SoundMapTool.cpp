/*
 * Runs one sound map command against a live plug-in made in this process. The arguments are parsed
 * into Options, the data folder is checked and handed to DataFolder through the environment, and
 * then the plug-in is made; it has to come last, since it works on the folder set by then. The
 * text commands drive the plug-in's own map and save code and print what comes back. The picture
 * commands open a BrowserScene on the plug-in, idle it on the real clock and can write its pixels
 * as a PNG.
 */
#include "tools/korvana-soundmap/SoundMapTool.h"

#include <stdlib.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string_view>
#include <thread>

#include "platform/gui/GuiLayer.h"
#include "platform/gui/ScriptedUiService.h"
#include "platform/gui/Surface.h"
#include "platform/os/DataFolder.h"
#include "plugin/CKorvanav.h"
#include "presets/Parametres.h"
#include "soundmap/CPresetBrowser.h"
#include "soundmap/CPresetCache.h"
#include "soundmap/MapBuilderJob.h"
#include "tools/common/DataFolderArgument.h"
#include "tools/common/NumberText.h"
#include "tools/common/ToolError.h"
#include "tools/common/X11Session.h"
#include "tools/korvana-snapshot/SnapshotRunner.h"
#include "tools/korvana-soundmap/BrowserScene.h"

namespace {

// The limits quoted here (zoom 0.5 to 5, presets 0 to 9999, stop steps 0 to 3) are typed out by
// hand, while parseOptions checks against constants, so a changed constant needs this text and the
// matching error messages changed too.
constexpr const char* kHelp =
    "usage: korvana-soundmap COMMAND --data DIR [OPTIONS]\n"
    "Builds and shows the sound map of the preset library in the data folder DIR, on the plug-in\n"
    "object itself.\n"
    "\n"
    "  build --data DIR [--weights INST,ATT,PAR,MATX] [--set ID=VALUE ...] [--stop-after-step N]\n"
    "      Applies each --set to the current programme as an edit, rebuilds the map (analysis,\n"
    "      placing and cache file, background picture) and prints one line per preset,\n"
    "      \"ID TYPE X Y NAME\", then \"lock=N\" (the process lock at the end) and \"ID=VALUE\" for\n"
    "      each --set, read back from the instrument after the build.\n"
    "      --weights: the weights of the feature vector's parts (default 1,10,7,2).\n"
    "      --stop-after-step N: stops as a Cancel during step N does (0 analysis, 1 placing,\n"
    "      2 background, 3 completed).\n"
    "  positions --data DIR\n"
    "      Prints the cache file as read: \"ID TYPE X Y FLAG FLAG NAME AUTHOR\".\n"
    "  features --data DIR\n"
    "      Prints each preset's id and feature vector: \"ID V1 V2 ...\".\n"
    "  fixture --data DIR --presets N\n"
    "      Writes N presets (0 to 9999) into a library without presets, through the plug-in's\n"
    "      own save path: bank \"Fixture\", sub-banks named after the twelve instrument types\n"
    "      (Other, Pads, Bass, Leads, EFX, FM, Brass, Percussion, Arpeggio, Velmora, Guitar,\n"
    "      Keyboards); preset k (from 0) goes to sub-bank k mod 12 under the name \"PresetK\" (K:\n"
    "      k in four digits) and holds the default programme with parameter 24 set to\n"
    "      (k + 1) / (N + 1) and parameter 25 to ((7 k) mod N + 1) / (N + 1).\n"
    "  render --data DIR --view map|list|morph [--zoom Z] [--do \"STEP; ...\"] --out FILE.png\n"
    "      Opens the preset browser offscreen as the editor's toolbar opens it (it follows the\n"
    "      instrument's preset), shows the view (morph needs two snapshots) at zoom Z (0.5 to 5;\n"
    "      without it, the browser's first view: the largest zoom that shows every marker, centred\n"
    "      on them), runs the steps, lets the mini-map take its picture and writes the browser,\n"
    "      640 x 542.\n"
    "      Questions (menus, message boxes, dialogs) are answered from the steps' queue.\n"
    "      Steps: those of korvana-snapshot (set, press, drag, release, click, move, wheel, key,\n"
    "      type, idle MS, menu, dialog, snap; points X Y in the browser's pixels or @NAME, where\n"
    "      print layout lists the names), and:\n"
    "        select ID          a choice in the list or on the map\n"
    "        external ID        a preset chosen elsewhere: the instrument loads it, the toolbar reports it\n"
    "        command CMD        a bar command: < > ZI ZO ZA ZF SM SL SMo FN FE FS FW fn fe fs fw T\n"
    "        filter none|all|TYPE|shift TYPE   the instrument filter (TYPE: 0 to 11 or Bass, ...)\n"
    "        sort COLUMN up|down  the list by column 1 Name, 2 Instrument, 3 Author, 4 Snap\n"
    "      Print words: param ID, probe P, layout, menu, dialogs, and\n"
    "        current    the current preset's id, or none\n"
    "        history    back=ID,... forward=ID,... (most recent last)\n"
    "        snapshots  N=ID E=ID S=ID W=ID (none when empty)\n"
    "        rows       the list's rows: ID NAME TYPE AUTHOR SNAP (- for none)\n"
    "        markers    the map's markers: ID X Y SIZE VISIBLE TOGGLED, in map pixels\n"
    "        bar        the bar's preset name, then each button: shown|hidden enabled|disabled\n"
    "        view       map, list or morph\n"
    "        zoom       zoom=Z x=X y=Y w=W h=H (the map's visible part)\n"
    "        clipboard  the text last put on the clipboard, or none\n"
    "  window --data DIR [--seconds S] [--screenshot FILE.png]\n"
    "      Shows the \"Sound MAP\" window on the X display as the toolbar opens it, for S seconds\n"
    "      (at least until it is drawn), and writes the browser's pixels as the screen shows them.\n"
    "\n"
    "DIR must hold a library (its save folder), but for fixture, which makes DIR when it does not\n"
    "exist.\n"
    "\n"
    "Exit status: 0 done; 1 failed, or DIR holds no library, its save is no folder or it cannot be\n"
    "reached; 2 bad arguments, a DIR that does not exist or a step that cannot run.\n";

// Indexed by instrument type: preset k goes to entry k % kInstrumentTypeCount, so the order has to
// follow the type numbers. fixture also looks sub-banks up by these names, so they must stay
// distinct.
constexpr std::array<const char*, kInstrumentTypeCount> kFixtureSubBanks = {
    "Other", "Pads",     "Bass",    "Leads",  "EFX",    "FM",
    "Brass", "Percussion", "Arpeggio", "Velmora", "Guitar", "Keyboards"};
constexpr const char* kFixtureBank = "Fixture";
// Keeps the number in the preset names at four digits: the last of 9999 presets is k = 9998,
// Preset9998.
constexpr int kFixtureMostPresets = 9999;
constexpr int kFixtureFirstParameter = 24;
constexpr int kFixtureSecondParameter = 25;
// Multiplies k before the modulo, so that the second parameter jumps through its range while the
// first climbs evenly; fixture has a worked example.
constexpr int kFixtureStride = 7;
// Follows the job's own step list, so a step added there widens what --stop-after-step accepts.
constexpr int kLastStep = static_cast<int>(MapBuilderJob::kSteps.size()) - 1;
// Must match the size of Options::weights, which parseOptions and build index up to this count.
constexpr int kWeightCount = 4;
// Keeps the milliseconds in window well within an int: 3600 gives 3600000.
constexpr double kMostSeconds = 3600.0;
constexpr std::array<std::string_view, 3> kViewNames = {"map", "list", "morph"};

// The options each command takes; each is followed by a value.
const std::map<std::string, std::set<std::string>> kCommandOptions = {
    {"build", {"--data", "--weights", "--set", "--stop-after-step"}},
    {"positions", {"--data"}},
    {"features", {"--data"}},
    {"fixture", {"--data", "--presets"}},
    {"render", {"--data", "--view", "--zoom", "--do", "--out"}},
    {"window", {"--data", "--seconds", "--screenshot"}},
};

// The shifts pack the four letters with K in the top byte, giving 0x4B4F5256.
const BuildIdentity kInstrument{('K' << 24) | ('O' << 16) | ('R' << 8) | 'V', true, "Korvanav2"};

// Plays the host: it answers the version query with kVstVersion and any other opcode with 0.
VstIntPtr hostCallback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  return opcode == static_cast<VstInt32>(HostOpcode::Version) ? kVstVersion : 0;
}

// The shortest text that reads back as the same float, with a decimal point.
std::string number(float value) {
  // 32 bytes hold the shortest form of any float with room to spare, so the error code in result
  // is not looked at. to_chars writes no terminating zero, hence the string is cut at result.ptr.
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

// Whole numbers read with the tools' one reader, into the option's own type.
bool parseWhole(std::string_view text, int& value) {
  // The reader yields 64 bits, so 3000000000 is refused by the range test instead of wrapping. A
  // refused text leaves value as it was.
  const std::optional<int64_t> number = NumberText::Integer(text);
  if (!number || *number < std::numeric_limits<int>::min() || *number > std::numeric_limits<int>::max()) return false;
  value = static_cast<int>(*number);
  return true;
}

// Chosen by the type of the option's field. It applies no limits, which are up to the caller, and
// leaves value untouched on failure.
bool parseWhole(std::string_view text, float& value) {
  const std::optional<float> number = NumberText::Float(text);
  if (number) value = *number;
  return number.has_value();
}

// Serves --zoom and --seconds, whose fields are doubles.
bool parseWhole(std::string_view text, double& value) {
  const std::optional<double> number = NumberText::Real(text);
  if (number) value = *number;
  return number.has_value();
}

// A cancel request as the user would make it, during the step the tool should end with.
class StopAfterStep : public UiService::Progress {
 public:
  // A negative lastStep never asks for a stop; that is what Options holds when --stop-after-step
  // is left out.
  explicit StopAfterStep(int lastStep) : lastStep_(lastStep) {}
  // Counts calls and ignores the fraction: one call is taken as the start of one step, so the job
  // has to report progress once per step for the count to hold.
  void setProgress(double) override { ++stepsStarted_; }
  void setStatus(const std::string&) override {}
  // With lastStep 1, the first call brings the count to 1 and nothing stops; the second brings it
  // to 2, and from then on, while step 1 is under way, a stop is asked for.
  bool shouldStop() const override { return lastStep_ >= 0 && stepsStarted_ > lastStep_; }

 private:
  const int lastStep_;
  int stepsStarted_ = 0;
};

// Lets a unique_ptr own the plug-in, which is deleted through its AudioEffectX base.
struct PluginDeleter {
  void operator()(AudioEffectX* effect) const { delete effect; }
};

// Finds a sub-bank by its name, since the order in which fixture made them need not be their index
// order. Going through std::string compares the text and not the pointers. Returns -1 when no
// sub-bank bears the name.
int subBankIndex(CKorvanav& plugin, int64_t bank, const char* name) {
  for (int64_t j = 0; j < plugin.GetNbrBanque(bank); ++j) {
    if (std::string(plugin.LectureNomBanque(bank, j)) == name) return static_cast<int>(j);
  }
  return -1;
}

// Holds JUCE's message thread for the tool's own thread while the browser lives (as an editor
// opened by a host does), with JUCE's desktop side and the browser's look.
class MessageThreadHeld {
 public:
  MessageThreadHeld() {
    // The thread is taken before the desktop starts and the destructor undoes both in reverse, so
    // the desktop runs only while the message thread is held.
    GuiLayer::takeMessageThread();
    GuiLayer::startDesktop();
  }
  ~MessageThreadHeld() {
    GuiLayer::stopDesktop();
    GuiLayer::giveBackMessageThread();
  }
  // A copy would stop the desktop and give the thread back a second time.
  MessageThreadHeld(const MessageThreadHeld&) = delete;
  MessageThreadHeld& operator=(const MessageThreadHeld&) = delete;
};

// The mini-map takes its picture this long after the map changed.
constexpr int kSettleMs = ViewportNavigator::kSnapshotDelayMs + 100;
// How often the host idles the toolbar.
constexpr int kIdleMs = 10;
// About 30 idles a second for the real window.
constexpr int kWindowIdleMs = 33;

// The steps' input, straight into the offscreen browser, on the real clock; the toolbar idles after
// each.
class BrowserInput : public InputDriver {
 public:
  explicit BrowserInput(BrowserScene& scene) : scene_(scene) {}
  void press(CPoint where, long buttons) override { after([&] { scene_.mouse(SnapshotScene::Mouse::Down, where, buttons); }); }
  void release(CPoint where, long buttons) override { after([&] { scene_.mouse(SnapshotScene::Mouse::Up, where, buttons); }); }
  void move(CPoint where, long buttons) override { after([&] { scene_.mouse(SnapshotScene::Mouse::Moved, where, buttons); }); }
  void wheel(CPoint where, float distance) override { after([&] { scene_.wheel(where, distance, 0); }); }
  // The text that comes with a key is dropped; the scene is given the key code alone.
  void key(const VstKeyCode& key, const std::string&) override { after([&] { scene_.key(key); }); }
  // Idles once at the start, so a time of 0 still gives the toolbar one turn. For 25 ms it idles
  // at about 0, 10, 20 and 30 ms, because the end is tested only between sleeps.
  void idle(int milliseconds) override {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    scene_.hostIdle();
    while (std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(kIdleMs));
      scene_.hostIdle();
    }
  }
  juce::Image picture() override { return scene_.picture(); }

 private:
  template <class Action>
  void after(Action action) {
    // The idle follows the action, so the toolbar has had its turn with the input before the next
    // step or print looks at the browser.
    action();
    scene_.hostIdle();
  }
  // Not owned: render declares the scene before this driver, so the scene outlives it.
  BrowserScene& scene_;
};

}  // namespace

// Returns kUsage itself, so that a caller can report and leave in one statement.
int SoundMapTool::usageError(const std::string& argument, const std::string& why) {
  err_ << "korvana-soundmap: bad argument '" << argument << "': " << why << " (see korvana-soundmap --help)\n";
  return kUsage;
}

// Reads the option and value pairs after the command into options and returns kOk, or reports the
// first bad one and returns kUsage. A repeated --set or --do adds to what came before; for the
// other options the last value wins. Required options are checked after the loop, so their order
// is free.
int SoundMapTool::parseOptions(const std::string& command, const std::vector<std::string>& arguments,
                               Options& options) {
  // run has already refused unknown commands, so an entry is found and allowed is used without a
  // test.
  const auto allowed = kCommandOptions.find(command);
  for (size_t i = 1; i < arguments.size(); ++i) {
    const std::string& option = arguments[i];
    if (allowed->second.count(option) == 0) return usageError(option, "not an option of " + command);
    if (i + 1 >= arguments.size()) return usageError(option, "a value must follow");
    // Steps over the value, so the loop's own increment lands on the next option. The value is
    // taken whatever it looks like, even if it begins with dashes.
    const std::string& value = arguments[++i];
    if (option == "--data") {
      if (value.empty()) return usageError(option, "the data folder must be named");
      options.data = value;
    } else if (option == "--presets") {
      // The field starts at -1, so after the loop a negative count means that the option was not
      // given, while 0 is a proper request for no presets.
      if (!parseWhole(value, options.presets) || options.presets < 0 || options.presets > kFixtureMostPresets)
        return usageError(option + " " + value, "a count from 0 to 9999 expected");
    } else if (option == "--weights") {
      size_t start = 0;
      for (int w = 0; w < kWeightCount; ++w) {
        // The first three weights end at a comma and the last at the end of the text. In 1,10,7,2
        // the parts start at 0, 2, 5 and 7. With too few commas end becomes npos, and the value is
        // refused.
        const size_t end = w + 1 < kWeightCount ? value.find(',', start) : value.size();
        float weight = 0.0f;
        // The range test is negated as a whole, so that a NaN, for which both comparisons are
        // false, is refused too.
        if (end == std::string::npos || !parseWhole(value.substr(start, end - start), weight) ||
            !(weight >= 0.0f && weight <= 1e6f))
          return usageError(option + " " + value, "four weights INST,ATT,PAR,MATX from 0 expected");
        options.weights[w] = weight;
        start = end + 1;
      }
      options.weightsGiven = true;
    } else if (option == "--set") {
      const size_t equals = value.find('=');
      Setting setting;
      // Tested from left to right: a missing equals sign ends it before substr is used, and the id
      // is judged only once it has parsed. The isfinite test keeps infinity and NaN away from the
      // instrument.
      if (equals == std::string::npos || !parseWhole(value.substr(0, equals), setting.id) ||
          !Parametres::isValidId(setting.id) || !parseWhole(value.substr(equals + 1), setting.value) ||
          !std::isfinite(setting.value))
        return usageError(option + " " + value, "ID=VALUE expected, ID from 0 to 264");
      options.settings.push_back(setting);
    } else if (option == "--stop-after-step") {
      // Inside Options -1 means every step, but it is refused when typed; leaving the option out
      // is the way to ask for that.
      if (!parseWhole(value, options.stopAfterStep) || options.stopAfterStep < 0 || options.stopAfterStep > kLastStep)
        return usageError(option + " " + value, "a step from 0 to 3 expected");
    } else if (option == "--view") {
      if (std::find(kViewNames.begin(), kViewNames.end(), value) == kViewNames.end())
        return usageError(option + " " + value, "map, list or morph expected");
      options.view = value;
    } else if (option == "--zoom") {
      // Both bounds are negated comparisons, which refuse NaN as well.
      if (!parseWhole(value, options.zoom) || !(options.zoom >= CPresetBrowser::kMinimumZoom) ||
          !(options.zoom <= CPresetBrowser::kMaximumZoom))
        return usageError(option + " " + value, "a zoom from 0.5 to 5 expected");
    } else if (option == "--do") {
      std::string error;
      // Numbers the new steps on from those already read: after a first --do of three steps, the
      // second starts at step 4, so messages count through all of them.
      std::vector<ScriptStep> more = parseSteps(value, static_cast<int>(options.steps.size()) + 1, error);
      if (!error.empty()) return usageError(option + " " + value, error);
      options.steps.insert(options.steps.end(), more.begin(), more.end());
    } else if (option == "--out" || option == "--screenshot") {
      if (value.empty()) return usageError(option, "a file must be named");
      (option == "--out" ? options.out : options.screenshot) = value;
    } else if (option == "--seconds") {
      if (!parseWhole(value, options.seconds) || !(options.seconds >= 0.0) || !(options.seconds <= kMostSeconds))
        return usageError(option + " " + value, "seconds from 0 to 3600 expected");
    }
  }
  if (options.data.empty()) return usageError(command, "--data DIR is required");
  if (command == "fixture" && options.presets < 0) return usageError(command, "--presets N is required");
  if (command == "render" && options.view.empty()) return usageError(command, "--view map|list|morph is required");
  if (command == "render" && options.out.empty()) return usageError(command, "--out FILE.png is required");
  return kOk;
}

int SoundMapTool::run(const std::vector<std::string>& arguments) {
  // Help is looked for among all the arguments before anything is checked, so it wins over a wrong
  // command or a missing option and touches no folder.
  for (const std::string& argument : arguments) {
    if (argument == "--help" || argument == "-h") {
      out_ << kHelp;
      return kOk;
    }
  }
  if (arguments.empty())
    return usageError("", "a command is required: build, positions, features, fixture, render or window");
  const std::string& command = arguments[0];
  if (kCommandOptions.count(command) == 0)
    return usageError(command, "not a command: build, positions, features, fixture, render or window");
  Options options;
  // The whole command line is checked before the data folder is looked at, so a usage error found
  // here changes nothing on disk.
  if (const int parsed = parseOptions(command, arguments, options); parsed != kOk) return parsed;

  if (const int checked = checkDataFolder(command, options.data); checked != kOk) return checked;
  // Has to come before ensureExists and before the plug-in is made, because they work on the
  // folder that DataFolder names.
  setenv(DataFolder::kOverrideVariable, options.data.c_str(), 1);
  if (!DataFolder::ensureExists()) {
    err_ << "korvana-soundmap: cannot make the data folder " << options.data << "; name a folder you can write\n";
    return kFailure;
  }
  // effect owns the object until run returns, and plugin below is a plain view of it. A
  // dynamic_cast of null gives null, so the one test covers a failed creation as well as an object
  // of another class.
  const std::unique_ptr<AudioEffectX, PluginDeleter> effect(CKorvanav::createEffectInstance(&hostCallback, kInstrument));
  auto* plugin = dynamic_cast<CKorvanav*>(effect.get());
  if (plugin == nullptr) {
    err_ << "korvana-soundmap: the plug-in could not be made; rebuild the project\n";
    return kFailure;
  }
  if (command == "build") return build(*plugin, options);
  if (command == "positions") return positions(*plugin);
  if (command == "features") return features(*plugin);
  if (command == "render") return render(*plugin, options);
  if (command == "window") return window(*plugin, options);
  // Only fixture is left, as the command was found in kCommandOptions. A new command needs an
  // entry there and a line above, or it would end up here.
  return fixture(*plugin, options.presets);
}

// A folder that does not exist is a usage error (2); one without a library, or one for which
// inspect throws, is a failure (1). fixture goes through inspect too, so an unreachable folder
// stops it as well.
int SoundMapTool::checkDataFolder(const std::string& command, const std::string& folder) {
  try {
    const DataFolderArgument::Found found = DataFolderArgument::inspect(folder);
    // fixture writes a library: a folder without one, or no folder yet, will do.
    if (command == "fixture" || found == DataFolderArgument::Found::Marked) return kOk;
    if (found == DataFolderArgument::Found::Nothing) return usageError("--data " + folder, "no such folder");
    err_ << "korvana-soundmap: no library in " << folder
         << "; name the data folder that holds one (presetlib --data DIR list shows its presets)\n";
  } catch (const ToolError& unreachable) {
    err_ << "korvana-soundmap: " << unreachable.what() << "\n";
  }
  return kFailure;
}

int SoundMapTool::build(CKorvanav& plugin, const Options& options) {
  ISoundMapSupport& support = plugin;
  // sWeights is static and so holds for the whole process; it is set before the job runs, and
  // without --weights it keeps the values it has.
  if (options.weightsGiven) {
    for (int w = 0; w < kWeightCount; ++w) CPresetCache::sWeights[static_cast<size_t>(w)] = options.weights[w];
  }
  // The edits go in before the job starts, so that reading the same ids afterwards shows whether
  // the build left the instrument's parameters as they were.
  for (const Setting& setting : options.settings) support.setParameterValue(setting.id, nullptr, setting.value);

  MapBuilderJob job(support);
  StopAfterStep progress(options.stopAfterStep);
  job.run(progress);

  for (const CPresetCacheEntry& entry : job.cache().entries()) {
    out_ << entry.id << ' ' << entry.instrument << ' ' << number(entry.x) << ' ' << number(entry.y) << ' '
         << entry.name << '\n';
  }
  // Read once run has returned, so it shows the lock as the job leaves it.
  out_ << "lock=" << support.getProcessLock()->load() << '\n';
  for (const Setting& setting : options.settings) {
    out_ << setting.id << '=' << number(support.getParameterValue(setting.id, nullptr)) << '\n';
  }
  for (const std::string& file : job.unwrittenFiles()) {
    err_ << "korvana-soundmap: could not write " << (DataFolder::path() / file).string()
         << "; check that its folder exists and can be written\n";
  }
  // One unwritten file is enough for status 1, though the preset lines are already printed by
  // then.
  return job.unwrittenFiles().empty() ? kOk : kFailure;
}

// Shows the cache file on disk and never builds a map, so a missing file is an error here and not
// a reason to make one.
int SoundMapTool::positions(CKorvanav& plugin) {
  ISoundMapSupport& support = plugin;
  const std::string path = support.getDefPresetCacheFName();
  std::error_code error;
  // The error_code form returns false instead of throwing when the path cannot be examined, so
  // that case gets the same message as a missing file.
  if (!std::filesystem::is_regular_file(DataFolder::path() / path, error)) {
    err_ << "korvana-soundmap: no " << path << " in " << DataFolder::path().string()
         << "; run korvana-soundmap build first\n";
    return kFailure;
  }
  CPresetCache cache;
  cache.loadCache(path.c_str(), support.getPluginSpecific());
  for (const CPresetCacheEntry& entry : cache.entries()) {
    // The casts print the flags as numbers; a char-sized value would otherwise go out as a
    // character.
    out_ << entry.id << ' ' << entry.instrument << ' ' << number(entry.x) << ' ' << number(entry.y) << ' '
         << static_cast<int>(entry.firstFlag) << ' ' << static_cast<int>(entry.secondFlag) << ' ' << entry.name
         << ' ' << entry.author << '\n';
  }
  return kOk;
}

int SoundMapTool::features(CKorvanav& plugin) {
  CPresetCache cache;
  std::vector<std::vector<float>> vectors;
  cache.buildCache(&plugin, vectors);
  for (size_t k = 0; k < vectors.size(); ++k) {
    // Vector k belongs to entry k: the lookup relies on buildCache filling both lists in the same
    // order.
    out_ << cache.entries()[k].id;
    for (float value : vectors[k]) out_ << ' ' << number(value);
    out_ << '\n';
  }
  return kOk;
}

int SoundMapTool::fixture(CKorvanav& plugin, int presets) {
  ISoundMapSupport& support = plugin;
  // The id after -1 is the first preset's, and a negative answer means there is none.
  if (support.getNextPresetID(-1) >= 0) {
    err_ << "korvana-soundmap: the library in " << DataFolder::path().string()
         << " already holds presets; give fixture an empty data folder\n";
    return kFailure;
  }
  // One more than the count keeps both parameters strictly between 0 and 1: with 12 presets they
  // run from 1/13 to 12/13. For 0 presets the loop body never runs, so the modulo by presets is
  // not reached.
  const float steps = static_cast<float>(presets + 1);
  for (int k = 0; k < presets; ++k) {
    const int type = k % kInstrumentTypeCount;
    support.setParameterValue(kFixtureFirstParameter, nullptr, static_cast<float>(k + 1) / steps);
    // With 12 presets, k = 5 gives 35 % 12 = 11 and so 12/13 here, against 6/13 for the first
    // parameter. The values differ from preset to preset unless the count is a multiple of 7: with
    // 14, k = 0 and k = 2 both give 0 before the 1 is added.
    support.setParameterValue(kFixtureSecondParameter, nullptr,
                              static_cast<float>((kFixtureStride * k) % presets + 1) / steps);
    long created = 0;
    // The first preset makes the bank, the next eleven each add a sub-bank to it, and from k = 12
    // on they go into sub-banks that exist: k = 14 has type 2 and lands in Bass. The record is
    // made first, then named, then written.
    if (k == 0) {
      created = plugin.NewFichier();
    } else if (k < kInstrumentTypeCount) {
      created = plugin.NewBanque(plugin.GetIndiceFichier());
    } else {
      const int64_t bank = plugin.GetIndiceFichier();
      created = plugin.NewInstrument(bank, subBankIndex(plugin, bank, kFixtureSubBanks[static_cast<size_t>(type)]));
    }
    char name[24];  // "Preset" and any int
    std::snprintf(name, sizeof name, "Preset%04d", k);
    plugin.SetNouveauxNoms(kFixtureBank, kFixtureSubBanks[static_cast<size_t>(type)], name);
    // When the record could not be made, the write is not tried. The first failure ends the loop,
    // and the presets written before it stay in the folder.
    if (created != 0 || plugin.WriteModularParameter() != 0) {
      err_ << "korvana-soundmap: preset " << k << " could not be written into " << DataFolder::path().string()
           << "; check that the folder can be written\n";
      return kFailure;
    }
  }
  out_ << "wrote " << presets << " presets\n";
  return kOk;
}

int SoundMapTool::render(CKorvanav& plugin, const Options& options) {
  // These locals are torn down in reverse: the scene goes before the UI service is taken out, and
  // the message thread is given back last.
  const MessageThreadHeld held;
  ScriptedUiService ui;
  const UiService::Installed installed(ui);
  BrowserScene scene(plugin);
  scene.open({&ui, 0, {}}, nullptr);
  CPresetBrowser& browser = scene.browser();
  // No command is sent for map, which is taken to be the view the browser opens with.
  if (options.view == "list") browser.actionListenerCallback(CPresetBrowserBar::kCmdShowList);
  if (options.view == "morph") browser.actionListenerCallback(CPresetBrowserBar::kCmdShowMorpher);
  // Sent synchronously, so the browser has the new zoom before the steps run. 0 means that --zoom
  // was not given and leaves the browser's first view alone.
  if (options.zoom > 0.0) browser.zoomSlider().setValue(options.zoom, juce::sendNotificationSync);
  scene.hostIdle();

  StepWords words;
  SnapshotRunner::addCommonWords(words);
  scene.addWords(words);
  BrowserInput input(scene);
  StepContext context(scene, ui, input, out_);
  for (const ScriptStep& step : options.steps) {
    try {
      // A step can fail in two ways: its word throws, or the UI service collects a failure while
      // it runs. Both end the command with the step's number before a picture is written; of
      // several collected failures the first is reported.
      words.run(context, step);
      const std::vector<std::string> failures = ui.takeFailures();
      if (!failures.empty()) throw StepFailure(failures.front());
      scene.hostIdle();
    } catch (const StepFailure& failure) {
      err_ << "korvana-soundmap: step " << step.number << " (" << step.text << "): " << failure.what() << "\n";
      return kUsage;
    }
    // Pushes out what the step printed before the next one starts.
    out_.flush();
  }
  // Waits on the real clock until the mini-map's delayed picture is due; without this the PNG
  // could show it as it was before the last step.
  input.idle(kSettleMs);
  const juce::Image picture = scene.picture();
  if (!korvana::kit::writePng(picture, options.out)) {
    err_ << "korvana-soundmap: cannot write " << options.out << "; check that its folder exists and can be written\n";
    return kFailure;
  }
  return kOk;
}

int SoundMapTool::window(CKorvanav& plugin, const Options& options) {
  std::string error;
  // Opened before JUCE's desktop is started, so a missing display ends the command with a plain
  // message.
  const std::unique_ptr<X11Session> x11 = X11Session::open(error);
  if (x11 == nullptr) {
    err_ << "korvana-soundmap: " << error << "\n";
    return kFailure;
  }
  const MessageThreadHeld held;
  BrowserScene scene(plugin);
  scene.open({}, nullptr);
  // Long enough for the window to be drawn and its mini-map to take its picture.
  const int shownMs = std::max(static_cast<int>(options.seconds * 1000.0), kSettleMs);
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(shownMs);
  do {
    scene.hostIdle();
    std::this_thread::sleep_for(std::chrono::milliseconds(kWindowIdleMs));
  } while (std::chrono::steady_clock::now() < end);
  scene.hostIdle();
  if (options.screenshot.empty()) return kOk;

  x11->sync();
  // The browser's own area in screen coordinates, so the window's frame stays out of the picture.
  const juce::Rectangle<int> area = scene.browser().getScreenBounds();
  const std::vector<uint8_t> rgb = x11->grab(area.getX(), area.getY(), area.getWidth(), area.getHeight());
  if (rgb.empty()) {
    err_ << "korvana-soundmap: cannot read the window's pixels from the X server; check the display\n";
    return kFailure;
  }
  // Left uncleared, since the loop below sets each pixel.
  juce::Image picture(juce::Image::RGB, area.getWidth(), area.getHeight(), false);
  // The bytes are read as three per pixel, row after row without padding: in a picture 640 wide,
  // pixel (0, 1) starts at byte 1920.
  size_t i = 0;
  for (int y = 0; y < area.getHeight(); ++y) {
    for (int x = 0; x < area.getWidth(); ++x, i += 3) picture.setPixelAt(x, y, juce::Colour(rgb[i], rgb[i + 1], rgb[i + 2]));
  }
  if (!korvana::kit::writePng(picture, options.screenshot)) {
    err_ << "korvana-soundmap: cannot write " << options.screenshot
         << "; check that its folder exists and can be written\n";
    return kFailure;
  }
  return kOk;
}
