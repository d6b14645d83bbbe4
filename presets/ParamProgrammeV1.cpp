/*
 * Fills a programme record with its version-1 defaults, taking the parameter values from the
 * Parametres table.
 */
#include "presets/ParamProgrammeV1.h"

#include <cstring>

#include "presets/Parametres.h"

void ParamProgrammeV1::setToDefaultV1(ParamProgramme& programme) {
  programme.version = ParamProgramme::kVersion;
  // Cleared whole first, so the terminator and the bytes after the text are zero in the stored
  // record.
  std::memset(programme.texte, 0, sizeof programme.texte);
  std::strncpy(programme.texte, kDefaultText, sizeof programme.texte - 1);
  for (int id = 0; id < Parametres::kCount; ++id) {
    const ParameterInfo& info = Parametres::info(id);
    // Rows without a default include the curves, which have no single word to set.
    if (info.hasDefault) programme.setWord(info.word, info.defaultValue);
  }
  for (auto& curve : programme.courbes) {
    for (float& point : curve) point = 0.0f;
  }
  std::memset(programme.nom, 0, sizeof programme.nom);
  std::strncpy(programme.nom, kDefaultName, sizeof programme.nom - 1);
}
