/*
 * Copies the values unchecked and keeps only a pointer to the picture, which the style never
 * deletes.
 */
#include "gui/toolkit/ADisplayStyle.h"

ADisplayStyle::ADisplayStyle(CBitmap* picture, int displayWidth, int displayHeight, int size, CColor textColour,
                             int textAlignment, int style)
    : bitmap(picture),
      width(displayWidth),
      height(displayHeight),
      fontSize(size),
      alignment(textAlignment),
      fontStyle(style),
      colour(textColour) {}
