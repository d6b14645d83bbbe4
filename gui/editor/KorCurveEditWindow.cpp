/*
 * Builds the curve window from its layout rows and carries events between the buttons and the
 * curve pane. Choices in the two button groups arrive in groupSelection() and go to the pane as a
 * curve or a tool. In return the pane reports tool changes and the state of its undo and redo
 * stacks, which the window shows on its buttons.
 */
#include "gui/editor/KorCurveEditWindow.h"

#include "gui/editor/KORBigCurveEdit.h"
#include "gui/editor/layout/EditorLayout.h"
#include "gui/toolkit/AButton.h"
#include "gui/toolkit/AButtonGroup.h"
#include "gui/toolkit/ACloseButton.h"
#include "gui/toolkit/BitmapManager.h"
#include "platform/gui/CBitmap.h"

namespace {

namespace L = EditorLayout;

// The window's size when its picture cannot be had at all.
constexpr int kBareWidth = 500;
constexpr int kBareHeight = 300;
constexpr float kRange = 1.0f;

// Gives the first row of that kind, or null. The constructor uses the result unchecked, so the
// layout must hold a background, a curve pane and a close area row.
const L::WindowRow* rowOf(L::WindowKind kind) {
  for (const L::WindowRow& row : L::windowRows(L::WindowId::CurveEditor)) {
    if (row.kind == kind) return &row;
  }
  return nullptr;
}

}  // namespace

// Gives the pane its curve but selects no curve button; setCurve() does both.
KorCurveEditWindow::KorCurveEditWindow(InstrumentInterface* instrument, GuiInterface* gui, int curve)
    : AWindow(instrument, gui),
      curveGroup_(std::make_unique<AButtonGroup>()),
      toolGroup_(std::make_unique<AButtonGroup>()),
      background_(BitmapManager::getBitmap(rowOf(L::WindowKind::Background)->bitmap)) {
  setBounds(0, 0, background_ != nullptr ? background_->getWidth() : kBareWidth,
            background_ != nullptr ? background_->getHeight() : kBareHeight);

  const L::Rect pane = rowOf(L::WindowKind::CurveEditor)->bounds;
  curveEditor_ = new KORBigCurveEdit(instrument, pane.width, pane.height);
  curveEditor_->setBounds(pane.x, pane.y, pane.width, pane.height);
  addComponent(curveEditor_);
  curveEditor_->Resize(-kRange, kRange, -kRange, kRange, curve);

  const L::Rect close = rowOf(L::WindowKind::CloseArea)->bounds;
  auto* closeArea = new ACloseButton();
  closeArea->setDrawn(false);
  closeArea->setListener(this);
  closeArea->setUserId(kCloseId);
  closeArea->setBounds(close.x, close.y, close.width, close.height);
  addComponent(closeArea);
  closeButton_ = closeArea;

  curveGroup_->setMultipleSelection(false);
  curveGroup_->setTag(kCurveGroupTag);
  curveGroup_->setListener(this);
  toolGroup_->setMultipleSelection(false);
  toolGroup_->setTag(kToolGroupTag);
  toolGroup_->setListener(this);
  for (const L::WindowRow& row : L::windowRows(L::WindowId::CurveEditor)) {
    if (row.kind != L::WindowKind::Button) continue;
    AButton* button = CreateButton(row.style, row.bounds.x, row.bounds.y);
    if (row.group == kCurveGroupTag || row.group == kToolGroupTag) {
      (row.group == kCurveGroupTag ? curveGroup_ : toolGroup_)->addButton(button, row.userId);
      // Grouped buttons do not get the window as their button listener, so a curve or tool button
      // with id 1 is not taken for undo in buttonPressed().
      continue;
    }
    // An ungrouped button that is not undo is stored as redo, so the layout should have no other
    // ungrouped button.
    button->setAuto(row.momentary);
    button->setEnabled(!row.disabled);
    button->setListener(this);
    button->setUserId(row.userId);
    (row.userId == kUndoId ? undoButton_ : redoButton_) = button;
  }

  toolGroup_->selectButton(ACurvePane::kFreeDrawing, false);
  // Connected last, when the tool group and both history buttons are in place for the pane's
  // reports.
  curveEditor_->setSelectionToolListener(this);
}

// Members are destroyed after this body but before the base classes, so leaving the children to
// the base would let them outlive the groups.
KorCurveEditWindow::~KorCurveEditWindow() {
  // The children go before the groups that listen to them.
  removeDeleteAllComponents();
}

void KorCurveEditWindow::setCurve(int curve) {
  curveEditor_->Resize(-kRange, kRange, -kRange, kRange, curve);
  curveGroup_->selectButton(curve, false);
}

void KorCurveEditWindow::paint(CDrawContext* context, int x, int y) { APanel::paint(context, x, y); }

void KorCurveEditWindow::paintBack(CDrawContext* context, CRect& area, const CPoint& offset, unsigned char alpha) {
  if (background_ != nullptr) background_->drawAlphaBlend(context, area, offset, alpha);
}

void KorCurveEditWindow::buttonPressed(AButton* button, int) {
  switch (button->getUserId()) {
    case kUndoId:
      curveEditor_->Undo();
      break;
    case kRedoId:
      curveEditor_->Redo();
      break;
    case kCloseId:
      // Without a parent panel the press has no effect.
      if (APanel* parent = getParentPanel()) parent->hideWindow(this);
      break;
    default:
      break;
  }
}

// The button ids are used directly as curve index and tool mode, so the layout's ids must match
// the curve numbers and the EToolModes values.
void KorCurveEditWindow::groupSelection(AButtonGroup* group, AButton* button) {
  if (group->getTag() == kCurveGroupTag) {
    setCurve(button->getUserId());
  } else if (group->getTag() == kToolGroupTag) {
    curveEditor_->selectTool(static_cast<ACurvePane::EToolModes>(button->getUserId()));
  }
}

void KorCurveEditWindow::toolSelectionChanged(ACurvePane::EToolModes tool) { toolGroup_->selectButton(tool, false); }

// The button pointer stays null when the layout has no such row, hence the check here and in
// setRedoAvailable().
void KorCurveEditWindow::setUndoAvailable(bool available) {
  if (undoButton_ != nullptr) undoButton_->setEnabled(available);
}

void KorCurveEditWindow::setRedoAvailable(bool available) {
  if (redoButton_ != nullptr) redoButton_->setEnabled(available);
}
