// The toolbar's preset menus on the real plug-in object and its instrument interface, over a small
// preset library in a temporary data folder, picked through their popups as the user picks them.
#include "gui/editor/ToolbarPresetMenus.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "gui/editor/KorvanaInterface.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CFrame.h"
#include "platform/gui/COptionMenu.h"
#include "platform/gui/CViewContainer.h"
#include "platform/gui/GuiLayer.h"
#include "platform/gui/KitInput.h"
#include "platform/gui/ScriptedUiService.h"
#include "plugin/PresetNavigation.h"
#include "presets/Parametres.h"
#include "presets/PresetTree.h"
#include "tests/plugin/CKorvanavTestHost.h"
#include "tests/presets/PresetTestFolder.h"

namespace toolbar_preset_menus_test {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

constexpr int kVolume = ParamId::VOLUME_GENERAL;
constexpr float kEdited = 0.7f;

// What the toolbar does with its controls' changes: the menus' go to the menu model.
class ToolbarStandIn : public CControlListener {
 public:
  void valueChanged(CControl* control) override {
    bool rebuild = false;
    if (menus->valueChanged(control, rebuild)) reports.push_back({control->getTag(), rebuild});
  }
  struct Report {
    long tag;
    bool rebuild;
  };
  ToolbarPresetMenus* menus = nullptr;
  std::vector<Report> reports;
};

class ToolbarPresetMenusFixture {
 protected:
  ToolbarPresetMenusFixture() { CKorvanavTestHost::current = &host; }
  ~ToolbarPresetMenusFixture() {
    menus.reset();
    if (frame != nullptr) frame->forget();
    facade.reset();
    if (plugin != nullptr) GuiLayer::giveBackMessageThread();
    plugin.reset();
    CKorvanavTestHost::current = nullptr;
  }

  static std::string volume(float value) { return "VOLUME_GENERAL " + std::to_string(value) + "\n"; }

  // Two factory banks, then the user banks Lib (Pads: P; Sub: A, B), Mine (Keys: M) and Zed
  // (Leads: Z), in that folder order.
  void layOutLibrary() {
    folder.bank(0, "Alpha", true);
    folder.subBank(0, 0, "Keys");
    folder.preset(0, 0, 0, "C", volume(0.3f));
    folder.preset(0, 0, 1, "E", volume(0.3f));
    folder.bank(1, "Beta", true);
    folder.subBank(1, 0, "Bass");
    folder.preset(1, 0, 0, "D", volume(0.35f));
    folder.bank(2, "Lib");
    folder.subBank(2, 0, "Pads");
    folder.preset(2, 0, 0, "P", volume(0.9f));
    folder.subBank(2, 1, "Sub");
    folder.preset(2, 1, 0, "A", volume(0.2f));
    folder.preset(2, 1, 1, "B", volume(0.5f));
    folder.bank(3, "Mine");
    folder.subBank(3, 0, "Keys");
    folder.preset(3, 0, 0, "M", volume(0.4f));
    folder.bank(4, "Zed");
    folder.subBank(4, 0, "Leads");
    folder.preset(4, 0, 0, "Z", volume(0.6f));
  }

  // The plug-in over the library, its instrument interface, and a toolbar in a frame holding the
  // menus, built.
  void open() {
    plugin = std::make_unique<CKorvanav>(&CKorvanavTestHost::callback, kInstrumentIdentity);
    plugin->resume();
    // As an editor opened by the host does, so that menus pop up on this thread.
    GuiLayer::takeMessageThread();
    facade = std::make_unique<KorvanaInterface>(plugin.get());
    frame = new CFrame(CRect(0, 0, 920, 527), nullptr, nullptr);
    toolbar = new CViewContainer(CRect(0, 0, 920, 27), frame);
    frame->addView(toolbar);
    menus = std::make_unique<ToolbarPresetMenus>(facade.get(), toolbar, &standIn);
    standIn.menus = menus.get();
    menus->buildMenuBanks();
  }

  int bank(const std::string& name) {
    for (int i = 0; i < facade->GetNbrFichier(); ++i) {
      if (nameOf(i) == name) return i;
    }
    ADD_FAILURE() << "no bank " << name;
    return -1;
  }
  int subBank(int bankIndex, const std::string& name) {
    char text[PresetNavigation::kNameSize];
    for (int j = 0; j < facade->GetNbrBanque(bankIndex); ++j) {
      facade->GetNomBanque(text, j, bankIndex);
      if (name == text) return j;
    }
    ADD_FAILURE() << "no sub-bank " << name;
    return -1;
  }
  int preset(int bankIndex, int subBankIndex, const std::string& name) {
    char text[PresetNavigation::kNameSize];
    for (int k = 0; k < facade->GetNbrInstrument(bankIndex, subBankIndex); ++k) {
      facade->GetNomInstrument(text, k, bankIndex, subBankIndex);
      if (name == text) return k;
    }
    ADD_FAILURE() << "no preset " << name;
    return -1;
  }
  std::string nameOf(int bankIndex) {
    char text[PresetNavigation::kNameSize];
    facade->GetNomFichier(text, bankIndex);
    return text;
  }
  // Loads the preset of those names and builds the menus again, as the toolbar's idle does.
  void select(const std::string& bankName, const std::string& subBankName, const std::string& presetName) {
    const int i = bank(bankName);
    const int j = subBank(i, subBankName);
    facade->SetIndicePreset(i, j, preset(i, j, presetName));
    menus->buildMenuBanks();
  }
  // The volume stored in the preset of those names.
  float storedVolume(const std::string& bankName, const std::string& subBankName, const std::string& presetName) {
    select(bankName, subBankName, presetName);
    return plugin->getParameter(kVolume);
  }
  std::string selection() {
    char names[3][PresetNavigation::kNameSize];
    facade->GetNouveauxNoms(names[0], names[1], names[2]);
    return std::string(names[0]) + "/" + names[1] + "/" + names[2];
  }

  std::set<std::string> library() const { return folder.presetNames(); }

  void click(const COptionMenu* menu) {
    const CRect& size = menu->getViewSize();
    CPoint point((size.left + size.right) / 2, (size.top + size.bottom) / 2);
    frame->onMouseDown(point, kLButton);
    frame->onMouseUp(point, kLButton);
  }
  // Picks the entries of those titles, from the menu view of that tag down its submenus; the menus
  // are built again when the choice asks for it, as the toolbar's next idle does.
  void pick(int tag, const Lines& titles) {
    const size_t reported = standIn.reports.size();
    ui.answerMenu(titles);
    click(menus->getMenu(tag));
    EXPECT_TRUE(ui.takeFailures().empty());
    if (standIn.reports.size() > reported && standIn.reports.back().rebuild) menus->buildMenuBanks();
  }
  // The entries of the menu view of that tag, or of its submenu reached through `path`, as its
  // popup shows them: "---" for a separator, " [x]" after a checked entry, " >" after a submenu.
  Lines shown(int tag, const Lines& path = {}) {
    ui.answerMenuCancel();
    click(menus->getMenu(tag));
    const std::vector<UiService::MenuItem>* items = &ui.lastMenu()->menu.items;
    for (const std::string& title : path) {
      const std::vector<UiService::MenuItem>* next = nullptr;
      for (const UiService::MenuItem& item : *items) {
        if (item.title == title && item.isSubmenu) next = &item.submenu;
      }
      if (next == nullptr) {
        ADD_FAILURE() << "no submenu " << title;
        return {};
      }
      items = next;
    }
    Lines lines;
    for (const UiService::MenuItem& item : *items) {
      lines.push_back(item.separator ? "---"
                                     : item.title + (item.checked ? " [x]" : "") + (item.isSubmenu ? " >" : ""));
    }
    return lines;
  }

  PresetTestFolder folder;
  CKorvanavTestHost host;
  ScriptedUiService ui;
  UiService::Installed installed{ui};
  std::unique_ptr<CKorvanav> plugin;
  std::unique_ptr<KorvanaInterface> facade;
  CFrame* frame = nullptr;
  CViewContainer* toolbar = nullptr;
  ToolbarStandIn standIn;
  std::unique_ptr<ToolbarPresetMenus> menus;
};

class ToolbarPresetMenusTest : public ToolbarPresetMenusFixture, public ::testing::Test {};

TEST_F(ToolbarPresetMenusTest, TheFourViewsSitInTheToolbarInOrderWithTheirPicturesAndStyles) {
  layOutLibrary();
  open();
  select("Lib", "Sub", "A");
  struct Expected {
    int tag;
    CRect rect;
    long bitmap;
    long style;
  };
  const Expected expected[] = {
      {5009, CRect(37, 1, 68, 23), 130, kNoTextStyle},
      {256, CRect(80, 3, 90, 20), 132, kMultipleCheckStyle | kNoTextStyle},
      {257, CRect(181, 3, 191, 20), 135, kMultipleCheckStyle | kNoTextStyle},
      {258, CRect(282, 3, 292, 20), 137, kMultipleCheckStyle | kNoTextStyle},
  };
  // Built twice: the second build's views replace the first's.
  menus->buildMenuBanks();
  ASSERT_EQ(toolbar->getNbViews(), 4);
  for (int v = 0; v < 4; ++v) {
    const Expected& e = expected[v];
    SCOPED_TRACE(e.tag);
    COptionMenu* menu = menus->getMenu(e.tag);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(toolbar->getView(v), menu);
    EXPECT_EQ(menu->getTag(), e.tag);
    EXPECT_EQ(menu->getViewSize(), e.rect);
    ASSERT_NE(menu->getBackground(), nullptr);
    EXPECT_EQ(menu->getBackground()->getResourceId(), e.bitmap);
    EXPECT_EQ(menu->getStyle(), e.style);
    EXPECT_EQ(menu->getListener(), &standIn);
  }
  EXPECT_EQ(menus->getMenu(5009)->getTooltipText(), "Save As...");
  EXPECT_EQ(menus->getMenu(5010), nullptr);
  // The views are the current bank's sub-bank menu and the current sub-bank's preset menu.
  EXPECT_EQ(menus->getMenu(256)->getSubMenu(3), menus->getMenu(257));
  EXPECT_EQ(menus->getMenu(257)->getSubMenu(1), menus->getMenu(258));
  // The save menus inside the save-as menu: tags, pictures, no check marks.
  COptionMenu* saveSubBanks = menus->getMenu(5009)->getSubMenu(0);
  ASSERT_NE(saveSubBanks, nullptr);
  EXPECT_EQ(saveSubBanks->getTag(), 5010);
  EXPECT_EQ(saveSubBanks->getStyle(), kNoTextStyle);
  EXPECT_EQ(saveSubBanks->getSubMenu(0)->getTag(), 5011);
  EXPECT_EQ(saveSubBanks->getSubMenu(0)->getBackground()->getResourceId(), 137);

  menus.reset();
  EXPECT_EQ(toolbar->getNbViews(), 0);
}

TEST_F(ToolbarPresetMenusTest, TheBankMenuSetsFactoryUserAndAllBanksApartAndOffersTheCurrentUserBanksDeletion) {
  layOutLibrary();
  open();
  select("Lib", "Sub", "A");
  EXPECT_EQ(menus->bankCount(), 6);
  EXPECT_EQ(menus->leadingReadOnlyCount(), 2);
  EXPECT_EQ(menus->saveBankCount(), 3);
  EXPECT_EQ(shown(256), (Lines{"Alpha >", "Beta >", "---", "Lib [x] >", "Mine >", "Zed >", "---", "All >", "---",
                               "New bank ...", "---", "Delete bank \"Lib\""}));
  EXPECT_EQ(shown(5009), (Lines{"Lib >", "Mine >", "Zed >", "---", "New bank ..."}));

  // A factory bank or "All" current: nothing to delete.
  select("Alpha", "Keys", "C");
  EXPECT_EQ(shown(256), (Lines{"Alpha [x] >", "Beta >", "---", "Lib >", "Mine >", "Zed >", "---", "All >", "---",
                               "New bank ..."}));
  const int all = facade->GetNbrFichier() - 1;
  facade->SetIndicePreset(all, 0, 0);
  menus->buildMenuBanks();
  EXPECT_EQ(shown(256).back(), "New bank ...");
  EXPECT_EQ(shown(256)[7], "All [x] >");
}

TEST_F(ToolbarPresetMenusTest, SubBankAndPresetMenusOfferNewEntriesInWritableBanksAndDeletionAtTheSelection) {
  layOutLibrary();
  open();
  select("Lib", "Sub", "B");
  // The views: the current bank's sub-banks and the current sub-bank's presets, checked.
  EXPECT_EQ(shown(257), (Lines{"Pads >", "Sub [x] >", "---", "New subbank ...", "---", "Delete sub bank \"Sub\""}));
  EXPECT_EQ(shown(258), (Lines{"A", "B [x]", "---", "New preset ...", "---", "Delete preset \"B\""}));
  // Away from the selection: new entries only, and no check marks.
  EXPECT_EQ(shown(256, {"Lib", "Pads"}), (Lines{"P", "---", "New preset ..."}));
  EXPECT_EQ(shown(256, {"Mine"}), (Lines{"Keys >", "---", "New subbank ..."}));
  // The save menus: every writable place, and new entries.
  EXPECT_EQ(shown(5009, {"Lib"}), (Lines{"Pads >", "Sub >", "---", "New subbank ..."}));
  EXPECT_EQ(shown(5009, {"Lib", "Sub"}), (Lines{"A", "B", "---", "New preset ..."}));

  // A sub-bank of one preset in a bank of one sub-bank: nothing to delete.
  select("Mine", "Keys", "M");
  EXPECT_EQ(shown(257), (Lines{"Keys [x] >", "---", "New subbank ..."}));
  EXPECT_EQ(shown(258), (Lines{"M [x]", "---", "New preset ..."}));

  // Factory banks list their presets only, even at the selection.
  select("Alpha", "Keys", "E");
  EXPECT_EQ(shown(257), (Lines{"Keys [x] >"}));
  EXPECT_EQ(shown(258), (Lines{"C", "E [x]"}));
}

TEST_F(ToolbarPresetMenusTest, TheAllBankListsEverySubBankAndPresetWithoutNewOrDeleteEntries) {
  layOutLibrary();
  open();
  const int all = facade->GetNbrFichier() - 1;
  const int keys = subBank(all, "Keys");
  facade->SetIndicePreset(all, keys, 1);
  menus->buildMenuBanks();
  // "Keys" gathers the factory bank's and Mine's.
  EXPECT_EQ(shown(258), (Lines{"C", "E [x]", "M"}));
  EXPECT_EQ(shown(257), (Lines{"Keys [x] >", "Bass >", "Pads >", "Sub >", "Leads >"}));
  EXPECT_EQ(shown(256, {"All", "Sub"}), (Lines{"A", "B"}));
}

TEST_F(ToolbarPresetMenusTest, OneWritableBankOffersNoBankDeletion) {
  folder.bank(0, "Alpha", true);
  folder.subBank(0, 0, "Keys");
  folder.preset(0, 0, 0, "C", volume(0.3f));
  folder.bank(1, "Lib");
  folder.subBank(1, 0, "Sub");
  folder.preset(1, 0, 0, "A", volume(0.2f));
  folder.preset(1, 0, 1, "B", volume(0.2f));
  open();
  select("Lib", "Sub", "A");
  EXPECT_EQ(shown(256), (Lines{"Alpha >", "---", "Lib [x] >", "---", "All >", "---", "New bank ..."}));
  EXPECT_EQ(menus->saveBankCount(), 1);
}

TEST_F(ToolbarPresetMenusTest, ChoosingTheCurrentPresetLoadsNothingAndAsksNoRebuild) {
  layOutLibrary();
  open();
  select("Lib", "Sub", "A");
  facade->setParameter(kVolume, kEdited);
  const auto before = library();

  pick(256, {"Lib", "Sub", "A"});
  pick(258, {"A"});
  ASSERT_EQ(standIn.reports.size(), 2u);
  for (const ToolbarStandIn::Report& report : standIn.reports) {
    EXPECT_EQ(report.tag, 258);
    EXPECT_FALSE(report.rebuild);
  }
  EXPECT_EQ(plugin->getParameter(kVolume), kEdited);
  EXPECT_EQ(library(), before);

  // Another preset of the same menu is loaded.
  pick(258, {"B"});
  EXPECT_TRUE(standIn.reports.back().rebuild);
  EXPECT_EQ(selection(), "Lib/Sub/B");
  EXPECT_EQ(plugin->getParameter(kVolume), 0.5f);
}

TEST_F(ToolbarPresetMenusTest, SeparatorsAndOtherControlsAreNotChoices) {
  layOutLibrary();
  open();
  select("Lib", "Sub", "A");
  COptionMenu* presets = menus->getMenu(258);
  bool rebuild = true;
  // The separator before "New preset ...".
  presets->setValue(2.0f);
  EXPECT_TRUE(menus->valueChanged(presets, rebuild));
  EXPECT_FALSE(rebuild);
  COptionMenu* stranger = new COptionMenu(CRect(0, 0, 10, 10), &standIn, 258);
  EXPECT_FALSE(menus->valueChanged(stranger, rebuild));
  stranger->forget();
  EXPECT_EQ(facade->GetNbrInstrument(bank("Lib"), subBank(bank("Lib"), "Sub")), 2);
}

TEST_F(ToolbarPresetMenusTest, AVeryLongBankNameIsShownAsTheTreeGivesItAndEveryChoiceStillWorks) {
  const std::string longName = "L" + std::string(199, 'o');
  folder.bank(0, longName);
  folder.subBank(0, 0, "Sub");
  folder.preset(0, 0, 0, "A", volume(0.2f));
  folder.preset(0, 0, 1, "B", volume(0.5f));
  folder.bank(1, "Mine");
  folder.subBank(1, 0, "Keys");
  folder.preset(1, 0, 0, "M", volume(0.4f));
  open();
  facade->SetIndicePreset(0, 0, 0);
  menus->buildMenuBanks();
  const std::string shownName = longName.substr(0, PresetTree::kNameBufferSize - 1);
  const Lines bankEntries = shown(256);
  ASSERT_FALSE(bankEntries.empty());
  EXPECT_EQ(bankEntries.front(), shownName + " [x] >");
  EXPECT_EQ(bankEntries.back(), "Delete bank \"" + shownName + "\"");
  EXPECT_EQ(shown(5009).front(), shownName + " >");

  pick(5009, {shownName, "Sub", "New preset ..."});
  pick(256, {shownName, "New subbank ..."});
  pick(256, {shownName, "Sub", "B"});
  EXPECT_EQ(facade->GetIndiceFichier(), 0);
  EXPECT_EQ(facade->GetIndiceBanque(), subBank(0, "Sub"));
  EXPECT_EQ(facade->GetIndiceInstrument(), preset(0, subBank(0, "Sub"), "B"));
  EXPECT_EQ(facade->GetNbrInstrument(0, subBank(0, "Sub")), 3);
  EXPECT_EQ(facade->GetNbrBanque(0), 2);
  EXPECT_EQ(standIn.reports.size(), 3u);
}

// ---- every choice, from Lib/Sub/A with its volume edited ----

struct ChoiceCase {
  const char* name;
  int tag;
  Lines path;
  std::set<std::string> added;    // presets on disk afterwards that were not there
  std::set<std::string> removed;  // presets gone from disk
  const char* selected;           // the selection afterwards, "" when it does not matter
  const char* holdsEdit;          // a preset that must now hold the edited programme, "" none
};

class ToolbarPresetChoiceTest : public ToolbarPresetMenusFixture, public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(ToolbarPresetChoiceTest, DoesWhatTheEntrySaysAndAsksForARebuild) {
  const ChoiceCase& c = GetParam();
  layOutLibrary();
  open();
  select("Lib", "Sub", "A");
  facade->setParameter(kVolume, kEdited);
  const auto before = library();

  pick(c.tag, c.path);
  ASSERT_EQ(standIn.reports.size(), 1u);
  EXPECT_TRUE(standIn.reports[0].rebuild);

  const auto after = library();
  std::set<std::string> added;
  std::set<std::string> removed;
  for (const std::string& p : after) {
    if (before.count(p) == 0) added.insert(p);
  }
  for (const std::string& p : before) {
    if (after.count(p) == 0) removed.insert(p);
  }
  EXPECT_EQ(added, c.added);
  EXPECT_EQ(removed, c.removed);
  if (*c.selected != '\0') {
    EXPECT_EQ(selection(), c.selected);
  }
  if (*c.holdsEdit != '\0') {
    // The programme keeps its edits, and the target holds them on disk.
    EXPECT_EQ(plugin->getParameter(kVolume), kEdited);
    const std::string target = c.holdsEdit;
    const size_t first = target.find('/');
    const size_t second = target.find('/', first + 1);
    EXPECT_EQ(storedVolume(target.substr(0, first), target.substr(first + 1, second - first - 1),
                           target.substr(second + 1)),
              kEdited);
  }
}

// What the tree makes of a new bank, sub-bank or preset (the library names them itself).
constexpr const char* kMadeBank = "Default0/Default0/Default0";
constexpr const char* kMadeInLib = "Lib/Default0/Default0";
constexpr const char* kMadeInMine = "Mine/Default0/Default0";
constexpr const char* kMadeInSub = "Lib/Sub/Default0";
constexpr const char* kMadeInLeads = "Zed/Leads/Default0";

const ChoiceCase kChoices[] = {
    {"NewBank", 256, {"New bank ..."}, {kMadeBank}, {}, kMadeBank, kMadeBank},
    {"DeleteBank", 256, {"Delete bank \"Lib\""}, {}, {"Lib/Pads/P", "Lib/Sub/A", "Lib/Sub/B"}, "", ""},
    {"NewSubBank", 257, {"New subbank ..."}, {kMadeInLib}, {}, kMadeInLib, kMadeInLib},
    {"NewSubBankInAnotherBank", 256, {"Mine", "New subbank ..."}, {kMadeInMine}, {}, kMadeInMine, kMadeInMine},
    {"DeleteSubBank", 257, {"Delete sub bank \"Sub\""}, {}, {"Lib/Sub/A", "Lib/Sub/B"}, "Lib/Pads/P", ""},
    {"NewPreset", 258, {"New preset ..."}, {kMadeInSub}, {}, kMadeInSub, kMadeInSub},
    {"NewPresetInAnotherSubBank", 256, {"Zed", "Leads", "New preset ..."}, {kMadeInLeads}, {}, kMadeInLeads,
     kMadeInLeads},
    {"DeletePreset", 258, {"Delete preset \"A\""}, {}, {"Lib/Sub/A"}, "Lib/Sub/B", ""},
    {"LoadAnotherBanksPreset", 256, {"Mine", "Keys", "M"}, {}, {}, "Mine/Keys/M", ""},
    {"SaveAsNewBank", 5009, {"New bank ..."}, {kMadeBank}, {}, kMadeBank, kMadeBank},
    {"SaveAsNewSubBank", 5009, {"Mine", "New subbank ..."}, {kMadeInMine}, {}, kMadeInMine, kMadeInMine},
    {"SaveAsNewPreset", 5009, {"Zed", "Leads", "New preset ..."}, {kMadeInLeads}, {}, kMadeInLeads, kMadeInLeads},
    {"SaveOntoAnotherPreset", 5009, {"Lib", "Pads", "P"}, {}, {}, "Lib/Pads/P", "Lib/Pads/P"},
    {"SaveOntoItself", 5009, {"Lib", "Sub", "A"}, {}, {}, "Lib/Sub/A", "Lib/Sub/A"},
};

INSTANTIATE_TEST_SUITE_P(Entries, ToolbarPresetChoiceTest, ::testing::ValuesIn(kChoices),
                         [](const ::testing::TestParamInfo<ChoiceCase>& entry) {
                           return std::string(entry.param.name);
                         });

}  // namespace toolbar_preset_menus_test
