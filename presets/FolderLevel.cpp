/*
 * Keeps one level of numbered folders under a parent, relying on renames so that a folder takes or
 * loses its final name in one step. New folders are filled under a hidden name first, removed ones
 * move to another hidden name before deletion, and reordering passes through temporary names.
 * mark() leaves a marker file that isMarked() finds; repair() sorts out whatever an interrupted
 * change left and takes the marker away last. The object holds only paths and names, so each call
 * reads the state of the level from disk.
 */
#include "presets/FolderLevel.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>

#include "presets/CCPFileIO.h"
#include "presets/NameFile.h"
#include "presets/StableRuleOrder.h"

namespace {

// repair() tells leftovers apart by these starts: it deletes folders under the first two but keeps
// a parked one as a record.
constexpr const char* kScratchKind = ".new";
constexpr const char* kOutKind = ".old";
constexpr const char* kParkingPrefix = "~";
constexpr std::size_t kMaxFolderDigits = 9;  // folder numbers stay far below 10^9

// Empty text needs its own test, because all_of accepts it and a folder named by the bare prefix
// would then pass as numbered.
bool isNumber(const std::string& text) {
  return !text.empty() && text.size() <= kMaxFolderDigits &&
         std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

}  // namespace

FolderLevel::FolderLevel(PluginSpecific* specific, std::string parent, const char* prefix,
                         const char* nameFile)
    : m_specific(specific), m_parent(std::move(parent)), m_prefix(prefix), m_nameFile(nameFile) {}

// For prefix "I", both "I12" and ".newI3" pass, while ".oldI3", "~4" and "7" do not.
bool FolderLevel::isWrittenFolder(const std::string& name, const std::string& prefix) {
  const std::string scratchPrefix = kScratchKind + prefix;
  for (const std::string& start : {prefix, scratchPrefix}) {
    if (name.starts_with(start) && isNumber(name.substr(start.size()))) return true;
  }
  return false;
}

std::string FolderLevel::childPath(const std::string& name) const {
  return m_parent + CCPFileIO::PATH_SEPARATOR + name;
}

std::string FolderLevel::folderName(int number) const { return m_prefix + std::to_string(number); }
std::string FolderLevel::folderPath(int number) const { return childPath(folderName(number)); }
std::string FolderLevel::nameFilePath(int number) const {
  return folderPath(number) + CCPFileIO::PATH_SEPARATOR + m_nameFile;
}

std::string FolderLevel::hiddenName(const char* kind, int number) const {
  return kind + m_prefix + std::to_string(number);
}

// Stops at the first gap: with name files in folders 0, 1 and 3 the count is 2, so numbers must
// stay contiguous.
int FolderLevel::count() const {
  int number = 0;
  while (NameFile::exists(m_specific, nameFilePath(number))) ++number;
  return number;
}

int FolderLevel::mark() { return NameFile::write(m_specific, childPath(kMarkerName), ""); }

int FolderLevel::unmark() { return makeFileIO(m_specific)->Delete(childPath(kMarkerName).c_str()); }

bool FolderLevel::isMarked() const { return NameFile::exists(m_specific, childPath(kMarkerName)); }

// The final name appears only with the rename, after build has succeeded. A crash before that
// leaves just a scratch folder, which repair() deletes.
int FolderLevel::addBuilt(int number,
                          const std::function<int(const std::string& scratchPath)>& build) {
  const std::string scratch = hiddenName(kScratchKind, number);
  auto io = makeFileIO(m_specific);
  io->Rmdir(childPath(scratch).c_str());  // a leftover of an earlier failure
  int result = io->Mkdir(m_parent.c_str(), scratch.c_str());
  if (result == CCPFileIO::kOk) result = build(childPath(scratch));
  if (result == CCPFileIO::kOk)
    result = io->Rename(m_parent.c_str(), scratch.c_str(), folderName(number).c_str());
  // The outcome of this cleanup is ignored, so the caller gets the code of the step that failed.
  if (result != CCPFileIO::kOk) io->Rmdir(childPath(scratch).c_str());
  return result;
}

// Sets hidden even when the rename fails. Until discard() deletes the folder, moveBack() can
// restore it under that name.
int FolderLevel::moveOut(int number, std::string& hidden) {
  hidden = hiddenName(kOutKind, number);
  auto io = makeFileIO(m_specific);
  // Frees the hidden name if an earlier removal of the same number left a folder there.
  io->Rmdir(childPath(hidden).c_str());
  return io->Rename(m_parent.c_str(), folderName(number).c_str(), hidden.c_str());
}

int FolderLevel::moveBack(const std::string& hidden, int number) {
  return makeFileIO(m_specific)->Rename(m_parent.c_str(), hidden.c_str(), folderName(number).c_str());
}

int FolderLevel::discard(const std::string& hidden) {
  return makeFileIO(m_specific)->Rmdir(childPath(hidden).c_str());
}

int FolderLevel::renameAll(const std::vector<Move>& moves) {
  auto io = makeFileIO(m_specific);
  // If move 2 fails, moves 1 and 0 are reversed in that order, since a later move may have taken a
  // name that an earlier one freed.
  for (std::size_t done = 0; done < moves.size(); ++done) {
    const int result = io->Rename(m_parent.c_str(), moves[done].from.c_str(), moves[done].to.c_str());
    if (result == CCPFileIO::kOk) continue;
    // Undo in reverse; a failed undo leaves the level marked for the repair at the next start.
    for (std::size_t back = done; back-- > 0;)
      io->Rename(m_parent.c_str(), moves[back].to.c_str(), moves[back].from.c_str());
    return result;
  }
  return CCPFileIO::kOk;
}

// from[p] is the present number of the folder that must end up at p. With prefix "I" and from =
// {1, 2}, I1 becomes 0 and I2 becomes 1, then 0 becomes I0 and 1 becomes I1.
int FolderLevel::renumber(const std::vector<int>& from) {
  // Bare numbers never collide with prefixed names, whatever the permutation.
  std::vector<Move> moves;
  std::vector<int> moved;
  for (std::size_t p = 0; p < from.size(); ++p) {
    if (from[p] == static_cast<int>(p)) continue;
    moves.push_back({folderName(from[p]), std::to_string(p)});
    moved.push_back(static_cast<int>(p));
  }
  // Comes after all the moves to bare numbers, when no listed folder that has to move still holds
  // a target name.
  for (int p : moved) moves.push_back({std::to_string(p), folderName(p)});
  return renameAll(moves);
}

std::vector<std::string> FolderLevel::listFolders() const {
  auto io = makeFileIO(m_specific);
  // The folder may change between the count and the listing: ask again until every name fits.
  int capacity = std::max(io->GetNbDir(m_parent.c_str()), 0);
  for (;;) {
    std::vector<std::array<char, CCPFileIO::kListNameSize>> storage(static_cast<std::size_t>(capacity));
    std::vector<char*> names;
    for (auto& buffer : storage) names.push_back(buffer.data());
    const int found = io->GetDirList(m_parent.c_str(), capacity, names.data());
    if (found < 0) return {};
    if (found <= capacity) return std::vector<std::string>(names.begin(), names.begin() + found);
    // A result above capacity tells how many names there are: with room for 3 and 5 found, the
    // next pass offers 5.
    capacity = found;
  }
}

int FolderLevel::repair(const FolderOrder& before, LevelRule rule) {
  auto io = makeFileIO(m_specific);
  const std::vector<std::string> names = listFolders();
  auto number = [](const std::string& name) {
    const std::size_t digits = name.find_first_of("0123456789");
    // Reads the same number from each accepted form: with prefix "I", the names "I7", "7" and "~7"
    // all give 7.
    return std::stoll(name.substr(digits));
  };
  std::vector<std::string> records;
  long long firstFreeParking = 0;
  for (const std::string& name : names) {
    // Scratch folders were never in place and moved-out folders were being deleted.
    if (name.rfind(kScratchKind, 0) == 0 || name.rfind(kOutKind, 0) == 0) {
      io->Rmdir(childPath(name).c_str());
      continue;
    }
    // substr(1) relies on the parking prefix being one character long.
    const bool parked = name.rfind(kParkingPrefix, 0) == 0 && isNumber(name.substr(1));
    // Counts parked folders without a name file too, as they still occupy their names. After a
    // leftover "~4", position 0 parks as "~5" and position 2 as "~7".
    if (parked) firstFreeParking = std::max(firstFreeParking, number(name) + 1);
    const bool numbered = (name.rfind(m_prefix, 0) == 0 && isNumber(name.substr(m_prefix.size()))) ||
                          isNumber(name) || parked;
    if (numbered && NameFile::exists(m_specific, childPath(name) + CCPFileIO::PATH_SEPARATOR + m_nameFile))
      records.push_back(name);
  }
  // Start from the folder order, so that records the rule leaves unordered keep it; the listing
  // comes in no set order, so equal numbers go by name.
  std::sort(records.begin(), records.end(), [&](const std::string& a, const std::string& b) {
    const long long numberA = number(a);
    const long long numberB = number(b);
    return numberA != numberB ? numberA < numberB : a < b;
  });
  const std::vector<std::string> ordered = LevelOrder(
      records,
      [&](const std::string& a, const std::string& b) { return before(childPath(a), childPath(b)); },
      rule);
  // A repair cut short left its parked folders in an order this one need not share, so new
  // parking names start past every one found.
  std::vector<Move> parking;
  std::vector<Move> placing;
  for (std::size_t p = 0; p < ordered.size(); ++p) {
    const std::string target = folderName(static_cast<int>(p));
    // Folders already in place are skipped, so a level in order needs no rename.
    if (ordered[p] == target) continue;
    const std::string parked =
        kParkingPrefix + std::to_string(firstFreeParking + static_cast<long long>(p));
    parking.push_back({ordered[p], parked});
    placing.push_back({parked, target});
  }
  // Everything parks before anything is placed, because a target may belong to a folder that has
  // yet to move, as when two folders swap.
  int result = renameAll(parking);
  // A failure here takes folders back only to their parking names, which a later repair() still
  // accepts as records.
  if (result == CCPFileIO::kOk) result = renameAll(placing);
  // Comes last, so a failed rename leaves the marker where it was.
  if (result == CCPFileIO::kOk) result = unmark();
  return result;
}
