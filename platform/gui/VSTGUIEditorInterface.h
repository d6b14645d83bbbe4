#pragma once
// What a frame needs of the editor that shows it: the knob mode, and the keys that reach the
// frame's own window (they take the same road as the keys the host passes to the editor).

#include "platform/vst/VstAbi.h"

class CFrame;

class VSTGUIEditorInterface {
 public:
  virtual CFrame* getFrame() const = 0;
  // 0 circular, 1 circular relative, 2 linear.
  virtual VstInt32 getKnobMode() const = 0;
  virtual bool onKeyDown(VstKeyCode& key) = 0;
  virtual bool onKeyUp(VstKeyCode& key) = 0;

 protected:
  ~VSTGUIEditorInterface() = default;
};
