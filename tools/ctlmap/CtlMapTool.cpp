#include "tools/ctlmap/CtlMapTool.h"

#include <charconv>
#include <cmath>
#include <map>
#include <ostream>
#include <stdexcept>

#include "controlmaps/ControlMapInvalidName.h"
#include "controlmaps/ControlMapName.h"
#include "controlmaps/ControlMapRepository.h"
#include "platform/os/LibraryLock.h"
#include "platform/os/Utf8Bytes.h"

namespace {
constexpr const char* kUsageText =
    "usage: ctlmap --folder DIR COMMAND ...\n"
    "  list\n"
    "  create NAME\n"
    "  duplicate NAME NEW\n"
    "  select NAME\n"
    "  assign NAME cc|nrpn NUMBER PARAM\n"
    "  range NAME PARAM MIN MAX\n"
    "  remove NAME\n";

// Arguments each command takes after its name.
const std::map<std::string, size_t> kArgumentCounts{{"list", 0},   {"create", 1}, {"duplicate", 2}, {"select", 1},
                                                    {"assign", 4}, {"range", 4},  {"remove", 1}};

bool parseInt(const std::string& text, int low, int high, int& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && value >= low && value <= high;
}

bool parseFloat(const std::string& text, float& value) {
  try {
    size_t used = 0;
    value = std::stof(text, &used);
    return used == text.size() && std::isfinite(value);
  } catch (const std::exception&) {
    return false;
  }
}

juce::String toName(const std::string& text) {
  juce::String name;
  if (!ControlMapName::fromBytes(text, name)) throw ControlMapInvalidName(ControlMapName::kInvalidNameMessage);
  return name;
}

// The listed map, or a failure that names it.
std::shared_ptr<ControlMap> listedMap(ControlMapRepository& repository, const std::string& name) {
  if (!repository.exists(toName(name))) throw std::runtime_error("no configuration named \"" + name + "\"");
  return repository.get(toName(name));
}

// The listed map when its file could be read: an unreadable one keeps its file as it is.
std::shared_ptr<ControlMap> writableMap(ControlMapRepository& repository, const std::string& name) {
  auto map = listedMap(repository, name);
  const juce::String reason = repository.unreadableReason(toName(name));
  if (reason.isNotEmpty())
    throw std::runtime_error("configuration \"" + name + "\" cannot be read (" + reason.toStdString() +
                             "): remove or repair its file first");
  return map;
}
}  // namespace

int CtlMapTool::run(const std::vector<std::string>& arguments) {
  if (arguments.size() < 3 || arguments[0] != "--folder" || arguments[1].empty()) return usage();
  const std::vector<std::string> command(arguments.begin() + 2, arguments.end());
  const auto known = kArgumentCounts.find(command[0]);
  if (known == kArgumentCounts.end() || command.size() != known->second + 1) return usage();
  if (!Utf8Bytes::isValid(arguments[1])) {
    err_ << "ctlmap: the folder name is not valid UTF-8\n";
    return kUsage;
  }
  const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile(
      juce::String::fromUTF8(arguments[1].data(), static_cast<int>(arguments[1].size())));
  // The whole command, from reading the folder to writing it, is one change of the data folder.
  folder.createDirectory();
  const LibraryLock library(folder.getParentDirectory().getFullPathName().toStdString());
  if (!library.held()) {
    err_ << "ctlmap: " << LibraryLock::kBusyMessage << "\n";
    return kFailure;
  }
  ControlMapRepository repository;
  if (!repository.init(folder)) {
    err_ << "ctlmap: cannot use the folder " << arguments[1] << "\n";
    return kFailure;
  }
  int status = kFailure;
  try {
    status = execute(repository, command);
  } catch (const std::exception& error) {
    err_ << "ctlmap: " << error.what() << "\n";
    return kFailure;
  }
  if (status == kOk && command[0] != "list" && !repository.saveAll()) {
    err_ << "ctlmap: cannot write the folder " << arguments[1] << "\n";
    return kFailure;
  }
  return status;
}

int CtlMapTool::usage() {
  err_ << kUsageText;
  return kUsage;
}

int CtlMapTool::execute(ControlMapRepository& repository, const std::vector<std::string>& command) {
  const std::string& verb = command[0];
  if (verb == "list") return list(repository);
  if (verb == "create") return create(repository, command[1]);
  if (verb == "duplicate") return duplicate(repository, command[1], command[2]);
  if (verb == "assign") return assign(repository, command);
  if (verb == "range") return range(repository, command);
  if (verb == "select")
    repository.setDefault(toName(command[1]));
  else
    repository.remove(toName(command[1]));
  return kOk;
}

int CtlMapTool::list(ControlMapRepository& repository) {
  const auto defaultMap = repository.getDefault();
  for (const auto& name : repository.getConfigNames()) {
    const juce::String reason = repository.unreadableReason(name);
    if (reason.isNotEmpty()) {
      out_ << "unreadable: " << name << " (" << reason << ")\n";
      continue;
    }
    const auto map = repository.get(name);
    out_ << name << "\t" << map->getId() << (map == defaultMap ? "\tdefault" : "") << "\n";
  }
  return kOk;
}

int CtlMapTool::create(ControlMapRepository& repository, const std::string& name) {
  const juce::String mapName = toName(name);
  if (repository.exists(mapName)) {
    writableMap(repository, name)->clear();
  } else {
    const int id = repository.takeAvailableId();
    repository.add(mapName, ControlMap(id, mapName));
  }
  return kOk;
}

int CtlMapTool::duplicate(ControlMapRepository& repository, const std::string& name, const std::string& newName) {
  ControlMap copy(*listedMap(repository, name));
  copy.setId(repository.takeAvailableId());
  copy.setName(toName(newName));
  repository.add(copy.getName(), copy);
  return kOk;
}

int CtlMapTool::assign(ControlMapRepository& repository, const std::vector<std::string>& command) {
  const std::string& kind = command[2];
  int number = 0;
  int parameter = 0;
  const bool controller = kind == "cc";
  const int highest = controller ? ControlKey::kMaxControllerId : ControlKey::kMaxNrpnNumber;
  if ((!controller && kind != "nrpn") || !parseInt(command[3], 0, highest, number) ||
      !parseInt(command[4], 0, ControlMap::kLastParameter, parameter))
    return usage();
  const auto map = writableMap(repository, command[1]);
  if (controller)
    map->addEntry(Type::cc, number, parameter);
  else
    map->addEntry(Type::nrpn, ControlKey::kNrpnIdOffset + number, parameter);
  return kOk;
}

int CtlMapTool::range(ControlMapRepository& repository, const std::vector<std::string>& command) {
  int parameter = 0;
  float min = 0.0f;
  float max = 0.0f;
  if (!parseInt(command[2], 0, ControlMap::kLastParameter, parameter) || !parseFloat(command[3], min) ||
      !parseFloat(command[4], max))
    return usage();
  const auto map = writableMap(repository, command[1]);
  const ControlKey key = map->getKey(parameter);
  if (key == ControlMap::kNullKey) {
    err_ << "ctlmap: parameter " << parameter << " has no control in \"" << command[1] << "\"\n";
    return kFailure;
  }
  map->setMin(key.type, key.id, parameter, min);
  map->setMax(key.type, key.id, parameter, max);
  return kOk;
}
