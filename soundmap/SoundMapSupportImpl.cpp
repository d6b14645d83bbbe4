/*
 * Answers questions about parameters, preset ids and categories from the section list and the
 * category map. lookupParam finds the section of an id, and both the parameter walk and the
 * automation test build on it. getPresetVector follows that walk to collect weighted values. The
 * id code is independent of both tables.
 */
#include "soundmap/SoundMapSupportImpl.h"

#include <algorithm>

namespace {

struct CategoryKind {
  const char* category;
  InstrumentType type;
};

// Sub-bank names as the preset banks have used them over the years.
constexpr CategoryKind kCategories[] = {
    {"Pads", kInstrumentPad},
    {"Bass", kInstrumentBass},
    {"Basses", kInstrumentBass},
    {"Basses2", kInstrumentBass},
    {"ZR_Basses", kInstrumentBass},
    {"Leads", kInstrumentLead},
    {"ZR_Leads", kInstrumentLead},
    {"Effects", kInstrumentEfx},
    {"EFX", kInstrumentEfx},
    {"SFX", kInstrumentEfx},
    {"FM", kInstrumentFm},
    {"Synth", kInstrumentFm},
    {"Brass", kInstrumentBrass},
    {"Brasses", kInstrumentBrass},
    {"WoodWind", kInstrumentBrass},
    {"WoodWinds", kInstrumentBrass},
    {"Horns", kInstrumentBrass},
    {"ZR_Horns", kInstrumentBrass},
    {"Percussion", kInstrumentPercussive},
    {"Percussions", kInstrumentPercussive},
    {"Percussive", kInstrumentPercussive},
    {"Percussives", kInstrumentPercussive},
    {"Arpeggio", kInstrumentSequence},
    {"ZR_Arpeggio", kInstrumentSequence},
    {"Sequenced", kInstrumentSequence},
    {"Sequences", kInstrumentSequence},
    {"Sequences_arp", kInstrumentSequence},
    {"Velmora", kInstrumentStrings},
    {"Guitar", kInstrumentGuitar},
    {"Guitars", kInstrumentGuitar},
    {"Keyboards", kInstrumentKeyboard},
    {"Organ", kInstrumentKeyboard},
    {"ZR_Keyboards", kInstrumentKeyboard},
};

}  // namespace

SoundMapSupportImpl::SoundMapSupportImpl() { fillInstMap(instMap); }

SoundMapSupportImpl::~SoundMapSupportImpl() = default;

const ParamSection* SoundMapSupportImpl::lookupParam(int id) const {
  const auto section = std::find_if(paramSections.begin(), paramSections.end(),
                                    [id](const ParamSection& s) { return s.first <= id && id <= s.last; });
  return section != paramSections.end() ? &*section : nullptr;
}

int SoundMapSupportImpl::getNextParameterID(int id) const {
  // A negative id starts the walk, so kEndOfWalk serves both as the value to begin with and as the
  // end signal.
  if (id < 0) return paramSections.empty() ? kEndOfWalk : paramSections.front().first;
  const ParamSection* section = lookupParam(id);
  if (section == nullptr) return kEndOfWalk;
  if (id + 1 <= section->last) return id + 1;
  // lookupParam points into paramSections, so the distance from its start is the section's index.
  // With sections 0..9 and 20..29, id 9 leads to 20 and id 29 ends the walk. Sections must not
  // overlap: the lookup would find the earlier one again and the walk could repeat.
  const auto next = static_cast<size_t>(section - paramSections.data()) + 1;
  return next < paramSections.size() ? paramSections[next].first : kEndOfWalk;
}

bool SoundMapSupportImpl::isParameterAutomated(int id) const {
  const ParamSection* section = lookupParam(id);
  return section != nullptr && (section->flags & ParamSection::kAutomatable) != 0;
}

void SoundMapSupportImpl::getPresetVector(std::vector<float>& out, const ParamProgramme* programme) const {
  // Values are appended without clearing out, in the order of the walk.
  for (int id = getNextParameterID(kEndOfWalk); id >= 0; id = getNextParameterID(id)) {
    out.push_back(getParameterValue(id, programme) * getParameterWeight(id));
  }
}

void SoundMapSupportImpl::encodeID(int bank, int subBank, int preset, int& id) {
  // Adding 1 lets -1 (none) encode as 0. Bank 0, sub-bank 2, preset 5 gives 1000000 + 3000 + 6 =
  // 1003006. Sub-bank and preset must stay within -1..998, or they carry into the next part.
  id = (bank + 1) * kBankFactor + (subBank + 1) * kSubBankFactor + (preset + 1);
}

void SoundMapSupportImpl::decodeID(int& bank, int& subBank, int& preset, int id) {
  // For 1003006 the remainder 6 gives preset 5; the rest, 1003, gives sub-bank 3 - 1 = 2 and bank
  // 1 - 1 = 0.
  preset = id % kSubBankFactor - 1;
  const int rest = id / kSubBankFactor;
  subBank = rest % kSubBankFactor - 1;
  bank = rest / kSubBankFactor - 1;
}

void SoundMapSupportImpl::fillInstMap(std::map<std::string, InstrumentType>& map) {
  // emplace leaves a category that is already in the map unchanged.
  for (const CategoryKind& entry : kCategories) map.emplace(entry.category, entry.type);
}

InstrumentType SoundMapSupportImpl::instrumentOfCategory(const std::string& category) const {
  const auto found = instMap.find(category);
  return found != instMap.end() ? found->second : kInstrumentOther;
}
