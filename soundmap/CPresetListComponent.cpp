/*
 * Fills and paints the preset table and keeps its selection in step with the browser's current
 * preset. A change of cache, instrument mask or sort order is stored and then goes through
 * rebuildList, which makes rows_ anew as pointers into the cache; the table's row numbers are
 * indices into rows_. A selection made in the table travels from selectedRowsChanged to the
 * selector, while the browser's own choice comes in through highlightPreset. Both end in
 * highlighted_, which also decides how a row is painted.
 */
#include "soundmap/CPresetListComponent.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "soundmap/CMapLookAndFeel.h"
#include "soundmap/InstrumentTypeTexts.h"
#include "soundmap/PresetSorter.h"

namespace {

struct Column {
  int id;
  const char* title;
  int width;
};
const std::array<Column, 4> kColumns = {{
    {CPresetListComponent::kNameColumn, "Name", 235},
    {CPresetListComponent::kInstrumentColumn, "Instrument", 80},
    {CPresetListComponent::kAuthorColumn, "Author", 125},
    {CPresetListComponent::kSnapColumn, "Snap", 60},
}};
constexpr int kMinimumColumnWidth = 30;
constexpr int kNoMaximumWidth = -1;

// The memories in the order the Snap column looks for a preset, with their numbers.
struct Memory {
  size_t index;
  int number;
};
// The numbers do not follow the slot order: a preset held in slots 0 and 3 shows "*2", because
// slot 0 is looked at first.
constexpr std::array<Memory, 4> kMemoryOrder = {{{0, 2}, {1, 4}, {2, 3}, {3, 1}}};

constexpr int kIconSize = 12;
constexpr int kIconLeft = 2;
constexpr int kIconTop = 4;
constexpr int kNameIndent = 16;
constexpr int kTextLeft = 2;
constexpr int kTextRightMargin = 4;
const juce::Colour kSeparator = juce::Colours::black.withAlpha(0.2f);

}  // namespace

CPresetListComponent::CPresetListComponent(ISoundMapSupport*) : mask_(kAllInstrumentTypes) {
  table_ = std::make_unique<juce::TableListBox>("presets", this);
  for (const Column& column : kColumns) {
    table_->getHeader().addColumn(column.title, column.id, column.width, kMinimumColumnWidth, kNoMaximumWidth,
                                  juce::TableHeaderComponent::defaultFlags);
  }
  table_->setColour(juce::ListBox::outlineColourId, juce::Colours::grey);
  table_->setOutlineThickness(1);
  addAndMakeVisible(*table_);
  nameIcon_ = std::make_unique<PresetMapButton>(nullptr, 0);
  nameIcon_->setSize(kIconSize, kIconSize);
  // Comes last because setSize calls resized, which needs table_ to exist.
  setSize(kSize, kSize);
}

CPresetListComponent::~CPresetListComponent() {
  table_->setModel(nullptr);
}

void CPresetListComponent::setPresetCache(const CPresetCache* cache) {
  cache_ = cache;
  rebuildList();
}

void CPresetListComponent::updateInstVisibility(int mask) {
  mask_ = mask;
  rebuildList();
}

void CPresetListComponent::sortOrderChanged(int columnId, bool forwards) {
  // The sign holds the direction and the magnitude the column: Author sorted backwards gives -3.
  // Column ids start at 1, which leaves 0 to mean the cache's own order.
  sortKey_ = forwards ? columnId : -columnId;
  rebuildList();
}

void CPresetListComponent::rebuildList() {
  rows_.clear();
  if (cache_ != nullptr) {
    for (const CPresetCacheEntry& entry : cache_->entries()) {
      if (maskShows(mask_, entry.instrument)) rows_.push_back(&entry);
    }
  }
  if (sortKey_ != 0) std::sort(rows_.begin(), rows_.end(), PresetSorter(this, std::abs(sortKey_), sortKey_ < 0));
  // Makes the table ask getNumRows again. It has to come before selectRow, which ignores rows
  // beyond the count the table last took.
  table_->updateContent();
  // The table selects by row number: after a new order its selection would name another preset,
  // and a click on that row would load nothing. It follows the highlight instead.
  const auto found = std::find(rows_.begin(), rows_.end(), highlighted_);
  if (highlighted_ != nullptr && found != rows_.end()) {
    // The first true keeps the list from scrolling when only the filter or the order changed.
    table_->selectRow(static_cast<int>(found - rows_.begin()), true, true);
  } else {
    // highlighted_ is kept while its preset is filtered out, so a later rebuild that lists it
    // selects it again.
    table_->deselectAllRows();
  }
  table_->repaint();
}

void CPresetListComponent::highlightPreset(const CPresetCacheEntry* entry) {
  // Set before selectRow, whose callback selectedRowsChanged then finds the entry already current
  // and does not ask the selector to load it.
  highlighted_ = entry;
  const auto found = std::find(rows_.begin(), rows_.end(), entry);
  if (entry != nullptr && found != rows_.end()) table_->selectRow(static_cast<int>(found - rows_.begin()));
  table_->repaint();
}

bool CPresetListComponent::isRowHilited(int row) const {
  return highlighted_ != nullptr && row >= 0 && row < static_cast<int>(rows_.size()) &&
         rows_[static_cast<size_t>(row)] == highlighted_;
}

int CPresetListComponent::getSnapPresetIndex(const CPresetCacheEntry* entry) const {
  if (snapshots_ == nullptr) return 0;
  for (const Memory& memory : kMemoryOrder) {
    if (snapshots_[memory.index] == entry) return memory.number;
  }
  return 0;
}

juce::String CPresetListComponent::getSnapText(const CPresetCacheEntry* entry) const {
  const int number = getSnapPresetIndex(entry);
  return number > 0 ? "*" + juce::String(number) : juce::String("  ");
}

int CPresetListComponent::getNumRows() { return static_cast<int>(rows_.size()); }

void CPresetListComponent::paintRowBackground(juce::Graphics& g, int row, int, int, bool) {
  if (!isRowHilited(row)) return;
  g.fillAll(findColour(juce::ListBox::textColourId));
}

void CPresetListComponent::paintCell(juce::Graphics& g, int row, int columnId, int width, int height, bool) {
  juce::String text = "xxx";
  int indent = 0;
  const bool hilited = isRowHilited(row);
  if (row >= 0 && row < static_cast<int>(rows_.size())) {
    const CPresetCacheEntry* entry = rows_[static_cast<size_t>(row)];
    switch (columnId) {
      case kNameColumn: {
        nameIcon_->setType(entry->instrument);
        nameIcon_->setToggleState(hilited, juce::dontSendNotification);
        // One icon is set up afresh for each Name cell. The saved state ends with this case, so
        // the text and separator below are drawn from the cell's own origin again.
        const juce::Graphics::ScopedSaveState state(g);
        g.setOrigin(kIconLeft, kIconTop);
        nameIcon_->paintButton(g, false, false);
        text = juce::String::fromUTF8(entry->name);
        indent = kNameIndent;
        break;
      }
      case kInstrumentColumn:
        text = instrumentTypeTexts(entry->instrument).listText;
        break;
      case kAuthorColumn:
        text = juce::String::fromUTF8(entry->author);
        break;
      case kSnapColumn:
        text = getSnapText(entry);
        break;
      default:
        break;
    }
  }
  g.setColour(findColour(hilited ? juce::ListBox::backgroundColourId : juce::ListBox::textColourId));
  // In a Name cell 235 pixels wide the text starts at 18 and is 215 wide, so it ends before the
  // separator at 234.
  g.drawText(text, indent + kTextLeft, 0, width - indent - kTextRightMargin, height, juce::Justification::centredLeft,
             true);
  g.setColour(kSeparator);
  g.fillRect(width - 1, 0, 1, height);
}

void CPresetListComponent::selectedRowsChanged(int lastRowSelected) {
  // The table reports -1 when nothing is selected; highlighted_ then stays as it was.
  if (lastRowSelected < 0 || lastRowSelected >= static_cast<int>(rows_.size())) return;
  const CPresetCacheEntry* entry = rows_[static_cast<size_t>(lastRowSelected)];
  if (entry == highlighted_) return;
  if (selector_ != nullptr) selector_->selectPreset(entry);
  highlighted_ = entry;
}

void CPresetListComponent::paint(juce::Graphics& g) { g.fillAll(CMapLookAndFeel::kBackColor); }

void CPresetListComponent::resized() { table_->setBounds(0, 0, kSize, kSize); }
