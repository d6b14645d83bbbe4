#pragma once
// A font of the drawing kit. Every text is drawn with DejaVu Sans or DejaVu Sans Bold, embedded in
// the binary, so pictures never depend on the fonts installed on the machine. Sizes are the
// em size in pixels.

#include <string>

enum CTxtFace : int {
  kNormalFace = 0,
  kBoldFace = 1 << 0,
};

class CFontDesc {
 public:
  CFontDesc(std::string name, int size, int style = kNormalFace)
      : name_(std::move(name)), size_(size), style_(style) {}

  const std::string& getName() const { return name_; }
  int getSize() const { return size_; }
  int getStyle() const { return style_; }

 private:
  std::string name_;
  int size_;
  int style_;
};

using CFontRef = const CFontDesc*;

// The kit's two standard fonts: 11 and 12 pixels, plain.
extern const CFontDesc* const kNormalFontSmall;
extern const CFontDesc* const kNormalFont;
