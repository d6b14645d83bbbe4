/*
 * Loads a plug-in with dlopen, creates its instance through the entry point and carries calls both
 * ways. dispatch calls into the plug-in; hostCallback receives its requests, finds the
 * PluginModule through the `user` field of the effect record and has answer reply. The plug-in
 * reads the transport through GetTime, and its window size requests wait under a mutex until
 * takeSizeRequest collects them. dispatch, text and canDo need a loaded instance, so they must not
 * be called after unload.
 */
#include "tools/vsthost/PluginModule.h"

#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

#include "platform/os/SharedLibraryFile.h"
#include "platform/os/Utf8Bytes.h"
#include "platform/vst/HostText.h"

namespace {

using EntryProc = AEffect* (*)(HostCallback);

constexpr std::size_t kTextBufferSize = 256;
constexpr const char* kHostVendor = "Korvana Tools";
constexpr const char* kHostProduct = "vsthost";
constexpr VstIntPtr kHostVendorVersion = 1;
constexpr VstIntPtr kLanguageEnglish = 1;
constexpr double kSecondsPerMinute = 60.0;
constexpr double kNanosecondsPerSecond = 1e9;
// X11 windows measure at most 32767 pixels a side.
constexpr VstIntPtr kLargestWindowSide = 32767;

// The module whose instance is being created: its constructor calls the host before the host
// can tell the instance apart by its record.
thread_local PluginModule* gLoading = nullptr;

// A module's start-up takes a fraction of a second; one that takes this long never ends.
constexpr std::chrono::seconds kLongestLoad{30};

std::string loaderName(const std::string& path) { return path.find('/') == std::string::npos ? "./" + path : path; }

bool hostCan(const char* capability) {
  for (const char* known : {"sendVstEvents", "sendVstMidiEvent", "sendVstTimeInfo", "supplyIdle"}) {
    if (std::strcmp(capability, known) == 0) return true;
  }
  return false;
}

}  // namespace

std::unique_ptr<PluginModule> PluginModule::load(const std::string& path, std::string& error) {
  Failure failure = Failure::Failed;
  return load(path, error, failure);
}

std::unique_ptr<PluginModule> PluginModule::load(const std::string& path, std::string& error, Failure& failure) {
  failure = Failure::Failed;
  std::unique_ptr<PluginModule> module(new PluginModule());
  // RTLD_NOW resolves the module's functions here, so a missing one fails the load with a reason
  // instead of stopping the process at its first call. RTLD_LOCAL keeps the module's symbols out
  // of the lookups of libraries loaded later.
  module->library_ = dlopen(loaderName(path).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module->library_ == nullptr) {
    // The loader's reason may quote names out of a damaged file.
    const char* reason = dlerror();
    error = reason != nullptr ? Utf8Bytes::printable(reason) : "cannot load " + path;
    return nullptr;
  }
  auto entry = reinterpret_cast<EntryProc>(dlsym(module->library_, "VSTPluginMain"));
  if (entry == nullptr) entry = reinterpret_cast<EntryProc>(dlsym(module->library_, "main"));
  if (entry == nullptr) {
    error = path + " has no VST entry point";
    failure = Failure::NotAPlugin;
    return nullptr;
  }
  // The plug-in may ask for the sample rate, block size or time while its entry point runs, so the
  // transport is filled in first.
  module->setTransport(44100.0, module->blockSize_, 120.0);
  // During the entry call the record's `user` is not yet set, and hostCallback falls back on
  // gLoading. It is cleared right after, so that it never names a module beyond this call.
  gLoading = module.get();
  AEffect* effect = entry(&PluginModule::hostCallback);
  gLoading = nullptr;
  // effect_ is still null on this path, so the destructor closes the library without sending Close
  // to a record that failed the check.
  if (effect == nullptr || effect->magic != kEffectMagic) {
    error = path + " created no plug-in instance";
    return nullptr;
  }
  // Both links come before Open: dispatch calls through effect_, and the plug-in's requests while
  // it opens find this module through `user`.
  effect->user = module.get();
  module->effect_ = effect;
  module->dispatch(EffectOpcode::Open);
  return module;
}

bool PluginModule::check(const std::string& path, std::string& error, Failure& failure) {
  SharedLibraryFile::Check check = SharedLibraryFile::check(path);
  if (check.verdict == SharedLibraryFile::Verdict::Loadable) {
    // The trial load runs only when the headers pass, and its result replaces theirs, so the
    // switch judges whichever check came last.
    check = SharedLibraryFile::tryLoad(loaderName(path), kLongestLoad);
  }
  switch (check.verdict) {
    case SharedLibraryFile::Verdict::Loadable: return true;
    case SharedLibraryFile::Verdict::OtherKind:
      error = path + " is not a shared library built for this machine";
      failure = Failure::NotAPlugin;
      return false;
    case SharedLibraryFile::Verdict::Damaged:
      error = path + " is damaged: " + check.problem;
      failure = Failure::Damaged;
      return false;
    case SharedLibraryFile::Verdict::Unreadable: break;
  }
  error = path + ": " + check.problem;
  failure = Failure::Failed;
  return false;
}

PluginModule::~PluginModule() { unload(); }

void PluginModule::unload() {
  if (effect_ != nullptr) {
    // Close comes before dlclose because the plug-in's dispatcher lives in the library. Clearing
    // both pointers lets the destructor run after an explicit unload without closing anything
    // twice.
    dispatch(EffectOpcode::Close);
    effect_ = nullptr;
  }
  if (library_ != nullptr) {
    dlclose(library_);
    library_ = nullptr;
  }
}

VstIntPtr PluginModule::dispatch(EffectOpcode opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  return effect_->dispatcher(effect_, static_cast<VstInt32>(opcode), index, value, ptr, opt);
}

std::string PluginModule::text(EffectOpcode opcode, VstInt32 index) {
  // The zeroed buffer gives an empty text when the plug-in writes nothing; the forced end below
  // stops the read inside the buffer, at most 255 characters long.
  char buffer[kTextBufferSize] = {};
  dispatch(opcode, index, 0, buffer);
  buffer[kTextBufferSize - 1] = '\0';
  return buffer;
}

VstIntPtr PluginModule::canDo(const std::string& capability) {
  // The dispatcher takes a pointer to non-const data, so it gets a writable copy with its own
  // terminating zero.
  std::vector<char> text(capability.begin(), capability.end());
  text.push_back('\0');
  return dispatch(EffectOpcode::CanDo, 0, 0, text.data());
}

void PluginModule::setTransport(double sampleRate, VstInt32 blockSize, double tempo) {
  blockSize_ = blockSize;
  // Clearing the record also puts the sample, nanosecond and quarter-note positions back to 0.
  timeInfo_ = {};
  timeInfo_.sampleRate = sampleRate;
  timeInfo_.tempo = tempo;
  timeInfo_.timeSigNumerator = 4;
  timeInfo_.timeSigDenominator = 4;
  timeInfo_.flags = kVstTransportPlaying | kVstNanosValid | kVstPpqPosValid | kVstTempoValid | kVstTimeSigValid;
}

void PluginModule::advanceTransport(VstInt32 frames) {
  timeInfo_.samplePos += frames;
  // Time is derived from the total sample count, not summed per block, so rounding does not pile
  // up. At 44100 Hz and 120 beats per minute, sample 22050 is 0.5 s, 5e8 ns and quarter note 1.
  const double seconds = timeInfo_.samplePos / timeInfo_.sampleRate;
  timeInfo_.nanoSeconds = seconds * kNanosecondsPerSecond;
  timeInfo_.ppqPos = seconds * timeInfo_.tempo / kSecondsPerMinute;
}

void PluginModule::setWindowResizable(bool resizable) {
  std::lock_guard lock(sizeMutex_);
  windowResizable_ = resizable;
  // Dropped on every change, so a request made for one window is not applied to the next.
  sizeRequest_.reset();
}

std::optional<PluginModule::WindowSize> PluginModule::takeSizeRequest() {
  std::lock_guard lock(sizeMutex_);
  // Taking and clearing under one lock loses no request from another thread; of several made
  // between two calls, the last one counts.
  return std::exchange(sizeRequest_, std::nullopt);
}

bool PluginModule::requestSize(VstInt32 width, VstIntPtr height) {
  // The height is checked at its full width before the cast to int, so a huge value cannot wrap
  // into an accepted one.
  if (width < 1 || width > kLargestWindowSide || height < 1 || height > kLargestWindowSide) return false;
  std::lock_guard lock(sizeMutex_);
  if (!windowResizable_) return false;
  sizeRequest_ = WindowSize{width, static_cast<int>(height)};
  return true;
}

VstIntPtr PluginModule::hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                     float opt) {
  PluginModule* module = effect != nullptr && effect->user != nullptr ? static_cast<PluginModule*>(effect->user)
                                                                      : gLoading;
  if (module == nullptr) {
    return opcode == static_cast<VstInt32>(HostOpcode::Version) ? kVstVersion : 0;
  }
  return module->answer(opcode, index, value, ptr, opt);
}

VstIntPtr PluginModule::answer(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  switch (static_cast<HostOpcode>(opcode)) {
    case HostOpcode::Version:
      return kVstVersion;
    case HostOpcode::Automate:
    case HostOpcode::BeginEdit:
    case HostOpcode::EndEdit:
    case HostOpcode::UpdateDisplay:
    case HostOpcode::WantMidi:
      return 1;
    case HostOpcode::CurrentId:
    case HostOpcode::Idle:
      return 0;
    case HostOpcode::GetCurrentProcessLevel:
      return processLevel_;
    case HostOpcode::GetTime:
      // The plug-in gets the address of the member itself, so the pointer shows later transport
      // changes and is valid only while this object lives.
      return reinterpret_cast<VstIntPtr>(&timeInfo_);
    case HostOpcode::GetSampleRate:
      return static_cast<VstIntPtr>(timeInfo_.sampleRate);
    case HostOpcode::GetBlockSize:
      return blockSize_;
    case HostOpcode::SizeWindow:
      return requestSize(index, value) ? 1 : 0;
    case HostOpcode::GetVendorString:
      copyHostText(static_cast<char*>(ptr), kHostVendor, kVstMaxVendorStrLen);
      return 1;
    case HostOpcode::GetProductString:
      copyHostText(static_cast<char*>(ptr), kHostProduct, kVstMaxProductStrLen);
      return 1;
    case HostOpcode::GetVendorVersion:
      return kHostVendorVersion;
    case HostOpcode::GetLanguage:
      return kLanguageEnglish;
    case HostOpcode::CanDo:
      return ptr != nullptr && hostCan(static_cast<const char*>(ptr)) ? 1 : 0;
    default:
      // insert reports true only for an opcode not yet in the set, which limits the message to one
      // per opcode.
      if (unanswered_.insert(opcode).second) {
        std::fprintf(stderr, "vsthost: host opcode %d not answered\n", static_cast<int>(opcode));
      }
      return 0;
  }
}
