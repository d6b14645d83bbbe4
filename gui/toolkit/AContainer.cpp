/*
 * Keeps the child list and each child's pointer back to its container in step. Every addition or
 * removal raises listChanged_, and a leaving child is reported through componentLeaving while its
 * container pointer is still set. Adding checks neither for duplicates nor for an earlier
 * container, so a child is taken out of its old list first.
 */
#include "gui/toolkit/AContainer.h"

#include <algorithm>

#include "gui/toolkit/AComponent.h"

void AContainer::addComponent(AComponent* component) {
  if (component == nullptr) return;
  component->setContainer(this);
  components_.push_back(component);
  component->setUpToDate(false);
  listChanged_ = true;
}

void AContainer::removeComponent(AComponent* component) {
  const auto found = std::find(components_.begin(), components_.end(), component);
  if (found == components_.end()) return;
  componentLeaving(component);
  component->setContainer(nullptr);
  components_.erase(found);
  listChanged_ = true;
}

bool AContainer::containsComponent(const AComponent* component) const {
  return std::find(components_.begin(), components_.end(), component) != components_.end();
}

void AContainer::removeDeleteAllComponents() {
  // The list is emptied first, so that a child's destructor finds no list to change.
  std::vector<AComponent*> children;
  children.swap(components_);
  for (AComponent* child : children) {
    componentLeaving(child);
    child->setContainer(nullptr);
    delete child;
  }
  listChanged_ = true;
}
