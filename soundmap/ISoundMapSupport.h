#pragma once
// Everything the sound map may ask of the instrument. The sound map never reaches the instrument
// any other way: the plug-in object implements this on top of SoundMapSupportImpl.

#include <atomic>
#include <string>
#include <vector>

#include "presets/ParamProgramme.h"
#include "soundmap/InstrumentType.h"

class PluginSpecific;

class ISoundMapSupport {
 public:
  // The id a walk starts from: the next id after it is the first.
  static constexpr int kStartOfWalk = -1;

  // The parameter walk: id < 0 gives the first id, -1 ends the walk.
  virtual int getNextParameterID(int id) const = 0;
  // Weight of a parameter in a preset's feature vector; 0 leaves it out.
  virtual float getParameterWeight(int id) const = 0;
  virtual bool isParameterAutomated(int id) const = 0;
  // kMorphMean, kMorphHeaviest or kMorphRoundedMean.
  virtual int getMorphingMethod(int id) const = 0;
  virtual ParamProgramme getDefaultChunk() const = 0;
  virtual ParamProgramme getCurrentChunk() const = 0;
  // Makes the programme the current one and applies all of it.
  virtual void setChunk(const ParamProgramme* programme) = 0;
  virtual void normalizeChunk(ParamProgramme* programme) = 0;
  // Append to `out` without clearing it.
  virtual void getPresetVector(std::vector<float>& out, const ParamProgramme* programme) const = 0;
  virtual void getMatrixCellVector(std::vector<float>& out, const ParamProgramme* programme) const = 0;
  virtual void programChanged() = 0;
  virtual void closeSoundMap() = 0;
  // A null programme is the instrument's current one; a write to it reaches the live instrument.
  virtual float getParameterValue(int id, const ParamProgramme* programme) const = 0;
  virtual void setParameterValue(int id, ParamProgramme* programme, float value) = 0;
  // The preset walk: id < 0 gives the first preset's id, -1 ends the walk.
  virtual int getNextPresetID(int id) = 0;
  // Raises the process lock itself.
  virtual void loadPreset(int id) = 0;
  // The programme that loading the preset would make, read from the library without touching
  // the instrument (the default programme when its file cannot be read). Any thread.
  virtual ParamProgramme readPresetChunk(int id) = 0;
  virtual std::string getPresetName(int id) = 0;
  virtual std::string getPresetAuthor(int id) = 0;
  virtual InstrumentType getPresetInstrument(int id) = 0;
  virtual int getReserved1() = 0;
  virtual int getReserved2() = 0;
  virtual PluginSpecific* getPluginSpecific() const = 0;
  // Relative to the data folder.
  virtual std::string getDefPresetCacheFName() const = 0;
  virtual std::string getDefMapImageFName(bool absolute) const = 0;
  // The counter that silences the audio while it is not 0 (see ProcessLockGuard).
  virtual std::atomic<int>* getProcessLock() = 0;

  static constexpr int kMorphMean = 0;
  static constexpr int kMorphHeaviest = 1;
  static constexpr int kMorphRoundedMean = 2;

 protected:
  // Nobody deletes the instrument through this interface.
  ~ISoundMapSupport() = default;
};
