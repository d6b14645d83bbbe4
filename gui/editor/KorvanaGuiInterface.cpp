#include "gui/editor/KorvanaGuiInterface.h"

void KorvanaGuiInterface::presetClean() {
  if (presetModifListener_ != nullptr) presetModifListener_->presetClean();
}
