#include "gui/editor/CableSetView.h"

#include <algorithm>
#include <utility>

#include "gui/editor/ACableInput.h"
#include "gui/editor/Cable.h"
#include "gui/toolkit/DrawingHelpers.h"

CableSetView::CableSetView() { cables_.reserve(kCapacity); }

CableSetView::~CableSetView() = default;

Cable* CableSetView::addCable(int x1, int y1, int x2, int y2, void* data) {
  for (const auto& cable : cables_) {
    if (cable->isUsed(x1, y1, x2, y2, data)) return cable.get();
  }
  if (getCount() >= kCapacity) return nullptr;
  cables_.push_back(std::make_unique<Cable>(x1, y1, x2, y2, &physics_, data));
  // A new cable has never been drawn: no change range covers it yet. Until the ranking after its
  // first draw it keeps its place on top.
  changed_ = true;
  cables_.back()->setDrawingRank(kUnranked);
  return cables_.back().get();
}

Cable* CableSetView::getCableAt(int x, int y) const {
  for (auto cable = cables_.rbegin(); cable != cables_.rend(); ++cable) {
    if (!filter_.isFiltered(cable->get()) && (*cable)->mouseOver(x, y)) return cable->get();
  }
  return nullptr;
}

void CableSetView::setSelectedCable(Cable* cable) {
  filter_.setSelectedCable(cable);
  for (const auto& each : cables_) each->setSelected(each.get() == cable);
  changed_ = true;
}

void CableSetView::deleteSelectedCable() {
  for (const auto& cable : cables_) {
    if (cable->isSelected() && cable->getData() != nullptr) static_cast<ACableInput*>(cable->getData())->disconnect();
  }
}

void CableSetView::wakeAll() {
  for (const auto& cable : cables_) cable->wake();
}

void CableSetView::setFingerActive(bool active) {
  if (active == physics_.fingerActive()) return;
  physics_.setFingerActive(active);
  wakeAll();
}

void CableSetView::setFingerPosition(double x, double y) {
  const double oldX = physics_.fingerX();
  const double oldY = physics_.fingerY();
  if (x == oldX && y == oldY) return;
  physics_.setFingerX(x);
  physics_.setFingerY(y);
  if (!physics_.fingerActive()) return;
  // A resting cable feels the finger only where it reaches a node: it moves when the finger
  // comes within reach, moves within it or leaves it.
  for (const auto& cable : cables_) {
    if (cable->isResting() && !cable->isFingerImmune() &&
        (cable->withinFingerReach(oldX, oldY) || cable->withinFingerReach(x, y))) {
      cable->wake();
    }
  }
}

void CableSetView::moveCables(int dx, int dy) {
  for (const auto& cable : cables_) cable->move(dx, dy);
}

bool CableSetView::hasChanged() const {
  if (changed_ || filter_.hasChanged()) return true;
  return std::any_of(cables_.begin(), cables_.end(), [](const auto& cable) { return cable->hasChanged(); });
}

void CableSetView::getChangeRange(CRect& range) const {
  if (changed_ || filter_.hasChanged()) {
    range = kWholeArea;
    return;
  }
  range = kEmptyRect;
  for (const auto& cable : cables_) {
    // A hidden cable is not drawn: nothing of it to erase or show.
    if (!cable->hasChanged() || filter_.isFiltered(cable.get())) continue;
    // Where it was drawn, to be erased, and where it goes.
    CRect was;
    CRect goes;
    cable->getRange(was);
    cable->getNextRange(goes);
    for (const CRect& own : {was, goes}) {
      if (own.left >= 0) unionRect(range, own);
    }
  }
}

void CableSetView::draw(CDrawContext* context, int persX, int persY, double pers, const CRect& area) {
  changed_ = false;
  filter_.resetChanged();
  if (persX != physics_.persX() || persY != physics_.persY() || pers != physics_.pers()) {
    // The finger sees the cables anew.
    physics_.setPersX(persX);
    physics_.setPersY(persY);
    physics_.setPers(pers);
    wakeAll();
  }
  for (const auto& cable : cables_) {
    if (filter_.isFiltered(cable.get())) continue;
    // The ranks follow the points the cables are drawn at.
    if (cable->hasChanged()) ranksOutOfDate_ = true;
    cable->draw(context, area);
  }
}

void CableSetView::startCableCheck() {
  for (const auto& cable : cables_) cable->unused();
}

void CableSetView::endCableCheck() {
  // The filter must not keep a cable that goes.
  if (const Cable* selected = filter_.getSelectedCable(); selected != nullptr && selected->isUnused()) {
    filter_.setSelectedCable(nullptr);
  }
  if (std::erase_if(cables_, [](const auto& cable) { return cable->isUnused(); }) > 0) {
    changed_ = true;
    ranksOutOfDate_ = true;
  }
}

void CableSetView::idle(int64_t now) {
  if (lastSort_ + kSortPeriodMillis < now) {
    cableSort();
    lastSort_ = now;
  }
  for (const auto& cable : cables_) cable->idle(now);
}

void CableSetView::cableSort() {
  if (ranksOutOfDate_) {
    ranked_.clear();
    for (const auto& cable : cables_) ranked_.push_back(cable.get());
    order_.rank(ranked_);
    ranksOutOfDate_ = false;
  }
  const int count = getCount();
  auto inFront = [this](int a, int b) { return cables_[a]->isInFrontOf(cables_[b].get()); };
  if (++sortCursor_ >= count) {
    sortCursor_ = 0;
    if (count <= 0) return;
  } else if (inFront(sortCursor_ - 1, sortCursor_)) {
    std::swap(cables_[sortCursor_ - 1], cables_[sortCursor_]);
  }
  if (sortCursor_ + 1 < count && inFront(sortCursor_, sortCursor_ + 1)) {
    std::swap(cables_[sortCursor_], cables_[sortCursor_ + 1]);
  }
}
