/*
 * Turns one command line into one change, or one listing, of a folder of MIDI control maps.
 * execute does everything in a fixed order: options, command and argument counts, argument values,
 * the data folder, the lock, loading, the command itself and, for a change, a single save. Wrong
 * input is reported by throwing a ToolError, so a command that fails on the way never reaches the
 * save. The small parsers at the top are used twice: checkArguments runs them for their errors
 * before the disk is touched, and the command runs them again for their values. Commands work on
 * maps held in the repository, which stays in memory until that save.
 */
#include "tools/ctlmap/CtlMapTool.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>

#include "controlmaps/ControlMapName.h"
#include "controlmaps/ControlMapRepository.h"
#include "platform/os/DiskError.h"
#include "platform/os/LibraryLock.h"
#include "platform/os/Utf8Bytes.h"
#include "platform/vst/VstAbi.h"
#include "plugin/ParametreTextes.h"
#include "presets/Parametres.h"
#include "tools/common/DataFolderArgument.h"
#include "tools/common/NumberText.h"
#include "tools/common/ToolError.h"

namespace {

// Serves both as the sign by which inspect recognises a data folder and as the subfolder joined to
// --data. With --folder it plays no part, since that path is the control folder itself.
constexpr const char* kControlFolder = "control";

// The limits in this text are written out by hand, while the parsers take theirs from ControlMap
// and ControlKey. A change of those constants has to be repeated here and in the messages of
// parameterNamed.
const char* const kUsage =
    "usage: ctlmap (--data DIR [--create] | --folder DIR) COMMAND\n"
    "  list                              every map: NAME, ID, and DEFAULT on the map new plug-in\n"
    "                                    instances select; unreadable maps with the reason\n"
    "  list MAP                          the assignments of MAP: CONTROL, PARAMETER, NAME, MIN, MAX\n"
    "  create NAME                       a new empty map (a name that exists is refused)\n"
    "  duplicate NAME NEW                a copy of NAME named NEW\n"
    "  select NAME                       makes NAME the default map\n"
    "  assign MAP cc|nrpn NUMBER PARAM   binds controller NUMBER (0..127) or NRPN NUMBER (0..16383)\n"
    "                                    to PARAM, with the range 0 to 1\n"
    "  range MAP PARAM MIN MAX           the range PARAM's control covers, MIN and MAX from 0 to 1\n"
    "                                    (MIN above MAX turns the control round)\n"
    "  remove NAME                       deletes the map\n"
    "--data DIR     the data folder: the maps are in DIR/control, where the plug-in reads them; DIR\n"
    "               must hold a library or control maps already unless --create is given\n"
    "--create       starts a data folder in DIR: makes DIR when it does not exist, and DIR/control\n"
    "--folder DIR   a control-map folder itself (a change makes it when missing, list refuses it)\n"
    "PARAM          a parameter id from 0 to 264, or its name as the patch text writes it\n"
    "               (WIDTH_OSC1) or as vsthost params lists it (WidthO1)\n"
    "exit status: 0 done; 1 failed, or a folder that cannot be read or holds no data folder (the\n"
    "message says what to do); 2 wrong usage, a --data folder that does not exist, or a --folder\n"
    "to list that does not exist\n";

// Arguments each command takes after its name: the fewest and the most.
const std::map<std::string, std::pair<std::size_t, std::size_t>> kArgumentCounts{
    {"list", {0, 1}},   {"create", {1, 1}}, {"duplicate", {2, 2}}, {"select", {1, 1}},
    {"assign", {4, 4}}, {"range", {4, 4}},  {"remove", {1, 1}}};
// execute looks a form up by the command's name followed by a space and uses the result without
// testing for the end. Each key of kArgumentCounts therefore needs an entry here that starts with
// that name and a space.
const char* const kForms[] = {"list [MAP]", "create NAME", "duplicate NAME NEW", "select NAME",
                              "assign MAP cc|nrpn NUMBER PARAM", "range MAP PARAM MIN MAX", "remove NAME"};

// Returns the error instead of throwing it, so that callers write "throw usage(...)" and the end
// of the path is visible where it happens.
ToolError usage(const std::string& message) { return ToolError::Usage(message + " (see ctlmap --help)"); }

std::string quotedName(const juce::String& name) { return ToolError::quoted(name.toStdString()); }

// An impossible name is a failure, not wrong usage. checkArguments does not look at map names, so
// this is raised only once a command runs, after the folder has been opened.
juce::String mapName(const std::string& text) {
  juce::String name;
  if (!ControlMapName::fromBytes(text, name)) {
    throw ToolError::Failure(ToolError::quoted(text) + " cannot be a map name: " + ControlMapName::kInvalidNameMessage);
  }
  return name;
}

// The name is tested first so that get is reached only for a map the repository lists. select and
// remove stop at this check, which lets them work on a map whose file is unreadable; commands that
// need its contents go through readableMap.
std::shared_ptr<ControlMap> listedMap(ControlMapRepository& repository, const std::string& text) {
  const juce::String name = mapName(text);
  if (!repository.exists(name)) {
    throw ToolError::Failure("no map named " + quotedName(name) + " (ctlmap list shows the maps)");
  }
  return repository.get(name);
}

// A listed map whose file could be read: an unreadable one keeps its file as it is.
std::shared_ptr<ControlMap> readableMap(ControlMapRepository& repository, const std::string& text) {
  auto map = listedMap(repository, text);
  const juce::String reason = repository.unreadableReason(map->getName());
  if (reason.isNotEmpty()) {
    // The advice to remove the map holds because remove goes through listedMap, which does not ask
    // whether the file could be read.
    throw ToolError::Failure("the map " + quotedName(map->getName()) + " cannot be read (" + reason.toStdString() +
                             "): remove or repair its file first");
  }
  return map;
}

// A parameter as people name it: its id, its name in the patch text or its short name for hosts.
int parameterNamed(const std::string& text) {
  // Text that reads as a number is settled here and never tried as a name: "300" is refused as an
  // id out of range instead of going on to the searches below.
  if (const std::optional<int64_t> id = NumberText::Integer(text)) {
    if (*id >= 0 && *id <= ControlMap::kLastParameter) return static_cast<int>(*id);
    throw usage("parameter " + ToolError::quoted(text) + " is outside the ids 0 to 264");
  }
  // The patch text's names come before the host names, so a word that is both means the parameter
  // of that patch name.
  if (const std::optional<int> id = Parametres::findByName(text)) return *id;
  // Host names are compared exactly, case included, and the lowest id wins if two are alike. The
  // search ends at the last parameter hosts see; those above it are reached by id or patch name.
  for (int id = 0; id <= Parametres::kLastHostVisible; ++id) {
    // The extra zeroed byte leaves a terminator after a name of the full kVstMaxParamStrLen
    // characters, which the comparison below relies on.
    char hostName[kVstMaxParamStrLen + 1] = {};
    ParametreTextes::hostName(id, hostName);
    if (text == hostName) return id;
  }
  throw usage("no parameter named " + ToolError::quoted(text) +
              " (give an id 0 to 264, a name of the patch text such as WIDTH_OSC1 or of vsthost params such as WidthO1)");
}

std::string parameterName(int id) {
  // The id is tested before info is asked for it. An unknown id or a missing name becomes "-", so
  // the column in the listing is never blank.
  const char* name = Parametres::isValidId(id) ? Parametres::info(id).name : nullptr;
  return name != nullptr ? name : "-";
}

ControlKey controlNamed(const std::string& kind, const std::string& number) {
  if (kind != "cc" && kind != "nrpn") throw usage("assign: " + ToolError::quoted(kind) + " is not cc or nrpn");
  const bool controller = kind == "cc";
  const int highest = controller ? ControlKey::kMaxControllerId : ControlKey::kMaxNrpnNumber;
  const std::optional<int64_t> value = NumberText::Integer(number);
  // The range is checked on the 64-bit value, before the casts below narrow it. Without that order
  // 4294967301 would narrow to 5 and pass as controller 5.
  if (!value || *value < 0 || *value > highest) {
    throw usage(std::string(controller ? "a controller" : "an NRPN") + " number is 0 to " + std::to_string(highest) +
                ", not " + ToolError::quoted(number));
  }
  // An NRPN is kept under its number plus kNrpnIdOffset, so "nrpn 5" becomes the id kNrpnIdOffset
  // + 5. controlText takes the offset off again; the two must stay in step.
  return controller ? ControlKey{Type::cc, static_cast<int32_t>(*value)}
                    : ControlKey{Type::nrpn, static_cast<int32_t>(ControlKey::kNrpnIdOffset + *value)};
}

std::string controlText(const ControlKey& key) {
  return key.type == Type::cc     ? "cc " + std::to_string(key.id)
         : key.type == Type::nrpn ? "nrpn " + std::to_string(key.id - ControlKey::kNrpnIdOffset)
                                  : "none " + std::to_string(key.id);
}

// Both ends are allowed. Each bound is judged alone and MIN is not compared with MAX, because a
// range that runs backwards is a valid setting.
float bound(const char* which, const std::string& text) {
  const std::optional<double> value = NumberText::Real(text);
  if (!value || *value < 0.0 || *value > 1.0) {
    throw usage(std::string("range: ") + which + " " + ToolError::quoted(text) + " is not a number from 0 to 1");
  }
  return static_cast<float>(*value);
}

// The command's own arguments, checked before any folder is touched.
void checkArguments(const std::vector<std::string>& command) {
  // The parsers are called for their exceptions and their results dropped. Indexes up to 4 exist
  // because execute has already compared the argument count with kArgumentCounts, which asks
  // exactly four of assign and range.
  const std::string& verb = command[0];
  if (verb == "assign") {
    controlNamed(command[2], command[3]);
    parameterNamed(command[4]);
  } else if (verb == "range") {
    parameterNamed(command[2]);
    bound("MIN", command[3]);
    bound("MAX", command[4]);
  }
}

}  // namespace

// execute either returns kToolDone or throws, so the other exit statuses come out of RunTool,
// which also gets the stream for messages.
int CtlMapTool::run(const std::vector<std::string>& arguments) {
  return RunTool("ctlmap", err_, [&] { return execute(arguments); });
}

int CtlMapTool::execute(const std::vector<std::string>& arguments) {
  // Help comes before any other check, so it is printed even when the rest of the line is
  // incomplete.
  if (WantsHelp(arguments)) {
    out_ << kUsage;
    return kToolDone;
  }
  // Exactly one of the two is set by the options. folder is filled in from data later on, so from
  // then on data.empty() is what tells a --folder call from a --data call.
  std::string data, folder;
  bool create = false;
  std::size_t at = 0;
  // Options end at the first argument without a leading dash. In "--data D create -x" the loop
  // stops at "create", and "-x" is left to the command as a name.
  for (; at < arguments.size() && arguments[at].starts_with("-"); ++at) {
    const std::string& option = arguments[at];
    if (option == "--create") {
      create = true;
      continue;
    }
    if (option != "--data" && option != "--folder") throw usage("unknown option " + ToolError::quoted(option));
    // Refusing an empty value here lets the tests below take an empty string to mean that the
    // option was not given.
    if (at + 1 >= arguments.size() || arguments[at + 1].empty()) throw usage(option + " needs a folder");
    // Also catches the same option given twice, instead of letting the last one win.
    if (!data.empty() || !folder.empty()) throw usage("give one of --data DIR and --folder DIR");
    (option == "--data" ? data : folder) = arguments[++at];
  }
  if (data.empty() && folder.empty()) throw usage("missing --data DIR or --folder DIR");
  // One of the two strings is empty, so joining them checks whichever was given. The name is later
  // read as UTF-8 to make a juce::File.
  if (!Utf8Bytes::isValid(data + folder)) throw usage("the folder name is not valid UTF-8");
  if (at >= arguments.size()) throw usage("missing COMMAND");
  const std::vector<std::string> command(arguments.begin() + static_cast<std::ptrdiff_t>(at), arguments.end());
  const auto known = kArgumentCounts.find(command[0]);
  if (known == kArgumentCounts.end()) throw usage("unknown command " + ToolError::quoted(command[0]));
  // command[0] is the verb, so "range M 5 0 1" has a size of 5 and 4 given arguments.
  const std::size_t given = command.size() - 1;
  if (given < known->second.first || given > known->second.second) {
    const auto form = std::find_if(std::begin(kForms), std::end(kForms),
                                   [&](const char* f) { return std::string(f).starts_with(command[0] + " "); });
    throw usage("expected " + std::string(*form));
  }
  // Has to stay ahead of openDataFolder, which may make directories: a mistyped parameter then
  // leaves the disk untouched even with --create.
  checkArguments(command);

  if (!data.empty()) {
    openDataFolder(data, create);
    folder = (std::filesystem::path(data) / kControlFolder).string();
  }
  // The tool writes the folder once, after a change that went through: the repository's own
  // save when it goes is cancelled, so listing and refused commands leave the folder as it was.
  struct Session {
    ControlMapRepository repository;
    // This body runs before the repository member is destroyed, also when an exception leaves
    // execute. The session is declared before the lock and so outlives it; a save at that point
    // would write after the lock was released.
    ~Session() { repository.forgetFolder(); }
  } session;
  // Decides three things below: whether a missing folder may be made, whether the lock is
  // exclusive, and whether the maps are saved. A new command counts as a change unless it is named
  // here.
  const bool changes = command[0] != "list";
  if (!changes && !controlFolderIsThere(folder)) {
    // A data folder without maps lists none, and gains no folder by it; a control folder named
    // that is not there is a mistyped name.
    if (data.empty()) {
      throw ToolError::Usage("--folder " + folder + ": no such folder (a change such as create makes it)");
    }
    apply(session.repository, command);
    return kToolDone;
  }
  // A relative name is resolved against the working directory, and an absolute one is taken as it
  // is. The lock needs the full path because it is taken on the parent: "--folder maps" run in
  // /home/u locks /home/u, and "--data D" and "--folder D/control" share one lock.
  const juce::File controlFolder =
      juce::File::getCurrentWorkingDirectory().getChildFile(juce::String::fromUTF8(folder.c_str()));
  // A listing gets here only when the folder is already there, so only a change can make one.
  controlFolder.createDirectory();
  // The whole command, from reading the folder to writing it, is one change of the data folder;
  // a listing only reads, as it may in a folder that cannot be written.
  const LibraryLock library(controlFolder.getParentDirectory().getFullPathName().toStdString(),
                            changes ? LibraryLock::Mode::Exclusive : LibraryLock::Mode::Shared);
  if (!library.held()) throw ToolError::Failure("cannot use the folder " + folder + ": " + DiskError::lastReason());
  // Loading comes after the lock, so that a change starts from maps that no other holder of the
  // lock is still writing.
  if (!session.repository.init(controlFolder)) {
    throw ToolError::Failure("cannot use the folder " + folder + ": " + DiskError::lastReason());
  }
  // Forgets errors noted while loading, so that a reason given after a failed save does not come
  // from an earlier step.
  DiskError::clear();
  apply(session.repository, command);
  // Reached only if apply did not throw, which is what keeps a refused command from being written.
  if (changes && !session.repository.saveAll()) {
    // The save can fail without a recorded disk error; the general advice then stands in for the
    // reason.
    const std::string reason =
        DiskError::any() ? DiskError::lastReason() : "check that it is a folder you may write";
    throw ToolError::Failure("cannot write the maps in " + folder + ": " + reason);
  }
  return kToolDone;
}

void CtlMapTool::openDataFolder(const std::string& data, bool create) {
  // Nothing and Folder are refused without --create, the first as wrong usage and the second as a
  // failure. A Marked folder passes as it is, with or without --create; if it has a library but no
  // control folder, execute makes that folder when a change needs it.
  const DataFolderArgument::Found found = DataFolderArgument::inspect(data, {kControlFolder});
  if (found == DataFolderArgument::Found::Nothing && !create) {
    throw ToolError::Usage("--data " + data + ": no such folder (give --create to start one there)");
  }
  if (found == DataFolderArgument::Found::Folder && !create) {
    throw ToolError::Failure("no library or control maps in " + data + "; --create makes its control folder");
  }
  if (found != DataFolderArgument::Found::Marked) {
    const std::filesystem::path control = std::filesystem::path(data) / kControlFolder;
    std::error_code error;
    // Makes the data folder as well when that is missing.
    if (!std::filesystem::create_directories(control, error)) {
      throw ToolError::Failure("cannot make " + control.string() + ": " + error.message());
    }
  }
}

bool CtlMapTool::controlFolderIsThere(const std::string& folder) {
  std::error_code error;
  // The link itself is examined, not its target. A link that leads nowhere thus counts as there
  // and fails in the listing below, instead of passing for a folder without maps.
  if (std::filesystem::symlink_status(folder, error).type() == std::filesystem::file_type::not_found) return false;
  // Its maps would be listed as none: a folder that cannot be listed is a failure.
  std::filesystem::directory_iterator listing(folder, error);
  if (error) {
    throw ToolError::Failure("cannot read the control folder " + folder + ": " + error.message() +
                             "; make it a folder you may read and open");
  }
  return true;
}

void CtlMapTool::apply(ControlMapRepository& repository, const std::vector<std::string>& command) {
  // The last branch takes whatever verb is left, which is remove only because execute has refused
  // names that kArgumentCounts lacks. A command added to that table without a branch here would
  // delete the map it names.
  const std::string& verb = command[0];
  if (verb == "list" && command.size() == 1) list(repository);
  else if (verb == "list") listAssignments(repository, command[1]);
  else if (verb == "create") create(repository, command[1]);
  else if (verb == "duplicate") duplicate(repository, command[1], command[2]);
  else if (verb == "assign") assign(repository, command);
  else if (verb == "range") range(repository, command);
  else if (verb == "select") repository.setDefault(listedMap(repository, command[1])->getName());
  else repository.remove(listedMap(repository, command[1])->getName());
}

void CtlMapTool::list(ControlMapRepository& repository) {
  out_ << "NAME\tID\tDEFAULT\n";
  // The default map is recognised below by comparing pointers, not names or ids, so it depends on
  // get and getDefault handing out the same object.
  const auto defaultMap = repository.getDefault();
  for (const auto& name : repository.getConfigNames()) {
    // Asked before get, so an unreadable map yields its own kind of line and the listing goes on
    // with the next.
    const juce::String reason = repository.unreadableReason(name);
    if (reason.isNotEmpty()) {
      out_ << "unreadable: " << name << " (" << reason << ")\n";
      continue;
    }
    const auto map = repository.get(name);
    out_ << name << "\t" << map->getId() << (map == defaultMap ? "\tdefault" : "") << "\n";
  }
}

void CtlMapTool::listAssignments(ControlMapRepository& repository, const std::string& name) {
  const auto map = readableMap(repository, name);
  struct Row {
    ControlKey key;
    int parameter;
  };
  std::vector<Row> rows;
  for (const int parameter : map->getMappedParameters()) rows.push_back({map->getKey(parameter), parameter});
  // Rows are ordered by control, and those with equal controls keep the order in which the map
  // gave its parameters.
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.key < b.key; });
  out_ << "CONTROL\tPARAMETER\tNAME\tMIN\tMAX\n";
  for (const Row& row : rows) {
    out_ << controlText(row.key) << "\t" << row.parameter << "\t" << parameterName(row.parameter) << "\t"
         << NumberText::Show(map->getMin(row.key.type, row.key.id, row.parameter)) << "\t"
         << NumberText::Show(map->getMax(row.key.type, row.key.id, row.parameter)) << "\n";
  }
}

void CtlMapTool::create(ControlMapRepository& repository, const std::string& text) {
  const juce::String name = mapName(text);
  if (repository.exists(name)) {
    // Called only for its exception: if the existing map is unreadable, the user hears that reason
    // instead of the plain message below.
    readableMap(repository, text);
    throw ToolError::Failure("a map named " + quotedName(name) + " already exists (ctlmap remove deletes it)");
  }
  repository.add(name, ControlMap(repository.takeAvailableId(), name));
}

void CtlMapTool::duplicate(ControlMapRepository& repository, const std::string& text, const std::string& newText) {
  // A copy by value, so the new id and name set below do not reach the source map.
  ControlMap copy(*readableMap(repository, text));
  const juce::String newName = mapName(newText);
  if (repository.exists(newName)) throw ToolError::Failure("a map named " + quotedName(newName) + " already exists");
  // The copy still carries the source's id and name here; both are replaced before it is added.
  // The id is taken only after the new name has been accepted.
  copy.setId(repository.takeAvailableId());
  copy.setName(newName);
  repository.add(newName, copy);
}

void CtlMapTool::assign(ControlMapRepository& repository, const std::vector<std::string>& command) {
  const ControlKey key = controlNamed(command[2], command[3]);
  const int parameter = parameterNamed(command[4]);
  // addEntry changes the map the repository holds, and the save at the end of execute writes it.
  readableMap(repository, command[1])->addEntry(key.type, key.id, parameter);
}

void CtlMapTool::range(ControlMapRepository& repository, const std::vector<std::string>& command) {
  const int parameter = parameterNamed(command[2]);
  const auto map = readableMap(repository, command[1]);
  // The user names only the parameter; its control is looked up, because a range is stored for a
  // control and parameter together.
  const ControlKey key = map->getKey(parameter);
  if (key == ControlMap::kNullKey) {
    throw ToolError::Failure("parameter " + std::to_string(parameter) + " (" + parameterName(parameter) +
                             ") has no control in " + quotedName(map->getName()) + "; assign one first");
  }
  // Both texts have already passed bound in checkArguments. MIN 1 with MAX 0 is stored as given
  // and turns the control round.
  map->setMin(key.type, key.id, parameter, bound("MIN", command[3]));
  map->setMax(key.type, key.id, parameter, bound("MAX", command[4]));
}
