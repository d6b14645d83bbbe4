#pragma once
// The editor window side of a plug-in. The host opens, idles and closes it through the
// dispatcher; the effect owns the editor and deletes it.

#include <functional>

#include "platform/vst/HostCallGate.h"
#include "platform/vst/VstAbi.h"

class AudioEffectX;

class AEffEditor {
 public:
  explicit AEffEditor(AudioEffectX* effect) : effect_(effect) {}
  virtual ~AEffEditor() = default;
  AEffEditor(const AEffEditor&) = delete;
  AEffEditor& operator=(const AEffEditor&) = delete;

  // The window size: *rect points at a record that lives as long as the editor.
  virtual bool getRect(ERect** rect) {
    *rect = nullptr;
    return false;
  }
  virtual bool open(void* parentWindow) {
    parentWindow_ = parentWindow;
    return true;
  }
  virtual void close() { parentWindow_ = nullptr; }
  virtual void idle() {}
  virtual bool onKeyDown(VstKeyCode& key) { return false; }
  virtual bool onKeyUp(VstKeyCode& key) { return false; }
  virtual bool setKnobMode(VstInt32 mode) { return false; }

  // The dispatcher's calls around the editor on the host's GUI thread, for an editor layer that
  // runs an event loop of its own: before effEditOpen, after effEditClose (and after an open that
  // failed), before every effEditIdle, and before the host's other calls that reach the editor
  // (effEditClose, the keys, the instance's end; a plug-in adds its own, such as the wheel).
  virtual void hostWillOpen() {}
  virtual void hostDidClose() {}
  virtual void hostWillIdle() {}
  virtual void hostWillCall() {}
  // The gate every host call of the editor passes (see HostCallGate); null: none, calls run as they
  // come. It outlives the editor.
  virtual HostCallGate* hostCallGate() { return nullptr; }
  // Runs one host call that reaches the window (open, idle, a key, the wheel), inside the gate: an
  // editor layer names the editor meanwhile as the one whose work asks, so that a menu or a box
  // that work opens is this editor's (endModalLoops).
  virtual VstIntPtr runHostCall(const std::function<VstIntPtr()>& call) { return call(); }
  // Ends the modal loops (menus, boxes, dialogs) that this editor's work asked for (its host calls,
  // its window's events, its other windows'), and whatever opened inside them, as if dismissed; for
  // a close from another thread that waits at the gate. Inside the gate, on the thread inside.
  virtual void endModalLoops() {}
  bool isOpen() const { return parentWindow_ != nullptr; }
  AudioEffectX* getEffect() const { return effect_; }

 private:
  AudioEffectX* effect_;
  void* parentWindow_ = nullptr;
};
