/*
 * Routines without state of their own that widgets call to paint, to react to a new value or to
 * place a popup. Two coordinate systems meet here: a widget's getX and getY, and the coordinates
 * of the context being drawn into; paintContainerBack converts between them and paintOverlayShadow
 * builds on it. The highlight number belongs to the caller: changeHighlight updates it and asks
 * for a repaint, strokeHighlight turns it into a coloured frame.
 */
#include "gui/toolkit/WidgetHelpers.h"

#include <cmath>

#include "gui/toolkit/AAssignableComponent.h"
#include "gui/toolkit/AComponent.h"
#include "gui/toolkit/APanel.h"
#include "gui/toolkit/InstrumentInterface.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CDrawContext.h"

namespace {
constexpr unsigned char kHalfOpacity = 128;
}  // namespace

void keyGreen(CBitmap* bitmap) {
  if (bitmap != nullptr) bitmap->setTransparentColor(kPictureKey);
}

int frameOfValue(float value, int count) {
  // With 64 frames, 0.5 gives 32 and 1.0 gives 64, limited to 63. The limits are tested in float,
  // so a value too large for int never reaches the cast.
  const float frame = std::trunc(value * static_cast<float>(count));
  if (!(frame > 0.0f)) return 0;  // NaN too
  return frame >= static_cast<float>(count - 1) ? count - 1 : static_cast<int>(frame);
}

void paintContainerBack(const AComponent& widget, CDrawContext* context, int x, int y, const CRect& area,
                        unsigned char alpha) {
  APanel* panel = widget.getParentPanel();
  if (panel == nullptr) return;
  CRect painted = area;
  // With the widget at 100 in its container and at 0 in the context, an area starting at 5 shows
  // the background from 105.
  panel->paintBack(context, painted, CPoint(widget.getX() + area.left - x, widget.getY() + area.top - y), alpha);
}

void paintOverlayShadow(const AComponent& widget, CDrawContext* context, int x, int y, const CRect& area,
                        CBitmap* overlay, const CPoint& offset) {
  // Without a container nothing would be laid over the overlay, and it would stay at full
  // strength.
  if (overlay == nullptr || widget.getParentPanel() == nullptr) return;
  overlay->drawTransparent(context, area, offset);
  paintContainerBack(widget, context, x, y, area, kHalfOpacity);
}

void strokeHighlight(CDrawContext* context, const CRect& rect, int highlight) {
  static constexpr CColor kColours[] = {kRedCColor, kYellowCColor, kGreenCColor, kBlueCColor};
  if (highlight < 0 || highlight >= static_cast<int>(std::size(kColours))) return;
  context->setFrameColor(kColours[highlight]);
  context->drawRect(rect, kDrawStroked);
}

void changeHighlight(AComponent& widget, int& highlight, float value) {
  // The cast drops the fraction towards zero: -1 takes the frame away, but -0.5 becomes 0, the red
  // one.
  const int changed = static_cast<int>(value);
  if (changed == highlight) return;
  highlight = changed;
  APanel* panel = widget.getParentPanel();
  if (highlight < 0 && panel != nullptr) {
    panel->repaint();
  } else {
    widget.repaint();
  }
}

bool learnPress(AAssignableComponent& widget, InstrumentInterface& instrument, int parameterId) {
  if (!widget.isAssignable() || !instrument.isLearningControl()) return false;
  instrument.openLearnWindow(&widget, parameterId);
  instrument.startLearningControl(parameterId);
  return true;
}

CPoint popupPlace(const AComponent& control, int width, int height, int rightLimit, int belowLimit) {
  // A control at x 300, 40 wide, puts a popup of width 120 at 340, or at 180 when flipped.
  const int x = control.getAbsolutePosX(true) <= rightLimit ? control.getX() + control.getWidth()
                                                           : control.getX() - width;
  const int y = control.getAbsolutePosY(true) <= belowLimit ? control.getY() + control.getHeight()
                                                           : control.getY() - height;
  return CPoint(x, y);
}
