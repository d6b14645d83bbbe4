#pragma once
// The words in which the kit hands mouse and keyboard events to views.

#include "platform/vst/VstAbi.h"

// The mouse button word: buttons held and modifier keys, one bit each, as views receive it with
// every mouse event and as CFrame::getCurrentMouseButtons reports it. kApple is the Super key.
enum CButton : long {
  kLButton = 1 << 1,
  kMButton = 1 << 2,
  kRButton = 1 << 3,
  kShift = 1 << 4,
  kControl = 1 << 5,
  kAlt = 1 << 6,
  kApple = 1 << 7,
};

// What a view answers to a mouse event. After kMouseDownEventHandledButDontNeedMovedOrUpEvents
// the view gets neither the moves nor the release of that press.
enum CMouseEventResult {
  kMouseEventNotHandled = 0,
  kMouseEventHandled,
  kMouseDownEventHandledButDontNeedMovedOrUpEvents,
};

// Keys reach views as VST key records (VstKeyCode): a character, or a virtual key code in `virt`,
// with modifier bits. These are the virtual codes and modifiers of the VST 2.4 interface that the
// kit itself uses.
enum VstVirtualKey : unsigned char {
  kVirtBackspace = 1,
  kVirtReturn = 4,
  kVirtEscape = 6,
  kVirtEnter = 19,
  kVirtDelete = 22,
};

enum VstKeyModifier : unsigned char {
  kModifierShift = 1 << 0,
  kModifierAlternate = 1 << 1,
  kModifierControl = 1 << 3,  // the Ctrl key
};
