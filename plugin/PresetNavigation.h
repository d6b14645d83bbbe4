#pragma once
// One plug-in instance's view of the shared preset tree: the current bank file, sub-bank and
// preset with the counts they were chosen from, the names the current programme carries and the
// names it was loaded under, and the operations that select, load, save, create and delete
// presets and follow the changes other instances make to the tree.
//
// Threads: every operation but the *NoWait counts takes the tree's lock for its whole length, so
// that no index moves under it and operations of all instances run one at a time. Loads and saves
// read and write files: never call them on the audio thread.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "gui/editor/KorvanavEditorHost.h"
#include "plugin/Conversion.h"
#include "plugin/PatchText.h"

class CCPFileIO;
class CPreset;
class PresetTree;
class PresetTreeListener;

class PresetNavigation {
 public:
  // What the plug-in object lends to navigation.
  class Host {
   public:
    virtual ~Host() = default;
    virtual PresetTree* tree() = 0;
    virtual void panicRestart() = 0;
    // The default programme becomes the current one, nothing sent.
    virtual void resetToDefaultProgramme() = 0;
    // Sends the whole current programme (setProgram(0)) and tells the host the display changed.
    virtual void applyProgramme() = 0;
    // The editor's menus follow the tree.
    virtual void presetListsChanged() = 0;
    // The counter that silences the audio callback while it is not 0.
    virtual std::atomic<int>& processLock() = 0;
  };

  // The editor hands buffers of this size; programme and loaded names stay shorter.
  static constexpr std::size_t kNameSize = KorvanavEditorHost::kNameSize;
  static constexpr int kStartSubBank = 7;
  static constexpr int kStartPreset = 110;

  PresetNavigation(Host& host, Conversion& conversion) : host_(host), conversion_(conversion) {}

  int64_t GetIndiceFichier() const { return conversion_.selection().file; }
  int64_t GetIndiceBanque() const { return conversion_.selection().subBank; }
  int64_t GetIndiceInstrument() const { return conversion_.selection().preset; }
  int64_t GetNbrFichierCourant() const { return conversion_.selection().fileCount; }
  int64_t GetNbrBanqueCourante() const { return conversion_.selection().subBankCount; }
  int64_t GetNbrInstrumentCourant() const { return conversion_.selection().presetCount; }

  int64_t GetNbrFichiers();
  int64_t GetNbrBanque(int64_t bank);
  int64_t GetNbrInstrument(int64_t bank, int64_t subBank);
  // For the parameter conversion, which may run on the audio thread: the tree's answer when its
  // lock is free at once, else the cached count of the current level.
  int64_t subBankCountNoWait(int64_t bank);
  int64_t presetCountNoWait(int64_t bank, int64_t subBank);

  // Copy the tree's name (at most PresetTree::kNameBufferSize bytes with the terminator).
  void GetNomFichier(char* text, int64_t bank);
  void GetNomBanque(char* text, int64_t subBank, int64_t bank);
  void GetNomInstrument(char* text, int64_t preset, int64_t bank, int64_t subBank);
  // The tree's own texts, valid until the tree changes.
  const char* LectureNomFichier(int64_t bank);
  const char* LectureNomBanque(int64_t bank, int64_t subBank);
  const char* LectureNomInstrument(int64_t bank, int64_t subBank, int64_t preset);
  bool bankNameExists(const char* name);
  bool subbankNameExists(const char* name, int64_t bank);
  bool presetNameExists(const char* name, int64_t bank, int64_t subBank);
  bool IsBankWritable(int64_t bank);
  // Buffers of at least kNameSize bytes.
  void GetNouveauxNoms(char* bank, char* subBank, char* preset);
  void SetNouveauxNoms(const char* bank, const char* subBank, const char* preset);
  void AddPresetTreeListener(PresetTreeListener* listener);
  void RemovePresetTreeListener(PresetTreeListener* listener);

  void MajIndiceFichier(const char* name);
  void MajIndiceBanque(const char* name);
  void MajIndiceInstrument(const char* name);

  long SetIndiceFichier(int64_t bank);
  long SetIndiceBanque(int64_t subBank);
  long SetIndiceInstrument(int64_t preset);
  long SetIndicePreset(int64_t bank, int64_t subBank, int64_t preset);
  // SetIndicePreset without the process lock, for the loads a program change asks for: the caller
  // hands what the load sends to the engine over as one batch, so the audio need not fall silent.
  long loadRequestedPreset(int64_t bank, int64_t subBank, int64_t preset);
  // Construction: bank 0, sub-bank 0, preset 0 loaded, then sub-bank `subBank`, preset `preset`
  // of the "All" bank, the way a program change loads it. The result of that last load.
  long selectStartPreset(int64_t subBank = kStartSubBank, int64_t preset = kStartPreset);

  // 0, or 1 when a folder or file of the library could not be made, renamed or written (DiskError
  // tells why); then the names and the selection are those the programme was loaded under.
  long NewFichier();
  long NewBanque(int64_t bank);
  long NewInstrument(int64_t bank, int64_t subBank);
  // 0, or 1 when the tree refused or could not delete; then the selection is as it was.
  long SupprimeRepertoireFichier(int64_t bank);
  long SupprimeRepertoireBanque(int64_t bank, int64_t subBank);
  long SupprimeRepertoireInstrument(int64_t bank, int64_t subBank, int64_t preset);

  // 0, or 1 when the preset's file cannot be opened (or, for a save, not written whole, or a
  // record it needs not made or renamed: then the names and the selection are those the
  // programme was loaded under).
  long ReadModularParameter();
  long WriteModularParameter();

  void ChangementNomProgramme();
  void LectureNomProgramme();
  // After a chunk was set: the programme names become the loaded names too.
  void adoptProgrammeNames();
  // The tree changed (any of its three lists): find the current entries again by loaded name.
  void followTree();

  PresetTree* tree() { return host_.tree(); }
  const PatchText::Names& programmeNames() const { return programmeNames_; }
  const PatchText::Names& loadedNames() const { return loadedNames_; }

 private:
  struct Origin {
    int bank = -1;
    int subBank = -1;
    int preset = -1;
  };

  bool isAllBank(PresetTree& tree) const;
  CPreset* currentPreset(PresetTree& tree) const;
  // The real preset behind the current "All" entry, when the "All" bank is current.
  bool allOrigin(PresetTree& tree, Origin& origin) const;
  void setIndices(int64_t file, int64_t subBank, int64_t preset);
  void setCounts(int64_t files, int64_t subBanks, int64_t presets);
  void storeSelectorWords();
  static void writeSelectorWords(ParamProgramme& programme, const Conversion::Selection& selection);
  static void writePath(ParamProgramme& programme, const PatchText::Names& names);
  void settleTarget(PresetTree& tree, bool& allCase, Origin& origin);
  void findOrCreateEntries(PresetTree& tree, bool allCase, const Origin& origin);
  void handleRequests(PresetTree& tree, bool& allCase, const Origin& origin);
  void renameToLoadedNames(PresetTree& tree, bool allCase, Origin& origin);
  long writeFile(PresetTree& tree, bool allCase, const Origin& origin);
  // Notes a change of the tree that failed during a write.
  void treeStep(int result);
  void findAll();

  Host& host_;
  Conversion& conversion_;
  PatchText::Names programmeNames_;
  PatchText::Names loadedNames_;
  bool newBankRequest_ = false;
  bool newSubBankRequest_ = false;
  bool newPresetRequest_ = false;
  bool treeStepFailed_ = false;
};
