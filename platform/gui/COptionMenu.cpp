/*
 * Keeps a list of entries, some leading to submenus, and lets the user pick one from a popup. A
 * press or the focus calls popup, which holds all the menus involved, hands a copy of their
 * entries to UiService and waits for the picked path. The pick becomes the value of the menu that
 * contains the entry, and that menu's listener is told. Because the entries can change while the
 * popup is open, generation_ counts the changes and a pick from an outdated menu is dropped.
 */
#include "platform/gui/COptionMenu.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/gui/CBitmap.h"
#include "platform/gui/CFrame.h"
#include "platform/gui/KitThread.h"
#include "platform/gui/UiService.h"

namespace {
constexpr const char* kSeparatorTitle = "-";

// Every menu of a popup with its change count when the popup opened, each held meanwhile.
struct HeldMenu {
  COptionMenu* menu;
  unsigned generation;
};
}  // namespace

COptionMenu::COptionMenu(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
                         CBitmap* pressedBackground, long style)
    : CParamDisplay(size, listener, tag, background), pressedBackground_(pressedBackground), style_(style) {
  if (pressedBackground_ != nullptr) pressedBackground_->remember();
}

COptionMenu::~COptionMenu() {
  removeAllEntry();
  if (pressedBackground_ != nullptr) pressedBackground_->forget();
}

void COptionMenu::changed() {
  // popup compares this count, so any change that can shift or replace entries must come through
  // here.
  ++generation_;
  setDirty();
}

bool COptionMenu::addEntry(const char* title, long index, long flags) {
  Entry entry{title != nullptr ? title : "", flags, nullptr};
  // An index that names no existing entry, such as a negative one or the count itself, appends.
  if (index >= 0 && index < getNbEntries()) {
    entries_.insert(entries_.begin() + index, std::move(entry));
  } else {
    entries_.push_back(std::move(entry));
  }
  changed();
  return true;
}

bool COptionMenu::addEntry(COptionMenu* submenu, const char* title) {
  if (submenu == nullptr) return false;
  // No reference is added here, yet removing the entry forgets one: the menu takes over the
  // caller's.
  entries_.push_back(Entry{title != nullptr ? title : "", 0, submenu});
  changed();
  return true;
}

bool COptionMenu::removeEntry(long index) {
  if (index < 0 || index >= getNbEntries()) return false;
  COptionMenu* submenu = entries_[static_cast<size_t>(index)].submenu;
  entries_.erase(entries_.begin() + index);
  // The entry is already erased, so the list keeps no pointer to a submenu that this call may
  // delete.
  if (submenu != nullptr) submenu->forget();
  changed();
  return true;
}

bool COptionMenu::removeAllEntry() {
  std::vector<Entry> removed;
  // Empties the list before any submenu is let go, so code run by forget finds no stale entries.
  removed.swap(entries_);
  for (const Entry& entry : removed) {
    if (entry.submenu != nullptr) entry.submenu->forget();
  }
  changed();
  return true;
}

std::string COptionMenu::getEntry(long index) const {
  return index >= 0 && index < getNbEntries() ? entries_[static_cast<size_t>(index)].title : std::string();
}

bool COptionMenu::isSeparator(long index) const { return getEntry(index) == kSeparatorTitle; }

COptionMenu* COptionMenu::getSubMenu(long index) const {
  return index >= 0 && index < getNbEntries() ? entries_[static_cast<size_t>(index)].submenu : nullptr;
}

bool COptionMenu::checkEntry(long index, bool checked) {
  if (index < 0 || index >= getNbEntries()) return false;
  long& flags = entries_[static_cast<size_t>(index)].flags;
  flags = checked ? (flags | kChecked) : (flags & ~kChecked);
  // Marks the menu dirty without counting a change: a check moves no entry, so a pick from an open
  // popup stays valid.
  setDirty();
  return true;
}

bool COptionMenu::checkEntryAlone(long index) {
  if (index < 0 || index >= getNbEntries()) return false;
  for (long i = 0; i < getNbEntries(); ++i) checkEntry(i, i == index);
  return true;
}

bool COptionMenu::isCheckEntry(long index) const {
  return index >= 0 && index < getNbEntries() && (entries_[static_cast<size_t>(index)].flags & kChecked) != 0;
}

long COptionMenu::getCurrentIndex(bool countSeparators) const {
  const long current = std::lround(getValue());
  if (countSeparators) return current;
  long index = 0;
  // Counts the entries before the current one that are not separators. With the titles A, - and B
  // and a value of 2, the result is 1.
  for (long i = 0; i < current && i < getNbEntries(); ++i) {
    if (!isSeparator(i)) ++index;
  }
  return index;
}

void COptionMenu::setValue(float value) {
  // With three entries, 2.9 becomes 2 and 7 becomes 2. An empty menu accepts only 0, so the
  // entries must be added before the value is set.
  const float last = entries_.empty() ? 0.0f : static_cast<float>(getNbEntries() - 1);
  CParamDisplay::setValue(std::clamp(std::trunc(value), 0.0f, last));
}

void COptionMenu::draw(CDrawContext* context) {
  CBitmap* picture = poppedUp_ && pressedBackground_ != nullptr ? pressedBackground_ : getBackground();
  drawBackground(context, picture);
  if ((style_ & kNoTextStyle) == 0) drawText(context, getEntry(getCurrentIndex()));
}

CMouseEventResult COptionMenu::onMouseDown(CPoint& where, const long& buttons) {
  popup();
  return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void COptionMenu::takeFocus() { popup(); }

namespace {

void collectMenus(COptionMenu* menu, std::vector<HeldMenu>& held, unsigned generation) {
  menu->remember();
  held.push_back({menu, generation});
}

}  // namespace

UiService::Menu COptionMenu::popupModel() const {
  std::function<std::vector<UiService::MenuItem>(const COptionMenu&)> itemsOf = [&](const COptionMenu& menu) {
    std::vector<UiService::MenuItem> items;
    // Tests only the bits that kMultipleCheckStyle has beyond kCheckStyle. With one of them set,
    // each entry's own flag decides its check; with kCheckStyle alone, the current entry is
    // checked.
    const bool ownChecks = (menu.style_ & (kMultipleCheckStyle & ~kCheckStyle)) != 0;
    const bool valueCheck = !ownChecks && (menu.style_ & kCheckStyle) != 0;
    for (long i = 0; i < menu.getNbEntries(); ++i) {
      const Entry& entry = menu.entries_[static_cast<size_t>(i)];
      UiService::MenuItem item;
      item.title = entry.title;
      item.separator = entry.title == kSeparatorTitle;
      item.checked = ownChecks ? (entry.flags & kChecked) != 0 : valueCheck && i == menu.getCurrentIndex();
      if (entry.submenu != nullptr) {
        item.isSubmenu = true;
        item.submenu = itemsOf(*entry.submenu);
      }
      items.push_back(std::move(item));
    }
    return items;
  };
  UiService::Menu model;
  model.items = itemsOf(*this);
  model.itemsPerColumn = itemsPerColumn_;
  CPoint topLeft = size_.getTopLeft();
  localToFrame(topLeft);
  long screenX = 0;
  long screenY = 0;
  // If no screen position is available, the target stays in frame coordinates.
  if (CFrame* frame = getFrame(); frame != nullptr && frame->getPosition(screenX, screenY)) {
    topLeft.offset(static_cast<int>(screenX), static_cast<int>(screenY));
  }
  model.target = CRect(topLeft, size_.getWidth(), size_.getHeight());
  return model;
}

void COptionMenu::popup() {
  // poppedUp_ also stops a second popup of the same menu while the first one is waiting.
  if (!korvana::kit::onMessageThread("COptionMenu::popup") || poppedUp_) return;

  // A hold on every menu the popup shows, with its change count now.
  std::vector<HeldMenu> held;
  std::function<void(COptionMenu&)> hold = [&](COptionMenu& menu) {
    collectMenus(&menu, held, menu.generation_);
    for (const Entry& entry : menu.entries_) {
      if (entry.submenu != nullptr) hold(*entry.submenu);
    }
  };
  // This menu goes in first, which the check of held.front() below relies on.
  hold(*this);
  const UiService::Menu model = popupModel();

  poppedUp_ = true;
  setDirty();
  // Waits until the popup closes. The path has one index for each menu level and is empty when
  // nothing was picked.
  const std::vector<int> path = UiService::current().showMenu(model);
  poppedUp_ = false;
  setDirty();

  // Walk the pick down the menus as they were shown; a menu changed meanwhile drops it.
  COptionMenu* holder = this;
  bool unchanged = !path.empty() && generation_ == held.front().generation;
  // All indices but the last lead into submenus: the path 2, 0 goes to the submenu of entry 2 and
  // picks its entry 0.
  for (size_t depth = 0; unchanged && depth + 1 < path.size(); ++depth) {
    COptionMenu* next = holder->getSubMenu(path[depth]);
    const auto found = std::find_if(held.begin(), held.end(), [next](const HeldMenu& h) { return h.menu == next; });
    // The submenu must be one that was held when the popup opened, with its change count unmoved;
    // otherwise the index could name a different entry.
    unchanged = next != nullptr && found != held.end() && next->generation_ == found->generation;
    holder = next;
  }
  if (unchanged) {
    const int index = path.back();
    // An entry that opens a submenu is no pick of its own, so it leaves the value alone.
    if (index >= 0 && index < holder->getNbEntries() && holder->getSubMenu(index) == nullptr) {
      holder->setValue(static_cast<float>(index));
      holder->valueChanged();
    }
  }
  // Released last, because valueChanged may have dropped these menus. This menu is among them and
  // may be deleted here, so no member may be used afterwards.
  for (const HeldMenu& h : held) h.menu->forget();
}
