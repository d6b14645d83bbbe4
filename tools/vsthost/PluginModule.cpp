#include "tools/vsthost/PluginModule.h"

#include <dlfcn.h>
#include <elf.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <utility>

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

bool hostCan(const char* capability) {
  for (const char* known : {"sendVstEvents", "sendVstMidiEvent", "sendVstTimeInfo", "supplyIdle"}) {
    if (std::strcmp(capability, known) == 0) return true;
  }
  return false;
}

// The start of a file as an ELF header; the fields compared below lie at the same places in
// 32-bit headers. Nothing for a file too short to hold one.
std::optional<Elf64_Ehdr> elfHeader(std::ifstream& file) {
  Elf64_Ehdr header{};
  if (!file.read(reinterpret_cast<char*>(&header), sizeof header)) return std::nullopt;
  return header;
}

// Whether the file is a shared library this program could load: an ELF shared object of the
// same class and machine as the program itself. A file that cannot be opened is left to dlopen,
// which says why.
bool loadableHere(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ifstream self("/proc/self/exe", std::ios::binary);
  if (!file || !self) return true;
  const std::optional<Elf64_Ehdr> module = elfHeader(file);
  const std::optional<Elf64_Ehdr> program = elfHeader(self);
  return module && program && std::memcmp(module->e_ident, ELFMAG, SELFMAG) == 0 && module->e_type == ET_DYN &&
         module->e_ident[EI_CLASS] == program->e_ident[EI_CLASS] && module->e_machine == program->e_machine;
}

}  // namespace

std::unique_ptr<PluginModule> PluginModule::load(const std::string& path, std::string& error) {
  bool notAPlugin = false;
  return load(path, error, notAPlugin);
}

std::unique_ptr<PluginModule> PluginModule::load(const std::string& path, std::string& error, bool& notAPlugin) {
  notAPlugin = !loadableHere(path);
  if (notAPlugin) {
    error = path + " is not a shared library built for this machine";
    return nullptr;
  }
  std::unique_ptr<PluginModule> module(new PluginModule());
  module->library_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module->library_ == nullptr) {
    const char* reason = dlerror();
    error = reason != nullptr ? reason : "cannot load " + path;
    return nullptr;
  }
  auto entry = reinterpret_cast<EntryProc>(dlsym(module->library_, "VSTPluginMain"));
  if (entry == nullptr) entry = reinterpret_cast<EntryProc>(dlsym(module->library_, "main"));
  if (entry == nullptr) {
    error = path + " has no VST entry point";
    notAPlugin = true;
    return nullptr;
  }
  module->setTransport(44100.0, module->blockSize_, 120.0);
  gLoading = module.get();
  AEffect* effect = entry(&PluginModule::hostCallback);
  gLoading = nullptr;
  if (effect == nullptr || effect->magic != kEffectMagic) {
    error = path + " created no plug-in instance";
    return nullptr;
  }
  effect->user = module.get();
  module->effect_ = effect;
  module->dispatch(EffectOpcode::Open);
  return module;
}

PluginModule::~PluginModule() { unload(); }

void PluginModule::unload() {
  if (effect_ != nullptr) {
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
  char buffer[kTextBufferSize] = {};
  dispatch(opcode, index, 0, buffer);
  buffer[kTextBufferSize - 1] = '\0';
  return buffer;
}

VstIntPtr PluginModule::canDo(const std::string& capability) {
  std::vector<char> text(capability.begin(), capability.end());
  text.push_back('\0');
  return dispatch(EffectOpcode::CanDo, 0, 0, text.data());
}

void PluginModule::setTransport(double sampleRate, VstInt32 blockSize, double tempo) {
  blockSize_ = blockSize;
  timeInfo_ = {};
  timeInfo_.sampleRate = sampleRate;
  timeInfo_.tempo = tempo;
  timeInfo_.timeSigNumerator = 4;
  timeInfo_.timeSigDenominator = 4;
  timeInfo_.flags = kVstTransportPlaying | kVstNanosValid | kVstPpqPosValid | kVstTempoValid | kVstTimeSigValid;
}

void PluginModule::advanceTransport(VstInt32 frames) {
  timeInfo_.samplePos += frames;
  const double seconds = timeInfo_.samplePos / timeInfo_.sampleRate;
  timeInfo_.nanoSeconds = seconds * kNanosecondsPerSecond;
  timeInfo_.ppqPos = seconds * timeInfo_.tempo / kSecondsPerMinute;
}

void PluginModule::setWindowResizable(bool resizable) {
  std::lock_guard lock(sizeMutex_);
  windowResizable_ = resizable;
  sizeRequest_.reset();
}

std::optional<PluginModule::WindowSize> PluginModule::takeSizeRequest() {
  std::lock_guard lock(sizeMutex_);
  return std::exchange(sizeRequest_, std::nullopt);
}

bool PluginModule::requestSize(VstInt32 width, VstIntPtr height) {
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
      if (unanswered_.insert(opcode).second) {
        std::fprintf(stderr, "vsthost: host opcode %d not answered\n", static_cast<int>(opcode));
      }
      return 0;
  }
}
