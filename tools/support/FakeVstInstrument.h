#pragma once
// An in-memory plug-in for the toolkit and editor tests and korvana-snapshot's scenes: it keeps
// parameters 0 to 280 (starting at 0, but −1 in the cable inputs as in the default programme),
// echoes every write synchronously on the calling thread (as the plug-in echoes to its editor),
// records the calls the editor makes, and answers name and value texts in one shared buffer as
// the plug-in does. LED states, the four tracking curves, tracker states and a small preset tree
// are set by the test.
//
// Writes may come from any thread; the recorder and the stored values are safe for that.

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "gui/toolkit/VstInstInterface.h"

class FakeVstInstrument : public VstInstInterface {
 public:
  static constexpr int kIdCount = 281;  // ids 0 .. 280; 265 and up are editor settings
  static constexpr int kLedCount = 21;
  static constexpr int kCurveCount = 4;
  static constexpr int kCurvePoints = 255;
  static constexpr int kFirstCurveId = 259;

  enum class CallKind { Write, AutomatedWrite, IntWrite, BeginEdit, EndEdit, Note, WindowSize, Learn, StopLearn };
  struct Call {
    CallKind kind;
    int id = 0;          // the parameter, the note's key, or the window's width
    float value = 0.0f;  // the value written, the note's velocity, or the window's height
  };
  // One line per call: "write 12=0.5", "automated 12=0.5", "begin 12", "end 12", "note 60 100",
  // "size 920x527", "learn 12", "stop-learn".
  static std::string describe(const Call& call);

  FakeVstInstrument();

  // Where every write is echoed, on the writing thread. Set before writes begin.
  void setEchoTarget(std::function<void(int id, float value)> target) { echoTarget_ = std::move(target); }

  // The value last written to an id, whatever getParameter answers for it.
  float storedValue(int id) const;
  std::vector<Call> calls() const;
  // The calls since the last take, which empties the record.
  std::vector<Call> takeCalls();
  void setParamName(int id, std::string name);
  void setLed(int led, int state);
  void setTracking(int tracker, bool active, float position);

  // VstInstInterface.
  void setParameter(int id, float value) override;
  void setParameterAutomated(int id, float value) override;
  // As the plug-in: 0 for the curves and the editor settings, which it does not store.
  float getParameter(int id) override;
  void setIntParameter(int id, int value) override;
  int getIntParameter(int id) override { return 0; }
  void TraitEvenement(int key, int velocity, int unused) override;
  const char* ParamToValue(int id) override;
  const char* ParamName(int id) override;
  void setLearntParameter(int id) override;
  void stopMidiLearn() override;
  bool TestParametreMidi(int id) override { return id >= 0 && id < 178; }
  int GetEtatLed(int lamp) override;
  bool beginEdit(int id) override;
  bool endEdit(int id) override;
  bool sizeWindow(int width, int height) override;
  bool getVendorString(char* text) override;
  bool getHostVendorString(char* text) override;
  PluginSpecific* getPluginSpecific() const override { return nullptr; }
  int ensureModWheelRouting() override { return 2; }

  // Curves and trackers, under the plug-in's names.
  int GetNbPointPerCurve() const { return kCurvePoints; }
  // Curve k for k 0, 1 or 2; curve 3 for any other k.
  float* GetCurve(int k);
  // Copies the points into curve k and writes 1.0 to its parameter (259 + k), which is echoed.
  void SetCurve(long k, const float* points);
  bool GetTrackingActif(int k) const;
  float GetTrackingPos(int k, long& unused) const;

  // A small preset tree: banks of sub-banks of presets, and the current selection.
  struct SubBank {
    std::string name;
    std::vector<std::string> presets;
  };
  struct Bank {
    std::string name;
    bool writable = true;
    std::vector<SubBank> subBanks;
  };
  std::vector<Bank>& banks() { return banks_; }
  int64_t GetIndiceFichier() const { return bank_; }
  int64_t GetIndiceBanque() const { return subBank_; }
  int64_t GetIndiceInstrument() const { return preset_; }
  int64_t GetNbrFichiers() const { return static_cast<int64_t>(banks_.size()); }
  int64_t GetNbrBanque(int64_t bank) const;
  int64_t GetNbrInstrument(int64_t bank, int64_t subBank) const;
  std::string LectureNomFichier(int64_t bank) const;
  std::string LectureNomBanque(int64_t bank, int64_t subBank) const;
  std::string LectureNomInstrument(int64_t bank, int64_t subBank, int64_t preset) const;
  bool IsBankWritable(int64_t bank) const;
  // Selects a preset; false (nothing selected) for indices the tree does not hold.
  bool SetIndicePreset(int64_t bank, int64_t subBank, int64_t preset);

 private:
  void record(Call call);
  void write(CallKind kind, int id, float value);
  const SubBank* subBankAt(int64_t bank, int64_t subBank) const;

  std::array<std::atomic<float>, kIdCount> values_{};
  std::array<std::atomic<int>, kLedCount> leds_{};
  std::function<void(int, float)> echoTarget_;
  mutable std::mutex mutex_;
  std::vector<Call> calls_;
  std::map<int, std::string> names_;
  std::array<char, 1024> text_{};  // the one buffer of both texts, as the plug-in's
  std::array<std::array<float, kCurvePoints>, kCurveCount> curves_{};
  std::array<bool, kCurveCount> trackingActive_{};
  std::array<float, kCurveCount> trackingPosition_{};
  std::vector<Bank> banks_;
  int64_t bank_ = 0;
  int64_t subBank_ = 0;
  int64_t preset_ = 0;
};
