#pragma once
// A pop-up menu behind a small control. The control shows the current entry's title over its
// picture (or only the picture, with kNoTextStyle); a click on it, or giving it the focus
// (CFrame::setFocusView, which is how an editor shows a menu it has just added), pops the menu
// up through the UI service. Picking an entry sets the value of the menu that holds the entry
// (a submenu for an entry of a submenu) to the entry's index and tells that menu's listener; a
// cancelled popup tells no one.
//
// Entries are counted from 0 in the order added, separators included; the title "-" makes a
// separator. An entry may open a submenu, which the menu then owns. Values given to the menu are
// limited to its entries.
//
// While the popup is open, and while the pick is being reported, the menu and its submenus are
// held: a listener that empties, rebuilds or lets go of a menu never deletes it under the popup.
// A pick whose menus were changed while the popup was open is dropped.

#include <string>
#include <vector>

#include "platform/gui/CParamDisplay.h"
#include "platform/gui/UiService.h"

enum COptionMenuStyle : long {
  // The entry of the current value shows a check mark in the popup.
  kCheckStyle = 1 << 0,
  // Every entry shows its own check mark (checkEntry, checkEntryAlone, kChecked) instead.
  kMultipleCheckStyle = (1 << 10) | kCheckStyle,
  // The control draws its pictures only, no title.
  kNoTextStyle = 1 << 11,
};

class COptionMenu : public CParamDisplay {
 public:
  // Entry flag: the entry is checked.
  static constexpr long kChecked = 1 << 2;

  COptionMenu(const CRect& size, CControlListener* listener, long tag, CBitmap* background = nullptr,
              CBitmap* pressedBackground = nullptr, long style = 0);

  // Appends the entry (or inserts it before `index` when that is an entry's index).
  bool addEntry(const char* title, long index = -1, long flags = 0);
  // Appends an entry that opens `submenu`; the menu takes the caller's reference.
  bool addEntry(COptionMenu* submenu, const char* title);
  bool removeEntry(long index);
  bool removeAllEntry();
  long getNbEntries() const { return static_cast<long>(entries_.size()); }
  // The entry's title, empty for an index outside the menu.
  std::string getEntry(long index) const;
  bool isSeparator(long index) const;
  COptionMenu* getSubMenu(long index) const;

  bool checkEntry(long index, bool checked);
  // Checks the entry and unchecks every other one.
  bool checkEntryAlone(long index);
  bool isCheckEntry(long index) const;

  void setNbItemsPerColumn(int count) { itemsPerColumn_ = count; }
  int getNbItemsPerColumn() const { return itemsPerColumn_; }
  long getStyle() const { return style_; }

  // The entry index of the value; without `countSeparators`, the number of non-separator entries
  // before it.
  long getCurrentIndex(bool countSeparators = true) const;
  void setValue(float value) override;
  // The menu as its popup shows it: entries with their checks, submenus included, and where it opens.
  UiService::Menu popupModel() const;

  void draw(CDrawContext* context) override;
  CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
  void takeFocus() override;

 protected:
  ~COptionMenu() override;

 private:
  struct Entry {
    std::string title;
    long flags = 0;
    COptionMenu* submenu = nullptr;
  };
  void popup();
  void changed();

  std::vector<Entry> entries_;
  CBitmap* pressedBackground_;
  long style_;
  int itemsPerColumn_ = 0;
  bool poppedUp_ = false;
  unsigned generation_ = 0;  // counts changes of the entries, to detect a rebuild under a popup
};
