#include "plugin/EngineQueue.h"

namespace {
constexpr int64_t kAllNotes = -1;
}  // namespace

EngineQueue::EngineQueue(CKorvana& engine) : engine_(engine) { resetPatchTable(); }

bool EngineQueue::claimForAudio() {
  const std::thread::id self = std::this_thread::get_id();
  // Set first: from here on other threads queue instead of starting a direct call.
  audioActive_.store(true);
  audioThread_.store(self);
  audioCall_.store(self);
  if (stopping_.load() != 0 || !directLock_.try_lock()) return false;
  engineHolder_.store(self);
  return true;
}

void EngineQueue::releaseFromAudio() {
  const std::thread::id self = std::this_thread::get_id();
  if (engineHolder_.load() == self) {
    engineHolder_.store(std::thread::id());
    directLock_.unlock();
  }
  std::thread::id call = self;
  audioCall_.compare_exchange_strong(call, std::thread::id());
}

void EngineQueue::audioStopped() {
  audioActive_.store(false);
  audioThread_.store(std::thread::id());
  // A host that goes on rendering meanwhile would otherwise take the engine block after block:
  // the blocks that begin from here on leave it alone, so this waits for one block at most.
  stopping_.fetch_add(1);
  std::lock_guard<std::mutex> guard(directLock_);
  stopping_.fetch_sub(1);
  // No block will take what waits for one, nor render a fade.
  applyQueued(FadeWait::Never);
}

void EngineQueue::applyQueued(FadeWait wait) {
  // Only what was queued before the batch is looked at: a batch handed over after that look may
  // already have commands queued behind it, which must wait for it.
  const uint64_t queued = commands_.PositionEcriture();
  BatchState state = batchState_.load(std::memory_order_acquire);
  if (state == BatchState::kReady && batchState_.compare_exchange_strong(state, BatchState::kApplying)) {
    const bool mayWait = wait == FadeWait::Allowed && !batchAwaited_.load();
    if (mayWait && batch_.Redemarre() && !engine_.PretPourRedemarrage()) {
      batchState_.store(BatchState::kReady, std::memory_order_release);
      commands_.Applique(engine_, batchQueueMark_);
      return;
    }
    applyBatch();
  } else if (state != BatchState::kNone) {
    // Taken back by its owner, who adds to it: what was queued after it still waits for it.
    commands_.Applique(engine_, batchQueueMark_);
    return;
  }
  commands_.Applique(engine_, queued);
  if (panicRequested_.exchange(false)) engine_.PanicReStart();
}

bool EngineQueue::claimBatch() {
  BatchState ready = BatchState::kReady;
  return batchState_.compare_exchange_strong(ready, BatchState::kApplying);
}

void EngineQueue::applyBatch() {
  commands_.Applique(engine_, batchQueueMark_);
  batch_.Applique(engine_);
  batchState_.store(BatchState::kNone, std::memory_order_release);
}

void EngineQueue::resetPatchTable() {
  for (auto& output : patchTable_) output.store(kNoCable);
}

void EngineQueue::beginBatch() {
  if (audioCallHoldsEngine()) return;
  if (ownsBatch()) {
    ++batchDepth_;
    return;
  }
  batchOwnerLock_.lock();
  if (!takeBackRestart()) {
    applyBatchInTheAir();
    batch_.Vide();
  }
  batchDepth_ = 1;
  batchThread_.store(std::this_thread::get_id());
}

void EngineQueue::endBatch() {
  if (!ownsBatch() || --batchDepth_ > 0) return;
  handOverBatch();
  batchThread_.store(std::thread::id());
  batchOwnerLock_.unlock();
}

void EngineQueue::handOverBatch() {
  // A batch taken back keeps the place in the queue it was first handed over at.
  if (batchState_.load() != BatchState::kTakenBack) {
    if (batch_.EstVide()) return;
    batchQueueMark_ = commands_.PositionEcriture();
  }
  batchState_.store(BatchState::kReady, std::memory_order_release);
  applyBatchIfNoBlockRuns();
}

bool EngineQueue::takeBackRestart() {
  for (;;) {
    BatchState state = batchState_.load(std::memory_order_acquire);
    if (state == BatchState::kNone) return false;
    // Unchanged while handed over: only its owner fills it, and the owner holds this thread's lock.
    if (state == BatchState::kReady && !batch_.Redemarre()) return false;
    if (state == BatchState::kReady && batchState_.compare_exchange_strong(state, BatchState::kTakenBack)) return true;
    // Being applied, or looked at by a block deciding whether to wait for the fade.
    std::this_thread::yield();
  }
}

void EngineQueue::applyBatchInTheAir() {
  batchAwaited_.store(true);
  // A block being rendered holds the engine; once it lets go, the batch is applied here unless
  // the block took it.
  while (batchWaiting()) {
    if (directLock_.try_lock()) {
      if (claimBatch()) applyBatch();
      directLock_.unlock();
      break;
    }
    std::this_thread::yield();
  }
  batchAwaited_.store(false);
}

void EngineQueue::applyBatchIfNoBlockRuns() {
  const auto noBlockRuns = [this] { return !audioActive_.load() || onAudioThread(); };
  if (!noBlockRuns()) return;
  std::lock_guard<std::mutex> guard(directLock_);
  if (noBlockRuns() && claimBatch()) applyBatch();
}

template <class Push>
void EngineQueue::addToBatch(Push&& push) {
  if (push(batch_)) return;
  handOverBatch();
  applyBatchInTheAir();
  batch_.Vide();
  push(batch_);
}

template <class Direct, class Push>
void EngineQueue::deliver(Direct&& direct, Push&& push) {
  if (ownsBatch()) {
    addToBatch(push);
    return;
  }
  if (audioCallHoldsEngine()) {
    direct();
  } else if (onAudioThread()) {
    push(commands_);
  } else if (!audioActive_.load() || !push(commands_)) {
    applyDirectly(direct);
  }
}

template <class Direct>
void EngineQueue::applyDirectly(Direct&& direct) {
  std::lock_guard<std::mutex> guard(directLock_);
  applyQueued(FadeWait::Never);
  direct();
}

bool EngineQueue::hasRoomFor(int64_t commands) const {
  if (ownsBatch() || audioCallHoldsEngine()) return true;
  if (onAudioThread()) return commands_.APlacePour(commands);
  return !audioActive_.load() || commands_.APlacePour(commands);
}

void EngineQueue::sendMessage(const ParamKorvana& message, int64_t code) {
  // The voices a count brings into service are made ready here, so that the audio thread, when it
  // applies the count, meets no fresh memory. A count the audio thread sends itself (a MIDI
  // controller mapped to it) makes them ready where it is applied.
  if (code == kCodeNbVoix && !onAudioThread()) engine_.ReserveNbVoix(message.NbVoix);
  deliver([&] { ParamKorvana copy = message; engine_.Parametrage(&copy, code); },
          [&](auto& sink) { return sink.PousseMessage(message, code); });
}

void EngineQueue::connect(int64_t output, int64_t input) {
  if (!validInput(input)) return;
  int64_t none = kNoCable;
  patchTable_[static_cast<size_t>(input)].compare_exchange_strong(none, output);
  deliver([&] { engine_.ValideConnection(output, input); },
          [&](auto& sink) { return sink.PousseConnexion(output, input); });
}

void EngineQueue::disconnect(int64_t input) {
  if (!validInput(input)) return;
  patchTable_[static_cast<size_t>(input)].store(kNoCable);
  deliver([&] { engine_.LibereConnectionEntree(input); }, [&](auto& sink) { return sink.PousseDeconnexion(input); });
}

int64_t EngineQueue::connectedOutput(int64_t input) const {
  return validInput(input) ? patchTable_[static_cast<size_t>(input)].load() : kNoCable;
}

void EngineQueue::setTrackerCurve(int64_t tracker, const float* points, int64_t count) {
  deliver([&] { engine_.SetCourbeTracking(tracker, points, count); },
          [&](auto& sink) { return sink.PousseCourbe(tracker, points, count); });
}

namespace {

// A batch restarts the engine in its place among the batch's commands.
bool pushRestart(CLotCommandes& batch, std::atomic<bool>&) { return batch.PousseRedemarrage(); }

// The queue carries the release of every note in order with the other commands; the restart
// itself follows them at the next block.
bool pushRestart(CFileCommandes& queue, std::atomic<bool>& restartRequested) {
  if (!queue.PousseNote(kEtatNoteOff, kAllNotes, 0)) return false;
  restartRequested.store(true);
  return true;
}

}  // namespace

void EngineQueue::panicRestart() {
  deliver([&] { engine_.PanicReStart(); }, [&](auto& sink) { return pushRestart(sink, panicRequested_); });
}

void EngineQueue::wholeProgrammeSent() {
  if (ownsBatch()) batch_.OublieAvantRedemarrage();
}

bool EngineQueue::takeExternalInputFlag() { return engine_.GetEtatExterne() != 0; }

bool EngineQueue::takeSequencerClockFlag() { return engine_.GetClkSequenceur() != 0; }

bool EngineQueue::sequencerStepLit(int step) const { return engine_.GetPasSequenceur(step + 1) != 0; }
