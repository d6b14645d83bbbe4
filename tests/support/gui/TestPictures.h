#pragma once
// Pictures for tests: a plain picture written as the resource file of an id ("bmp%05d.png") into a
// folder that KORVANAV2_RESOURCE_DIR then names.

#include <string>

#include "platform/gui/CColor.h"

// False when the file cannot be written.
bool writeTestPicture(const std::string& folder, int id, int width, int height, const CColor& color);
