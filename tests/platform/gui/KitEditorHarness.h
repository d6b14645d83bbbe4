#pragma once
// A plug-in object and an editor drawn with the kit, driven through the VST dispatcher as a host
// drives them: the editor's frame holds one ProbeView.

#include "platform/gui/AEffGUIEditor.h"
#include "platform/gui/CFrame.h"
#include "tests/platform/gui/KitViews.h"

class ProbeEditor : public AEffGUIEditor {
 public:
  explicit ProbeEditor(AudioEffect* effect) : AEffGUIEditor(effect) { rect = ERect{0, 0, 60, 80}; }
  ~ProbeEditor() override { close(); }

  bool open(void* parentWindow) override {
    AEffGUIEditor::open(parentWindow);
    frame = new CFrame(CRect(0, 0, 80, 60), parentWindow, this);
    view = new ProbeView(CRect(10, 10, 50, 40), kMouseEventHandled, kGreenCColor);
    frame->addView(view);
    return true;
  }
  void close() override {
    if (frame != nullptr) frame->forget();
    frame = nullptr;
    view = nullptr;
    AEffGUIEditor::close();
  }

  ProbeView* view = nullptr;
};

// The plug-in object of an editor of the kind given (ProbeEditor or a test's own).
template <typename Editor>
class ProbeEffectOf : public AudioEffectX {
 public:
  ProbeEffectOf() : AudioEffectX(nullptr, 1, 1) { setEditor(new Editor(this)); }
  void processReplacing(float**, float**, VstInt32) override {}

  Editor& editor() { return *static_cast<Editor*>(getEditor()); }
  VstIntPtr dispatch(EffectOpcode opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                     float opt = 0.0f) {
    return getAeffect()->dispatcher(getAeffect(), static_cast<VstInt32>(opcode), index, value, ptr, opt);
  }
};

using ProbeEffect = ProbeEffectOf<ProbeEditor>;
