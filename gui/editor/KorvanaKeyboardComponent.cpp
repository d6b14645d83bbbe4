/*
 * Turns mouse positions into notes and shows which keys sound. A mouse event sends a note to the
 * instrument, while lit keys come back separately through noteOn and noteOff, which set flags that
 * painting reads. At most one mouse note is held, in `mouseNote_`, and endMouseNote is the common
 * way to release it.
 */
#include "gui/editor/KorvanaKeyboardComponent.h"

#include <cmath>

#include "gui/editor/layout/EditorLayout.h"
#include "gui/toolkit/BitmapManager.h"
#include "gui/toolkit/InstrumentInterface.h"
#include "platform/gui/CBitmap.h"

namespace L = EditorLayout;

namespace {

// The keyboard's back edge is this many pixels narrower than its front edge.
constexpr float kPerspectiveNarrowing = 42.0f;
// Rows below this one hold the white keys only.
constexpr int kBackPartBottom = 73;
// 29 white keys over 690 pixels.
constexpr float kWhiteKeyWidth = 23.793104f;
constexpr int kWhiteKeySteps[7] = {0, 2, 4, 5, 7, 9, 11};
// Black keys: after E and after B there is none, and the gap gives the black key before it.
constexpr int kBlackKeySteps[7] = {0, 2, 2, 5, 7, 9, 9};

}  // namespace

KorvanaKeyboardComponent::KorvanaKeyboardComponent(InstrumentInterface* instrument, KorvanaGuiInterface* gui)
    : instrument_(instrument), gui_(gui) {
  for (const L::KeyboardSlice& row : L::keyboardSlices()) {
    slices_.push_back({BitmapManager::getBitmap(row.bitmap), row.firstNote, row.middleNote, row.lastNote,
                       row.xOffset, row.width});
  }
  gui_->setKeybNoteListener(this);
}

KorvanaKeyboardComponent::~KorvanaKeyboardComponent() {
  endMouseNote();
  // Another keyboard may have registered since, and its registration must stay.
  if (gui_->getKeybNoteListener() == this) gui_->setKeybNoteListener(nullptr);
}

int KorvanaKeyboardComponent::computeNote(int x, int y, int width, int height) {
  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);
  // Stretches x about the middle to undo the narrowing. At the front edge (y equal to height) the
  // factor is 1; at the back edge of a 690-pixel keyboard it is 690/648.
  const float u = static_cast<float>(width / 2) +
                  (static_cast<float>(x) - 0.5f * w) * w / (w - kPerspectiveNarrowing * (h - static_cast<float>(y)) / h);
  const bool front = y > kBackPartBottom;
  const float l = (u - (front ? 5.0f : 15.0f)) / kWhiteKeyWidth;
  const int octave = static_cast<int>(std::trunc(l / 7.0f));
  const int key = static_cast<int>(std::trunc(l - 7.0f * static_cast<float>(octave)));
  // At width 690 on the front edge, x = 110 gives l = 105/23.79 = 4.41, so octave 0, key 4 and
  // note 36 + 7 = 43. Positions beyond the ends are caught by the clamp.
  int note = (front ? 36 : 37) + 12 * octave;
  if (key >= 0 && key < 7) note += front ? kWhiteKeySteps[key] : kBlackKeySteps[key];
  if (note < kLowestNote) return kLowestNote;
  if (note > kHighestNote) return kHighestNote;
  return note;
}

void KorvanaKeyboardComponent::paint(CDrawContext* context, int x, int y) {
  for (const Slice& slice : slices_) {
    if (slice.bitmap == nullptr) continue;
    const int frame = 4 * isLit(slice.firstNote) + 2 * isLit(slice.middleNote) + isLit(slice.lastNote);
    const CRect rect(x + slice.xOffset, y, x + slice.xOffset + slice.width, y + L::kSliceHeight);
    slice.bitmap->draw(context, rect, CPoint(0, frame * L::kSliceHeight));
  }
}

void KorvanaKeyboardComponent::idle() { showChangedKeys(); }

void KorvanaKeyboardComponent::showChangedKeys() {
  // The request is cleared before repainting, so a key changed meanwhile sets it again and is
  // served by a later call.
  if (repaintRequest_.exchange(false, std::memory_order_acq_rel)) repaint();
}

bool KorvanaKeyboardComponent::mouseMoved(int, int) { return true; }

bool KorvanaKeyboardComponent::mouseExited() { return true; }

bool KorvanaKeyboardComponent::mousePressed(int x, int y, int) {
  // A press that arrives without a release before it would otherwise leave the earlier note
  // sounding.
  endMouseNote();
  mouseNote_ = computeNote(x, y, width_, height_);
  instrument_->sendNoteOn(mouseNote_, kMouseVelocity, 0);
  showChangedKeys();
  return true;
}

bool KorvanaKeyboardComponent::mouseDragged(int x, int y) {
  const int note = computeNote(x, y, width_, height_);
  // Moving within one key does not strike it again, and a drag with no note held plays nothing.
  if (mouseNote_ != kNoNote && note != mouseNote_) {
    instrument_->sendNoteOff(mouseNote_, 0);
    mouseNote_ = note;
    instrument_->sendNoteOn(note, kMouseVelocity, 0);
  }
  showChangedKeys();
  return true;
}

bool KorvanaKeyboardComponent::mouseReleased(int, int) {
  endMouseNote();
  showChangedKeys();
  return true;
}

void KorvanaKeyboardComponent::focusLost() {
  endMouseNote();
  AComponent::focusLost();
}

void KorvanaKeyboardComponent::endMouseNote() {
  if (mouseNote_ == kNoNote) return;
  const int note = mouseNote_;
  // Cleared before the note-off is sent, so a nested call finds no note held and cannot send a
  // second one.
  mouseNote_ = kNoNote;
  instrument_->sendNoteOff(note, 0);
}

void KorvanaKeyboardComponent::noteOn(int note) { setKey(note, true); }

void KorvanaKeyboardComponent::noteOff(int note) {
  if (note != kAllNotes) {
    setKey(note, false);
    return;
  }
  for (int n = 0; n < static_cast<int>(keys_.size()); ++n) setKey(n, false);
}

void KorvanaKeyboardComponent::setKey(int note, bool lit) {
  if (note < 0 || note >= static_cast<int>(keys_.size())) return;
  // Only a real change asks for a repaint. The release store pairs with the exchange in
  // showChangedKeys, which makes the relaxed key write visible to the thread that paints.
  if (keys_[static_cast<size_t>(note)].exchange(lit, std::memory_order_relaxed) != lit) {
    repaintRequest_.store(true, std::memory_order_release);
  }
}

bool KorvanaKeyboardComponent::isLit(int note) const {
  return note >= 0 && note < static_cast<int>(keys_.size()) && keys_[static_cast<size_t>(note)].load(std::memory_order_relaxed);
}
