/*
 * Passes the host's editor calls on to the frame, when there is one, and keeps this editor's claim
 * on JUCE's message thread. The claim is one flag: hostWillOpen sets it, hostDidClose clears it,
 * and the idle and call hooks do nothing without it.
 */
#include "platform/gui/AEffGUIEditor.h"

#include "platform/gui/CFrame.h"
#include "platform/gui/GuiLayer.h"
#include "platform/gui/UiService.h"

AEffGUIEditor::AEffGUIEditor(AudioEffect* effect) : AEffEditor(effect) {}

// Gives the message thread back if the editor goes without a hostDidClose; after one, the flag
// makes this call do nothing.
AEffGUIEditor::~AEffGUIEditor() { hostDidClose(); }

bool AEffGUIEditor::getRect(ERect** rectangle) {
  *rectangle = &rect;
  return true;
}

bool AEffGUIEditor::open(void* parentWindow) {
  AEffEditor::open(parentWindow);
  if (parentWindow != nullptr) GuiLayer::startDesktop();
  return true;
}

void AEffGUIEditor::close() { AEffEditor::close(); }

void AEffGUIEditor::idle() {
  if (frame != nullptr) frame->idle();
}

bool AEffGUIEditor::onKeyDown(VstKeyCode& key) { return frame != nullptr && frame->onKeyDown(key); }

bool AEffGUIEditor::onKeyUp(VstKeyCode& key) { return frame != nullptr && frame->onKeyUp(key); }

bool AEffGUIEditor::setKnobMode(VstInt32 mode) {
  knobMode_ = mode;
  return true;
}

bool AEffGUIEditor::onWheel(float distance) {
  if (frame == nullptr) return false;
  CPoint where;
  frame->getCurrentMouseLocation(where);
  return frame->onWheel(where, distance, frame->getCurrentMouseButtons());
}

void AEffGUIEditor::hostWillOpen() {
  // A repeated open must not take the role twice, since hostDidClose gives it back only once.
  if (holdsMessageThread_) {
    GuiLayer::followHostThread();
    return;
  }
  GuiLayer::takeMessageThread();
  holdsMessageThread_ = true;
}

void AEffGUIEditor::hostDidClose() {
  if (!holdsMessageThread_) return;
  // Cleared before the hand-back, so a nested or second call returns at the test above.
  holdsMessageThread_ = false;
  GuiLayer::giveBackMessageThread();
}

void AEffGUIEditor::hostWillIdle() {
  if (!holdsMessageThread_) return;
  // The role moves to the calling thread first, so that the waiting messages run on the thread
  // that holds it.
  GuiLayer::followHostThread();
  GuiLayer::runMessagesThatCame();
}

void AEffGUIEditor::hostWillCall() {
  if (holdsMessageThread_) GuiLayer::followHostThread();
}

HostCallGate* AEffGUIEditor::hostCallGate() { return &GuiLayer::hostCallGate(); }

VstIntPtr AEffGUIEditor::runHostCall(const std::function<VstIntPtr()>& call) {
  // Lives until the call has returned, so whatever the call asks for is counted as this editor's.
  const UiService::AskingEditor asking(this);
  return call();
}

void AEffGUIEditor::endModalLoops() { UiService::current().endModalLoopsOf(this); }
