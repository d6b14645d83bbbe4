#pragma once
// Which cables are drawn. The editor never changes the colour mask, "all" or "solo", so with their
// initial values every cable of flavour 1 to 5 is shown and a cable whose flavour was never set
// (or lies outside 1 to 5) is hidden. It also keeps the selected cable, and a changed mark that
// makes the cable set redraw its whole area.

#include <cstdint>

class Cable;

class CableDisplayFilter {
 public:
  void setSelectedCable(Cable* cable) { selected_ = cable; }
  Cable* getSelectedCable() const { return selected_; }
  bool hasChanged() const { return changed_; }
  void resetChanged() { changed_ = false; }
  // True when the cable is hidden: with solo every cable but the selected one; with all none;
  // otherwise a cable of flavour f (1 to 5) when mask bit f − 1 is set, and a cable of any other
  // flavour.
  bool isFiltered(const Cable* cable) const;

 private:
  Cable* selected_ = nullptr;
  uint32_t colourMask_ = 0;
  bool all_ = false;
  bool solo_ = false;
  bool changed_ = false;
};
