#pragma once
// The editor's root panel: the 920 × 1093 cable panel under the toolbar strip that holds the
// instrument's panels one above the other, paints the skin's background picture behind them and
// draws the patch cables over all three. It makes the jacks of the panels' layout rows.
//
// A background picture covers the whole window, the toolbar strip included: panel row r shows
// picture row r + 27. Rows 0 to 52 hold no child and show the background.
//
// It follows parameter 266, the skin (0, 1, 2; anything else is 0), stored as the preference
// "skin"; parameter 272, the cable animation (on, above 0.5, the pointer no longer pushes the
// cables); and receives the page and size ids 273 to 277, which the editor acts on.

#include <string>

#include "gui/editor/ACablePanel.h"
#include "gui/editor/KorvanaJackFactory.h"
#include "gui/toolkit/AParameterReceptor.h"

class AFrame;
class CBitmap;
class KorvanaConnectionManager;
class KorvanaGuiInterface;
class KorvanaInterface;
class KorvanaKeyboardPanel;
class KorvanaSequencerPanel;
class KorvanaSynthPanel;

class KorvanaPanel : public ACablePanel, public AParameterReceptor {
 public:
  static constexpr int kSkinId = 266;
  static constexpr int kCableAnimationId = 272;

  // Installs itself as `frame`'s content panel (which owns it from then on) and as the GUI
  // interface's root panel, builds the instrument's panels and enables scrolling. The instrument
  // interface must hold `connections`, with which the jacks register. `editionSuffix` goes to the
  // About box (KorvanaKeyboardPanel).
  KorvanaPanel(AFrame* frame, KorvanaInterface* instrument, KorvanaGuiInterface* gui,
               KorvanaConnectionManager* connections, const std::string& editionSuffix);
  ~KorvanaPanel() override;

  // Takes the stored skin.
  void init();
  // Shows background 1000 + 100·skin and stores the preference.
  void setSkin(int skin);
  int getSkin() const { return skin_; }

  void paintBack(CDrawContext* context, CRect& area, const CPoint& offset, unsigned char alpha) override;
  void setParameter(int id, float value) override;
  void setHighlight(float) override {}

  KorvanaSynthPanel* getSynthPanel() const { return synthPanel_; }
  KorvanaSequencerPanel* getSequencerPanel() const { return sequencerPanel_; }
  KorvanaKeyboardPanel* getKeyboardPanel() const { return keyboardPanel_; }

 private:
  KorvanaJackFactory jacks_;
  CBitmap* background_ = nullptr;
  int skin_ = 0;
  KorvanaSynthPanel* synthPanel_ = nullptr;
  KorvanaSequencerPanel* sequencerPanel_ = nullptr;
  KorvanaKeyboardPanel* keyboardPanel_ = nullptr;
  AFrame* frame_;
};
