#pragma once
// The editor of a plug-in drawn with the kit: an AEffEditor that holds a CFrame.
//
// A subclass sets `rect` once in its constructor (the host reads it through getRect), creates the
// frame in open (CFrame(size, parentWindow, this) after calling AEffGUIEditor::open) and lets go
// of it in close (frame->forget()). The host calls open, idle and close on its GUI thread; while
// any editor is open that thread is JUCE's message thread (GuiLayer hands the role over at the
// first open and takes it back after the last close), and every host idle first runs the JUCE
// messages that are waiting. A host whose GUI thread changes while the editor is open hands the
// role on with its next call. A host that calls from several threads at once finds them taking
// turns at the layer's gate (GuiLayer::hostCallGate); a close that waits there ends this editor's
// own modal loops only: those its host calls, its frame's events and its other windows asked for.

#include "platform/gui/CPoint.h"
#include "platform/gui/VSTGUIEditorInterface.h"
#include "platform/vst/AEffEditor.h"
#include "platform/vst/AudioEffectX.h"

class AEffGUIEditor : public AEffEditor, public VSTGUIEditorInterface {
 public:
  enum KnobMode : VstInt32 { kCircularMode = 0, kRelativeCircularMode = 1, kLinearMode = 2 };

  explicit AEffGUIEditor(AudioEffect* effect);
  ~AEffGUIEditor() override;

  bool getRect(ERect** rect) override;
  bool open(void* parentWindow) override;
  void close() override;
  // Draws the frame's dirty views.
  void idle() override;
  bool onKeyDown(VstKeyCode& key) override;
  bool onKeyUp(VstKeyCode& key) override;
  bool setKnobMode(VstInt32 mode) override;
  VstInt32 getKnobMode() const override { return knobMode_; }
  // The mouse wheel, at the frame's current mouse location.
  virtual bool onWheel(float distance);
  // Parameter changes that the plug-in echoes to its editor.
  virtual void setParameter(VstInt32 index, float value) {}

  CFrame* getFrame() const override { return frame; }

  // The dispatcher's host-thread hooks (see AEffEditor): the message-thread hand-over.
  void hostWillOpen() final;
  void hostDidClose() final;
  void hostWillIdle() final;
  void hostWillCall() final;
  // The GUI layer's: one host thread at a time in the editors of the process.
  HostCallGate* hostCallGate() final;
  // This editor asks while the call runs (UiService::AskingEditor).
  VstIntPtr runHostCall(const std::function<VstIntPtr()>& call) final;
  // The menus and boxes this editor asked for (UiService::endModalLoopsOf).
  void endModalLoops() final;

 protected:
  ERect rect{};
  CFrame* frame = nullptr;

 private:
  VstInt32 knobMode_ = kCircularMode;
  bool holdsMessageThread_ = false;
};
