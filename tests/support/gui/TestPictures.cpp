/*
 * Paints a one-colour surface and saves it as PNG; id 7 in `folder` becomes folder/bmp00007.png.
 */
#include "tests/support/gui/TestPictures.h"

#include <cstdio>

#include "platform/gui/Surface.h"

bool writeTestPicture(const std::string& folder, int id, int width, int height, const CColor& color) {
  char name[32];
  std::snprintf(name, sizeof name, "/bmp%05d.png", id);
  return korvana::kit::writePng(korvana::kit::Surface(width, height, color).image(), folder + name);
}
