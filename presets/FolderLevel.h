#pragma once
// One level of numbered record folders (the banks P<i> in "save", the sub-banks B<j> of a bank,
// the presets I<k> of a sub-bank) and the changes made to it, arranged so that a crash at any
// step leaves a level that the next start can put right:
// - a marker file lies in the level while it changes;
// - a new record's folder is built complete under a hidden scratch name, then renamed into place;
// - a deleted record's folder is renamed out of the numbering first, then removed;
// - a renumbering that fails is undone rename by rename.
// repair() brings a marked level back to folders numbered from 0 without gaps, in record order.

#include <functional>
#include <string>
#include <vector>

#include "presets/StableRuleOrder.h"

struct PluginSpecific;

class FolderLevel {
 public:
  static constexpr const char* kMarkerName = ".renumbering";

  FolderLevel(PluginSpecific* specific, std::string parent, const char* prefix,
              const char* nameFile);

  // Whether a folder of a level with that prefix is one the library writes files into: a
  // record's ("B3") or one being built under its scratch name.
  static bool isWrittenFolder(const std::string& name, const std::string& prefix);

  const std::string& nameFile() const { return m_nameFile; }
  std::string folderName(int number) const;
  std::string folderPath(int number) const;
  std::string nameFilePath(int number) const;

  // Consecutive folders from 0 whose name file can be opened.
  int count() const;

  int mark();
  int unmark();
  bool isMarked() const;

  // build(scratchPath) makes the record's whole folder; on success it becomes folder number n.
  // On failure nothing of it stays.
  int addBuilt(int number, const std::function<int(const std::string& scratchPath)>& build);
  // Takes folder number out of the numbering; hiddenName receives its new name.
  int moveOut(int number, std::string& hiddenName);
  int moveBack(const std::string& hiddenName, int number);
  int discard(const std::string& hiddenName);
  // Afterwards position p holds the folder that was numbered from[p]. Undone when a step fails.
  int renumber(const std::vector<int>& from);

  // before(folderPathA, folderPathB): the record order of the level, read from the folders.
  using FolderOrder = std::function<bool(const std::string&, const std::string&)>;
  int repair(const FolderOrder& before, LevelRule rule);

 private:
  struct Move {
    std::string from;
    std::string to;
  };
  int renameAll(const std::vector<Move>& moves);
  // Every folder directly in the parent, however many.
  std::vector<std::string> listFolders() const;
  std::string childPath(const std::string& name) const;
  std::string hiddenName(const char* kind, int number) const;

  PluginSpecific* m_specific;
  std::string m_parent;
  std::string m_prefix;
  std::string m_nameFile;
};
