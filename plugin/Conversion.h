#pragma once
// The single road by which a parameter value enters the instrument: every write is stored in the
// current programme, turned into the engine messages of the module it belongs to, re-patches that
// module's cables and is echoed to the editor.
//
// Threads: any thread may write and read parameters at any time. The programme's words are atomic;
// turning stored values into engine messages is done by one thread at a time. A writer marks its
// id pending and tries to take the converting role; whoever holds the role converts every pending
// id before letting go, so a write made while another thread converts is converted by that thread
// and no writer ever waits, the audio thread included. An id the engine has no room for right now
// (its queue full while no block empties it) stays pending, however often it is written, until a
// block or a later write finds room: writes are never waited for nor lost, only gathered. Only
// whole-programme re-sends (applyProgramme, setChunk) wait for the role; they must not be called
// on the audio thread.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "engine/ParamKorvana.h"
#include "plugin/CableConnexions.h"
#include "plugin/EngineAccess.h"
#include "plugin/ProgrammeVivant.h"
#include "presets/ParamProgramme.h"
#include "presets/Parametres.h"

class Conversion {
 public:
  // What the plug-in object provides to the conversion.
  class Client {
   public:
    virtual ~Client() = default;
    // The editor's echo of a write (ids above 264 included); called outside the conversion.
    virtual void parameterEchoed(int id, float value) = 0;
    // GetNbrBanque(file) and GetNbrInstrument(file, sub-bank) of preset navigation.
    virtual int64_t subBankCount(int64_t file) = 0;
    virtual int64_t presetCount(int64_t file, int64_t subBank) = 0;
    // A selector write found the load-on-select flag set: load the selected preset. Called after
    // the conversion has let go, on the thread that made the write.
    virtual void loadSelectedPreset() = 0;
  };

  // The current choice of bank file, sub-bank and preset, with the counts it was made from.
  struct Selection {
    int64_t fileCount = 0;
    int64_t subBankCount = 0;
    int64_t presetCount = 0;
    int64_t file = 0;
    int64_t subBank = 0;
    int64_t preset = 0;
  };

  static constexpr double kDefaultTempo = 120.0;
  static constexpr double kMinimumTempo = 1.0;
  static constexpr double kMaximumTempo = 350.0;
  static constexpr int kMidiChannelAll = Parametres::kMidiChannelAll;
  static constexpr int kMidiChannelLast = Parametres::kMidiChannelLast;

  // `client` may be null (no editor, no preset library): nothing is echoed and nothing is loaded.
  Conversion(EngineAccess& engine, Client* client);

  // Stores, converts, sends, re-patches and echoes one write to the current programme. Returns
  // whether the host must hear of it (its automatable ids 0..117).
  bool setParameterEx(int id, float value);
  // Stores a write into another programme (the sound map's): nothing is sent or echoed.
  static void setParameterEx(ParamProgramme& programme, int id, float value);

  // The writes still pending for want of room reach the engine when it has room for them now.
  // Safe on the audio thread, which calls it before every block.
  void flushPending();

  // The stored value of ids 0..264; 0 for the curve ids and every other id.
  float getParameter(int id) const;
  static float getParameterEx(const ParamProgramme& programme, int id);

  // A copy of the current programme, and its replacement without sending anything.
  ParamProgramme programme() const { return live_.snapshot(); }
  void replaceProgramme(const ParamProgramme& programme) { live_.replace(programme); }
  const ProgrammeVivant& live() const { return live_; }

  // Writes every id 0..264 back in increasing order: the whole programme reaches the engine (as one
  // batch), the cables and the curves, and the editor hears every value. Waits for the converting
  // role.
  void applyProgramme();

  // The chunk: a snapshot of the current programme, with `controlMapId` written into it first when
  // there is a current map with an id of 0 or more.
  ParamProgramme getChunk(std::optional<int32_t> controlMapId);
  // Restarts the engine, then decodes `data` over the default programme (with `defaultControlMapId`,
  // else 0, as control-map id) and, only when that succeeds, makes it current and applies it.
  // Returns false, with the programme untouched, for a refused chunk.
  bool setChunk(const void* data, size_t size, std::optional<int32_t> defaultControlMapId);

  // The host tempo (clamped to 1..350 bpm): re-sends the tempo-synchronised modules without
  // storing or echoing anything. Safe on the audio thread.
  void setTempo(double bpm);
  double tempo() const { return tempo_.load(); }

  // 1 while a preset's patch text is being applied; sent with the sequencer's step values.
  void setPresetLoading(bool loading) { presetLoading_.store(loading); }
  // Set by a MIDI program change: the next selector write loads the preset it selects.
  void setLoadOnSelect(bool load) { loadOnSelect_.store(load); }
  bool loadOnSelect() const { return loadOnSelect_.load(); }

  Selection selection() const;
  // Preset navigation's own choice and counts.
  void setSelection(const Selection& selection);

  int GetMidiChannel() const { return midiChannel_.load(); }
  // Stores the channel (clamped to 0..16) as the setting and in the programme's channel word.
  void ChangeMidiChannel(int channel);

  // The 255 points of tracking curve k (0..2, any other k is curve 3).
  std::array<float, ParamProgramme::kCurvePoints> GetCurve(int k) const;
  // Stores the points and re-sends the curve to its tracker, echoing the curve id to the editor.
  void SetCurve(int64_t k, const float* points);

  // Patches the modulation wheel into the LFO when the programme uses neither; 1 when it did,
  // 2 or 3 when it left the patch alone.
  int ensureModWheelRouting();
  // The same patch made in a programme record, nothing sent.
  static void ensureModWheelRouting(ParamProgramme& programme);

 private:
  static constexpr int kPendingWords = (Parametres::kCount + 63) / 64;

  // The most engine commands one id's conversion sends: the filter's three messages and a
  // disconnection and connection for each of its eight cables.
  static constexpr int64_t kMostCommandsPerConversion = 19;

  // Whether some cable parameter of the programme holds exactly `source`.
  static bool isSourceConnected(const ParamProgramme& programme, float source);
  // What ensureModWheelRouting finds: 1 when the patch is free for the wheel, else 2 or 3.
  static int modWheelUse(const ParamProgramme& programme);

  void markPending(int id);
  void convertPending();
  // False when the engine had no room for every pending id: the rest stays pending.
  bool drainPending();
  void takeRoleWaiting();
  void releaseRole() { converting_.store(false); }
  bool anyPending() const;
  void echo(int id, float value);
  void runRequestedLoad();

  // Reads of the current programme, each clamped so that no stored value can index past a table.
  float raw(int id) const { return live_.word(Parametres::info(id).word); }
  float knob(int id) const;
  bool on(int id) const;
  void send(int64_t code) { engine_.sendMessage(message_, code); }
  void setSync(bool synced, int rateId, bool freeResetsRatio);

  // One group of ids: its engine messages and its connections.
  void convert(int id);
  void convertOscillatorTuning(int oscillator);
  void convertOscillatorModulation(int oscillator);
  void convertFilter();
  void convertEnvelopes(int id);
  void convertVca();
  void convertMixer();
  void convertFollower();
  void convertRingModulator();
  void convertSampleHold();
  void convertVoltageProcessorPair(int pair);
  void convertTracker(int tracker);
  void convertLfo();
  void convertEffects();
  void convertSequencer();
  void convertSequencerActions();
  void convertVoiceVariation();
  void convertVoiceMode();
  void convertVoiceCount();
  void convertSelectors(int id);
  void convertCurve(int k);

  EngineAccess& engine_;
  Client* client_;
  CableConnexions cables_;
  ProgrammeVivant live_;
  ParamKorvana message_;  // only the role holder touches it
  bool sendingWholeProgramme_ = false;  // the same

  std::atomic<bool> converting_{false};
  std::array<std::atomic<uint64_t>, kPendingWords> pending_{};
  std::atomic<double> tempo_{kDefaultTempo};
  std::atomic<bool> presetLoading_{false};
  std::atomic<bool> loadOnSelect_{false};
  std::atomic<bool> loadRequested_{false};
  std::atomic<int> midiChannel_{kMidiChannelAll};
  std::atomic<int64_t> fileCount_{0}, subBankCount_{0}, presetCount_{0};
  std::atomic<int64_t> file_{0}, subBank_{0}, preset_{0};
};
