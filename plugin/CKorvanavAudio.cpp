// The audio callback: the host's block is rendered in the engine's pieces, with the queued note
// events reaching the engine at their sample offsets.

#include <algorithm>
#include <cmath>

#include "plugin/CKorvanav.h"

namespace {

constexpr VstInt32 kTimeInfoRequest = kVstTempoValid | kVstPpqPosValid | kVstTransportPlaying;
// The input is limited to 24 dB over full scale, far beyond any signal a host sends: a hotter
// sample is clipped there, so that louder input never comes out quieter.
constexpr float kLargestInput = 16.0f;

}  // namespace

void CKorvanav::processReplacing(float** inputs, float** outputs, VstInt32 frames) {
  render(inputs, outputs, frames, false);
}

void CKorvanav::process(float** inputs, float** outputs, VstInt32 frames) { render(inputs, outputs, frames, true); }

void CKorvanav::render(float** inputs, float** outputs, VstInt32 frames, bool accumulate) {
  const EngineQueue::AudioCall call(engineQueue_);
  if (!call.holdsEngine()) {
    // Another thread is inside the engine, or a suspend waits for it (on a busy machine, for as
    // many blocks as its thread waits for its turn): this block is skipped like a locked one.
    blockInProgress_ = true;
    notes_.skipBlock();
    if (!accumulate) writeSilence(outputs, frames);
    return;
  }
  if (mayRender(outputs, frames, accumulate)) {
    finishRequestedLoadsOffline();
    // Looked at before the queue is applied: a load done by now is among what it applies, and
    // the notes held for it follow it.
    servedBeforeApply_ = presetLoader_.lastServed();
    applyQueuedAndLetGo();
    applyHostTempo();
    renderPieces(inputs, outputs, std::max<int64_t>(frames, 0), accumulate);
    notes_.endBlock();
    blockInProgress_ = false;
  } else if ((processLock_.load() != 0 || rateRefused_) && engineReady_ && !reconfiguring_) {
    // A preset load under the process lock, or at a rate the engine refused, hands its changes
    // over while the blocks are silent: they must reach the engine then, or the load would wait
    // for ever.
    engineQueue_.applyQueued(EngineQueue::FadeWait::Never);
  }
}

bool CKorvanav::mayRender(float** outputs, VstInt32 frames, bool accumulate) {
  const bool silenced = reconfiguring_ || processLock_.load() != 0 || rateRefused_;
  if (blockInProgress_ && engineReady_ && !silenced) engine_.PanicReStart();
  blockInProgress_ = true;
  // A skipped or locked block leaves its events queued for the next block that renders, however
  // many come in between; what the host hears of it is silence, never whatever its buffers held
  // before.
  if (silenced) {
    notes_.skipBlock();
    if (!accumulate) writeSilence(outputs, frames);
    return false;
  }
  if (!engineReady_) {
    if (!accumulate) writeSilence(outputs, frames);
    notes_.clear();
    blockInProgress_ = false;
    return false;
  }
  return true;
}

void CKorvanav::applyHostTempo() {
  const VstTimeInfo* time = getTimeInfo(kTimeInfoRequest);
  if (time == nullptr || (time->flags & kVstTempoValid) == 0) return;
  const double tempo = time->tempo;
  // A tempo that is no number keeps the last one.
  if (std::isnan(tempo)) return;
  // The host's own value is compared with the stored one: a tempo out of range is clamped and
  // applied again on every block.
  if (tempo == lastHostTempo_) return;
  lastHostTempo_ = std::clamp(tempo, Conversion::kMinimumTempo, Conversion::kMaximumTempo);
  conversion_.setTempo(lastHostTempo_);
}

void CKorvanav::renderPieces(float** inputs, float** outputs, int64_t frames, bool accumulate) {
  notes_.rewind();
  if (frames == 0) return;
  const float* input = inputs != nullptr ? inputs[0] : nullptr;
  int64_t position = 0;
  // The engine's input FIFO holds only so much: a large host block goes in by pieces, each
  // piece's output pulled before the next piece is appended.
  for (int64_t pieceStart = 0; pieceStart < frames; pieceStart += CKorvana::kMorceauEntreeMax) {
    const int64_t pieceEnd = std::min(frames, pieceStart + CKorvana::kMorceauEntreeMax);
    if (input != nullptr) engine_.EntreeEchantillons(saneInput(input + pieceStart, pieceEnd - pieceStart), pieceEnd - pieceStart);
    pullOutput(outputs, position, pieceEnd, accumulate);
  }
}

const float* CKorvanav::saneInput(const float* input, int64_t frames) {
  for (int64_t i = 0; i < frames; ++i) {
    const float sample = input[i];
    // A sample that is no number, or infinite, carries no sound: it is dropped.
    saneInput_[static_cast<size_t>(i)] = std::isfinite(sample) ? std::clamp(sample, -kLargestInput, kLargestInput) : 0.0f;
  }
  return saneInput_.data();
}

void CKorvanav::applyQueuedAndLetGo() {
  engineQueue_.applyQueued();
  // A load still fading the output out keeps the notes played for it, and the writes that found
  // the queue full after it, waiting.
  if (engineQueue_.batchWaiting()) return;
  notes_.letGoServed(servedBeforeApply_);
  // After the queue: writes that found it full follow what was queued before them.
  conversion_.flushPending();
}

void CKorvanav::pullOutput(float** outputs, int64_t& position, int64_t end, bool accumulate) {
  int64_t delivered = 1;
  // Ends with a request for nothing once the piece is full, so that events due at its very end
  // are dispatched too.
  while (delivered > 0) {
    // A load handed over, or one waiting for the fade, reaches the engine between its blocks.
    if (engineQueue_.batchWaiting()) applyQueuedAndLetGo();
    dispatchDueNotes(position);
    controlManager_.applyMapping();
    int64_t count = end - position;
    int64_t more = 0;
    float* left = outputs[0] + position;
    float* right = outputs[1] + position;
    if (accumulate) {
      engine_.SortieEchantillonsAdd(left, right, &count, &more);
    } else {
      engine_.SortieEchantillons(left, right, &count, &more);
    }
    delivered = count;
    position += delivered;
  }
}

void CKorvanav::dispatchDueNotes(int64_t position) {
  NoteQueue::Event event{};
  while (notes_.takeDue(position, event)) {
    TraitEvenement(static_cast<int>(event.key), static_cast<int>(event.velocity), 0);
  }
}
