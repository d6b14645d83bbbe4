#pragma once
// The editor's GUI interface: the toolkit's receptor registry with the instrument's style tables
// and two listener hooks.
//
// - Style tables: the knob, slider, switch, connector and button tables are built from the
//   layout's style rows (EditorLayout), each at its first lookup; a row's place in its table is its
//   style index. Display and choice styles stay empty: nothing in the editor asks for them.
// - The modified mark: an echo of a preset parameter (ids up to 264 but pitch bend, 114) tells
//   the preset-modified listener (the toolbar) that the programme no longer matches the stored
//   preset. The mark is made on the thread that made the change, at the moment of its echo, also
//   when the receptors' fan-out waits for the GUI thread (PendingEchoes): the editor then calls
//   markModified on that thread and the later delivery reaches the receptors only. So a preset
//   load on another thread, which re-sends every value and then reports the load (presetClean),
//   ends with the preset clean.
// - Notes: the notes the plug-in plays reach the keyboard-note listener (the on-screen keyboard).
//
// The listeners are set while the window is built and cleared while it is torn down, both under
// the editor's teardown lock; calls from other threads hold that lock too (the editor tries it).
// Listeners reached off the GUI thread only set flags.

#include "gui/toolkit/GuiInterface.h"
#include "presets/ParamIds.h"

// Told when the preset is changed and when it matches the stored preset again. Any thread.
class KorvanaPresetModifListener {
 public:
  virtual void presetModified() = 0;
  virtual void presetClean() = 0;

 protected:
  ~KorvanaPresetModifListener() = default;
};

// Told of the notes the plug-in plays; -1 ends every note. Any thread.
class KeybNoteListener {
 public:
  static constexpr int kAllNotes = -1;

  virtual void noteOn(int note) = 0;
  virtual void noteOff(int note) = 0;

 protected:
  ~KeybNoteListener() = default;
};

class KorvanaGuiInterface : public GuiInterface {
 public:
  // The last id stored with a preset, and pitch bend, which never marks it modified.
  static constexpr int kLastPresetId = ParamId::MIDI_CHANNEL;
  static constexpr int kPitchBendId = ParamId::BEND_WHEEL;

  void CreateSliderStyles() override;
  void CreateKnobStyles() override;
  void CreateSwitchStyles() override;
  void CreateConnectorStyles() override;
  void CreateButtonStyles() override;

  // The fan-out, then the modified mark for ids that mark it. GUI thread.
  void setParameter(int id, float value) override;
  // The mark alone, for an echo whose fan-out waits for the GUI thread. Any thread.
  void markModified(int id);
  static bool marksPreset(int id) { return id >= 0 && id <= kLastPresetId && id != kPitchBendId; }

  void setPresetModifListener(KorvanaPresetModifListener* listener) { presetModifListener_ = listener; }
  KorvanaPresetModifListener* getPresetModifListener() const { return presetModifListener_; }
  // The stored preset and the programme agree again.
  void presetClean();

  void setKeybNoteListener(KeybNoteListener* listener) { keybNoteListener_ = listener; }
  KeybNoteListener* getKeybNoteListener() const { return keybNoteListener_; }
  void sendNoteOn(int note);
  void sendNoteOff(int note);

 private:
  KorvanaPresetModifListener* presetModifListener_ = nullptr;
  KeybNoteListener* keybNoteListener_ = nullptr;
};
