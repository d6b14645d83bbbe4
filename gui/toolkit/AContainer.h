#pragma once
// The ordered child list that panels mix in. List order is paint order: the first child is
// painted first (bottom-most) and the last child last (top-most); press and hover routing walk the
// list the other way. The list does not own its children by itself: removeDeleteAllComponents
// deletes them, and panels call it when they are destroyed or rebuild their contents.

#include <vector>

class AComponent;

class AContainer {
 public:
  AContainer() = default;
  AContainer(const AContainer&) = delete;
  AContainer& operator=(const AContainer&) = delete;
  virtual ~AContainer() = default;

  // Appends the child (top-most); it is drawn at the next update.
  virtual void addComponent(AComponent* component);
  // Takes the child out of the list without deleting it; nothing when it is not in the list.
  virtual void removeComponent(AComponent* component);
  virtual void repaintComponent(AComponent* component) = 0;

  bool containsComponent(const AComponent* component) const;
  // Deletes every child, in list order, and empties the list.
  void removeDeleteAllComponents();
  const std::vector<AComponent*>& getComponents() const { return components_; }

 protected:
  // Told of every child that leaves the list, removed or deleted, while it is still alive.
  virtual void componentLeaving(AComponent* component) {}

  std::vector<AComponent*> components_;
  // Set by every addition or removal; a panel's idle pass stops when a child's idle sets it.
  bool listChanged_ = false;
};
