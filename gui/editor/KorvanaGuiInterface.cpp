/*
 * Turns the layout's style rows into the toolkit's style tables and passes parameter, preset and
 * note events on to their listeners. The Create methods share one pattern: each row becomes one
 * style, and options the constructor does not take are set on the reference that emplace returns.
 * The event methods queue nothing, so an event that finds no listener set is dropped.
 */
#include "gui/editor/KorvanaGuiInterface.h"

#include "gui/editor/ACableConnectorStyle.h"
#include "gui/editor/layout/EditorLayout.h"
#include "gui/toolkit/AButtonStyle.h"
#include "gui/toolkit/AKnobStyle.h"
#include "gui/toolkit/ASliderStyle.h"
#include "gui/toolkit/ASwitchStyle.h"
#include "gui/toolkit/BitmapManager.h"

namespace L = EditorLayout;

namespace {

// Every widget picture of the style tables is drawn without its pure green.
constexpr bool kTransparent = true;

// A row without a picture yields null and the bitmap manager is not asked.
CBitmap* pictureOf(int id) { return id == L::kNoBitmap ? nullptr : BitmapManager::getBitmap(id); }

}  // namespace

// Every row must add a style, even one without pictures: skipping a row would shift the index of
// all later styles. The same holds for the other tables.
void KorvanaGuiInterface::CreateKnobStyles() {
  for (const L::KnobStyle& row : L::knobStyles()) {
    AKnobStyle& style = knobStyles().emplace(pictureOf(row.filmStrip), row.frameWidth, row.frameHeight,
                                             row.frameCount, kTransparent, pictureOf(row.overlay));
    style.springBack = row.springBack;
    style.circularAllowed = row.circularAllowed;
    style.reverseFrames = row.reverseFrames;
    style.stepOnClick = row.stepOnClick;
  }
}

void KorvanaGuiInterface::CreateSliderStyles() {
  for (const L::SliderStyle& row : L::sliderStyles()) {
    ASliderStyle& style = sliderStyles().emplace(nullptr, pictureOf(row.cursor), row.width, row.height, row.cursorX1,
                                                 row.cursorY1, row.cursorX2, row.cursorY2, row.travel, row.steps,
                                                 pictureOf(row.overlay));
    style.horizontal = row.horizontal;
    style.clickSteps = row.clickSteps;
  }
}

void KorvanaGuiInterface::CreateSwitchStyles() {
  for (const L::SwitchStyle& row : L::switchStyles()) {
    ASwitchStyle& style = switchStyles().emplace(pictureOf(row.filmStrip), row.width, row.height, row.positions,
                                                 kTransparent, pictureOf(row.overlay));
    style.reverse = row.reverse;
  }
}

void KorvanaGuiInterface::CreateConnectorStyles() {
  for (const L::ConnectorStyle& row : L::connectorStyles()) {
    // A row with frames at 0 uses the shorter form, which leaves the frame count to the style's
    // own default.
    ACableConnectorStyle& style =
        row.frames > 0 ? connectorStyles().emplace(pictureOf(row.bitmap), row.width, row.height, kTransparent, row.frames)
                       : connectorStyles().emplace(pictureOf(row.bitmap), row.width, row.height, kTransparent);
    // The plug drawn on an input whose default connection is bypassed, keyed on pure green.
    if (row.plugBitmap != L::kNoBitmap) style.plugBitmap = BitmapManager::getTransparentBitmap(row.plugBitmap);
  }
}

void KorvanaGuiInterface::CreateButtonStyles() {
  for (const L::ButtonStyle& row : L::buttonStyles()) {
    buttonStyles().emplace(pictureOf(row.bitmap), row.width, row.height, nullptr, pictureOf(row.disabledBitmap));
  }
}

// Receptors get every id, while the mark depends on marksPreset(): id 259 does both, but 114 and
// 267 only reach the receptors.
void KorvanaGuiInterface::setParameter(int id, float value) {
  fanOut(id, value);
  markModified(id);
}

// Runs the listener directly on the calling thread, so the mark is made before this returns.
void KorvanaGuiInterface::markModified(int id) {
  if (presetModifListener_ != nullptr && marksPreset(id)) presetModifListener_->presetModified();
}

void KorvanaGuiInterface::presetClean() {
  if (presetModifListener_ != nullptr) presetModifListener_->presetClean();
}

void KorvanaGuiInterface::sendNoteOn(int note) {
  if (keybNoteListener_ != nullptr) keybNoteListener_->noteOn(note);
}

// The note is passed on unchecked, which lets KeybNoteListener::kAllNotes through as -1.
void KorvanaGuiInterface::sendNoteOff(int note) {
  if (keybNoteListener_ != nullptr) keybNoteListener_->noteOff(note);
}
