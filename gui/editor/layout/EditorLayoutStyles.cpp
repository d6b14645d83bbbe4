// The editor's five style tables, in style-index order.
#include "gui/editor/layout/EditorLayoutStyles.h"

namespace EditorLayout {

using namespace detail;

std::span<const KnobStyle> knobStyles() { return kKnobs; }
std::span<const SliderStyle> sliderStyles() { return kSliders; }
std::span<const SwitchStyle> switchStyles() { return kSwitches; }
std::span<const ConnectorStyle> connectorStyles() { return kConnectors; }
std::span<const ButtonStyle> buttonStyles() { return kButtons; }

// An id that is not in the list gives a default Size.
Size openBitmapSize(int id) {
  for (const OpenSize& o : kOpenSizes)
    if (o.id == id) return o.size;
  return {};
}

// A negative width or height takes that measure from the picture, whose height is halved because
// it stacks two status rows: style 0 has picture 4500, 20 x 40, and yields 20 x 20.
Size buttonSize(int style) {
  const ButtonStyle& b = kButtons[style];
  const Size picture = openBitmapSize(b.bitmap);
  return {b.width < 0 ? picture.width : b.width, b.height < 0 ? picture.height / 2 : b.height};
}

}  // namespace EditorLayout
