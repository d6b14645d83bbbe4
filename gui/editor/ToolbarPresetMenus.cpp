/*
 * Turns the instrument's tree of banks, sub-banks and presets into nested option menus, and a
 * chosen entry back into a call on the instrument. buildMenuBanks drops the old menus, takes a
 * snapshot of the selection and works from the bank level down; makeMenu opens a record for each
 * menu, and addEntry and addSubMenu keep its choices in step with its entries. valueChanged finds
 * the reporting menu's record and lets carryOut act on it. No rebuild follows a choice here:
 * rebuildRequested leaves that to the caller.
 */
#include "gui/editor/ToolbarPresetMenus.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "gui/editor/KorvanaInterface.h"
#include "gui/editor/KorvanavEditorHost.h"
#include "gui/editor/layout/EditorLayout.h"
#include "gui/toolkit/BitmapManager.h"
#include "platform/gui/COptionMenu.h"
#include "platform/gui/CViewContainer.h"

namespace {

using NameBuffer = KorvanavEditorHost::NameBuffer;

std::string quoted(const char* prefix, const std::string& name) { return std::string(prefix) + "\"" + name + "\""; }

}  // namespace

ToolbarPresetMenus::ToolbarPresetMenus(KorvanaInterface* instrument, CViewContainer* toolbar,
                                       CControlListener* listener)
    : instrument_(instrument), toolbar_(toolbar), listener_(listener) {}

// The toolbar must still exist here if menus were built, because dropMenus asks it to take the
// views out.
ToolbarPresetMenus::~ToolbarPresetMenus() { dropMenus(); }

// ---- names ----

std::string ToolbarPresetMenus::bankName(int bank) {
  NameBuffer name{};
  instrument_->GetNomFichier(name, bank);
  // The length is bounded by the buffer, so a name that fills it without a terminator is not read
  // past its end; the zeroed buffer gives an empty name when nothing is written.
  return std::string(name, strnlen(name, sizeof name));
}

std::string ToolbarPresetMenus::subBankName(int bank, int subBank) {
  NameBuffer name{};
  instrument_->GetNomBanque(name, subBank, bank);
  return std::string(name, strnlen(name, sizeof name));
}

std::string ToolbarPresetMenus::presetName(int bank, int subBank, int preset) {
  NameBuffer name{};
  instrument_->GetNomInstrument(name, preset, bank, subBank);
  return std::string(name, strnlen(name, sizeof name));
}

// ---- building ----

COptionMenu* ToolbarPresetMenus::makeMenu(long tag, int bank, int subBank) {
  // The tag must have a toolbar row, since the lookup's result is dereferenced at once.
  const EditorLayout::ToolbarRow& row = *EditorLayout::findToolbarRow(static_cast<int>(tag));
  auto* menu = new COptionMenu(CRect(row.left, row.top, row.right, row.bottom), listener_, tag,
                               BitmapManager::getBitmap(row.bitmap), BitmapManager::getBitmap(row.pressedBitmap),
                               row.styleBits);
  if (*row.tooltip != '\0') menu->setTooltipText(row.tooltip);
  // The record has to carry the bank and sub-bank from the start: a reported choice brings only
  // the menu and an entry number.
  MenuRecord& record = records_[menu];
  record.bank = bank;
  record.subBank = subBank;
  return menu;
}

void ToolbarPresetMenus::addEntry(COptionMenu* menu, const std::string& title, Choice choice) {
  menu->addEntry(title.c_str());
  // One choice per entry, separators included, keeps the vector's index equal to the entry number
  // that valueChanged reads.
  records_[menu].choices.push_back(choice);
}

void ToolbarPresetMenus::addSubMenu(COptionMenu* menu, COptionMenu* child, const std::string& title) {
  menu->addEntry(child, title.c_str());
  records_[menu].choices.push_back(Choice::None);
}

// Preset entries go in before everything else, so preset k sits at entry k in both menus.
// savePresetMenu may be null only when writable is false.
void ToolbarPresetMenus::buildPresetMenus(int bank, int subBank, bool writable, COptionMenu* presetMenu,
                                          COptionMenu* savePresetMenu) {
  const int presets = std::max(0, instrument_->GetNbrInstrument(bank, subBank));
  const bool current = bank == currentBank_ && subBank == currentSubBank_;
  std::string currentName;
  for (int k = 0; k < presets; ++k) {
    const std::string name = presetName(bank, subBank, k);
    addEntry(presetMenu, name, Choice::LoadPreset);
    if (savePresetMenu != nullptr) addEntry(savePresetMenu, name, Choice::SaveOntoPreset);
    if (current && k == currentPreset_) currentName = name;
  }
  records_[presetMenu].itemCount = presets;
  if (!writable) return;
  addEntry(presetMenu, kSeparator, Choice::None);
  addEntry(presetMenu, kNewPresetEntry, Choice::NewPreset);
  // Deletion is offered only while another preset remains in the sub-bank, so the last one cannot
  // be deleted from here.
  if (current && presets > 1) {
    addEntry(presetMenu, kSeparator, Choice::None);
    addEntry(presetMenu, quoted("Delete preset ", currentName), Choice::DeletePreset);
  }
  records_[savePresetMenu].itemCount = presets;
  addEntry(savePresetMenu, kSeparator, Choice::None);
  addEntry(savePresetMenu, kNewPresetEntry, Choice::SaveNewPreset);
}

void ToolbarPresetMenus::buildSubBankMenus(int bank, bool writable, COptionMenu* subBankMenu,
                                           COptionMenu* saveSubBankMenu) {
  const int subBanks = std::max(0, instrument_->GetNbrBanque(bank));
  const bool current = bank == currentBank_;
  std::string currentName;
  for (int j = 0; j < subBanks; ++j) {
    COptionMenu* presetMenu = makeMenu(kPresetMenuTag, bank, j);
    COptionMenu* savePresetMenu = writable ? makeMenu(kSavePresetMenuTag, bank, j) : nullptr;
    buildPresetMenus(bank, j, writable, presetMenu, savePresetMenu);
    const std::string name = subBankName(bank, j);
    addSubMenu(subBankMenu, presetMenu, name);
    if (savePresetMenu != nullptr) addSubMenu(saveSubBankMenu, savePresetMenu, name);
    if (current && j == currentSubBank_) {
      currentName = name;
      // Set only inside the current bank; if the selection matches no listed sub-bank, presetMenu_
      // stays null and no preset view is shown.
      presetMenu_ = presetMenu;
    }
  }
  records_[subBankMenu].itemCount = subBanks;
  if (!writable) return;
  addEntry(subBankMenu, kSeparator, Choice::None);
  addEntry(subBankMenu, kNewSubBankEntry, Choice::NewSubBank);
  if (current && subBanks > 1) {
    addEntry(subBankMenu, kSeparator, Choice::None);
    addEntry(subBankMenu, quoted("Delete sub bank ", currentName), Choice::DeleteSubBank);
  }
  // Saving to a new sub-bank later uses this count as the index just past the last one.
  records_[saveSubBankMenu].itemCount = subBanks;
  addEntry(saveSubBankMenu, kSeparator, Choice::None);
  addEntry(saveSubBankMenu, kNewSubBankEntry, Choice::SaveNewSubBank);
}

void ToolbarPresetMenus::buildMenuBanks() {
  dropMenus();
  bankMenu_ = makeMenu(kBankMenuTag);
  saveAsMenu_ = makeMenu(kSaveAsMenuTag);

  bankCount_ = std::max(0, instrument_->GetNbrFichier());
  leadingReadOnly_ = 0;
  while (leadingReadOnly_ < bankCount_ && !instrument_->IsBankWritable(leadingReadOnly_)) ++leadingReadOnly_;
  // Counts from the first writable bank up to, but without, the last bank: 5 banks with 2 leading
  // read-only ones give 5 - 2 - 1 = 2, banks 2 and 3.
  saveBankCount_ = leadingReadOnly_ >= bankCount_ ? 0 : bankCount_ - leadingReadOnly_ - 1;
  // The selection must be stored before the loop, because the nested builders compare against
  // these fields to find the current menus and the names for the delete entries.
  currentBank_ = instrument_->GetIndiceFichier();
  currentSubBank_ = instrument_->GetIndiceBanque();
  currentPreset_ = instrument_->GetIndiceInstrument();

  const int allBank = bankCount_ - 1;
  int writableBanks = 0;
  long currentBankEntry = -1;
  for (int i = 0; i < bankCount_; ++i) {
    const bool writable = instrument_->IsBankWritable(i);
    if (writable) ++writableBanks;
    COptionMenu* subBankMenu = makeMenu(kSubBankMenuTag, i);
    COptionMenu* saveSubBankMenu = writable ? makeMenu(kSaveSubBankMenuTag, i) : nullptr;
    buildSubBankMenus(i, writable, subBankMenu, saveSubBankMenu);
    // The writable banks stand apart from the factory banks before them and from "All" after them.
    if (i > 0 && (i == leadingReadOnly_ || i == allBank)) addEntry(bankMenu_, kSeparator, Choice::None);
    const std::string name = bankName(i);
    if (i == currentBank_) {
      // Separators shift the entries, so a bank's index is not its entry number: with 5 banks, 2
      // of them leading read-only, bank 2 is entry 3 and bank 4 is entry 6. The count is taken
      // after any separator and just before the bank is added.
      currentBankEntry = bankMenu_->getNbEntries();
      subBankMenu_ = subBankMenu;
    }
    addSubMenu(bankMenu_, subBankMenu, name);
    if (saveSubBankMenu != nullptr) addSubMenu(saveAsMenu_, saveSubBankMenu, name);
  }
  records_[bankMenu_].itemCount = bankCount_;
  records_[saveAsMenu_].itemCount = writableBanks;

  addEntry(bankMenu_, kSeparator, Choice::None);
  addEntry(bankMenu_, kNewBankEntry, Choice::NewBank);
  if (instrument_->IsBankWritable(currentBank_) && writableBanks >= 2) {
    addEntry(bankMenu_, kSeparator, Choice::None);
    addEntry(bankMenu_, quoted("Delete bank ", bankName(currentBank_)), Choice::DeleteBank);
  }
  addEntry(saveAsMenu_, kSeparator, Choice::None);
  addEntry(saveAsMenu_, kNewBankEntry, Choice::SaveNewBank);

  bankMenu_->checkEntryAlone(currentBankEntry);
  // Sub-banks and presets have no separator before them, so here the index serves as the entry
  // number.
  if (subBankMenu_ != nullptr) subBankMenu_->checkEntryAlone(currentSubBank_);
  if (presetMenu_ != nullptr) presetMenu_->checkEntryAlone(currentPreset_);
  for (COptionMenu* menu : {saveAsMenu_, bankMenu_, subBankMenu_, presetMenu_}) showAsView(menu);
}

void ToolbarPresetMenus::showAsView(COptionMenu* menu) {
  if (menu == nullptr) return;
  // The toolbar holds a reference of its own: the menu's owner (this object or a parent entry)
  // keeps the one it has.
  menu->remember();
  toolbar_->addView(menu);
}

void ToolbarPresetMenus::dropMenus() {
  // The views leave the toolbar before the two top menus are released, since releasing those may
  // also free the submenus shown as views.
  for (COptionMenu* menu : {saveAsMenu_, bankMenu_, subBankMenu_, presetMenu_}) {
    if (menu != nullptr && toolbar_->isChild(menu)) toolbar_->removeView(menu);
  }
  // The other menus belong to the entries that open them.
  if (saveAsMenu_ != nullptr) saveAsMenu_->forget();
  if (bankMenu_ != nullptr) bankMenu_->forget();
  saveAsMenu_ = bankMenu_ = subBankMenu_ = presetMenu_ = nullptr;
  // The keys are menu addresses, so they must not outlive the menus.
  records_.clear();
}

// Compares with the snapshot, which only buildMenuBanks writes; after a choice moves the selection
// this stays true until the next build.
bool ToolbarPresetMenus::selectionMoved() const {
  return instrument_->GetIndiceFichier() != currentBank_ || instrument_->GetIndiceBanque() != currentSubBank_ ||
         instrument_->GetIndiceInstrument() != currentPreset_;
}

// The save sub-bank and save preset tags give null: those menus exist once per bank or sub-bank,
// and none of them is a toolbar view.
COptionMenu* ToolbarPresetMenus::getMenu(int tag) const {
  switch (tag) {
    case kBankMenuTag:
      return bankMenu_;
    case kSubBankMenuTag:
      return subBankMenu_;
    case kPresetMenuTag:
      return presetMenu_;
    case kSaveAsMenuTag:
      return saveAsMenu_;
    default:
      return nullptr;
  }
}

// ---- choices ----

bool ToolbarPresetMenus::valueChanged(CControl* control, bool& rebuildRequested) {
  const auto found = records_.find(control);
  if (found == records_.end()) return false;
  // A copy: what the choice does may lead to a rebuild.
  const MenuRecord menu = found->second;
  const long entry = std::lround(control->getValue());
  // An entry number outside the list counts as None: the report is still claimed as ours, but
  // nothing is carried out.
  const bool listed = entry >= 0 && entry < static_cast<long>(menu.choices.size());
  const Choice choice = listed ? menu.choices[static_cast<size_t>(entry)] : Choice::None;
  rebuildRequested = carryOut(menu, choice, static_cast<int>(entry));
  return true;
}

// Results of the calls are not looked at, so true means only that something may have changed, even
// if the action failed.
bool ToolbarPresetMenus::carryOut(const MenuRecord& menu, Choice choice, int entry) {
  KorvanaInterface& facade = *instrument_;
  switch (choice) {
    case Choice::None:
      return false;
    case Choice::LoadPreset:
      if (menu.bank == facade.GetIndiceFichier() && menu.subBank == facade.GetIndiceBanque() &&
          entry == facade.GetIndiceInstrument()) {
        return false;
      }
      facade.SetIndicePreset(menu.bank, menu.subBank, entry);
      return true;
    case Choice::NewBank:
      facade.createBank();
      return true;
    case Choice::DeleteBank:
      facade.deleteBank(facade.GetIndiceFichier());
      return true;
    case Choice::NewSubBank:
      facade.createSubBank(menu.bank);
      return true;
    case Choice::DeleteSubBank:
      // A sub-bank menu's record names only its bank, so the sub-bank comes from the live
      // selection.
      facade.deleteSubbank(menu.bank, facade.GetIndiceBanque());
      return true;
    case Choice::NewPreset:
      facade.createPreset(menu.bank, menu.subBank);
      return true;
    case Choice::DeletePreset:
      facade.deletePreset(menu.bank, menu.subBank, facade.GetIndiceInstrument());
      return true;
    case Choice::SaveOntoPreset:
      facade.saveAs(menu.bank, menu.subBank, entry);
      return true;
    case Choice::SaveNewBank:
      // The bank count of the last build is the index just past the last bank, which stands for a
      // new one.
      facade.saveAs(bankCount_, 0, 0);
      return true;
    case Choice::SaveNewSubBank:
      facade.saveAs(menu.bank, menu.itemCount, 0);
      return true;
    case Choice::SaveNewPreset:
      // The entry number would not do here, as a separator comes first: with 12 presets the new
      // entry is number 13, while the new preset's index is 12.
      facade.saveAs(menu.bank, menu.subBank, menu.itemCount);
      return true;
  }
  return false;
}
