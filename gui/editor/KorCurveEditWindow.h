#pragma once
// The popup window in which the four tracking curves are edited: the big curve pane over the
// window's picture, four buttons that choose the curve, seven that choose the tool, undo and redo
// buttons (enabled while the pane's stacks allow them) and an invisible close area over the
// picture's close box. Everything is placed by the curve window's layout rows. The window cannot
// auto-hide: value popups never displace it. The synthesizer panel creates it once, selects a
// curve and shows it; closing only hides it.

#include <memory>

#include "gui/toolkit/ACurvePane.h"
#include "gui/toolkit/AButtonGroupListener.h"
#include "gui/toolkit/AButtonListener.h"
#include "gui/toolkit/AWindow.h"

class AButton;
class AButtonGroup;
class CBitmap;
class KORBigCurveEdit;

class KorCurveEditWindow : public AWindow,
                           public AButtonListener,
                           public AButtonGroupListener,
                           public ACurveToolListener {
 public:
  // The two button groups, told apart by their tags.
  static constexpr int kCurveGroupTag = 0;
  static constexpr int kToolGroupTag = 1;
  // User ids of the buttons that report to the window itself.
  static constexpr int kCloseId = -1;
  static constexpr int kUndoId = 1;
  static constexpr int kRedoId = 2;

  KorCurveEditWindow(InstrumentInterface* instrument, GuiInterface* gui, int curve);
  ~KorCurveEditWindow() override;

  // Edits curve `curve` (its history starts afresh) and selects its button.
  void setCurve(int curve);

  void paint(CDrawContext* context, int x, int y) override;
  using APanel::paint;
  // The window's picture.
  void paintBack(CDrawContext* context, CRect& area, const CPoint& offset, unsigned char alpha) override;
  bool canAutoHide() override { return false; }

  void buttonPressed(AButton* button, int buttons) override;
  void buttonReleased(AButton* button) override {}
  void groupSelection(AButtonGroup* group, AButton* button) override;
  void groupSelectionChanged(AButtonGroup* group, AButton* button) override {}
  void toolSelectionChanged(ACurvePane::EToolModes tool) override;
  void setUndoAvailable(bool available) override;
  void setRedoAvailable(bool available) override;

  KORBigCurveEdit* getCurveEditor() const { return curveEditor_; }
  AButtonGroup& getCurveGroup() const { return *curveGroup_; }
  AButtonGroup& getToolGroup() const { return *toolGroup_; }
  AButton* getUndoButton() const { return undoButton_; }
  AButton* getRedoButton() const { return redoButton_; }
  AButton* getCloseButton() const { return closeButton_; }

 private:
  // Children of the window, deleted with it.
  KORBigCurveEdit* curveEditor_ = nullptr;
  std::unique_ptr<AButtonGroup> curveGroup_;
  std::unique_ptr<AButtonGroup> toolGroup_;
  AButton* undoButton_ = nullptr;
  AButton* redoButton_ = nullptr;
  AButton* closeButton_ = nullptr;
  CBitmap* background_;
};
