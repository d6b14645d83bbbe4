/*
 * Builds the pop-up that frames the set-up panel for one parameter with a background picture, a
 * title and a close button. Both ways to open it construct the window, set its place, then hand it
 * to a panel to show. The constructor and paint take their pictures and places from the layout
 * tables. The close button reports to the window itself, which then hides and closes its inner
 * panel.
 */
#include "gui/learn/AMidiLearnWindow.h"

#include "gui/learn/AMidiLearnPanel.h"
#include "gui/learn/LearnWindowLayout.h"
#include "gui/toolkit/AAssignableComponent.h"
#include "gui/toolkit/AButton.h"
#include "gui/toolkit/AButtonStyle.h"
#include "gui/toolkit/BitmapManager.h"
#include "gui/toolkit/InstrumentInterface.h"
#include "gui/toolkit/WidgetHelpers.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CDrawContext.h"

namespace {

using EditorLayout::WindowId;
using EditorLayout::WindowKind;
using LearnWindowLayout::rectOf;
using LearnWindowLayout::row;

constexpr int kWidth = EditorLayout::kLearnWindowSize.width;
constexpr int kHeight = EditorLayout::kLearnWindowSize.height;

const EditorLayout::WindowRow& windowRow(WindowKind kind, const char* name) {
  return row(WindowId::LearnWindow, kind, name);
}

}  // namespace

AMidiLearnWindow* AMidiLearnWindow::open(InstrumentInterface* instrument, AAssignableComponent* component,
                                         int parameter, int minParameter, int maxParameter) {
  auto* window = new AMidiLearnWindow(instrument, parameter, minParameter, maxParameter);
  const CPoint place = popupPlace(*component, kWidth, kHeight, kRightLimit, kBelowLimit);
  window->setLocation(place.x, place.y);
  // Without a parent panel the window is still created and returned, but not shown.
  if (APanel* panel = component->getParentPanel()) panel->showWindow(window);
  component->setDragged(true);
  return window;
}

AMidiLearnWindow* AMidiLearnWindow::open(InstrumentInterface* instrument, APanel* panel, CPoint point, int parameter,
                                         int minParameter, int maxParameter) {
  auto* window = new AMidiLearnWindow(instrument, parameter, minParameter, maxParameter);
  window->setLocation(point.x, point.y);
  if (panel != nullptr) panel->showWindow(window);
  return window;
}

AMidiLearnWindow::AMidiLearnWindow(InstrumentInterface* instrument, int parameter, int minParameter, int maxParameter)
    : AWindow(instrument, instrument->getGuiInterface()),
      background_(BitmapManager::getTransparentBitmap(windowRow(WindowKind::Background, "").bitmap)) {
  setBounds(0, 0, kWidth, kHeight);
  panel_ = new AMidiLearnPanel(instrument, parameter, minParameter, maxParameter);
  const CRect panelPlace = rectOf(EditorLayout::kLearnPanelBounds);
  panel_->setLocation(panelPlace.left, panelPlace.top);
  addComponent(panel_);

  const auto& close = windowRow(WindowKind::Button, "Close");
  const EditorLayout::Size picture = EditorLayout::openBitmapSize(close.bitmap);
  // The picture stacks two button rows, so one row is half its height: a picture 40 high gives a
  // button 20 high.
  closeStyle_ = std::make_unique<AButtonStyle>(BitmapManager::getBitmap(close.bitmap), picture.width,
                                               picture.height / 2, nullptr, nullptr);
  closeButton_ = new AButton(closeStyle_.get(), instrument);
  const CRect closePlace = rectOf(close.bounds);
  // These bounds replace the size taken from the style. AButton steps through its strip by the
  // component's height, so the height here must equal one picture row.
  closeButton_->setBounds(closePlace.left, closePlace.top, closePlace.getWidth(), closePlace.getHeight());
  closeButton_->setListener(this);
  addComponent(closeButton_);
}

// Style members die after this body but before the base class, so children left to the base would
// outlive the style they point to.
AMidiLearnWindow::~AMidiLearnWindow() {
  // The close button goes before its style.
  removeDeleteAllComponents();
}

void AMidiLearnWindow::paint(CDrawContext* context, int x, int y) {
  background_->drawTransparent(context, CRect(x, y, x + kWidth, y + kHeight));
  const auto& title = windowRow(WindowKind::Text, "Title");
  context->setFontColor(kWhiteCColor);
  context->setFont(kNormalFontSmall, title.fontSize, kNormalFace);
  context->drawString(title.text, rectOf(title.bounds).offset(x, y), false, kCenterText);
  // The children are drawn last, over the background and the title.
  APanel::paint(context, x, y);
}

void AMidiLearnWindow::buttonPressed(AButton* button, int buttons) {
  if (button == closeButton_) close();
}

void AMidiLearnWindow::close() {
  if (APanel* root = getParentPanel()) root->hideWindow(this);
  // panel_ is still used after hideWindow, so hiding must not free the window.
  panel_->close();
}
