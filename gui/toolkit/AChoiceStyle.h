#pragma once
// The look of a choice: its labels (the value of entry i is i), the font and colours of the shown
// label and an optional picture behind it. Held in the GUI interface's choice table or by the
// panel that made it; choices point to it, and it lives as long as they do.

#include <string>
#include <vector>

#include "platform/gui/CColor.h"

class CBitmap;
class CFontDesc;

class AChoiceStyle {
 public:
  AChoiceStyle(std::vector<std::string> labels, const CFontDesc* font, long fontSize, long fontStyle, CColor colour,
               CColor disabledColour, CBitmap* background);

  // Label i; an empty text for an index outside the list.
  const char* getChoice(int index) const;
  int getNbChoice() const { return static_cast<int>(labels_.size()); }

  const CFontDesc* font;
  long fontSize;
  long fontStyle;  // CTxtFace bits
  CColor colour;
  CColor disabledColour;
  CBitmap* background;  // may be null

 private:
  std::vector<std::string> labels_;
};
