/*
 * Keeps the labels and answers them as C strings pointing into the style's own storage, so a
 * label's pointer must not be used after the style is gone.
 */
#include "gui/toolkit/AChoiceStyle.h"

AChoiceStyle::AChoiceStyle(std::vector<std::string> labels, const CFontDesc* labelFont, long size, long style,
                           CColor enabledColour, CColor greyedColour, CBitmap* picture)
    : font(labelFont),
      fontSize(size),
      fontStyle(style),
      colour(enabledColour),
      disabledColour(greyedColour),
      background(picture),
      labels_(std::move(labels)) {}

const char* AChoiceStyle::getChoice(int index) const {
  return index >= 0 && index < getNbChoice() ? labels_[static_cast<size_t>(index)].c_str() : "";
}
