/*
 * Gives kit scenes with a hosted frame their idle pass; picture() runs one pass before drawing,
 * and settle() repeats it while the content panel is out of date.
 */
#include "tools/korvana-snapshot/scenes/ToolkitScene.h"

#include "gui/toolkit/AFrame.h"
#include "gui/toolkit/APanel.h"

namespace {
constexpr int kToolkitSettleIdles = 20;
}

void ToolkitScene::hostIdle() {
  if (AFrame* hosted = frameControl()) {
    deliverEchoes();
    CPoint mouse;
    frame()->getCurrentMouseLocation(mouse);
    hosted->idle(mouse.x, mouse.y);
  }
  KitScene::hostIdle();
}

juce::Image ToolkitScene::picture() {
  hostIdle();
  return KitScene::picture();
}

void ToolkitScene::settle() {
  // The limit keeps a panel that never becomes up to date from blocking.
  for (int idle = 0; idle < kToolkitSettleIdles; ++idle) {
    const AFrame* hosted = frameControl();
    if (hosted == nullptr || hosted->getContentPanel() == nullptr || hosted->getContentPanel()->isUpToDate()) return;
    hostIdle();
  }
}
