// The editor's instrument interface on the real plug-in object, over a small preset library in a
// temporary data folder.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "controlmaps/ControlMapClient.h"
#include "gui/editor/KorvanaGuiInterface.h"
#include "gui/editor/KorvanaInterface.h"
#include "gui/learn/AMidiLearnWindow.h"
#include "gui/toolkit/APanel.h"
#include "gui/toolkit/BitmapManager.h"
#include "platform/gui/AEffGUIEditor.h"
#include "platform/gui/ScriptedUiService.h"
#include "presets/DiskSteps.h"
#include "presets/Parametres.h"
#include "tests/plugin/CKorvanavTestHost.h"

namespace korvana_interface_test {

namespace fs = std::filesystem;

// The one parameter in which the stored presets differ, so its value tells which preset is loaded.
constexpr int kVolume = ParamId::VOLUME_GENERAL;

// Counts how often the interface reports the preset clean. Refused and failed actions must leave
// the count alone; completed ones raise it.
class CleanMarks : public KorvanaPresetModifListener {
 public:
  void presetModified() override {}
  void presetClean() override { ++cleans; }
  int cleans = 0;
};

class KorvanaInterfaceTest : public CKorvanavFixture {
 protected:
  // A host that also records the parameters it hears of.
  static VstIntPtr recordingHost(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                 float opt) {
    // For an Automate call the index is the parameter's id. The call still goes on to the ordinary
    // test host, whose answer is returned.
    if (static_cast<HostOpcode>(opcode) == HostOpcode::Automate) automated().push_back(index);
    return CKorvanavTestHost::callback(effect, opcode, index, value, ptr, opt);
  }
  // The host callback is a static function with no fixture to reach, so the list is static too. It
  // therefore lives on from one test to the next and SetUp has to empty it.
  static std::vector<int>& automated() {
    static std::vector<int> ids;
    return ids;
  }

  void SetUp() override {
    CKorvanavFixture::SetUp();
    automated().clear();
  }
  void TearDown() override {
    // The interface was built on the plug-in's raw pointer, so it goes before the base fixture
    // tears down.
    facade.reset();
    CKorvanavFixture::TearDown();
  }

  // Makes a parameter file of one line; 0.2 becomes "VOLUME_GENERAL 0.200000" and a line end.
  static std::string volume(float value) { return "VOLUME_GENERAL " + std::to_string(value) + "\n"; }

  // The factory bank Fac, and bank Lib: sub-bank Pads with preset P at 0.9, sub-bank Sub with
  // presets A at 0.2 and B at 0.5. Folders are numbered in the library's own order.
  void layOutLibrary() {
    // The word FACTORY makes the bank one the editor may not change. It is not part of the name,
    // which reads back as plain Fac.
    write("save/P0/NomPreset", "Fac FACTORY");
    write("save/P0/B0/NomBanque", "Keys");
    write("save/P0/B0/I0/NomInstrument", "C");
    write("save/P0/B0/I0/Parametres", volume(0.3f));
    write("save/P1/NomPreset", "Lib");
    write("save/P1/B0/NomBanque", "Pads");
    write("save/P1/B0/I0/NomInstrument", "P");
    write("save/P1/B0/I0/Parametres", volume(0.9f));
    write("save/P1/B1/NomBanque", "Sub");
    write("save/P1/B1/I0/NomInstrument", "A");
    write("save/P1/B1/I0/Parametres", volume(0.2f));
    write("save/P1/B1/I1/NomInstrument", "B");
    write("save/P1/B1/I1/Parametres", volume(0.5f));
  }

  // The listener is set before the interface gets its GUI. Opening must not report a clean preset:
  // the test of refused deletions expects a count of 0 without resetting it first.
  void open() {
    plugin = std::make_unique<CKorvanav>(&recordingHost, kInstrumentIdentity);
    plugin->resume();
    facade = std::make_unique<KorvanaInterface>(plugin.get());
    gui.setPresetModifListener(&marks);
    facade->setGuiInterface(&gui);
  }

  // Finds a bank's present index by name. Writes sort the banks, so an index kept across a write
  // may point at another bank; tests ask again instead. An unknown name fails the test and gives
  // -1, since an ASSERT can't be used in a function that returns a value.
  int bank(const std::string& name) {
    char text[1024];
    for (int i = 0; i < facade->GetNbrFichier(); ++i) {
      facade->GetNomFichier(text, i);
      if (name == text) return i;
    }
    ADD_FAILURE() << "no bank " << name;
    return -1;
  }
  int subBank(const std::string& bankName, const std::string& name) {
    char text[1024];
    const int b = bank(bankName);
    for (int j = 0; j < facade->GetNbrBanque(b); ++j) {
      // The inner index comes first here: the sub-bank, then its bank.
      facade->GetNomBanque(text, j, b);
      if (name == text) return j;
    }
    ADD_FAILURE() << "no sub-bank " << name;
    return -1;
  }
  std::string presetName(int bankIndex, int subBank, int preset) {
    char text[1024];
    // The order is preset, bank, sub-bank, which differs from this helper's own arguments.
    facade->GetNomInstrument(text, preset, bankIndex, subBank);
    return text;
  }

  // Every preset on disk by its names ("bank/sub-bank/preset"), with its parameter file. The
  // library renumbers its folders as it sorts them, so names are what identify a preset.
  std::map<std::string, std::string> library() const {
    auto read = [](const fs::path& file) {
      std::ifstream in(file, std::ios::binary);
      std::string text(std::istreambuf_iterator<char>(in), {});
      // Name files end with a zero byte when the library wrote them.
      if (!text.empty() && text.back() == '\0') text.pop_back();
      return text;
    };
    auto folders = [](const fs::path& parent, char letter) {
      std::vector<fs::path> found;
      for (const auto& entry : fs::directory_iterator(parent)) {
        // The first letter gives the folder's level, P, B or I, and the number after it is
        // ignored. The directory check leaves out the name files that lie beside the folders.
        if (entry.is_directory() && entry.path().filename().string().front() == letter) found.push_back(entry.path());
      }
      return found;
    };
    // The folders are listed in no fixed order, but the map sorts by name, so two snapshots
    // compare equal whatever the disk returned first. Presets with the same three names would
    // share one entry, so a test that compares snapshots needs distinct names.
    std::map<std::string, std::string> presets;
    for (const fs::path& bankFolder : folders(dataFolder.path() / "save", 'P')) {
      for (const fs::path& subBankFolder : folders(bankFolder, 'B')) {
        for (const fs::path& presetFolder : folders(subBankFolder, 'I')) {
          presets[read(bankFolder / "NomPreset") + "/" + read(subBankFolder / "NomBanque") + "/" +
                  read(presetFolder / "NomInstrument")] = read(presetFolder / "Parametres");
        }
      }
    }
    return presets;
  }

  ScriptedUiService ui;
  // Puts the scripted service in place for as long as the fixture lives. It refers to ui and so
  // has to be declared after it.
  UiService::Installed installed{ui};
  KorvanaGuiInterface gui;
  CleanMarks marks;
  std::unique_ptr<KorvanaInterface> facade;
};

TEST_F(KorvanaInterfaceTest, DeletingTheLastOfAnythingOrFromAFactoryBankIsRefused) {
  write("save/P0/NomPreset", "Fac FACTORY");
  write("save/P0/B0/NomBanque", "Keys");
  write("save/P0/B0/I0/NomInstrument", "C");
  write("save/P0/B0/I0/Parametres", volume(0.3f));
  // A second preset in the factory bank: deleting it below can then be refused only because of the
  // bank, not because it is the last one.
  write("save/P0/B0/I1/NomInstrument", "D");
  write("save/P0/B0/I1/Parametres", volume(0.3f));
  write("save/P1/NomPreset", "Lib");
  write("save/P1/B0/NomBanque", "Sub");
  write("save/P1/B0/I0/NomInstrument", "A");
  write("save/P1/B0/I0/Parametres", volume(0.2f));
  open();
  const int lib = bank("Lib");
  const int fac = bank("Fac");
  const auto before = library();
  const int banks = facade->GetNbrFichier();

  facade->deletePreset(lib, 0, 0);  // the last preset of its sub-bank
  facade->deleteSubbank(lib, 0);    // the last sub-bank of its bank
  facade->deleteBank(lib);          // the last writable bank
  facade->deletePreset(fac, 0, 1);  // a factory bank
  facade->deleteBank(fac);
  EXPECT_EQ(library(), before);
  EXPECT_EQ(facade->GetNbrFichier(), banks);
  EXPECT_EQ(marks.cleans, 0);

  // With a second preset the first can go (writes sort the banks: look Lib up again).
  facade->createPreset(lib, 0);
  ASSERT_EQ(facade->GetNbrInstrument(bank("Lib"), 0), 2);
  // Reset after the creation, so that the count below belongs to the deletion alone.
  marks.cleans = 0;
  facade->deletePreset(bank("Lib"), 0, 0);
  EXPECT_EQ(facade->GetNbrInstrument(bank("Lib"), 0), 1);
  EXPECT_EQ(marks.cleans, 1);
}

TEST_F(KorvanaInterfaceTest, SaveAsPastTheLastBankMakesABankHoldingTheProgramme) {
  layOutLibrary();
  open();
  facade->SetIndicePreset(bank("Lib"), subBank("Lib", "Sub"), 1);
  facade->setParameter(kVolume, 0.45f);
  const int banks = facade->GetNbrFichier();
  marks.cleans = 0;

  // Banks are numbered from 0, so the count is the first index that no bank has, and saving there
  // asks for a new bank.
  facade->saveAs(facade->GetNbrFichier(), 0, 0);
  EXPECT_EQ(facade->GetNbrFichier(), banks + 1);
  EXPECT_GE(marks.cleans, 1);
  // Saving moves the selection to the new bank, which is how its index is found.
  const int made = facade->GetIndiceFichier();
  EXPECT_NE(made, bank("Lib"));
  EXPECT_NE(made, bank("Fac"));
  // Going to another preset and back replaces the running values, so the 0.45 checked below comes
  // from the stored preset and not from the edit.
  facade->SetIndicePreset(bank("Fac"), 0, 0);
  facade->SetIndicePreset(made, 0, 0);
  EXPECT_EQ(plugin->getParameter(kVolume), 0.45f);
}

TEST_F(KorvanaInterfaceTest, SaveAsOntoAStoredPresetWritesTheEditedProgrammeThereAndNowhereElse) {
  layOutLibrary();
  open();
  struct Case {
    const char* subBankName;
    int preset;
    const char* target;
  };
  // From Lib/Sub/A edited to 0.7: onto itself, onto its neighbour, onto a preset of another sub-bank.
  for (const Case c : {Case{"Sub", 0, "Lib/Sub/A"}, Case{"Sub", 1, "Lib/Sub/B"}, Case{"Pads", 0, "Lib/Pads/P"}}) {
    facade->SetIndicePreset(bank("Lib"), subBank("Lib", "Sub"), 0);
    // Guards the start of each case: the case before must have put A back to 0.2.
    ASSERT_EQ(plugin->getParameter(kVolume), 0.2f);
    facade->setParameter(kVolume, 0.7f);
    // Taken after the edit and before the save, so a change on disk made by the edit alone would
    // go unnoticed here; the comparison below is about the save.
    auto expected = library();
    const std::string stored = expected.at(c.target);
    marks.cleans = 0;

    facade->saveAs(bank("Lib"), subBank("Lib", c.subBankName), c.preset);
    EXPECT_EQ(plugin->getParameter(kVolume), 0.7f) << c.target;
    EXPECT_EQ(facade->GetIndiceBanque(), subBank("Lib", c.subBankName)) << c.target;
    EXPECT_EQ(facade->GetIndiceInstrument(), c.preset) << c.target;
    EXPECT_EQ(marks.cleans, 1) << c.target;
    // Every other preset keeps its name and file, and the bank stays the user's.
    auto now = library();
    ASSERT_EQ(now.count(c.target), 1u) << c.target;
    EXPECT_NE(now.at(c.target), stored) << c.target;
    // The target is removed from both snapshots and the rest must match exactly, which shows a
    // write to a wrong preset, a lost one or a stray new one.
    now.erase(c.target);
    expected.erase(c.target);
    EXPECT_EQ(now, expected) << c.target;
    EXPECT_TRUE(facade->IsBankWritable(bank("Lib")));

    facade->SetIndicePreset(bank("Fac"), 0, 0);
    facade->SetIndicePreset(bank("Lib"), subBank("Lib", c.subBankName), c.preset);
    EXPECT_EQ(plugin->getParameter(kVolume), 0.7f) << c.target;
    // Back as it was for the next case.
    facade->setParameter(kVolume, std::stof(stored.substr(stored.find(' ') + 1)));
    facade->save();
  }
}

// A full disk: every write the editor asks for fails. Each says in a box what failed and why,
// leaves the preset marked modified, the names and the selection as they are on disk, and the
// library as it was.
TEST_F(KorvanaInterfaceTest, AWriteThatFailsSaysWhyAndLeavesTheMarkAndTheNames) {
  layOutLibrary();
  // A further writable bank, so that deleting Own is not refused as the last one and gets as far
  // as the disk.
  write("save/P2/NomPreset", "Own");
  write("save/P2/B0/NomBanque", "Keys");
  write("save/P2/B0/I0/NomInstrument", "K");
  write("save/P2/B0/I0/Parametres", volume(0.4f));
  open();
  const std::string exported = (dataFolder.path() / "out.korbank2").string();
  struct Case {
    const char* what;
    std::function<void(KorvanaInterface&)> write;
    std::string box;
  };
  const std::string full = ": no space left on the device; free some space and try again.";
  // The writes look their indices up when they run, not when the table is built. Sub holds presets
  // 0 and 1, so saving as 1 overwrites B while 2, one past the end, asks for a new preset. An
  // empty box text means that the case shows none that is checked here.
  const std::vector<Case> cases = {
      {"save", [](KorvanaInterface& f) { f.save(); }, "Unable to save: The preset \"A\" could not be saved" + full},
      {"rename", [](KorvanaInterface& f) {
         f.SetNouveauxNoms("Lib", "Sub", "Renamed");
         f.WriteModularParameter();
       }, ""},
      {"save as onto B", [&](KorvanaInterface& f) { f.saveAs(bank("Lib"), subBank("Lib", "Sub"), 1); },
       "Unable to save: The programme could not be saved there" + full},
      {"save as a new preset", [&](KorvanaInterface& f) { f.saveAs(bank("Lib"), subBank("Lib", "Sub"), 2); },
       "Unable to save: The programme could not be saved there" + full},
      {"new bank", [](KorvanaInterface& f) { f.createBank(); },
       "Unable to create: The programme could not be saved as a new bank" + full},
      {"new sub-bank", [&](KorvanaInterface& f) { f.createSubBank(bank("Lib")); },
       "Unable to create: The programme could not be saved as a new sub-bank" + full},
      {"new preset", [&](KorvanaInterface& f) { f.createPreset(bank("Lib"), subBank("Lib", "Sub")); },
       "Unable to create: The programme could not be saved as a new preset" + full},
      {"delete preset", [&](KorvanaInterface& f) { f.deletePreset(bank("Lib"), subBank("Lib", "Sub"), 1); },
       "Unable to delete: The preset \"B\" could not be deleted" + full},
      {"delete sub-bank", [&](KorvanaInterface& f) { f.deleteSubbank(bank("Lib"), subBank("Lib", "Pads")); },
       "Unable to delete: The sub-bank \"Pads\" could not be deleted" + full},
      {"delete bank", [&](KorvanaInterface& f) { f.deleteBank(bank("Own")); },
       "Unable to delete: The bank \"Own\" could not be deleted" + full},
      {"export", [&](KorvanaInterface& f) {
         // The path is queued just before the export, because a chooser with nothing queued counts
         // as cancelled and the write would not be tried.
         ui.files().answerFile(exported);
         f.exportPreset();
       }, "Unable to export: The preset \"A\" could not be exported" + full},
  };
  // The service keeps its records over the whole test, so each case compares the number of boxes
  // before and after its write.
  const auto boxes = [&] {
    std::vector<std::string> shown;
    for (const ScriptedUiService::Record& record : ui.records())
      if (record.kind == "box") shown.push_back(record.title + ": " + record.message);
    return shown;
  };
  facade->SetIndicePreset(bank("Lib"), subBank("Lib", "Sub"), 0);
  const auto before = library();
  for (const Case& c : cases) {
    // Edits the preset anew for each case, so there is something unsaved that a failed write must
    // not report as clean.
    facade->setParameter(kVolume, 0.75f);
    marks.cleans = 0;
    const std::size_t shown = boxes().size();
    // The hook answers false to each disk step, which makes it fail with ENOSPC, the error behind
    // the "no space left" text. It stays in force until it is taken off, so it is removed right
    // after the write and before the checks.
    DiskSteps::setHook([](DiskSteps::Kind) { return false; }, ENOSPC);
    c.write(*facade);
    DiskSteps::setHook(nullptr);
    EXPECT_EQ(marks.cleans, 0) << c.what;
    char names[3][1024];
    facade->GetNouveauxNoms(names[0], names[1], names[2]);
    // The rename case had set "Renamed" before its write failed; the names must be back to those
    // on disk.
    EXPECT_EQ(std::string(names[0]) + "/" + names[1] + "/" + names[2], "Lib/Sub/A") << c.what;
    EXPECT_EQ(presetName(facade->GetIndiceFichier(), facade->GetIndiceBanque(), facade->GetIndiceInstrument()), "A")
        << c.what;
    EXPECT_EQ(library(), before) << c.what;
    // A failed export may not leave a partial file behind.
    EXPECT_FALSE(fs::exists(exported)) << c.what;
    if (c.box.empty()) continue;  // the toolbar, which asked for the rename, says so
    ASSERT_EQ(boxes().size(), shown + 1) << c.what;
    EXPECT_EQ(boxes().back(), c.box) << c.what;
  }
  // The same writes work once the disk has room.
  facade->save();
  EXPECT_EQ(marks.cleans, 1);
  // The library writes values in exponent form, so 0.75 is looked for as 7.500000e-01, unlike the
  // plain decimals of the files laid out by the test.
  EXPECT_NE(library().at("Lib/Sub/A").find("VOLUME_GENERAL 7.500000e-01\n"), std::string::npos);
}

TEST_F(KorvanaInterfaceTest, ImportAddsTheChosenBankAndACancelledChoiceChangesNothing) {
  layOutLibrary();
  open();
  facade->SetIndicePreset(bank("Lib"), subBank("Lib", "Sub"), 0);
  marks.cleans = 0;
  const std::string exported = (dataFolder.path() / "lib.korbank2").string();
  ui.files().answerFile(exported);
  facade->exportBank();
  ASSERT_TRUE(fs::exists(exported));
  // An export writes a copy elsewhere and does not save the preset, so it must not report it
  // clean.
  EXPECT_EQ(marks.cleans, 0);

  const int banks = facade->GetNbrFichier();
  const auto before = library();
  facade->importBank();  // nothing queued: the chooser is cancelled
  EXPECT_EQ(facade->GetNbrFichier(), banks);
  EXPECT_EQ(library(), before);
  EXPECT_EQ(marks.cleans, 0);

  ui.files().answerFile(exported);
  facade->importBank();
  // The bank comes in beside the Lib it was exported from instead of replacing it, so the count
  // rises by one.
  EXPECT_EQ(facade->GetNbrFichier(), banks + 1);
  EXPECT_EQ(marks.cleans, 1);
}

TEST_F(KorvanaInterfaceTest, LearnRangeStaysOffTheParameterRoadAndFollowsTheLearntParameter) {
  layOutLibrary();
  open();
  ControlMapClient& client = *facade->getControlMapClient();
  client.create("Test map");
  // Emptied after the map is made, so the check further down covers the learning calls only.
  automated().clear();
  constexpr int kLearnt = 12;

  // Unbound: the client's default range.
  facade->startLearningControl(kLearnt);
  EXPECT_TRUE(facade->isLearningControl());
  // The two range ends have ids of their own and go through the ordinary setParameter and
  // getParameter, but they end up in the control map client and not at the host.
  facade->setParameter(KorvanaInterface::kLearnMinId, 0.2f);
  EXPECT_EQ(facade->getParameter(KorvanaInterface::kLearnMinId), 0.2f);
  EXPECT_EQ(facade->getParameter(KorvanaInterface::kLearnMaxId), 1.0f);

  // Bound to controller 7: the binding's own range.
  facade->assignControl(Type::cc, 7, kLearnt);
  facade->startLearningControl(kLearnt);
  EXPECT_EQ(facade->getControlType(kLearnt), Type::cc);
  EXPECT_EQ(facade->getControlId(kLearnt), 7);
  // The 0.2 set while nothing was bound does not carry over: the new binding starts at its own 0.
  EXPECT_EQ(facade->getParameter(KorvanaInterface::kLearnMinId), 0.0f);
  facade->setParameter(KorvanaInterface::kLearnMaxId, 0.6f);
  EXPECT_EQ(client.getMax(Type::cc, 7, kLearnt), 0.6f);
  EXPECT_EQ(facade->getParameter(KorvanaInterface::kLearnMaxId), 0.6f);
  // Asking with no controller gives the default range, whose upper end must stay 1 although the
  // binding's is now 0.6.
  EXPECT_EQ(client.getMax(Type::none, -1, kLearnt), 1.0f);

  // The host heard of none of it; an ordinary edit reaches it and the programme.
  EXPECT_TRUE(automated().empty());
  // The contrast to the range ids: one ordinary edit reaches the host exactly once and changes the
  // programme.
  facade->setParameter(kLearnt, 0.3f);
  EXPECT_EQ(automated(), std::vector<int>{kLearnt});
  EXPECT_EQ(plugin->getParameter(kLearnt), 0.3f);

  facade->clearControl(kLearnt);
  EXPECT_EQ(facade->getControlType(kLearnt), Type::none);
  facade->stopLearningControl(kLearnt);
  EXPECT_FALSE(facade->isLearningControl());
}

TEST_F(KorvanaInterfaceTest, OneSetUpWindowAtATimeOwnedUntilItIsClosed) {
  open();
  // The set-up window's pictures stay in the cache until the last editor lets them go.
  BitmapManager::regist();
  // Its destructor releases the pictures even when a failed ASSERT leaves the test early. Declared
  // before the root panel, it is destroyed after it.
  struct Unregister {
    ~Unregister() { BitmapManager::unregist(); }
  } unregister;
  APanel root(facade.get(), &gui);
  root.setBounds(0, 0, 920, 700);
  facade->openLearnWindow(&root, CPoint(40, 50), 12);
  const AWindow* first = root.getWindow();
  ASSERT_NE(dynamic_cast<const AMidiLearnWindow*>(first), nullptr);
  EXPECT_EQ(first->getRect().getTopLeft(), CPoint(40, 50));

  // Opening another closes the first; closing leaves no window (the sanitizer pass sees any leak).
  facade->openLearnWindow(&root, CPoint(300, 200), 13);
  ASSERT_NE(root.getWindow(), nullptr);
  // The position tells the second window from the first; its address would not, as freed memory
  // can be used again.
  EXPECT_EQ(root.getWindow()->getRect().getTopLeft(), CPoint(300, 200));
  facade->closeLearnWindow();
  EXPECT_EQ(root.getWindow(), nullptr);
  // Closing with nothing open must do no harm.
  facade->closeLearnWindow();

  // One left open goes with the interface.
  facade->openLearnWindow(&root, CPoint(40, 50), 12);
  // The panel outlives the interface here, so the interface has to take its window off the panel
  // as it goes, or the panel would keep a dangling pointer.
  facade.reset();
  EXPECT_EQ(root.getWindow(), nullptr);
}

TEST_F(KorvanaInterfaceTest, SteppingStopsAtTheEndsOfTheSubBank) {
  layOutLibrary();
  open();
  const int lib = bank("Lib");
  facade->SetIndicePreset(lib, subBank("Lib", "Sub"), 1);
  marks.cleans = 0;
  // Preset 1 is the last of Sub. The step neither wraps round nor moves on to the next sub-bank,
  // and as nothing is loaded no clean preset is reported.
  facade->incrementPreset();
  EXPECT_EQ(facade->GetIndiceInstrument(), 1);
  EXPECT_EQ(marks.cleans, 0);
  facade->decrementPreset();
  EXPECT_EQ(facade->GetIndiceInstrument(), 0);
  EXPECT_EQ(plugin->getParameter(kVolume), 0.2f);
  EXPECT_EQ(marks.cleans, 1);
  facade->decrementPreset();
  EXPECT_EQ(facade->GetIndiceInstrument(), 0);
  facade->incrementPreset();
  EXPECT_EQ(plugin->getParameter(kVolume), 0.5f);
  // Four steps were tried and two moved, one down and one up; the refused ones at either end add
  // nothing.
  EXPECT_EQ(marks.cleans, 2);
}

TEST_F(KorvanaInterfaceTest, KnobModeIsTheHostsAndCircularWhileItSetNone) {
  open();
  // No editor has been set on the plug-in yet, so this is the fallback.
  EXPECT_EQ(facade->getKnobMode(), AEffGUIEditor::kCircularMode);
  auto* editor = new AEffGUIEditor(plugin.get());
  // The plug-in takes the editor over, so the test doesn't delete it.
  plugin->setEditor(editor);
  editor->setKnobMode(AEffGUIEditor::kLinearMode);
  EXPECT_EQ(facade->getKnobMode(), AEffGUIEditor::kLinearMode);
}

TEST_F(KorvanaInterfaceTest, CurvesAreCopiesOfTheProgrammesAndTrackersAreIdleAtRest) {
  open();
  KorvanaCurveInterface::Points ramp{};
  // Runs from 0 at point 0 through 0.5 at point 127 to 1 at point 254.
  for (int j = 0; j < KorvanaCurveInterface::kPointCount; ++j) ramp[static_cast<size_t>(j)] = static_cast<float>(j) / 254.0f;
  facade->SetCurve(1, ramp.data());
  EXPECT_EQ(facade->GetCurve(1), ramp);
  EXPECT_NE(facade->GetCurve(0), ramp);
  // Index 9 is past the last curve and lands on curve 3, as the next line shows; a caller gets no
  // error for it.
  facade->SetCurve(9, ramp.data());
  EXPECT_EQ(facade->GetCurve(3), ramp);
  EXPECT_EQ(facade->GetNbPointPerCurve(), 255);
  long unused = 0;
  EXPECT_FALSE(facade->GetTrackingActif(0));
  // A tracker index out of range reads as position 0.
  EXPECT_EQ(facade->GetTrackingPos(7, unused), 0.0f);
}

}  // namespace korvana_interface_test
