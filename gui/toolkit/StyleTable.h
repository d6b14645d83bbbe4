#pragma once
// One style table of the GUI interface: records that widgets point to by index.
//
// A table is filled once, at its first lookup, and then only read. Each record lives in storage of
// its own, so a record never moves once it is in, whatever is added after it (widgets keep
// pointers to their styles, and some records own memory and are never copied). The record type
// needs to be complete only where records are added: the GUI interface names the seven style
// types without knowing them.

#include <memory>
#include <utility>
#include <vector>

template <class Record>
class StyleTable {
 public:
  // Adds a record built from the arguments and returns it, so that the filler can change fields of
  // the record that is already in the table.
  template <class... Args>
  Record& emplace(Args&&... args) {
    records_.push_back(Owned(new Record(std::forward<Args>(args)...), [](Record* record) { delete record; }));
    return *records_.back();
  }

  // The record at `index`, after `fill` has filled the table when it was empty; null for an index
  // the table does not hold.
  template <class Fill>
  Record* lookup(int index, Fill&& fill) {
    if (records_.empty()) fill();
    if (index < 0 || index >= size()) return nullptr;
    return records_[static_cast<size_t>(index)].get();
  }

  int size() const { return static_cast<int>(records_.size()); }
  bool empty() const { return records_.empty(); }

 private:
  using Owned = std::unique_ptr<Record, void (*)(Record*)>;
  std::vector<Owned> records_;
};
