#pragma once
// The editor's handle on the plug-in object: every panel, widget and the toolbar of an open editor
// window reach the plug-in through it, and it reaches the plug-in through KorvanavEditorHost. Beside
// the toolkit's instrument interface it serves
// - MIDI learn, on the plug-in's control-map client, and the two editor-only parameters 279 and
//   280, the minimum and maximum of the learn range, which never take the plug-in's parameter road;
// - the preset library of the toolbar (select, create, delete, save, save as, import, export, step
//   to the next or previous preset, name checks), each operation that changes what the programme
//   is stored as ending with the preset marked clean on the GUI interface;
// - the curves and trackers of the curve views;
// - the knob mode the host set.
//
// One exists per opening of the editor window. GUI thread.

#include <cstdint>
#include <string>

#include "gui/editor/KorvanaCurveInterface.h"
#include "gui/editor/KorvanavEditorHost.h"
#include "gui/toolkit/InstrumentInterface.h"

class AMidiLearnWindow;
class CCPFileIO;
class ControlMapClient;
class ISoundMapSupport;
class KorvanaGuiInterface;
class PresetTreeListener;

class KorvanaInterface : public InstrumentInterface, public KorvanaCurveInterface {
 public:
  // The learn range, as the set-up window's sliders write and read it.
  static constexpr int kLearnMinId = 279;
  static constexpr int kLearnMaxId = 280;

  explicit KorvanaInterface(KorvanavEditorHost* plugin);
  // Frees the set-up window still open.
  ~KorvanaInterface() override;

  // The clean mark goes to the GUI interface when it is the editor's.
  void setGuiInterface(GuiInterface* gui) override;

  // 279 and 280 set and read the learn range of the learnt parameter; every other id is an edit
  // of the current programme.
  void setParameter(int id, float value) override;
  float getParameter(int id) override;

  void assignControl(Type type, int controlId, int parameter) override;
  void clearControl(int parameter) override;
  Type getControlType(int parameter) override;
  int getControlId(int parameter) override;
  // Failures of the client are dropped.
  void setControlMin(float value) override;
  void setControlMax(float value) override;
  float getControlMin(Type type, int controlId, int parameter) override;
  float getControlMax(Type type, int controlId, int parameter) override;
  bool isLearningControl() override;
  void startLearningControl(int parameter) override;
  void stopLearningControl(int parameter) override;
  // The MIDI control set-up window for `parameter`, beside the widget or at a point of a panel;
  // the one opened before closes first.
  void openLearnWindow(AAssignableComponent* component, int parameter) override;
  void openLearnWindow(APanel* panel, CPoint point, int parameter) override;
  void closeLearnWindow() override;
  // The mode the host set on the editor; circular while it set none.
  int getKnobMode() override;
  virtual ControlMapClient* getControlMapClient();
  // The plug-in's side of the sound-map window.
  ISoundMapSupport* getSoundMapSupport();
  // The host is the maker's standalone host.
  bool isStandaloneHost();

  // KorvanaCurveInterface.
  int GetNbPointPerCurve() override;
  Points GetCurve(int k) override;
  void SetCurve(int k, const float* points) override;
  bool GetTrackingActif(int k) override;
  float GetTrackingPos(int k, long& unused) override;

  // The preset library. Bank indices count the "All" bank (the last one); a negative bank or
  // sub-bank names the current one. Name buffers hold at least 1024 bytes.
  int GetIndiceFichier();
  int GetIndiceBanque();
  int GetIndiceInstrument();
  int GetNbrFichier();
  int GetNbrBanque(int bank);
  int GetNbrInstrument(int bank, int subBank);
  void GetNomFichier(char* name, int bank);
  void GetNomBanque(char* name, int subBank, int bank);
  void GetNomInstrument(char* name, int preset, int bank, int subBank);
  // The three names the next write stores the programme under.
  void GetNouveauxNoms(char* bank, char* subBank, char* preset);
  void SetNouveauxNoms(const char* bank, const char* subBank, const char* preset);
  bool IsBankWritable(int bank);
  bool bankNameExists(const char* name);
  bool subbankNameExists(const char* name, int bank);
  bool presetNameExists(const char* name, int bank, int subBank);
  void AddPresetTreeListener(PresetTreeListener* listener);
  void RemovePresetTreeListener(PresetTreeListener* listener);
  // The plug-in's MIDI activity flag, read and cleared.
  int getMidiActive();

  // Every write below that fails says in a box what failed and why, and leaves the preset
  // marked modified and the names as they are on disk.
  // Writes the programme under the current names: 0 on success, when the preset becomes clean.
  int WriteModularParameter();
  // Writes the programme under the current names.
  void save();
  // Loads that preset.
  void SetIndicePreset(int bank, int subBank, int preset);
  // A new bank, sub-bank or preset holding the current programme, which becomes the current one.
  void createBank();
  void createSubBank(int bank);
  void createPreset(int bank, int subBank);
  // Refused, silently, for a bank that is not writable, the last preset of a sub-bank, the last
  // sub-bank of a bank and the last writable bank.
  void deleteBank(int bank);
  void deleteSubbank(int bank, int subBank);
  void deletePreset(int bank, int subBank, int preset);
  // Writes the programme, edits included, into that preset, or into a new bank, sub-bank or preset
  // when the index is past the last one; the target becomes the current preset without a load.
  void saveAs(int bank, int subBank, int preset);
  // The next or previous preset of the current sub-bank; nothing at the ends.
  void incrementPreset();
  void decrementPreset();
  // A bank file chosen by the user, added as a new bank; nothing when the choice is cancelled.
  void importBank();
  // The current bank, sub-bank or preset into a bank file chosen by the user.
  void exportBank();
  void exportSubbank();
  void exportPreset();

  // Why the last write of the library failed, and what to do about it, in words.
  static std::string failureReason();
  // When the presets could not be read as the plug-in started: a box that says why, once.
  void reportStartProblem();

 private:
  // A warning box: what failed, then failureReason().
  static void reportFailure(const char* title, const std::string& what);
  // Marks the preset clean after a change that worked (result 0); reports what failed otherwise.
  bool finish(long result, const char* title, const std::string& what);
  // The preset and the programme agree again.
  void markClean();
  // Makes the preset the target of the next write without loading it: its names become both the
  // names to write under and the names the programme was loaded under, and the selection moves to
  // it by name.
  void selectWithoutLoading(int bank, int subBank, int preset);
  using ExportCall = int (KorvanavEditorHost::*)(CCPFileIO*);
  void exportTo(const char* what, const char* name, ExportCall call);

  KorvanavEditorHost* plugin_;
  // The set-up window last opened, owned until it is closed.
  AMidiLearnWindow* learnWindow_ = nullptr;
  KorvanaGuiInterface* korvanaGui_ = nullptr;
};
