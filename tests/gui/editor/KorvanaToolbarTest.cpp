// The toolbar strip of the real plug-in's editor, opened offscreen over a small preset library in a
// temporary data folder: clicked, typed into and picked from as the user does, with a scripted UI
// service answering every box and menu and a stopped clock.
#include "gui/editor/KorvanaToolbar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <thread>
#include <string>
#include <vector>

#include "controlmaps/ControlMapClient.h"
#include "gui/editor/KorvanaInterface.h"
#include "gui/editor/KorvanavEditor.h"
#include "gui/editor/ToolbarPresetMenus.h"
#include "gui/editor/layout/EditorLayout.h"
#include "gui/toolkit/ToolbarTextEdit.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CFrame.h"
#include "platform/gui/CKickButton.h"
#include "platform/gui/CMovieBitmap.h"
#include "platform/gui/COnOffButton.h"
#include "platform/gui/COptionMenu.h"
#include "platform/gui/KitClock.h"
#include "platform/gui/ScriptedUiService.h"
#include "plugin/PresetNavigation.h"
#include "presets/DiskSteps.h"
#include "presets/Parametres.h"
#include "tests/plugin/CKorvanavTestHost.h"
#include "tests/presets/PresetTestFolder.h"

namespace korvana_toolbar_test {

namespace fs = std::filesystem;
namespace L = EditorLayout;
using Lines = std::vector<std::string>;
using T = KorvanaToolbar;

constexpr int kVolume = ParamId::VOLUME_GENERAL;

std::string volume(float value) { return "VOLUME_GENERAL " + std::to_string(value) + "\n"; }

class KorvanaToolbarFixture : public CKorvanavFixture {
 protected:
  void TearDown() override {
    if (editor != nullptr) {
      editor->close();
      editor->hostDidClose();
    }
    CKorvanavFixture::TearDown();
  }

  // A factory bank (Alpha: Keys: C, E), then the user banks Lib (Pads: P; Sub: A, B) and Mine
  // (Keys: M); `libName` names Lib's folder.
  void layOutLibrary(const std::string& libName = "Lib") {
    folder.bank(0, "Alpha", true);
    folder.subBank(0, 0, "Keys");
    folder.preset(0, 0, 0, "C", volume(0.3f));
    folder.preset(0, 0, 1, "E", volume(0.3f));
    folder.bank(1, libName);
    folder.subBank(1, 0, "Pads");
    folder.preset(1, 0, 0, "P", volume(0.9f));
    folder.subBank(1, 1, "Sub");
    folder.preset(1, 1, 0, "A", volume(0.2f));
    folder.preset(1, 1, 1, "B", volume(0.5f));
    folder.bank(2, "Mine");
    folder.subBank(2, 0, "Keys");
    folder.preset(2, 0, 0, "M", volume(0.4f));
  }

  void open() {
    create();
    editor = plugin->getKorEditor();
    editor->hostWillOpen();
    ASSERT_TRUE(editor->open(nullptr));
    toolbar = editor->getToolbar();
    ASSERT_NE(toolbar, nullptr);
    facade = editor->getInstrumentInterface();
    frame = editor->getFrame();
    pass();
  }

  // One idle of the editor, a work pass later than the last.
  void pass() {
    clock.advance(100);
    editor->idle();
  }

  // Loads the preset of those names (the first bank of that name, the first sub-bank and preset
  // of theirs) and lets the toolbar catch up.
  void select(const std::string& bankName, const std::string& subBankName, const std::string& presetName) {
    char text[PresetNavigation::kNameSize];
    std::string banks;
    for (int i = 0; i < facade->GetNbrFichier(); ++i) {
      facade->GetNomFichier(text, i);
      banks += std::string(" ") + text;
      if (bankName != text) continue;
      for (int j = 0; j < facade->GetNbrBanque(i); ++j) {
        facade->GetNomBanque(text, j, i);
        if (subBankName != text) continue;
        for (int k = 0; k < facade->GetNbrInstrument(i, j); ++k) {
          facade->GetNomInstrument(text, k, i, j);
          if (presetName != text) continue;
          facade->SetIndicePreset(i, j, k);
          pass();
          return;
        }
      }
    }
    FAIL() << "no preset " << bankName << "/" << subBankName << "/" << presetName << " in banks" << banks;
  }

  CControl* control(long tag) {
    CControl* found = toolbar->findControl(tag);
    EXPECT_NE(found, nullptr) << "no control " << tag;
    return found;
  }
  void press(CControl* target) {
    const CRect& size = target->getViewSize();
    CPoint point((size.left + size.right) / 2, (size.top + size.bottom) / 2);
    frame->onMouseDown(point, kLButton);
    frame->onMouseUp(point, kLButton);
  }
  void click(long tag) { press(control(tag)); }
  void pick(long tag, const Lines& titles) {
    ui.answerMenu(titles);
    click(tag);
    EXPECT_TRUE(ui.takeFailures().empty());
  }
  // The entries of the popup of that menu control: "---" for a separator, " [x]" after a check.
  Lines shown(long tag) {
    ui.answerMenuCancel();
    click(tag);
    Lines lines;
    for (const UiService::MenuItem& item : ui.lastMenu()->menu.items) {
      lines.push_back(item.separator ? "---" : item.title + (item.checked ? " [x]" : ""));
    }
    return lines;
  }
  bool key(unsigned char virt, VstInt32 character = 0) {
    VstKeyCode code{character, virt, 0};
    return editor->onKeyDown(code);
  }
  // Clicks a name field, types the text over its selected contents and ends with Return, all
  // through the editor's key path; then an idle.
  void type(long tag, const std::string& text) {
    click(tag);
    EXPECT_TRUE(toolbar->isEditingName());
    key(kVirtBackspace);
    for (char c : text) key(0, c);
    key(kVirtReturn);
    EXPECT_FALSE(toolbar->isEditingName());
    pass();
  }
  Lines boxes() const {
    Lines lines;
    for (const ScriptedUiService::Record& record : ui.records()) {
      if (record.kind == "box") lines.push_back(record.title + ": " + record.message);
    }
    return lines;
  }
  std::vector<std::string> names() const {
    return {toolbar->shownName(T::kBankNameTag), toolbar->shownName(T::kSubBankNameTag),
            toolbar->shownName(T::kPresetNameTag)};
  }

  std::set<std::string> onDisk() const { return folder.presetNames(); }

  PresetTestFolder folder;
  ScriptedUiService ui;
  UiService::Installed installed{ui};
  KitClock::Manual clock{1000000};
  KorvanavEditor* editor = nullptr;
  KorvanaToolbar* toolbar = nullptr;
  KorvanaInterface* facade = nullptr;
  CFrame* frame = nullptr;
};

class KorvanaToolbarTest : public KorvanaToolbarFixture {};

// Every row of the layout's toolbar table is a control of its kind in the strip, in table order,
// with its rectangle, picture, tooltip and, for texts, the small font in the rows' colour; the
// preset menus and learn controls sit in the strip too.
TEST_F(KorvanaToolbarTest, TheStripHoldsTheControlsOfTheLayoutRowsInOrder) {
  layOutLibrary();
  open();
  // The strip's own controls in the order they were added, the menus and learn controls apart.
  std::vector<long> strip;
  for (int v = 0; v < toolbar->getNbViews(); ++v) {
    auto* c = dynamic_cast<CControl*>(toolbar->getView(v));
    if (c == nullptr) continue;
    const auto rows = L::toolbarControls();
    if (std::any_of(rows.begin(), rows.end(), [&](const L::ToolbarRow& row) { return row.tag == c->getTag(); }))
      strip.push_back(c->getTag());
  }
  std::vector<long> expectedOrder;
  for (const L::ToolbarRow& row : L::toolbarControls()) expectedOrder.push_back(row.tag);
  EXPECT_EQ(strip, expectedOrder);

  for (const L::ToolbarRow& row : L::toolbarControls()) {
    SCOPED_TRACE(row.tag);
    CControl* c = control(row.tag);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->getViewSize(), CRect(row.left, row.top, row.right, row.bottom));
    EXPECT_EQ(c->getTooltipText(), row.tooltip);
    EXPECT_EQ(c->getListener(), toolbar);
    ASSERT_NE(c->getBackground(), nullptr);
    EXPECT_EQ(c->getBackground()->getResourceId(), row.bitmap);
    switch (row.kind) {
      case L::ToolbarKind::KickButton: EXPECT_NE(dynamic_cast<CKickButton*>(c), nullptr); break;
      case L::ToolbarKind::MovieBitmap: EXPECT_NE(dynamic_cast<CMovieBitmap*>(c), nullptr); break;
      case L::ToolbarKind::OnOffButton: EXPECT_NE(dynamic_cast<COnOffButton*>(c), nullptr); break;
      case L::ToolbarKind::TextEdit: {
        auto* field = dynamic_cast<ToolbarTextEdit*>(c);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->getFont(), kNormalFontSmall);
        EXPECT_EQ(field->getFontColor(), MakeCColor(0, 255, 0, 255));
        break;
      }
      case L::ToolbarKind::OptionMenu: {
        auto* menu = dynamic_cast<COptionMenu*>(c);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->getStyle(), row.styleBits);
        ASSERT_EQ(menu->getNbEntries(), static_cast<long>(row.entries.size()));
        for (size_t e = 0; e < row.entries.size(); ++e) EXPECT_EQ(menu->getEntry(static_cast<long>(e)), row.entries[e]);
        if (row.fontColour != 0) {
          EXPECT_EQ(menu->getFontColor(), MakeCColor(0, 255, 0, 255));
        }
        break;
      }
    }
  }
  for (long tag : {256L, 257L, 258L, 5009L, 99000L, 99001L}) EXPECT_NE(toolbar->findControl(tag), nullptr) << tag;
  EXPECT_EQ(toolbar->getViewSize(), CRect(0, 0, 920, 27));
  ASSERT_NE(toolbar->getBackground(), nullptr);
  EXPECT_EQ(toolbar->getBackground()->getResourceId(), 1000);
}

TEST_F(KorvanaToolbarTest, TheSmallMenusMapTheirEntriesToTheParameters) {
  layOutLibrary();
  open();
  auto* voices = static_cast<COptionMenu*>(control(T::kVoiceCountTag));
  auto* channels = static_cast<COptionMenu*>(control(T::kMidiChannelTag));

  pick(T::kVoiceCountTag, {"16"});
  EXPECT_EQ(plugin->getParameter(T::kVoiceCountTag), 15.0f);
  pick(T::kVoiceCountTag, {"3"});
  EXPECT_EQ(plugin->getParameter(T::kVoiceCountTag), 2.0f);
  // A count without an entry (10 voices) leaves the menu where it was.
  facade->setParameter(T::kVoiceCountTag, 9.0f);
  EXPECT_EQ(voices->getEntry(voices->getCurrentIndex()), "3");
  facade->setParameter(T::kVoiceCountTag, 31.0f);
  EXPECT_EQ(voices->getEntry(voices->getCurrentIndex()), "32");

  pick(T::kMidiChannelTag, {" 3"});
  EXPECT_EQ(plugin->getParameter(T::kMidiChannelTag), 3.0f);
  pick(T::kMidiChannelTag, {"All"});
  EXPECT_EQ(plugin->getParameter(T::kMidiChannelTag), 0.0f);
  facade->setParameter(T::kMidiChannelTag, 12.0f);
  EXPECT_EQ(channels->getEntry(channels->getCurrentIndex()), "12");
}

// The menus that choose a value check the entry of the current value alone, as the preset menus
// check theirs, whether the value was picked or came from elsewhere; a voice count that no entry
// stands for checks none.
TEST_F(KorvanaToolbarTest, TheValueMenusCheckTheCurrentValueAlone) {
  layOutLibrary();
  open();
  const struct {
    const char* name;
    std::function<void()> change;
    long tag;
    Lines checked;
  } cases[] = {
      {"channel as opened", [] {}, T::kMidiChannelTag, {"All"}},
      {"channel picked", [&] { pick(T::kMidiChannelTag, {" 3"}); }, T::kMidiChannelTag, {" 3"}},
      {"channel set", [&] { facade->setParameter(T::kMidiChannelTag, 12.0f); }, T::kMidiChannelTag, {"12"}},
      {"voices picked", [&] { pick(T::kVoiceCountTag, {"16"}); }, T::kVoiceCountTag, {"16"}},
      {"voices without an entry", [&] { facade->setParameter(T::kVoiceCountTag, 9.0f); }, T::kVoiceCountTag, {}},
      {"voices set", [&] { facade->setParameter(T::kVoiceCountTag, 31.0f); }, T::kVoiceCountTag, {"32"}},
      {"skin as opened", [] {}, T::kSkinTag, {"1"}},
      {"skin picked", [&] { pick(T::kSkinTag, {"3"}); }, T::kSkinTag, {"3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.change();
    Lines checked;
    for (const std::string& line : shown(c.tag)) {
      if (line.ends_with(" [x]")) checked.push_back(line.substr(0, line.size() - 4));
    }
    EXPECT_EQ(checked, c.checked);
  }
}

// A rename typed into a name field, with Lib/Sub/A current (Alpha/Keys/C for the factory case).
struct RenameCase {
  const char* name;
  long tag;
  std::string text;
  const char* box;                 // the box's message, "" none
  std::vector<std::string> shown;  // the three fields afterwards
  // The presets on disk whose path starts with `renamedFrom` start with `renamedTo` afterwards.
  std::string renamedFrom = {};
  std::string renamedTo = {};
  bool factory = false;
  bool edited = false;  // the programme edited before the rename
};

const std::string k31 = "Abcdefghij_klmnopqrst-uvwxyz012";
const std::string k32 = k31 + "3";

const RenameCase kRenames[] = {
    {"Factory", T::kPresetNameTag, "New", "You cannot rename factory presets", {"Alpha", "Keys", "C"}, "", "", true},
    {"Blanks", T::kPresetNameTag, "Pad (A+B) & co.1", "This name contains invalid characters", {"Lib", "Sub", "A"}},
    {"Slash", T::kPresetNameTag, "a/b", "This name contains invalid characters", {"Lib", "Sub", "A"}},
    {"Empty", T::kPresetNameTag, "", "This name contains invalid characters", {"Lib", "Sub", "A"}},
    {"Symbols", T::kPresetNameTag, "Pad(A+B)&co.1", "", {"Lib", "Sub", "Pad(A+B)&co.1"}, "Lib/Sub/A",
     "Lib/Sub/Pad(A+B)&co.1"},
    {"TooLong", T::kPresetNameTag, k32, "", {"Lib", "Sub", "A"}},
    {"Longest", T::kPresetNameTag, k31, "", {"Lib", "Sub", k31}, "Lib/Sub/A", "Lib/Sub/" + k31},
    {"SiblingPreset", T::kPresetNameTag, "B", "This name is already taken. Please choose another one.",
     {"Lib", "Sub", "A"}},
    {"SiblingSubBank", T::kSubBankNameTag, "Pads", "This name is already taken. Please choose another one.",
     {"Lib", "Sub", "A"}},
    {"OtherBank", T::kBankNameTag, "Mine", "This name is already taken. Please choose another one.",
     {"Lib", "Sub", "A"}},
    {"Bank", T::kBankNameTag, "Lib2", "", {"Lib2", "Sub", "A"}, "Lib/", "Lib2/"},
    {"SubBank", T::kSubBankNameTag, "Strings", "", {"Lib", "Strings", "A"}, "Lib/Sub/", "Lib/Strings/"},
    {"Unchanged", T::kPresetNameTag, "A", "", {"Lib", "Sub", "A"}},
    {"MarkTakenOff", T::kPresetNameTag, "A", "", {"Lib", "Sub", "* A"}, "", "", false, true},
};

class KorvanaToolbarRenameTest : public KorvanaToolbarFixture, public ::testing::WithParamInterface<RenameCase> {};

TEST_P(KorvanaToolbarRenameTest, ANameFieldRenamesOrSaysWhyNot) {
  const RenameCase& c = GetParam();
  layOutLibrary();
  open();
  if (c.factory) {
    select("Alpha", "Keys", "C");
  } else {
    select("Lib", "Sub", "A");
  }
  if (c.edited) {
    facade->setParameter(kVolume, 0.75f);
    pass();
  }
  const std::set<std::string> before = onDisk();

  type(c.tag, c.text);

  EXPECT_EQ(boxes(), c.box[0] == '\0' ? Lines{} : Lines{std::string("Unable to rename: ") + c.box});
  EXPECT_EQ(names(), c.shown);
  std::set<std::string> expected;
  for (const std::string& preset : before) {
    const bool renamed = !c.renamedFrom.empty() && preset.starts_with(c.renamedFrom);
    expected.insert(renamed ? c.renamedTo + preset.substr(c.renamedFrom.size()) : preset);
  }
  EXPECT_EQ(onDisk(), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, KorvanaToolbarRenameTest, ::testing::ValuesIn(kRenames),
                         [](const ::testing::TestParamInfo<RenameCase>& entry) {
                           return std::string(entry.param.name);
                         });

TEST_F(KorvanaToolbarTest, AnEditMarksThePresetUntilASaveOrAnotherPreset) {
  layOutLibrary();
  open();
  select("Lib", "Sub", "A");
  EXPECT_EQ(toolbar->shownName(T::kPresetNameTag), "A");

  facade->setParameter(kVolume, 0.75f);
  pass();
  EXPECT_EQ(toolbar->shownName(T::kPresetNameTag), "* A");
  click(T::kSaveTag);
  EXPECT_EQ(toolbar->shownName(T::kPresetNameTag), "A");
  EXPECT_FALSE(toolbar->isModified());

  facade->setParameter(kVolume, 0.6f);
  pass();
  EXPECT_EQ(toolbar->shownName(T::kPresetNameTag), "* A");
  click(T::kNextTag);
  pass();
  EXPECT_EQ(toolbar->shownName(T::kPresetNameTag), "B");

  // An edit and a load reported by another thread (automation, a MIDI program change).
  std::thread([this] { plugin->setParameterAutomated(kVolume, 0.1f); }).join();
  pass();
  EXPECT_EQ(toolbar->shownName(T::kPresetNameTag), "* B");
  std::thread([this] { editor->programChanged(); }).join();
  pass();
  EXPECT_EQ(toolbar->shownName(T::kPresetNameTag), "B");

  // A factory preset is not saved: the mark stays.
  select("Alpha", "Keys", "C");
  facade->setParameter(kVolume, 0.75f);
  pass();
  click(T::kSaveTag);
  EXPECT_EQ(toolbar->shownName(T::kPresetNameTag), "* C");
}

// Closing the window in the middle of a name's edit drops the edit: nothing renamed, no box.
TEST_F(KorvanaToolbarTest, AnEditCutShortByTheWindowClosingIsDropped) {
  layOutLibrary();
  open();
  select("Lib", "Sub", "A");
  const std::set<std::string> before = onDisk();
  click(T::kPresetNameTag);
  key(0, 'Q');
  editor->close();
  editor->hostDidClose();
  editor = nullptr;
  EXPECT_TRUE(ui.records().empty());
  EXPECT_EQ(onDisk(), before);
}

// Notes every 100 ms with idles every 33 ms keep the light on; it goes dark at the first idle more
// than 500 ms after the last activity.
TEST_F(KorvanaToolbarTest, TheMidiLightStaysOnWhileNotesComeAndGoesDarkHalfASecondAfter) {
  layOutLibrary();
  open();
  std::vector<VstMidiEvent> note{
      {kVstMidiType, sizeof(VstMidiEvent), 0, 0, 0, 0, {static_cast<char>(0x90), 60, 100, 0}, 0, 0, 0, 0}};
  int64_t now = clock.now();
  int64_t lastActivity = 0;
  int darkIdles = 0;
  for (int t = 0; t < 2000; t += 33, now += 33) {
    clock.set(now);
    if (t % 100 < 33) {
      sendEvents(note);
      lastActivity = now;
    }
    toolbar->idle();
    darkIdles += toolbar->isLedLit() ? 0 : 1;
  }
  EXPECT_EQ(darkIdles, 0);
  int64_t darkAt = 0;
  for (; darkAt == 0 && now < lastActivity + 1000; now += 33) {
    clock.set(now);
    toolbar->idle();
    if (!toolbar->isLedLit()) darkAt = now;
  }
  EXPECT_GT(darkAt - lastActivity, 500);
  EXPECT_LE(darkAt - lastActivity, 533);
  EXPECT_EQ(static_cast<CMovieBitmap*>(control(T::kLedTag))->getImageIndex(), 0);
}

// A hand-made name file gives a bank a 200-character name: the field shows its first 31, and
// renames and saves keep the whole name (the tree's listings give 127 characters of it).
TEST_F(KorvanaToolbarTest, ALongBankNameIsShownCutAndKeptWhole) {
  const std::string longName(200, 'L');
  const std::string listed = longName.substr(0, 127);
  layOutLibrary(longName);
  open();
  select(listed, "Sub", "A");
  EXPECT_EQ(names(), (Lines{std::string(31, 'L'), "Sub", "A"}));

  type(T::kPresetNameTag, "Q");
  EXPECT_TRUE(boxes().empty()) << (boxes().empty() ? "" : boxes()[0]);
  EXPECT_TRUE(onDisk().contains(longName + "/Sub/Q"));
  type(T::kSubBankNameTag, "Strings");
  EXPECT_TRUE(onDisk().contains(longName + "/Strings/Q"));

  const Lines banks = shown(ToolbarPresetMenus::kBankMenuTag);
  EXPECT_NE(std::find(banks.begin(), banks.end(), listed + " [x]"), banks.end());
  facade->setParameter(kVolume, 0.75f);
  pass();
  click(T::kSaveTag);
  pick(ToolbarPresetMenus::kSaveAsMenuTag, {listed, "Strings", "New preset ..."});
  pass();
  EXPECT_EQ(names()[0], std::string(31, 'L'));
  const std::set<std::string> presets = onDisk();
  EXPECT_EQ(std::count_if(presets.begin(), presets.end(),
                          [&](const std::string& p) { return p.starts_with(longName + "/Strings/"); }),
            3);
  // A typed name of that length is refused without a word.
  type(T::kBankNameTag, std::string(200, 'M'));
  EXPECT_TRUE(boxes().empty());
  EXPECT_EQ(names()[0], std::string(31, 'L'));
}

// A full disk: a rename or a save that cannot be written says why, the preset stays marked and
// the fields show the names on disk.
TEST_F(KorvanaToolbarTest, ARenameOrSaveThatCannotBeWrittenSaysWhyAndKeepsTheMark) {
  layOutLibrary();
  open();
  select("Lib", "Sub", "A");
  facade->setParameter(kVolume, 0.75f);
  pass();
  ASSERT_EQ(names(), (Lines{"Lib", "Sub", "* A"}));
  const std::set<std::string> before = onDisk();
  const std::string stored = folder.read(PresetTestFolder::presetPath(1, 1, 0) + "/Parametres");
  const std::string full = ": no space left on the device; free some space and try again.";

  DiskSteps::setHook([](DiskSteps::Kind) { return false; }, ENOSPC);
  type(T::kPresetNameTag, "Q");
  type(T::kSubBankNameTag, "Strings");
  click(T::kSaveTag);
  pass();
  DiskSteps::setHook(nullptr);
  EXPECT_EQ(boxes(), (Lines{"Unable to rename: The preset could not be renamed \"Q\"" + full,
                            "Unable to rename: The sub-bank could not be renamed \"Strings\"" + full,
                            "Unable to save: The preset \"A\" could not be saved" + full}));
  EXPECT_EQ(names(), (Lines{"Lib", "Sub", "* A"}));
  EXPECT_EQ(onDisk(), before);
  EXPECT_EQ(folder.read(PresetTestFolder::presetPath(1, 1, 0) + "/Parametres"), stored);

  click(T::kSaveTag);
  pass();
  EXPECT_EQ(names(), (Lines{"Lib", "Sub", "A"}));
  EXPECT_EQ(boxes().size(), 3u);
}

// A data folder that cannot be made leaves the library empty and the names blank: the first idle
// of the editor says why, once.
TEST_F(KorvanaToolbarTest, PresetsThatCannotBeReadAtTheStartAreExplained) {
  folder.write("file", "");
  const std::string unusable = (folder.root() / "file" / "data").string();
  setenv("KORVANAV2_DATA_DIR", unusable.c_str(), 1);
  open();
  pass();
  EXPECT_EQ(boxes(), (Lines{"Unable to read the presets: The presets in " + unusable +
                            " could not be read: a file stands where it or a folder above it should be."}));
  editor->close();
  ASSERT_TRUE(editor->open(nullptr));
  toolbar = editor->getToolbar();
  pass();
  EXPECT_EQ(boxes().size(), 1u);
}

// A name too wide for its field ends with an ellipsis there; the field keeps the whole name for an
// edit, its tooltip adds the whole name to its own text, and the menus list it whole. The tooltip
// of a name that shows whole is the field's own.
TEST_F(KorvanaToolbarTest, ANameTooWideForItsFieldEndsWithAnEllipsisAndIsReadWholeElsewhere) {
  layOutLibrary();
  folder.preset(2, 0, 1, "String_Ensemble", volume(0.5f));
  open();
  pick(ToolbarPresetMenus::kBankMenuTag, {"Mine", "Keys", "String_Ensemble"});
  pass();
  auto* field = static_cast<ToolbarTextEdit*>(control(T::kPresetNameTag));
  EXPECT_EQ(field->getText(), "String_Ensemble");
  const std::string shownWhole = field->shownText(field->getText());
  EXPECT_TRUE(shownWhole.ends_with("\u2026")) << shownWhole;
  EXPECT_TRUE(std::string("String_Ensemble").starts_with(shownWhole.substr(0, shownWhole.size() - 3)));
  EXPECT_EQ(field->getTooltipText(), "Current Preset: String_Ensemble");
  EXPECT_EQ(control(T::kSubBankNameTag)->getTooltipText(), "Current Sub-bank");
  const Lines presets = shown(ToolbarPresetMenus::kPresetMenuTag);
  EXPECT_NE(std::find(presets.begin(), presets.end(), "String_Ensemble [x]"), presets.end())
      << ::testing::PrintToString(presets);

  facade->setParameter(kVolume, 0.75f);
  pass();
  EXPECT_EQ(field->getText(), "* String_Ensemble");
  EXPECT_EQ(field->getTooltipText(), "Current Preset: String_Ensemble");
  select("Mine", "Keys", "M");
  EXPECT_EQ(field->shownText(field->getText()), "M");
  EXPECT_EQ(field->getTooltipText(), "Current Preset");
}

TEST_F(KorvanaToolbarTest, ThePageButtonsLightTheirPageAlone) {
  layOutLibrary();
  open();
  const struct {
    long tag;
    int page;
    std::vector<float> lit;
  } cases[] = {{274, 1, {0, 1, 0}}, {273, 0, {1, 0, 0}}, {275, 2, {0, 0, 1}}, {273, 0, {1, 0, 0}}, {276, 2, {0, 0, 1}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    click(c.tag);
    pass();
    EXPECT_EQ(editor->getPage(), c.page);
    EXPECT_EQ((std::vector<float>{control(273)->getValue(), control(274)->getValue(), control(275)->getValue()}),
              c.lit);
  }
  EXPECT_EQ(editor->getPreferredHeight(), 527 + 40);
}

TEST_F(KorvanaToolbarTest, TheSoundMapButtonShowsAndHidesTheBrowser) {
  layOutLibrary();
  open();
  click(T::kSoundMapTag);
  pass();
  ASSERT_NE(toolbar->getPresetBrowserWindow(), nullptr);
  EXPECT_TRUE(toolbar->getPresetBrowserWindow()->isVisible());
  EXPECT_EQ(control(T::kSoundMapTag)->getValue(), 1.0f);
  click(T::kSoundMapTag);
  pass();
  EXPECT_FALSE(toolbar->getPresetBrowserWindow()->isVisible());
  EXPECT_EQ(control(T::kSoundMapTag)->getValue(), 0.0f);
}

// The learn controls are the strip's: the menu lists the configurations with the one in use
// checked, and its choices reach the plug-in's client.
TEST_F(KorvanaToolbarTest, TheLearnMenuListsTheConfigurationsAndSelectsOne) {
  layOutLibrary();
  open();
  ControlMapClient& client = plugin->getControlMapClient();
  client.create("A");
  client.create("B");
  // The learn button fills the menu again.
  click(99000);
  EXPECT_TRUE(client.isLearnMode());
  EXPECT_EQ(shown(99001), (Lines{"New Config", "Save Config As", "Delete Current Config", "---", "A", "B [x]"}));
  pick(99001, {"A"});
  EXPECT_FALSE(client.isLearnMode());
  EXPECT_EQ(shown(99001).back(), "B");
}

}  // namespace korvana_toolbar_test
