#pragma once
// The half of ISoundMapSupport that every instrument shares: the parameter sections and their
// walk, the parameter part of a preset's feature vector, the preset-id code, the table of
// instrument kinds by category name, and the process-lock counter.
//
// The sections and the table are filled while the instrument is constructed and only read
// afterwards, so any thread may use them.

#include <map>
#include <string>
#include <vector>

#include "presets/ParamSection.h"
#include "soundmap/ISoundMapSupport.h"
#include "soundmap/ProcessLockImpl.h"

class SoundMapSupportImpl : public ISoundMapSupport, public ProcessLockImpl {
 public:
  // A preset id: (bank + 1) x kBankFactor + (sub-bank + 1) x kSubBankFactor + preset + 1.
  static constexpr int kBankFactor = 1000000;
  static constexpr int kSubBankFactor = 1000;
  static constexpr int kNoPreset = -1;
  static constexpr int kEndOfWalk = -1;

  SoundMapSupportImpl();
  virtual ~SoundMapSupportImpl();

  int getNextParameterID(int id) const override;
  bool isParameterAutomated(int id) const override;
  void getPresetVector(std::vector<float>& out, const ParamProgramme* programme) const override;
  std::atomic<int>* getProcessLock() override { return processLockCounter(); }

  // Sections are walked in the order they were added.
  void addParamSection(const ParamSection& section) { paramSections.push_back(section); }
  // The first section holding id, or null.
  const ParamSection* lookupParam(int id) const;

  static void encodeID(int bank, int subBank, int preset, int& id);
  static void decodeID(int& bank, int& subBank, int& preset, int id);
  static void fillInstMap(std::map<std::string, InstrumentType>& map);
  // The kind named by a category (whole name, case counts); Other when unknown.
  InstrumentType instrumentOfCategory(const std::string& category) const;

 protected:
  std::vector<ParamSection> paramSections;
  std::map<std::string, InstrumentType> instMap;
};
