#include "soundmap/CPresetListComponent.h"

#include <gtest/gtest.h>

#include <cstring>

#include "soundmap/InstrumentTypeTexts.h"
#include "soundmap/PresetSorter.h"
#include "tests/soundmap/BrowserFixture.h"

namespace c_preset_list_component_test {

struct RecordingSelector : IPresetSelector {
  void selectPreset(const CPresetCacheEntry* entry) override { selected.push_back(entry); }
  void forceReloading() override {}
  std::vector<const CPresetCacheEntry*> selected;
};

class CPresetListComponentTest : public BrowserFixture {
 protected:
  void add(int id, const char* name, int type, const char* author) {
    CPresetCacheEntry entry;
    entry.id = id;
    entry.instrument = type;
    std::strncpy(entry.name, name, CPresetCacheEntry::kNameSize - 1);
    std::strncpy(entry.author, author, CPresetCacheEntry::kNameSize - 1);
    cache.entries().push_back(entry);
  }
  void show() {
    list.setPresetCache(&cache);
    list.setPresetSelector(&selector);
    list.setSnapshots(snapshots.data());
  }
  const CPresetCacheEntry* entry(size_t i) const { return &cache.entries()[i]; }
  std::vector<int> rowIds() const {
    std::vector<int> ids;
    for (const CPresetCacheEntry* e : list.rows()) ids.push_back(e->id);
    return ids;
  }

  CPresetCache cache;
  std::array<const CPresetCacheEntry*, 4> snapshots{};
  RecordingSelector selector;
  CPresetListComponent list{&instrument};
};

// Whether the rows' keys run in order (rows with equal keys may come in any order).
template <class Key>
bool inOrder(const std::vector<const CPresetCacheEntry*>& rows, Key key, bool descending) {
  for (size_t i = 1; i < rows.size(); ++i) {
    const int c = key(rows[i - 1], rows[i]);
    if (descending ? c < 0 : c > 0) return false;
  }
  return true;
}

TEST_F(CPresetListComponentTest, SortsByEachColumnBothWays) {
  add(1, "alpha", 3, "Zed");
  add(2, "Beta", 1, "amy");
  add(3, "\xc3\xa9" "cho", 3, "Bob");
  add(4, "delta", 0, "Zed");
  // Memory #2 (North) holds alpha, memory #1 (West) the one with the accent.
  snapshots[0] = entry(0);
  snapshots[3] = entry(2);
  show();
  struct Case {
    int column;
    std::vector<int> ascending;  // the ids, where every key differs
  };
  for (const Case& c : {Case{1, {2, 1, 4, 3}}, Case{2, {}}, Case{3, {}}, Case{4, {}}}) {
    for (const bool up : {true, false}) {
      list.sortOrderChanged(c.column, up);
      EXPECT_EQ(list.sortKey(), up ? c.column : -c.column);
      EXPECT_EQ(list.rows().size(), 4u);
      const PresetSorter sorter(&list, c.column, false);
      EXPECT_TRUE(inOrder(list.rows(), [&](auto* a, auto* b) { return sorter.compare(a, b); }, !up))
          << "column " << c.column << (up ? " up" : " down");
      if (c.ascending.empty()) continue;
      std::vector<int> expected = c.ascending;
      if (!up) std::reverse(expected.begin(), expected.end());
      EXPECT_EQ(rowIds(), expected) << "column " << c.column;
    }
  }
  // The keys themselves: bytes as strcmp orders them, type numbers, memory numbers.
  const PresetSorter byName(&list, 1, false), byType(&list, 2, false), byAuthor(&list, 3, false), bySnap(&list, 4, false);
  EXPECT_LT(byName.compare(entry(1), entry(0)), 0);   // "Beta" before "alpha"
  EXPECT_GT(byName.compare(entry(2), entry(3)), 0);   // a byte from 128 after "delta"
  EXPECT_EQ(byType.compare(entry(0), entry(2)), 0);
  EXPECT_LT(byType.compare(entry(3), entry(1)), 0);
  EXPECT_LT(byAuthor.compare(entry(2), entry(0)), 0);  // "Bob" before "Zed" before "amy"
  EXPECT_LT(byAuthor.compare(entry(0), entry(1)), 0);
  EXPECT_LT(bySnap.compare(entry(1), entry(2)), 0);    // none, then #1, then #2
  EXPECT_LT(bySnap.compare(entry(2), entry(0)), 0);
  EXPECT_EQ(PresetSorter(nullptr, 4, false).compare(entry(0), entry(1)), 0);
}

TEST_F(CPresetListComponentTest, TheSnapColumnNamesTheFirstMemoryHoldingThePreset) {
  for (int i = 0; i < 5; ++i) add(i + 1, ("P" + std::to_string(i)).c_str(), 0, "A");
  // North #2, East #4, South #3, West #1; the second preset fills North and West.
  snapshots = {entry(1), entry(2), entry(3), entry(1)};
  show();
  EXPECT_EQ(list.getSnapText(entry(0)), "  ");
  EXPECT_EQ(list.getSnapText(entry(1)), "*2");
  EXPECT_EQ(list.getSnapText(entry(2)), "*4");
  EXPECT_EQ(list.getSnapText(entry(3)), "*3");
  snapshots = {nullptr, nullptr, nullptr, entry(4)};
  EXPECT_EQ(list.getSnapText(entry(4)), "*1");
  list.sortOrderChanged(CPresetListComponent::kSnapColumn, true);
  EXPECT_EQ(rowIds().back(), 5);
}

TEST_F(CPresetListComponentTest, TheHighlightFollowsTheFilterAndTheSelection) {
  add(1, "PadA", 1, "A");
  add(2, "BassA", 2, "A");
  add(3, "PadB", 1, "A");
  show();
  list.highlightPreset(entry(1));
  EXPECT_TRUE(list.isRowHilited(1));
  EXPECT_EQ(list.table().getSelectedRow(), 1);

  list.updateInstVisibility(1 << 1);
  EXPECT_EQ(rowIds(), (std::vector<int>{1, 3}));
  EXPECT_FALSE(list.isRowHilited(0) || list.isRowHilited(1));
  list.updateInstVisibility(kAllInstrumentTypes);
  EXPECT_TRUE(list.isRowHilited(1));

  // Selecting the highlighted row loads nothing; another row loads its preset and takes the highlight.
  list.table().selectRow(1);
  EXPECT_TRUE(selector.selected.empty());
  list.table().selectRow(2);
  ASSERT_EQ(selector.selected.size(), 1u);
  EXPECT_EQ(selector.selected[0], entry(2));
  EXPECT_TRUE(list.isRowHilited(2));
}

TEST_F(CPresetListComponentTest, AfterANewOrderTheRowWhereTheHighlightWasCanBeChosen) {
  add(1, "a", 0, "A");
  add(2, "b", 0, "A");
  add(3, "c", 0, "A");
  show();
  list.highlightPreset(entry(0));
  list.sortOrderChanged(CPresetListComponent::kNameColumn, false);
  // "a" moved to the last row; the first row now holds "c", which a click there chooses.
  EXPECT_EQ(list.table().getSelectedRow(), 2);
  list.table().selectRow(0);
  ASSERT_EQ(selector.selected.size(), 1u);
  EXPECT_EQ(selector.selected[0], entry(2));
}

TEST_F(CPresetListComponentTest, AHighlightOutOfViewIsScrolledIntoIt) {
  for (int i = 0; i < 80; ++i) add(i + 1, ("P" + std::to_string(i)).c_str(), 0, "A");
  show();
  list.setBounds(0, 0, 512, 512);
  EXPECT_EQ(list.table().getViewport()->getViewPositionY(), 0);
  list.highlightPreset(entry(70));
  // The row, in the table's own pixels, lies between the header and the bottom.
  const juce::Rectangle<int> row = list.table().getRowPosition(70, true);
  EXPECT_GE(row.getY(), list.table().getHeader().getBottom()) << row.toString();
  EXPECT_LE(row.getBottom(), list.table().getHeight()) << row.toString();
}

TEST_F(CPresetListComponentTest, OnlyTheHighlightedRowIsFilled) {
  add(1, "PadA", 1, "A");
  add(2, "BassA", 2, "A");
  show();
  list.setBounds(0, 0, 512, 512);
  list.highlightPreset(entry(1));
  const juce::Image picture = list.createComponentSnapshot(list.getLocalBounds());
  const int x = 480;  // in the Snap column, right of its text
  for (const int row : {0, 1}) {
    const int y = list.table().getRowPosition(row, true).getCentreY();
    EXPECT_EQ(picture.getPixelAt(x, y).getARGB(),
              (row == 1 ? CMapLookAndFeel::kForeColor : CMapLookAndFeel::kBackColor).getARGB())
        << "row " << row << " at y " << y;
  }
}

}  // namespace c_preset_list_component_test
