#pragma once
// The browser's pictures, PNG files embedded into the plug-in under their own names
// ("zoomin.png"), decoded once through JUCE's image cache; and the one way the browser's image
// buttons are dressed with them.

#include <juce_gui_basics/juce_gui_basics.h>

namespace BrowserPictures {

// The picture, or an invalid image (reported once in the developers' log) when the build did not
// embed it.
juce::Image get(const char* fileName);

// How an image button shows its states: the normal picture at full opacity with no overlay; under
// the mouse the normal picture at `overOpacity` with `overOverlay`; pressed the pressed picture
// (the normal one when there is none) with `downOverlay`. Pictures are scaled to the button, which
// is not resized to them; every pixel hits.
struct ButtonLook {
  float overOpacity;
  juce::Colour overOverlay;
  juce::Colour downOverlay;
  bool keepProportions;
};
// The look of the zoom control's and the bar's snapshot buttons.
inline const ButtonLook kBarLook{0.8428f, juce::Colour(0x6c49dbab), juce::Colour(0x00000000), true};
// The bar's history and view buttons (their pressed overlay is as transparent as the others').
inline const ButtonLook kNavigationLook{0.8428f, juce::Colour(0x6c49dbab), juce::Colour(0x00df3e25), true};
// A picture that shows the same in every state (the filter's all and none buttons).
inline const ButtonLook kPlainLook{1.0f, juce::Colour(0x00000000), juce::Colour(0x00000000), true};

void dress(juce::ImageButton& button, const char* normal, const char* pressed, const ButtonLook& look);

}  // namespace BrowserPictures
