#pragma once
// The keyboard section of the editor: its knobs and jacks, the on-screen keyboard, and an
// invisible zone over the product logo that shows the About box. Built from the layout's rows.

#include <string>

#include "gui/toolkit/AHitZoneListener.h"
#include "gui/toolkit/APanel.h"

class KorvanaGuiInterface;
class KorvanaJackFactory;
class KorvanaKeyboardComponent;

class KorvanaKeyboardPanel : public APanel, public AHitZoneListener {
 public:
  // `editionSuffix` follows the product name in the About box's title ("" or " EFX"); `jacks`
  // may be null (no jacks).
  KorvanaKeyboardPanel(InstrumentInterface* instrument, KorvanaGuiInterface* gui, KorvanaJackFactory* jacks,
                       std::string editionSuffix);

  // The logo: the About box, modal, through the UI service.
  void ClicInZone(int zone) override;

  KorvanaKeyboardComponent* getKeyboard() const { return keyboard_; }

  // The About box's title and its three-line message: version and word size, build tag, build date
  // and time.
  static std::string aboutTitle(const std::string& editionSuffix);
  static std::string aboutMessage();

 private:
  KorvanaKeyboardComponent* keyboard_ = nullptr;
  std::string editionSuffix_;
};
