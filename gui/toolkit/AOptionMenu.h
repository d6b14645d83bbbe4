#pragma once
// A pop-up menu of the kit whose entries may each carry an integer value (the jack menus of the
// connection manager): the first 256 entries can hold one, every other entry answers −1.

#include <array>

#include "platform/gui/COptionMenu.h"

class AOptionMenu : public COptionMenu {
 public:
  static constexpr int kValueCount = 256;

  AOptionMenu(const CRect& size, long tag, CControlListener* listener);

  // Appends an entry carrying `value`; false (the entry added without value) beyond the 256th.
  bool addParamEntry(const char* text, int value);
  // The value of entry `index`; −1 for an entry without one.
  int getParameter(int index) const;

 protected:
  ~AOptionMenu() override = default;

 private:
  std::array<int, kValueCount> values_;
};
