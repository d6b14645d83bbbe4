#pragma once
// What the editor needs of its plug-in: the instrument interface the toolkit states, and beside it
// the preset library of the toolbar, the curves and trackers of the curve views, MIDI learn, the
// sound map and the host's window. The plug-in object implements it; the editor never names the
// plug-in's class.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "gui/toolkit/VstInstInterface.h"
#include "presets/ParamProgramme.h"

class AEffEditor;
class CCPFileIO;
class ControlMapClient;
class ISoundMapSupport;
class PresetTreeListener;

class KorvanavEditorHost : public VstInstInterface {
 public:
  // Every name buffer handed to the preset library holds this many bytes; names stay shorter.
  static constexpr std::size_t kNameSize = 1024;
  using NameBuffer = char[kNameSize];

  virtual bool isRunningDXI() = 0;
  virtual bool isRunningRTAS() = 0;
  // Where the host last placed the view, in its window.
  virtual void getViewPosition(int64_t& x, int64_t& y) const = 0;
  // The plug-in's share of the editor's work pass.
  virtual void IdleFunction() = 0;
  // "" for the instrument, " EFX" for the effect build (the About box's title).
  virtual std::string editionSuffix() const = 0;
  // The editor the host talks to (its knob mode).
  virtual AEffEditor* currentEditor() const = 0;
  // The host is the maker's standalone host.
  virtual bool isStandaloneHost() const = 0;
  // Why the presets could not be read when the instance started, once; empty when they could.
  virtual std::string takeStartProblem() = 0;
  // The control-map client behind MIDI learn and the learn range.
  virtual ControlMapClient& getControlMapClient() = 0;
  // The plug-in's side of the sound-map window.
  virtual ISoundMapSupport* getSoundMapSupport() = 0;
  // The MIDI activity flag, read and cleared.
  virtual int64_t GetEtatMidi() = 0;

  // The tracking curves of the current programme (a copy) and the trackers' read-outs.
  virtual int GetNbPointPerCurve() const = 0;
  virtual std::array<float, ParamProgramme::kCurvePoints> GetCurve(int k) const = 0;
  virtual void SetCurve(int64_t k, const float* points) = 0;
  virtual bool GetTrackingActif(int k) = 0;
  virtual float GetTrackingPos(int k, int64_t& unused) = 0;

  // The preset library: bank indices count the "All" bank (the last one); a negative bank or
  // sub-bank names the current one.
  virtual int64_t GetIndiceFichier() const = 0;
  virtual int64_t GetIndiceBanque() const = 0;
  virtual int64_t GetIndiceInstrument() const = 0;
  virtual int64_t GetNbrInstrumentCourant() const = 0;
  virtual int64_t GetNbrFichiers() = 0;
  virtual int64_t GetNbrBanque(int64_t bank) = 0;
  virtual int64_t GetNbrInstrument(int64_t bank, int64_t subBank) = 0;
  virtual void GetNomFichier(char* text, int64_t bank) = 0;
  virtual void GetNomBanque(char* text, int64_t subBank, int64_t bank) = 0;
  virtual void GetNomInstrument(char* text, int64_t preset, int64_t bank, int64_t subBank) = 0;
  virtual void GetNouveauxNoms(char* bank, char* subBank, char* preset) = 0;
  virtual void SetNouveauxNoms(const char* bank, const char* subBank, const char* preset) = 0;
  // The names given by SetNouveauxNoms become the loaded names too.
  virtual void adoptProgrammeNames() = 0;
  virtual void MajIndiceFichier(const char* name) = 0;
  virtual void MajIndiceBanque(const char* name) = 0;
  virtual void MajIndiceInstrument(const char* name) = 0;
  virtual bool IsBankWritable(int64_t bank) = 0;
  virtual bool bankNameExists(const char* name) = 0;
  virtual bool subbankNameExists(const char* name, int64_t bank) = 0;
  virtual bool presetNameExists(const char* name, int64_t bank, int64_t subBank) = 0;
  virtual void AddPresetTreeListener(PresetTreeListener* listener) = 0;
  virtual void RemovePresetTreeListener(PresetTreeListener* listener) = 0;
  // Checks the library's sessions against the other instances'.
  virtual void UpdateSessionTree() = 0;
  // Each call below gives 0 on success.
  virtual long WriteModularParameter() = 0;
  virtual long SetIndiceInstrument(int64_t preset) = 0;
  virtual long SetIndicePreset(int64_t bank, int64_t subBank, int64_t preset) = 0;
  virtual long NewFichier() = 0;
  virtual long NewBanque(int64_t bank) = 0;
  virtual long NewInstrument(int64_t bank, int64_t subBank) = 0;
  virtual long SupprimeRepertoireFichier(int64_t bank) = 0;
  virtual long SupprimeRepertoireBanque(int64_t bank, int64_t subBank) = 0;
  virtual long SupprimeRepertoireInstrument(int64_t bank, int64_t subBank, int64_t preset) = 0;
  // Bank exchange files: the extension their names take, and the transfers.
  virtual std::string bankExtension() const = 0;
  virtual int ImportBank(CCPFileIO* file) = 0;
  virtual int ExportBank(CCPFileIO* file) = 0;
  virtual int ExportSubbank(CCPFileIO* file) = 0;
  virtual int ExportPreset(CCPFileIO* file) = 0;

 protected:
  ~KorvanavEditorHost() = default;
};
