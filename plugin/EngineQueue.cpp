#include "plugin/EngineQueue.h"

#include <chrono>

namespace {
constexpr auto kFullQueueRetry = std::chrono::milliseconds(1);
constexpr int64_t kEtatNoteOff = 4;
constexpr int64_t kAllNotes = -1;
}  // namespace

EngineQueue::EngineQueue(CKorvana& engine) : engine_(engine) { resetPatchTable(); }

bool EngineQueue::claimForAudio() {
  // Set first: from here on other threads queue instead of starting a direct call.
  audioActive_.store(true);
  audioThread_.store(std::this_thread::get_id());
  if (!directLock_.try_lock()) return false;
  audioOwnsEngine_.store(true);
  return true;
}

void EngineQueue::releaseFromAudio() {
  audioOwnsEngine_.store(false);
  directLock_.unlock();
}

void EngineQueue::audioStopped() {
  audioActive_.store(false);
  audioThread_.store(std::thread::id());
}

void EngineQueue::applyQueued() {
  commands_.Applique(engine_);
  if (panicRequested_.exchange(false)) engine_.PanicReStart();
}

void EngineQueue::resetPatchTable() {
  for (auto& output : patchTable_) output.store(kNoCable);
}

template <class Direct, class Push>
void EngineQueue::deliver(Direct&& direct, Push&& push) {
  if (onAudioThread()) {
    if (audioOwnsEngine_.load()) {
      direct();
    } else {
      push();
    }
    return;
  }
  for (;;) {
    if (!audioActive_.load()) {
      std::lock_guard<std::mutex> guard(directLock_);
      if (!audioActive_.load()) {
        direct();
        return;
      }
    }
    if (push()) return;
    std::this_thread::sleep_for(kFullQueueRetry);
  }
}

void EngineQueue::sendMessage(const ParamKorvana& message, int64_t code) {
  deliver([&] { ParamKorvana copy = message; engine_.Parametrage(&copy, code); },
          [&] { return commands_.PousseMessage(message, code); });
}

void EngineQueue::connect(int64_t output, int64_t input) {
  if (!validInput(input)) return;
  int64_t none = kNoCable;
  patchTable_[static_cast<size_t>(input)].compare_exchange_strong(none, output);
  deliver([&] { engine_.ValideConnection(output, input); },
          [&] { return commands_.PousseConnexion(output, input); });
}

void EngineQueue::disconnect(int64_t input) {
  if (!validInput(input)) return;
  patchTable_[static_cast<size_t>(input)].store(kNoCable);
  deliver([&] { engine_.LibereConnectionEntree(input); }, [&] { return commands_.PousseDeconnexion(input); });
}

int64_t EngineQueue::connectedOutput(int64_t input) const {
  return validInput(input) ? patchTable_[static_cast<size_t>(input)].load() : kNoCable;
}

void EngineQueue::setTrackerCurve(int64_t tracker, const float* points, int64_t count) {
  deliver([&] { engine_.SetCourbeTracking(tracker, points, count); },
          [&] { return commands_.PousseCourbe(tracker, points, count); });
}

void EngineQueue::panicRestart() {
  // The release of every note travels in order with the other commands; the restart itself
  // follows them at the next block.
  deliver([&] { engine_.PanicReStart(); },
          [&] {
            if (!commands_.PousseNote(kEtatNoteOff, kAllNotes, 0)) return false;
            panicRequested_.store(true);
            return true;
          });
}

bool EngineQueue::takeExternalInputFlag() { return engine_.GetEtatExterne() != 0; }

bool EngineQueue::takeSequencerClockFlag() { return engine_.GetClkSequenceur() != 0; }

bool EngineQueue::sequencerStepLit(int step) const { return engine_.GetPasSequenceur(step + 1) != 0; }
