#pragma once
// A view with a value that reports its changes to a listener, identified by a tag.

#include "platform/gui/CView.h"

class CBitmap;
class CControl;

// Told when a control's value was changed by the user.
class CControlListener {
 public:
  virtual void valueChanged(CControl* control) = 0;

 protected:
  ~CControlListener() = default;
};

class CControl : public CView {
 public:
  CControl(const CRect& size, CControlListener* listener = nullptr, long tag = 0, CBitmap* background = nullptr);

  // Stores the value and marks the control dirty when it changed; the listener is not told.
  virtual void setValue(float value);
  float getValue() const { return value_; }
  void setMin(float value) { min_ = value; }
  float getMin() const { return min_; }
  void setMax(float value) { max_ = value; }
  float getMax() const { return max_; }
  // Brings the value back into min .. max.
  void bounceValue();

  // Tells the listener, if any, that the value changed.
  virtual void valueChanged();

  void setListener(CControlListener* listener) { listener_ = listener; }
  CControlListener* getListener() const { return listener_; }
  void setTag(long tag) { tag_ = tag; }
  long getTag() const { return tag_; }

  // The picture the control draws (its meaning depends on the control). The control holds a
  // reference while it keeps the bitmap; a null bitmap leaves the control bare.
  virtual void setBackground(CBitmap* background);
  CBitmap* getBackground() const { return background_; }

 protected:
  ~CControl() override;

 private:
  CControlListener* listener_;
  long tag_;
  CBitmap* background_ = nullptr;
  float value_ = 0.0f;
  float min_ = 0.0f;
  float max_ = 1.0f;
};
