#pragma once
// Counted ownership of the kit's views and bitmaps. An object starts with one reference, held by
// whoever created it; remember() adds one, forget() drops one and deletes the object with the last.
// Containers own the views added to them (CViewContainer::addView takes the creator's reference).
// Objects are never deleted directly: code that is still using an object (a menu being shown, a
// view receiving a mouse event) holds a reference, so an owner that lets go meanwhile does not
// pull the object away under it.

class CBaseObject {
 public:
  CBaseObject(const CBaseObject&) = delete;
  CBaseObject& operator=(const CBaseObject&) = delete;

  void remember() { ++references_; }
  void forget() {
    if (--references_ == 0) delete this;
  }
  int getNbReference() const { return references_; }

 protected:
  CBaseObject() = default;
  virtual ~CBaseObject() = default;

 private:
  int references_ = 1;
};
