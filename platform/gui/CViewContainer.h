#pragma once
// A view that holds other views: it owns them, draws them over its background in the order they
// were added (the last on top), and passes them mouse and wheel events, the topmost first.
//
// Children's sizes are in the container's own coordinates: its top-left corner is (0, 0) for them.
// The child that takes a press (answers kMouseEventHandled) receives every move and the release
// of that press, wherever the mouse goes, until the button goes up.

#include <vector>

#include "platform/gui/CColor.h"
#include "platform/gui/CView.h"

class CBitmap;

class CViewContainer : public CView {
 public:
  // `frame` is the frame the container will be shown in; it answers getFrame() until the
  // container is added to a frame.
  CViewContainer(const CRect& size, CFrame* frame, CBitmap* background = nullptr);

  // Takes the caller's reference: the container owns the view from now on.
  virtual void addView(CView* view);
  // Takes the view out; with `withForget` the container drops its reference (which deletes a view
  // nobody else holds), without it the caller gets the reference back.
  virtual void removeView(CView* view, bool withForget = true);
  void removeAll(bool withForget = true);
  bool isChild(const CView* view) const;
  int getNbViews() const { return static_cast<int>(children_.size()); }
  CView* getView(int index) const;
  // The topmost visible child whose mouseable area holds `where` (container coordinates).
  CView* getViewAt(const CPoint& where) const;

  // The picture drawn at the container's top-left corner behind the children (a reference is
  // held), and the colour filled behind it (kTransparentCColor: nothing).
  void setBackground(CBitmap* background);
  CBitmap* getBackground() const { return background_; }
  void setBackgroundColor(const CColor& color) { backgroundColor_ = color; }
  const CColor& getBackgroundColor() const { return backgroundColor_; }

  void draw(CDrawContext* context) override;
  void drawRect(CDrawContext* context, const CRect& updateRect) override;
  void setDirty(bool dirty = true) override;
  bool isDirty() const override;

  CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
  CMouseEventResult onMouseUp(CPoint& where, const long& buttons) override;
  CMouseEventResult onMouseMoved(CPoint& where, const long& buttons) override;
  bool onWheel(const CPoint& where, const float& distance, const long& buttons) override;

  CFrame* getFrame() const override;

 protected:
  ~CViewContainer() override;


 private:
  friend class CFrame;
  // The dirty views below this container (the container alone when it is dirty itself) and the
  // rectangles they changed (CView::prepareRedraw), in the coordinates whose origin is `origin`.
  void collectDirty(const CPoint& origin, std::vector<CView*>& views, std::vector<CRect>& rects) const;
  void releaseMouseView();
  // The background colour and picture over the container's rectangle (the context's clip limits it).
  void drawBackground(CDrawContext* context);

  std::vector<CView*> children_;
  CFrame* frame_;
  CBitmap* background_ = nullptr;
  CColor backgroundColor_ = kTransparentCColor;
  CView* mouseDownView_ = nullptr;  // holds a reference while the press lasts
};
