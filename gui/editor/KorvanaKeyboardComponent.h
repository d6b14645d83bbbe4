#pragma once
// The on-screen keyboard: 28 picture slices drawn in perspective, notes 36 to 84 played with the
// mouse, and the keys of every note the plug-in plays lit.
//
// Each slice shows three keys (first, middle, last note); its picture is a strip of 8 frames, frame
// 4·first + 2·middle + last for the keys' lit states.
//
// The plug-in reports its notes on the thread that plays them (the audio thread, or the GUI thread
// for the keyboard's own mouse notes): noteOn and noteOff only write one atomic flag per key and
// the atomic repaint request, which idle serves on the GUI thread; the keyboard's own mouse events
// serve it too, so that a key shows pressed in the idle that handled the click. Note -1 (all notes
// off) darkens every key.
//
// A mouse note ends on the mouse's release, and also when the keyboard loses the mouse without a
// release (a modal box took it, the press went elsewhere) and when the keyboard is destroyed with a
// note held (the window closed under the mouse).

#include <array>
#include <atomic>
#include <vector>

#include "gui/editor/KorvanaGuiInterface.h"
#include "gui/toolkit/AComponent.h"

class CBitmap;
class InstrumentInterface;

class KorvanaKeyboardComponent : public AComponent, public KeybNoteListener {
 public:
  static constexpr int kLowestNote = 36;
  static constexpr int kHighestNote = 84;
  static constexpr int kMouseVelocity = 64;

  // Registers as the GUI interface's keyboard-note listener.
  KorvanaKeyboardComponent(InstrumentInterface* instrument, KorvanaGuiInterface* gui);
  ~KorvanaKeyboardComponent() override;

  // The note under (x, y) of a keyboard of width × height, the perspective undone: white keys in
  // the front part (y > 73), black keys behind; clamped to 36 … 84.
  static int computeNote(int x, int y, int width, int height);

  void paint(CDrawContext* context, int x, int y) override;
  using AComponent::paint;
  void idle() override;
  bool mouseMoved(int x, int y) override;
  bool mouseDragged(int x, int y) override;
  bool mousePressed(int x, int y, int buttons) override;
  bool mouseReleased(int x, int y) override;
  bool mouseExited() override;
  void focusLost() override;

  // Any thread.
  void noteOn(int note) override;
  void noteOff(int note) override;
  bool isLit(int note) const;

 private:
  static constexpr int kNoNote = -1;

  struct Slice {
    CBitmap* bitmap;
    int firstNote, middleNote, lastNote;
    int xOffset, width;
  };

  void setKey(int note, bool lit);
  // Repaints when a key changed since the last time.
  void showChangedKeys();
  void endMouseNote();

  InstrumentInterface* instrument_;
  KorvanaGuiInterface* gui_;
  std::array<std::atomic<bool>, 128> keys_{};
  std::vector<Slice> slices_;
  int mouseNote_ = kNoNote;
  std::atomic<bool> repaintRequest_{false};
};
