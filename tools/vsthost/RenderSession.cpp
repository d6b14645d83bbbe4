/*
 * Renders a plug-in's output into memory. prepare configures and switches on the plug-in, run
 * processes the whole length in blocks, and finish switches it off; they are to be called in that
 * order. In each block the input and the MIDI messages go in before processing, and the transport
 * moves on after it, so the plug-in sees the time of the block's first frame. nextMessage_ keeps
 * the place in the MIDI list between blocks and is not reset, so one session serves one render.
 */
#include "tools/vsthost/RenderSession.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <thread>

namespace {

constexpr std::size_t kParameterPropertiesSize = 1024;

// The event list as the host hands it over: the VstEvents header followed by every pointer.
struct EventList {
  VstInt32 numEvents;
  VstIntPtr reserved;
  VstEvent* events[RenderSession::kMaxEventsPerBlock];
};
// sendEventsBefore passes an EventList where a VstEvents is expected, so the members must lie at
// the same offsets; a mismatch stops the build.
static_assert(offsetof(EventList, reserved) == offsetof(VstEvents, reserved));
static_assert(offsetof(EventList, events) == offsetof(VstEvents, events));

// Times before 0 become frame 0, others round to the nearest frame: 0.00002 s at 44100 Hz is
// 0.882, so frame 1.
std::size_t frameOf(double seconds, int sampleRate) {
  return static_cast<std::size_t>(std::llround(std::max(0.0, seconds) * sampleRate));
}

}  // namespace

bool RenderSession::prepare(std::string& error) {
  plugin_.setTransport(options_.sampleRate, options_.blockSize, options_.tempo);
  plugin_.setProcessLevel(options_.realtime ? kVstProcessLevelRealtime : kVstProcessLevelOffline);
  plugin_.dispatch(EffectOpcode::GetVstVersion);
  plugin_.dispatch(EffectOpcode::SetSampleRate, 0, 0, nullptr, static_cast<float>(options_.sampleRate));
  plugin_.dispatch(EffectOpcode::SetBlockSize, 0, options_.blockSize);
  AEffect* effect = plugin_.effect();
  for (VstInt32 i = 0; i < effect->numParams; ++i) {
    plugin_.dispatch(EffectOpcode::CanBeAutomated, i);
    char properties[kParameterPropertiesSize] = {};
    plugin_.dispatch(EffectOpcode::GetParameterProperties, i, 0, properties);
    plugin_.text(EffectOpcode::GetParamName, i);
  }
  plugin_.canDo("bypass");
  if (!options_.chunk.empty()) {
    // The options are const and the dispatcher takes a writable pointer, so the plug-in gets a
    // copy.
    std::vector<char> chunk = options_.chunk;
    if (plugin_.dispatch(EffectOpcode::SetChunk, 0, static_cast<VstIntPtr>(chunk.size()), chunk.data()) != 0) {
      error = "the plug-in refused the chunk";
      return false;
    }
  }
  // Set after the chunk, so that these values apply on top of the state it restores.
  for (const auto& [id, value] : options_.parameters) effect->setParameter(effect, id, value);
  plugin_.dispatch(EffectOpcode::MainsChanged, 0, 1);
  plugin_.dispatch(EffectOpcode::StartProcess);
  return true;
}

void RenderSession::finish() {
  plugin_.dispatch(EffectOpcode::StopProcess);
  plugin_.dispatch(EffectOpcode::MainsChanged, 0, 0);
}

std::size_t RenderSession::totalFrames() const {
  if (options_.seconds) return frameOf(*options_.seconds, options_.sampleRate);
  double seconds = RenderOptions::kDefaultSeconds;
  // Reads the length off the last message, so the list must be sorted by time. A last release at 2
  // s gives 3 s; an input of 5 s stretches that to 5 s.
  if (!options_.midi.empty()) seconds = options_.midi.back().seconds + kTailSeconds;
  if (options_.input) seconds = std::max(seconds, static_cast<double>(options_.input->frameCount()) / options_.sampleRate);
  return frameOf(seconds, options_.sampleRate);
}

void RenderSession::sendEventsBefore(std::size_t blockStart, std::size_t blockEnd) {
  midiEvents_.clear();
  // Messages beyond the limit wait for the next block, where the clamp below puts them on its
  // first frame: frame 500 in a block starting at 512 gets offset 0.
  while (nextMessage_ < options_.midi.size() && midiEvents_.size() < kMaxEventsPerBlock) {
    const TimedMidi& message = options_.midi[nextMessage_];
    const std::size_t frame = std::max(blockStart, frameOf(message.seconds, options_.sampleRate));
    // Time order makes this enough: once one message lies past the block, so do the rest.
    if (frame >= blockEnd) break;
    VstMidiEvent event{};
    event.type = kVstMidiType;
    event.byteSize = sizeof(VstMidiEvent);
    event.deltaFrames = static_cast<VstInt32>(frame - blockStart);
    for (std::size_t i = 0; i < message.bytes.size(); ++i) event.midiData[i] = static_cast<char>(message.bytes[i]);
    midiEvents_.push_back(event);
    ++nextMessage_;
  }
  if (midiEvents_.empty()) return;
  EventList list{};
  list.numEvents = static_cast<VstInt32>(midiEvents_.size());
  // Pointers are taken only now, as push_back may move the events while the vector grows.
  for (std::size_t i = 0; i < midiEvents_.size(); ++i) list.events[i] = reinterpret_cast<VstEvent*>(&midiEvents_[i]);
  plugin_.dispatch(EffectOpcode::ProcessEvents, 0, 0, reinterpret_cast<VstEvents*>(&list));
}

WavAudio RenderSession::run() {
  AEffect* effect = plugin_.effect();
  const std::size_t frames = totalFrames();
  // A block of at least one frame keeps the loop below moving forward.
  const auto block = static_cast<std::size_t>(std::max(1, options_.blockSize));
  const auto inputCount = static_cast<std::size_t>(std::max(0, effect->numInputs));
  const auto outputCount = static_cast<std::size_t>(std::max(0, effect->numOutputs));
  std::vector<std::vector<float>> inputs(inputCount, std::vector<float>(block));
  std::vector<std::vector<float>> outputs(outputCount, std::vector<float>(block));
  std::vector<float*> inputPointers;
  std::vector<float*> outputPointers;
  for (auto& channel : inputs) inputPointers.push_back(channel.data());
  for (auto& channel : outputs) outputPointers.push_back(channel.data());

  WavAudio result;
  result.sampleRate = options_.sampleRate;
  result.channels.assign(outputCount, {});
  for (auto& channel : result.channels) channel.reserve(frames);

  const auto started = std::chrono::steady_clock::now();
  for (std::size_t start = 0; start < frames; start += block) {
    // The last block may be shorter: 1000 frames in blocks of 512 run as 512 and 488.
    const std::size_t length = std::min(block, frames - start);
    // The due time counts from `started`, not from the previous block, so delays do not add up; a
    // block already late starts at once.
    if (options_.realtime) {
      // Each block is asked for when its audio is due, as a sound card would.
      std::this_thread::sleep_until(started + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                   std::chrono::duration<double>(double(start) / options_.sampleRate)));
    }
    for (std::size_t c = 0; c < inputCount; ++c) {
      // Clears what the previous block left, so the input is silent past the end of the source.
      std::fill(inputs[c].begin(), inputs[c].end(), 0.0f);
      if (!options_.input || options_.input->channels.empty()) continue;
      // Plug-in inputs beyond the source's channels repeat its last one, so a mono file feeds both
      // sides of a stereo effect.
      const auto& source = options_.input->channels[std::min(c, options_.input->channels.size() - 1)];
      for (std::size_t i = 0; i < length && start + i < source.size(); ++i) inputs[c][i] = source[start + i];
    }
    for (auto& channel : outputs) std::fill(channel.begin(), channel.end(), 0.0f);
    sendEventsBefore(start, start + length);
    effect->processReplacing(effect, inputPointers.data(), outputPointers.data(), static_cast<VstInt32>(length));
    plugin_.advanceTransport(static_cast<VstInt32>(length));
    for (std::size_t c = 0; c < outputCount; ++c) {
      result.channels[c].insert(result.channels[c].end(), outputs[c].begin(),
                                outputs[c].begin() + static_cast<std::ptrdiff_t>(length));
    }
  }
  return result;
}
