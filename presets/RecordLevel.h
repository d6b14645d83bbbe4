#pragma once
// The changes of one level of records (banks, sub-banks of a bank, presets of a sub-bank) kept in
// step with its folders: each change is made on disk first, inside the level's marker, and only
// reaches the list in memory when every disk step succeeded. On failure the disk steps done so
// far are undone and the list stays as it was.
//
// Record: has GetName(), SetName(const char*) and int fileIndex; the list owns its records.

#include <algorithm>
#include <string>
#include <vector>

#include "presets/CCPFileIO.h"
#include "presets/FolderLevel.h"
#include "presets/StableRuleOrder.h"

template <class Record>
class RecordLevel {
 public:
  using Before = bool (*)(const Record*, const Record*);
  using Records = std::vector<Record*>;

  RecordLevel(FolderLevel folders, Records& records, Before before, LevelRule rule)
      : m_folders(std::move(folders)), m_records(records), m_before(before), m_rule(rule) {}

  // Appends fresh (built on disk by build) and sorts the level. Takes fresh; on failure deletes it.
  template <class Build>
  int add(Record* fresh, const Build& build) {
    int result = m_folders.mark();
    if (result == CCPFileIO::kOk) {
      fresh->fileIndex = static_cast<int>(m_records.size());
      result = m_folders.addBuilt(fresh->fileIndex, build);
      if (result == CCPFileIO::kOk) {
        m_records.push_back(fresh);
        result = renumberSorted();
        if (result == CCPFileIO::kOk) return finish(result);
        m_records.pop_back();
        if (!takeOut(fresh->fileIndex)) {
          delete fresh;
          return result;  // the marker stays for the repair at the next start
        }
      }
      finish(result);
    }
    delete fresh;
    return result;
  }

  // Deletes record index with its folder and closes the gap in the numbering.
  int remove(int index) {
    Record* gone = m_records[static_cast<std::size_t>(index)];
    int result = m_folders.mark();
    if (result != CCPFileIO::kOk) return result;
    std::string hidden;
    result = m_folders.moveOut(gone->fileIndex, hidden);
    if (result != CCPFileIO::kOk) return finish(result);
    Records rest = m_records;
    rest.erase(rest.begin() + index);
    const Records ordered = LevelOrder(rest, m_before, m_rule);
    result = m_folders.renumber(numbersOf(ordered));
    if (result != CCPFileIO::kOk) {
      if (m_folders.moveBack(hidden, gone->fileIndex) != CCPFileIO::kOk) return result;
      return finish(result);
    }
    adopt(ordered);
    delete gone;
    if (m_folders.discard(hidden) != CCPFileIO::kOk) return CCPFileIO::kOk;  // repaired at start
    return finish(CCPFileIO::kOk);
  }

  // Renames record index and moves it to its sorted place; writeName(number, name) rewrites the
  // name file in its folder. The folders move first, so a failure before the name file is
  // rewritten leaves every file as it was.
  template <class WriteName>
  int rename(int index, const char* name, const WriteName& writeName) {
    Record* record = m_records[static_cast<std::size_t>(index)];
    int result = m_folders.mark();
    if (result != CCPFileIO::kOk) return result;
    const std::string old = record->GetName();
    record->SetName(name);
    const Records ordered = LevelOrder(m_records, m_before, m_rule);
    const std::vector<int> from = numbersOf(ordered);
    result = m_folders.renumber(from);
    if (result == CCPFileIO::kOk) {
      const int number = static_cast<int>(
          std::find(ordered.begin(), ordered.end(), record) - ordered.begin());
      result = writeName(number, name);
      if (result == CCPFileIO::kOk) {
        adopt(ordered);
        return finish(result);
      }
      if (m_folders.renumber(inverse(from)) != CCPFileIO::kOk) {
        record->SetName(old.c_str());
        return result;  // the marker stays for the repair at the next start
      }
    }
    record->SetName(old.c_str());
    return finish(result);
  }

  // Sorts the level and renumbers its folders; nothing on disk when the order holds already.
  int sort() {
    const Records ordered = LevelOrder(m_records, m_before, m_rule);
    const std::vector<int> from = numbersOf(ordered);
    bool inPlace = true;
    for (std::size_t p = 0; p < from.size(); ++p) inPlace = inPlace && from[p] == static_cast<int>(p);
    if (inPlace) {
      adopt(ordered);
      return CCPFileIO::kOk;
    }
    const int result = m_folders.mark();
    if (result != CCPFileIO::kOk) return result;
    return finish(renumberSorted());
  }

 private:
  int renumberSorted() {
    const Records ordered = LevelOrder(m_records, m_before, m_rule);
    const int result = m_folders.renumber(numbersOf(ordered));
    if (result == CCPFileIO::kOk) adopt(ordered);
    return result;
  }
  // The renumbering that takes the folders back: folder p returns to number from[p].
  static std::vector<int> inverse(const std::vector<int>& from) {
    std::vector<int> back(from.size());
    for (std::size_t p = 0; p < from.size(); ++p) back[static_cast<std::size_t>(from[p])] = static_cast<int>(p);
    return back;
  }
  static std::vector<int> numbersOf(const Records& records) {
    std::vector<int> numbers;
    for (const Record* record : records) numbers.push_back(record->fileIndex);
    return numbers;
  }
  void adopt(const Records& ordered) {
    m_records = ordered;
    for (std::size_t p = 0; p < m_records.size(); ++p) m_records[p]->fileIndex = static_cast<int>(p);
  }
  bool takeOut(int number) {
    std::string hidden;
    return m_folders.moveOut(number, hidden) == CCPFileIO::kOk &&
           m_folders.discard(hidden) == CCPFileIO::kOk;
  }
  // Lifts the marker; the change itself is complete, so a marker that stays only costs a repair.
  int finish(int result) {
    m_folders.unmark();
    return result;
  }

  FolderLevel m_folders;
  Records& m_records;
  Before m_before;
  LevelRule m_rule;
};
