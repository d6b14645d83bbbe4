#pragma once
// PNG files of the pictures, in straight (not premultiplied) colour. Transparent pixels are written
// alpha 0 with the colour pure green (0, 255, 0), so a reader that keys on pure green and one that
// composites with alpha see the same picture; a pixel that is not transparent is never pure green.

#include <juce_graphics/juce_graphics.h>

#include <string>
#include <vector>

namespace PngFile {

// The picture's pixels as rows of RGBA (withAlpha) or RGB bytes, after the green-key rule.
std::vector<unsigned char> pixels(const juce::Image& image, bool withAlpha);

// Writes the picture; false when the file cannot be written.
bool write(const juce::Image& image, bool withAlpha, const std::string& path);

}  // namespace PngFile
