#pragma once
// The plug-in's road into the engine. The engine has no locks, so exactly one thread may touch it
// at a time: once audio runs, that is the audio thread, and every other thread's change waits in
// CFileCommandes until the audio thread applies it between two blocks. Before audio runs (set-up,
// after a suspend) other threads call the engine directly, one at a time.

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

#include "engine/CFileCommandes.h"
#include "engine/CKorvana.h"
#include "plugin/EngineAccess.h"

class EngineQueue : public EngineAccess {
 public:
  explicit EngineQueue(CKorvana& engine);

  // Audio thread, at the start of each host call: takes the engine for this thread. False when
  // another thread is inside the engine right now; then nothing of this call may touch it.
  bool claimForAudio();
  // Audio thread, at the end of each host call that claimed the engine.
  void releaseFromAudio();
  // Audio thread, between blocks, with the engine claimed: everything queued reaches the engine.
  void applyQueued();
  // Processing stops (suspend): other threads may reach the engine directly again.
  void audioStopped();

  // Forgets every cable: the engine's patch table has just been reset.
  void resetPatchTable();

  void sendMessage(const ParamKorvana& message, int64_t code) override;
  void connect(int64_t output, int64_t input) override;
  void disconnect(int64_t input) override;
  int64_t connectedOutput(int64_t input) const override;
  void setTrackerCurve(int64_t tracker, const float* points, int64_t count) override;
  void panicRestart() override;
  bool takeExternalInputFlag() override;
  bool takeSequencerClockFlag() override;
  bool sequencerStepLit(int step) const override;

 private:
  static constexpr int64_t kNoCable = -1;

  // Runs `direct` when this thread may touch the engine now, else queues with `push`. Other
  // threads retry while the queue is full and audio still runs; the audio thread never waits, so
  // when it could not take the engine and the queue is full, its change is lost.
  template <class Direct, class Push>
  void deliver(Direct&& direct, Push&& push);
  bool onAudioThread() const { return audioThread_.load() == std::this_thread::get_id(); }
  static bool validInput(int64_t input) { return input >= 0 && input < CKorvana::kNbEntrees; }

  CKorvana& engine_;
  CFileCommandes commands_;
  std::mutex directLock_;
  std::atomic<bool> audioActive_{false};
  std::atomic<std::thread::id> audioThread_{};
  std::atomic<bool> audioOwnsEngine_{false};
  std::atomic<bool> panicRequested_{false};
  std::array<std::atomic<int64_t>, CKorvana::kNbEntrees> patchTable_;
};
