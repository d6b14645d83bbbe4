#pragma once
// One VST 2.4 plug-in loaded from its module file, driven the way a real host drives it. Host
// requests that this host does not answer are reported once each on the error stream.

#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/vst/VstAbi.h"

class PluginModule {
 public:
  // Opens the module, creates one instance and opens it; null with a message when that fails. A
  // path without a '/' names the file in the current folder, here and in check, as it does for
  // every other file a tool is given (the loader would search its library path for it).
  static std::unique_ptr<PluginModule> load(const std::string& path, std::string& error);
  // Why a module cannot be loaded: a file that is no plug-in module for this machine (no shared
  // library of this program's kind, or one without a VST entry), a module cut short or damaged,
  // or a module that failed.
  enum class Failure { NotAPlugin, Damaged, Failed };
  // The same, saying why it failed.
  static std::unique_ptr<PluginModule> load(const std::string& path, std::string& error, Failure& failure);
  // Whether loading the file can end no worse than in a refusal: a shared library of this
  // program's kind whose headers fit the file, which the system's loader loaded and unloaded in a
  // child process. A module cut short or damaged would stop this process where it loads it. Call
  // it while this process runs one thread. False with the problem in `error` otherwise.
  static bool check(const std::string& path, std::string& error, Failure& failure);
  ~PluginModule();
  PluginModule(const PluginModule&) = delete;
  PluginModule& operator=(const PluginModule&) = delete;

  AEffect* effect() const { return effect_; }
  VstIntPtr dispatch(EffectOpcode opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                     float opt = 0.0f);
  // A text the plug-in writes into a host buffer (parameter names, effect name...).
  std::string text(EffectOpcode opcode, VstInt32 index = 0);
  VstIntPtr canDo(const std::string& capability);

  // The host's transport as the plug-in sees it.
  void setTransport(double sampleRate, VstInt32 blockSize, double tempo);
  void advanceTransport(VstInt32 frames);
  // What the host answers when asked what it is doing (a VstProcessLevels value).
  void setProcessLevel(VstInt32 level) { processLevel_ = level; }

  // The editor window's size as the plug-in last asked for it (audioMasterSizeWindow), once. The
  // request may come on any thread; the host applies it on its GUI thread. Requests are granted
  // only while the host has a window to resize.
  struct WindowSize {
    int width = 0;
    int height = 0;
  };
  void setWindowResizable(bool resizable);
  std::optional<WindowSize> takeSizeRequest();

  // Ends the instance (close opcode) and unloads the module.
  void unload();

  const std::set<VstInt32>& unansweredOpcodes() const { return unanswered_; }

 private:
  PluginModule() = default;
  static VstIntPtr hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                float opt);
  VstIntPtr answer(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);
  bool requestSize(VstInt32 width, VstIntPtr height);

  void* library_ = nullptr;
  AEffect* effect_ = nullptr;
  VstTimeInfo timeInfo_{};
  VstInt32 blockSize_ = 512;
  VstInt32 processLevel_ = kVstProcessLevelUnknown;
  std::set<VstInt32> unanswered_;
  std::mutex sizeMutex_;
  bool windowResizable_ = false;
  std::optional<WindowSize> sizeRequest_;
};
