#pragma once
// The plug-in's road into the engine. The engine has no locks, so exactly one thread may touch it
// at a time: once audio runs, that is the audio thread, and every other thread's change waits in
// CFileCommandes until the audio thread applies it between two blocks. Before audio runs (set-up,
// after a suspend) other threads call the engine directly, one at a time.
//
// A whole programme sends more commands than the queue holds. Other threads therefore send such
// a change as one batch (CLotCommandes): it is filled without the audio thread's help and handed
// over whole, and the audio thread applies it at one block boundary, after what was queued before
// it and before what was queued after it. One batch is in the air at a time.
//
// No other thread ever waits for a block to come: a host may stop calling the audio callback
// without suspending. A change that finds the queue full, or a batch that finds the one before it
// still in the air, takes the engine itself (after everything queued before it), waiting at most
// for a block already being rendered.
//
// A batch that restarts the engine while it sounds waits for the output to fade out first: the
// blocks in between render the fade, and what was queued after the batch waits with it. The next
// batch owner takes such a batch back while it has not reached the engine and adds its own
// commands to it, so that any number of loads in a row fade what they cut once. Any other batch
// that another thread needs out of the way does not wait for the fade.

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

#include "engine/CFileCommandes.h"
#include "engine/CKorvana.h"
#include "engine/CLotCommandes.h"
#include "plugin/EngineAccess.h"

class EngineQueue : public EngineAccess {
 public:
  explicit EngineQueue(CKorvana& engine);

  // One host call of the audio thread (processReplacing, process, processEvents), for its whole
  // length. It takes the engine unless another thread is inside it right now; then nothing of
  // this call may touch the engine. The call knows it is the audio thread's, and that it holds
  // the engine, by marks only it writes: a suspend from another thread in the middle of it
  // changes neither, so nothing it sends waits, nor takes the engine lock it holds again.
  class AudioCall {
   public:
    explicit AudioCall(EngineQueue& queue) : queue_(queue), holdsEngine_(queue.claimForAudio()) {}
    ~AudioCall() { queue_.releaseFromAudio(); }
    AudioCall(const AudioCall&) = delete;
    AudioCall& operator=(const AudioCall&) = delete;
    bool holdsEngine() const { return holdsEngine_; }

   private:
    EngineQueue& queue_;
    const bool holdsEngine_;
  };
  // When a batch that restarts the engine (a preset or chunk load) may cut what sounds: only once
  // the output has faded out, the blocks in between rendering the fade, unless another thread
  // waits for the batch's place (Allowed); at once (Never), when the blocks are silent anyway or
  // none will come.
  enum class FadeWait { Allowed, Never };
  // Audio thread, between blocks, with the engine claimed: everything queued reaches the engine,
  // but a batch that waits for the output to fade out, and what was queued after it.
  void applyQueued(FadeWait wait = FadeWait::Allowed);
  // Whether a batch has been handed over and has not reached the engine yet.
  bool batchWaiting() const { return batchState_.load(std::memory_order_acquire) != BatchState::kNone; }
  // Processing stops (suspend), from any thread but an audio call: other threads may reach the
  // engine directly again, and what is still queued, a batch included, reaches it now, once the
  // block being rendered, if any, has ended.
  void audioStopped();

  // Forgets every cable: the engine's patch table has just been reset.
  void resetPatchTable();

  void sendMessage(const ParamKorvana& message, int64_t code) override;
  void connect(int64_t output, int64_t input) override;
  void disconnect(int64_t input) override;
  int64_t connectedOutput(int64_t input) const override;
  void setTrackerCurve(int64_t tracker, const float* points, int64_t count) override;
  void panicRestart() override;
  // Room in the queue when the change would be queued; always when it goes straight to the engine
  // or into the calling thread's batch.
  bool hasRoomFor(int64_t commands) const override;
  // Any thread. Inside the audio thread's host calls, which change the engine directly between
  // blocks anyway, both do nothing. A thread's first beginBatch takes back the batch still in the
  // air when it restarts the engine, and otherwise brings it into the engine; another thread's
  // batch waits until this one is handed over.
  void beginBatch() override;
  void endBatch() override;
  // The batch keeps of what it holds before its last restart only the cables.
  void wholeProgrammeSent() override;
  bool takeExternalInputFlag() override;
  bool takeSequencerClockFlag() override;
  bool sequencerStepLit(int step) const override;

 private:
  static constexpr int64_t kNoCable = -1;

  // The start of an audio call: takes the engine for this thread, or false when another thread
  // is inside it. Its end, whether it took the engine or not.
  bool claimForAudio();
  void releaseFromAudio();

  // Runs `direct` when this thread may touch the engine now, else hands `push` the batch or the
  // queue to add the command to. Another thread that finds the queue full takes the engine; the
  // audio thread never waits, so when it could not take the engine and the queue is full, its
  // change is lost.
  template <class Direct, class Push>
  void deliver(Direct&& direct, Push&& push);
  // Another thread's own turn in the engine: what was queued before, then `direct`.
  template <class Direct>
  void applyDirectly(Direct&& direct);
  // The batch owner's command; a batch larger than CLotCommandes goes over in parts, in order.
  template <class Push>
  void addToBatch(Push&& push);
  // The batch owner: the batch goes to the audio thread, or straight into the engine when no
  // block can be running.
  void handOverBatch();
  // The batch in the air, if any, reaches the engine now unless a block takes it first: waits at
  // most for a block already being rendered, which applies an awaited batch at once.
  void applyBatchInTheAir();
  // The batch owner: the batch in the air, when it restarts the engine and has not reached it
  // yet, becomes the owner's again, in its place in the queue. False when there is none.
  bool takeBackRestart();
  // With the engine's lock: whether this thread may apply the batch in the air (then applyBatch).
  bool claimBatch();
  // When no block can be running (audio stopped, or this is the audio thread between its host
  // calls): the batch in the air, if any, reaches the engine now.
  void applyBatchIfNoBlockRuns();
  // The engine's owner, with the batch claimed: what was queued before the batch, then the batch.
  void applyBatch();
  // This thread is in an audio call that holds the engine.
  bool audioCallHoldsEngine() const { return engineHolder_.load() == std::this_thread::get_id(); }
  // This thread is in an audio call, or is the audio thread between its calls while audio runs.
  bool onAudioThread() const {
    const std::thread::id self = std::this_thread::get_id();
    return audioCall_.load() == self || audioThread_.load() == self || audioCallHoldsEngine();
  }
  bool ownsBatch() const { return batchThread_.load() == std::this_thread::get_id(); }
  static bool validInput(int64_t input) { return input >= 0 && input < CKorvana::kNbEntrees; }

  CKorvana& engine_;
  CFileCommandes commands_;
  std::mutex directLock_;
  std::atomic<bool> audioActive_{false};
  // The thread of the last audio call, until audio stops.
  std::atomic<std::thread::id> audioThread_{};
  // The thread in an audio call now: each call sets it and clears it only while it is its own.
  std::atomic<std::thread::id> audioCall_{};
  // The audio call that holds the engine lock, written by it alone while it holds the lock.
  std::atomic<std::thread::id> engineHolder_{};
  std::atomic<int> stopping_{0};  // threads in audioStopped waiting for the engine
  std::atomic<bool> panicRequested_{false};
  std::array<std::atomic<int64_t>, CKorvana::kNbEntrees> patchTable_;

  CLotCommandes batch_;
  std::mutex batchOwnerLock_;  // held by the batch's owner from its first begin to its last end
  std::atomic<std::thread::id> batchThread_{};
  int batchDepth_ = 0;                 // the owner's
  // The batch in the air: none, handed over, being applied or looked at by the engine's owner, or
  // taken back by its owner to add to it.
  enum class BatchState : uint8_t { kNone, kReady, kApplying, kTakenBack };
  std::atomic<BatchState> batchState_{BatchState::kNone};
  std::atomic<bool> batchAwaited_{false};  // a thread waits for the batch in the air to be taken
  uint64_t batchQueueMark_ = 0;        // the queue's position when the batch was handed over
};
