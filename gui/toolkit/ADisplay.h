#pragma once
// A one-line text of at most 255 characters (longer texts are cut), drawn with an ADisplayStyle
// over the style's picture or the container's background.

#include <array>

#include "gui/toolkit/AAssignableComponent.h"

class ADisplayStyle;

class ADisplay : public AAssignableComponent {
 public:
  static constexpr size_t kMaxText = 255;

  // Sized by the style.
  ADisplay(ADisplayStyle* style, const char* text, bool assignable);

  void paint(CDrawContext* context, int x, int y) override;
  using AComponent::paint;

  // Repaints.
  void setText(const char* text);
  const char* getText() const { return text_.data(); }
  // Takes the new style and repaints; the size stays.
  void setStyle(ADisplayStyle* style);
  ADisplayStyle* getStyle() const { return style_; }

 private:
  ADisplayStyle* style_;
  std::array<char, kMaxText + 1> text_{};
};
