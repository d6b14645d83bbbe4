/*
 * Finds an instrument's curve interface by a cross-cast; a null instrument gives null.
 */
#include "gui/editor/KorvanaCurveInterface.h"

#include "gui/toolkit/InstrumentInterface.h"

KorvanaCurveInterface* KorvanaCurveInterface::of(InstrumentInterface* instrument) {
  return dynamic_cast<KorvanaCurveInterface*>(instrument);
}
