/*
 * Draws a tree of views into a picture and routes mouse, wheel and key events to it. The event
 * handlers draw nothing themselves: they record the mouse state, queue the areas the tooltip gives
 * back in pendingAreas_ and note in inputToDraw_ that a draw is wanted. drawDirtyViews later joins
 * those areas with the dirty views', redraws them in surface_ and passes them to the window if
 * there is one. Calls that can run view code hold the view with remember and forget, because that
 * code may change the tree or the focus.
 */
#include "platform/gui/CFrame.h"

#include <algorithm>

#include "platform/gui/CDrawContext.h"
#include "platform/gui/CTooltipSupport.h"
#include "platform/gui/FrameWindow.h"
#include "platform/gui/KitThread.h"
#include "platform/gui/Surface.h"
#include "platform/gui/UiService.h"

using korvana::kit::onMessageThread;

namespace {
constexpr long kMouseButtons = kLButton | kMButton | kRButton;

// Climbs the parent chain from view. A view counts as inside itself.
bool isInside(const CView* view, const CView* ancestor) {
  for (const CView* v = view; v != nullptr; v = v->getParentView()) {
    if (v == ancestor) return true;
  }
  return false;
}
}  // namespace

// The frame's own rectangle starts at the origin wherever the window sits: a size of 100, 50, 500,
// 350 gives the views 0, 0, 400, 300. Only the window gets the original position.
CFrame::CFrame(const CRect& size, void* systemWindow, VSTGUIEditorInterface* editor)
    : CViewContainer(CRect(0, 0, size.getWidth(), size.getHeight()), nullptr),
      editor_(editor),
      systemWindow_(systemWindow),
      surface_(std::make_unique<korvana::kit::Surface>(size.getWidth(), size.getHeight(), kBlackCColor)) {
  setBackgroundColor(kBlackCColor);
  if (systemWindow_ != nullptr && onMessageThread("CFrame")) {
    window_ = korvana::kit::FrameWindow::open(*this, systemWindow_, size);
    if (window_ != nullptr) UiService::belongsTo(window_->anchor(), editor_);
  }
}

CFrame::~CFrame() {
  // The tooltip object is not deleted here, so its pointer back to the frame has to be cleared.
  if (tooltip_ != nullptr) tooltip_->frame_ = nullptr;
  // Off the message thread the window cannot be taken down safely: it is left standing.
  if (!onMessageThread("~CFrame")) {
    (void)window_.release();
    return;
  }
  window_.reset();
}

void CFrame::idle() {
  if (!onMessageThread("CFrame::idle")) return;
  // Queued before the draw, so a tooltip that appears or goes is drawn in this same call.
  if (tooltip_ != nullptr) pendingAreas_.push_back(tooltip_->idle());
  drawDirtyViews();
}

void CFrame::drawDirtyViews() {
  inputToDraw_ = false;
  // No view marked dirty since the last look and no area waiting: the views need no look.
  const unsigned marks = CView::dirtyMarks();
  const bool areasWaiting =
      std::any_of(pendingAreas_.begin(), pendingAreas_.end(), [](const CRect& area) { return !area.isEmpty(); });
  // An empty optional equals no number, so the first call always goes on to look at the views.
  if (marks == lookedAtMarks_ && !areasWaiting) {
    pendingAreas_.clear();
    return;
  }
  // Stores the count read before the look: if it moves while the views draw, the next call looks
  // again.
  lookedAtMarks_ = marks;
  std::vector<CView*> views;
  std::vector<CRect> areas;
  // The qualified call asks for the frame's own flag. When that is set, one area covers the whole
  // frame and no views need collecting.
  if (CView::isDirty()) {
    areas.push_back(size_);
    setDirty(false);
  } else {
    collectDirty(CPoint(0, 0), views, areas);
    // Cleared before the drawing, so a view that marks itself dirty while it draws stays marked
    // for the next round.
    for (CView* view : views) view->setDirty(false);
  }
  for (const CRect& area : pendingAreas_) {
    if (!area.isEmpty()) areas.push_back(area);
  }
  pendingAreas_.clear();
  if (areas.empty()) return;
  CDrawContext context(*surface_);
  for (const CRect& area : areas) {
    context.setClipRect(area);
    CViewContainer::drawRect(&context, area);
    if (tooltip_ != nullptr && tooltip_->isShowing() && tooltip_->getShownRect().rectOverlap(area)) {
      // The views drew through the same context and may have changed its clip. The tooltip comes
      // after them so that it lies on top.
      context.setClipRect(area);
      tooltip_->draw(&context);
    }
  }
  if (window_ != nullptr) window_->showAreas(areas);
}

CMouseEventResult CFrame::onMouseDown(CPoint& where, const long& buttons) {
  if (!onMessageThread("CFrame::onMouseDown")) return kMouseEventNotHandled;
  const UiService::AskingWindow asking(askingWindow());
  mouseLocation_ = where;
  mouseButtons_ = buttons;
  inputToDraw_ = true;
  if (tooltip_ != nullptr) pendingAreas_.push_back(tooltip_->onMouseDown());
  // The old focus view loses the focus before the press is handed on, so it can finish its work
  // before another view reacts.
  if (focusView_ != nullptr && !focusViewContains(where)) setFocusView(nullptr);
  UiService& ui = UiService::current();
  // Compared again after the press: a different count means that a modal loop ran inside it.
  const int modalRuns = ui.modalRuns();
  // The container takes the point by reference, so it works on a copy and the caller's point stays
  // unchanged.
  CPoint point = where;
  const CMouseEventResult result = CViewContainer::onMouseDown(point, buttons);
  // A modal loop that ran during the press (a menu, a message box) took the release: the view
  // that keeps the mouse gets it now.
  if (ui.modalRuns() != modalRuns && mouseDownView_ != nullptr && !ui.mouseButtonsDown()) {
    // The last recorded location, which events during the modal loop may have moved away from
    // where.
    CPoint at = mouseLocation_;
    onMouseUp(at, buttons);
  }
  return result;
}

CMouseEventResult CFrame::onMouseUp(CPoint& where, const long& buttons) {
  if (!onMessageThread("CFrame::onMouseUp")) return kMouseEventNotHandled;
  const UiService::AskingWindow asking(askingWindow());
  mouseLocation_ = where;
  // Clears the left, middle and right button bits and keeps the others, so no button counts as
  // held after a release.
  mouseButtons_ = buttons & ~kMouseButtons;
  inputToDraw_ = true;
  CPoint point = where;
  return CViewContainer::onMouseUp(point, buttons);
}

CMouseEventResult CFrame::onMouseMoved(CPoint& where, const long& buttons) {
  if (!onMessageThread("CFrame::onMouseMoved")) return kMouseEventNotHandled;
  const UiService::AskingWindow asking(askingWindow());
  mouseLocation_ = where;
  mouseButtons_ = buttons;
  // Only a move without a button looks for a tooltip; a drag asks for a prompt draw instead.
  if ((buttons & kMouseButtons) == 0) {
    updateTooltip(where);
  } else {
    inputToDraw_ = true;
  }
  CPoint point = where;
  return CViewContainer::onMouseMoved(point, buttons);
}

void CFrame::onMouseLeft() {
  if (!onMessageThread("CFrame::onMouseLeft")) return;
  mouseLocation_ = kNowhere;
  if (tooltip_ != nullptr) pendingAreas_.push_back(tooltip_->onMouseMoved(nullptr, mouseLocation_));
}

bool CFrame::onWheel(const CPoint& where, const float& distance, const long& buttons) {
  if (!onMessageThread("CFrame::onWheel")) return false;
  const UiService::AskingWindow asking(askingWindow());
  mouseLocation_ = where;
  mouseButtons_ = buttons;
  inputToDraw_ = true;
  return CViewContainer::onWheel(where, distance, buttons);
}

bool CFrame::onKeyDown(VstKeyCode& key) {
  if (!onMessageThread("CFrame::onKeyDown")) return false;
  const UiService::AskingWindow asking(askingWindow());
  CView* view = focusView_;
  if (view == nullptr) return false;
  // The hold keeps the view alive through the call, as its key handler may take it out of the
  // tree.
  view->remember();
  const bool used = view->onKeyDown(key);
  view->forget();
  return used;
}

bool CFrame::onKeyUp(VstKeyCode& key) {
  if (!onMessageThread("CFrame::onKeyUp")) return false;
  const UiService::AskingWindow asking(askingWindow());
  CView* view = focusView_;
  if (view == nullptr) return false;
  view->remember();
  const bool used = view->onKeyUp(key);
  view->forget();
  return used;
}

// Without a window, x and y keep the values the caller gave them.
bool CFrame::getPosition(long& x, long& y) const { return window_ != nullptr && window_->screenPosition(x, y); }

juce::Component* CFrame::askingWindow() const { return window_ != nullptr ? &window_->anchor() : nullptr; }

bool CFrame::setSize(int width, int height) {
  if (!onMessageThread("CFrame::setSize")) return false;
  size_ = CRect(0, 0, width, height);
  mouseableArea_ = size_;
  surface_->resize(width, height, kBlackCColor);
  setDirty();
  if (window_ != nullptr) window_->setSize(width, height);
  return true;
}

void CFrame::setFocusView(CView* view) {
  if (!onMessageThread("CFrame::setFocusView")) return;
  if (view == focusView_) return;
  CView* previous = focusView_;
  // Changed before looseFocus runs, so the old view already sees its successor. If looseFocus
  // itself moves the focus, the check further down finds another view here and skips takeFocus.
  focusView_ = view;
  if (previous != nullptr) {
    previous->remember();
    previous->looseFocus();
    previous->forget();
  }
  // The new view may be taken out while it takes the focus (a menu whose pick rebuilds it).
  if (view != nullptr && focusView_ == view) {
    view->remember();
    view->takeFocus();
    view->forget();
  }
}

void CFrame::viewRemoved(const CView* view) {
  // The removed view may be a container with the focus view deep inside it, so the parent links
  // must still be in place when this runs.
  if (focusView_ != nullptr && isInside(focusView_, view)) {
    CView* previous = focusView_;
    focusView_ = nullptr;
    previous->looseFocus();
  }
  if (tooltip_ != nullptr) pendingAreas_.push_back(tooltip_->viewRemoved(view));
}

// Needs a focus view. Its rectangle is in its container's coordinates, so the corner is converted
// to the frame's before the test.
bool CFrame::focusViewContains(const CPoint& where) const {
  CPoint topLeft = focusView_->getViewSize().getTopLeft();
  focusView_->localToFrame(topLeft);
  return CRect(topLeft, focusView_->getWidth(), focusView_->getHeight()).pointInside(where);
}

void CFrame::updateTooltip(const CPoint& where) {
  if (tooltip_ == nullptr) return;
  // The innermost view under the mouse.
  CView* hovered = nullptr;
  const CViewContainer* container = this;
  CPoint local = where;
  while (CView* view = container->getViewAt(local)) {
    hovered = view;
    const auto* inner = dynamic_cast<const CViewContainer*>(view);
    if (inner == nullptr) break;
    // Each step down makes the point relative to the view just found: (130, 70) over a container
    // at (100, 50) becomes (30, 20).
    local.offset(-view->getViewSize().left, -view->getViewSize().top);
    container = inner;
  }
  // A null view is passed on as well, which tells the tooltip that the mouse is over none.
  pendingAreas_.push_back(tooltip_->onMouseMoved(hovered, where));
}
