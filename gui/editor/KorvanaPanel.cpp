/*
 * Builds the three instrument panels, places them at the layout's bounds and switches the
 * background picture between skins. A skin arrives from the preferences through init or as a
 * parameter through setParameter, and both end in setSkin, which loads the picture, repaints and
 * stores the choice. Until one of them has run there is no picture, and paintBack draws nothing.
 */
#include "gui/editor/KorvanaPanel.h"

#include "gui/editor/KorvanaConnectionManager.h"
#include "gui/editor/KorvanaGuiInterface.h"
#include "gui/editor/KorvanaInterface.h"
#include "gui/editor/KorvanaKeyboardPanel.h"
#include "gui/editor/KorvanaSequencerPanel.h"
#include "gui/editor/KorvanaSynthPanel.h"
#include "gui/editor/layout/EditorLayout.h"
#include "gui/toolkit/AFrame.h"
#include "gui/toolkit/BitmapManager.h"
#include "platform/gui/CBitmap.h"
#include "presets/KorvanavPrefs.h"
#include "presets/juce_korPreferencesManagerImplementation.h"

namespace L = EditorLayout;

namespace {

// The ids the panel follows, in the order it registers for them.
constexpr int kFollowedIds[] = {KorvanaPanel::kSkinId, KorvanaPanel::kCableAnimationId, 273, 274, 275, 277, 276};

void placePanel(AComponent* panel, L::PanelId id) {
  const L::Rect b = L::panelBounds(id);
  panel->setBounds(b.x, b.y, b.width, b.height);
}

}  // namespace

KorvanaPanel::KorvanaPanel(AFrame* frame, KorvanaInterface* instrument, KorvanaGuiInterface* gui,
                           KorvanaConnectionManager* connections, const std::string& editionSuffix)
    : ACablePanel(instrument, gui, connections), frame_(frame) {
  frame_->setContentPanel(this);
  gui->setRootPanel(this);
  // The three panels share one jack factory, a member that already exists when this body runs.
  synthPanel_ = new KorvanaSynthPanel(instrument, gui, &jacks_);
  placePanel(synthPanel_, L::PanelId::Synthesizer);
  addComponent(synthPanel_);
  sequencerPanel_ = new KorvanaSequencerPanel(instrument, gui, &jacks_);
  placePanel(sequencerPanel_, L::PanelId::Sequencer);
  addComponent(sequencerPanel_);
  keyboardPanel_ = new KorvanaKeyboardPanel(instrument, gui, &jacks_, editionSuffix);
  placePanel(keyboardPanel_, L::PanelId::Keyboard);
  addComponent(keyboardPanel_);
  for (int id : kFollowedIds) gui->addParameterListener(id, this);
  setBounds(0, 0, L::kRootPanelSize.width, L::kRootPanelSize.height);
  frame_->enableScroll(true);
}

KorvanaPanel::~KorvanaPanel() {
  // The registrations hold this panel's pointer, so they are undone from the same id list before
  // the children and the panel go.
  for (int id : kFollowedIds) getGuiInterface()->removeParameterListener(id, this);
  removeDeleteAllComponents();
}

void KorvanaPanel::init() {
  setSkin(juce_korPreferencesManagerImplementation::getInstance()->getPrefIntValue(KorvanavPrefs::kKorPrefSking, KorvanavPrefs::kKorDefaultSking));
}

void KorvanaPanel::setSkin(int skin) {
  skin_ = skin;
  background_ = BitmapManager::getBitmap(L::backgroundBitmap(skin));
  // The children are repainted too, since the picture shows behind them.
  for (AComponent* child : getComponents()) child->repaint();
  repaint();
  juce_korPreferencesManagerImplementation::getInstance()->setPrefIntValue(KorvanavPrefs::kKorPrefSking, skin);
}

// Fractions are cut, so 1.7 gives skin 1, while 2.5 fails the range test and gives 0, as does a
// NaN. The page and size ids also arrive here and change nothing.
void KorvanaPanel::setParameter(int id, float value) {
  if (id == kSkinId) {
    // Outside 0 to 2 (or no number) is the first skin.
    setSkin(value >= 0.0f && value <= static_cast<float>(L::kSkinCount - 1) ? static_cast<int>(value) : 0);
  } else if (id == kCableAnimationId) {
    // The animation button on: the cables move by themselves and the pointer leaves them be.
    setFingerActive(value <= 0.5f);
  }
}

void KorvanaPanel::paintBack(CDrawContext* context, CRect& area, const CPoint& offset, unsigned char alpha) {
  if (background_ == nullptr) return;
  // With an offset of 100 and the panel at y 0, painting starts at picture row 127.
  const CPoint source(offset.x + getX(), offset.y + getY() + L::kToolbarHeight);
  background_->drawAlphaBlend(context, area, source, alpha);
}
