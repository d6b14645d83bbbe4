/*
 * Passes widget requests straight to the plug-in object given at construction, without checks,
 * caching or locking, so that object must be non-null and outlive this one. A few answers are
 * constants instead of plug-in calls: knob mode, automatability and the two popup switches, all of
 * which a subclass may override.
 */
#include "gui/toolkit/InstrumentInterface.h"

#include "gui/toolkit/VstInstInterface.h"

void InstrumentInterface::setParameter(int id, float value) { plugin_->setParameterAutomated(id, value); }

void InstrumentInterface::setIntParameter(int id, int value) { plugin_->setIntParameter(id, value); }

float InstrumentInterface::getParameter(int id) { return plugin_->getParameter(id); }

int InstrumentInterface::getIntParameter(int id) { return plugin_->getIntParameter(id); }

// Reads through the virtual getParameter, so a subclass that overrides that one changes the value
// reported here too.
void InstrumentInterface::getMultiParameter(int id, float& value, bool& multiple) {
  multiple = false;
  value = getParameter(id);
}

int InstrumentInterface::getEtatLed(int led) { return plugin_->GetEtatLed(led); }

void InstrumentInterface::sendNoteOn(int note, int velocity, int extra) {
  plugin_->TraitEvenement(note, velocity, extra);
}

// A release travels as the same event as a press, with velocity 0; sendNoteOn with velocity 0
// makes an identical call.
void InstrumentInterface::sendNoteOff(int note, int extra) { plugin_->TraitEvenement(note, 0, extra); }

const char* InstrumentInterface::ParamName(long id) { return plugin_->ParamName(static_cast<int>(id)); }

const char* InstrumentInterface::ParamToValue(long id) { return plugin_->ParamToValue(static_cast<int>(id)); }

bool InstrumentInterface::setFrameSize(int width, int height) { return plugin_->sizeWindow(width, height); }

bool InstrumentInterface::isMidiControlable(int id) { return plugin_->TestParametreMidi(id); }

void InstrumentInterface::startMidiLearn(int id) { plugin_->setLearntParameter(id); }

// The id is ignored: the plug-in's call takes none.
void InstrumentInterface::stopMidiLearn(int id) { plugin_->stopMidiLearn(); }

int InstrumentInterface::getKnobMode() { return 2; }

bool InstrumentInterface::isParameterAutomatable(int id) { return false; }

void InstrumentInterface::beginParameterAutomated(int id) { plugin_->beginEdit(id); }

void InstrumentInterface::endParameterAutomated(int id) { plugin_->endEdit(id); }

bool InstrumentInterface::isHoverPopupEnabled() { return true; }

bool InstrumentInterface::isDragPopupEnabled() { return true; }
