#pragma once
// Every editor picture the layout names, with the size and the frames its style row or rectangle
// implies: film strips are a frame's size times the frame count, stacked top to bottom; a cursor
// takes its slider style's cursor rectangle; a platform-kit kick or on/off button stacks its two
// images; a toolkit button stacks one row per status.

#include <map>
#include <string>

#include "gui/editor/layout/EditorLayout.h"

struct PictureSpec {
  int width = 0;
  int frameHeight = 0;  // height of one frame
  int frames = 1;
  int height() const { return frameHeight * frames; }
};

// Every editor and learn picture by id, ascending.
const std::map<int, PictureSpec>& pictureCatalogue();

// The resource name of an editor picture: "bmp%05d.png".
std::string pictureName(int id);
