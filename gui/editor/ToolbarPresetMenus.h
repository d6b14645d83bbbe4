#pragma once
// The toolbar's cascading preset menus, built from the shared preset tree: the bank menu (256),
// whose entries open one sub-bank menu (257) per bank, whose entries open one preset menu (258) per
// sub-bank; and the save-as menu (5009), whose entries open one save sub-bank menu (5010) per
// writable bank, whose entries open one save preset menu (5011) per sub-bank. Besides the names,
// writable banks offer new entries and, at the current selection, delete entries; the current
// bank, sub-bank and preset are checked.
//
// Only four menus are views of the toolbar: the save-as menu, the bank menu, the current bank's
// sub-bank menu and the current sub-bank's preset menu; every other one lives as a submenu of its
// parent's entry. Every menu reports its choices to the toolbar's listener, which hands them to
// valueChanged: the menu that reports a choice says which bank and sub-bank it stands for, and its
// value says which entry was chosen.
//
// The menus are rebuilt whole from the tree (buildMenuBanks) whenever the tree or the selection
// changed, whoever changed it (selectionMoved). Names are kept as strings, as long as the
// instrument interface copies them. GUI thread only.

#include <map>
#include <string>
#include <vector>

class CControl;
class CControlListener;
class COptionMenu;
class CViewContainer;
class KorvanaInterface;

class ToolbarPresetMenus {
 public:
  static constexpr long kBankMenuTag = 256;
  static constexpr long kSubBankMenuTag = 257;
  static constexpr long kPresetMenuTag = 258;
  static constexpr long kSaveAsMenuTag = 5009;
  static constexpr long kSaveSubBankMenuTag = 5010;
  static constexpr long kSavePresetMenuTag = 5011;

  static constexpr const char* kSeparator = "-";
  static constexpr const char* kNewBankEntry = "New bank ...";
  static constexpr const char* kNewSubBankEntry = "New subbank ...";
  static constexpr const char* kNewPresetEntry = "New preset ...";

  // Builds nothing yet: buildMenuBanks makes the menus and adds them to `toolbar`.
  ToolbarPresetMenus(KorvanaInterface* instrument, CViewContainer* toolbar, CControlListener* listener);
  // Takes the menus out of the toolbar and lets them go.
  ~ToolbarPresetMenus();
  ToolbarPresetMenus(const ToolbarPresetMenus&) = delete;
  ToolbarPresetMenus& operator=(const ToolbarPresetMenus&) = delete;

  // Drops the menus of the last build and builds them again from the tree and the selection.
  void buildMenuBanks();
  // Carries out the choice reported by `control`; false when it is not one of these menus.
  // `rebuildRequested` tells whether the tree or the selection may have changed, so that the menus
  // must be built again (choosing the preset already current changes nothing).
  bool valueChanged(CControl* control, bool& rebuildRequested);
  // True when the instrument's selection is no longer the one the last build ticked.
  bool selectionMoved() const;
  // The menu view of that tag (256, 257, 258 or 5009) of the last build, null when there is none.
  COptionMenu* getMenu(int tag) const;

  // The counts of the last build: banks with the "All" bank, the read-only banks that lead the
  // list, and the banks from the first writable one up to the "All" bank.
  int bankCount() const { return bankCount_; }
  int leadingReadOnlyCount() const { return leadingReadOnly_; }
  int saveBankCount() const { return saveBankCount_; }

 private:
  // What an entry does when it is chosen. Preset entries come first in their menu, so a preset's
  // index is its entry's.
  enum class Choice {
    None,  // a separator or a submenu
    LoadPreset,
    NewBank,
    DeleteBank,
    NewSubBank,
    DeleteSubBank,
    NewPreset,
    DeletePreset,
    SaveOntoPreset,
    SaveNewBank,
    SaveNewSubBank,
    SaveNewPreset,
  };
  // What a menu stands for: its bank and sub-bank (-1 when it stands for none), the number of
  // sub-banks or presets it lists, and each entry's choice.
  struct MenuRecord {
    int bank = -1;
    int subBank = -1;
    int itemCount = 0;
    std::vector<Choice> choices;
  };

  // A new menu of that tag with the toolbar's pictures, style and tooltip, standing for the bank
  // and sub-bank given.
  COptionMenu* makeMenu(long tag, int bank = -1, int subBank = -1);
  void addEntry(COptionMenu* menu, const std::string& title, Choice choice);
  void addSubMenu(COptionMenu* menu, COptionMenu* child, const std::string& title);
  // The preset menu of (bank, subBank) and, for a writable bank, its save preset menu.
  void buildPresetMenus(int bank, int subBank, bool writable, COptionMenu* presetMenu, COptionMenu* savePresetMenu);
  void buildSubBankMenus(int bank, bool writable, COptionMenu* subBankMenu, COptionMenu* saveSubBankMenu);
  void showAsView(COptionMenu* menu);
  // Takes the views out of the toolbar and lets go of every menu of the last build.
  void dropMenus();
  // Carries the choice out; true when the tree or the selection may have changed.
  bool carryOut(const MenuRecord& menu, Choice choice, int entry);

  std::string bankName(int bank);
  std::string subBankName(int bank, int subBank);
  std::string presetName(int bank, int subBank, int preset);

  KorvanaInterface* instrument_;
  CViewContainer* toolbar_;
  CControlListener* listener_;

  COptionMenu* saveAsMenu_ = nullptr;
  COptionMenu* bankMenu_ = nullptr;
  COptionMenu* subBankMenu_ = nullptr;  // the current bank's, owned by its bank menu entry
  COptionMenu* presetMenu_ = nullptr;   // the current sub-bank's, owned by its sub-bank menu entry
  std::map<const CControl*, MenuRecord> records_;

  int bankCount_ = 0;
  int leadingReadOnly_ = 0;
  int saveBankCount_ = 0;
  // The selection the last build was made for.
  int currentBank_ = -1;
  int currentSubBank_ = -1;
  int currentPreset_ = -1;
};
