#pragma once
// The editor's root panel: the 920 × 1093 panel under the toolbar strip that holds the instrument's
// panels one above the other and paints the skin's background picture behind them.
//
// A background picture covers the whole window, the toolbar strip included: panel row r shows
// picture row r + 27. Rows 0 to 52 hold no child and show the background.
//
// It follows parameter 266, the skin (0, 1, 2; anything else is 0), stored as the preference
// "skin", and receives the page and size ids 273 to 277, which the editor acts on.

#include <string>

#include "gui/toolkit/AParameterReceptor.h"
#include "gui/toolkit/APanel.h"

class AFrame;
class CBitmap;
class KorvanaGuiInterface;
class KorvanaJackFactory;
class KorvanaKeyboardPanel;
class KorvanaSequencerPanel;
class KorvanaSynthPanel;

class KorvanaPanel : public APanel, public AParameterReceptor {
 public:
  static constexpr int kSkinId = 266;

  // Installs itself as `frame`'s content panel (which owns it from then on) and as the GUI
  // interface's root panel, builds the instrument's panels and enables scrolling. `jacks` and
  // `editionSuffix` go to the panels (KorvanaKeyboardPanel).
  KorvanaPanel(AFrame* frame, InstrumentInterface* instrument, KorvanaGuiInterface* gui, KorvanaJackFactory* jacks,
               const std::string& editionSuffix);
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
  CBitmap* background_ = nullptr;
  int skin_ = 0;
  KorvanaSynthPanel* synthPanel_ = nullptr;
  KorvanaSequencerPanel* sequencerPanel_ = nullptr;
  KorvanaKeyboardPanel* keyboardPanel_ = nullptr;
  AFrame* frame_;
};
