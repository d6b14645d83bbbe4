#pragma once
// A stable order of records under a "comes before" rule that need not be a strict weak order
// (the bank rule is not: a factory bank breaks the chain between user banks). The rule only ever
// orders names that compare lower, so it has no cycles and some order obeys it everywhere; this
// picks, again and again, the earliest remaining record that no remaining record must precede.
// A list that already obeys the rule comes back unchanged.

#include <algorithm>
#include <cstddef>
#include <vector>

template <class Record, class Before>
std::vector<Record> StableRuleOrder(const std::vector<Record>& records, Before before) {
  const std::size_t count = records.size();
  std::vector<std::size_t> predecessors(count, 0);
  for (std::size_t a = 0; a < count; ++a)
    for (std::size_t b = 0; b < count; ++b)
      if (a != b && before(records[a], records[b])) ++predecessors[b];
  std::vector<bool> taken(count, false);
  std::vector<Record> ordered;
  ordered.reserve(count);
  while (ordered.size() < count) {
    std::size_t next = 0;
    while (taken[next] || predecessors[next] != 0) ++next;
    taken[next] = true;
    ordered.push_back(records[next]);
    for (std::size_t b = 0; b < count; ++b)
      if (!taken[b] && before(records[next], records[b])) --predecessors[b];
  }
  return ordered;
}

// Which rule orders a level: the names alone (a strict weak order, so a plain stable sort gives
// the same order in n log n, which matters for levels of thousands of presets), or the bank rule.
enum class LevelRule { Names, Banks };

template <class Record, class Before>
std::vector<Record> LevelOrder(const std::vector<Record>& records, Before before, LevelRule rule) {
  if (rule == LevelRule::Banks) return StableRuleOrder(records, before);
  std::vector<Record> ordered = records;
  std::stable_sort(ordered.begin(), ordered.end(), before);
  return ordered;
}
