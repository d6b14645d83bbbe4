/*
 * Builds the strip and the scrolling frame around the root panel a derived scene supplies, and
 * takes them down again, frame first. Plug-in changes are queued as echoes on the way.
 */
#include "tools/korvana-snapshot/scenes/InMemoryPluginScene.h"

#include "gui/toolkit/AFrame.h"
#include "gui/toolkit/APanel.h"
#include "gui/toolkit/GuiInterface.h"
#include "platform/gui/CViewContainer.h"

InMemoryPluginScene::InMemoryPluginScene(CColor stripColour) : ToolkitScene(kWindow), stripColour_(stripColour) {
  plugin_.setEchoTarget([this](int id, float value) { echoes_.echo(gui(), id, value); });
}

void InMemoryPluginScene::close() {
  // Null before build() and after an earlier close, so a repeated close skips this call.
  if (frameControl_ != nullptr) frameControl_->close();
  frameClosed();
  KitScene::close();
  frameControl_ = nullptr;
}

std::optional<float> InMemoryPluginScene::parameter(int id) const {
  // Ids outside 0 to kIdCount - 1 give no value.
  if (id < 0 || id >= FakeVstInstrument::kIdCount) return std::nullopt;
  return plugin_.storedValue(id);
}

void InMemoryPluginScene::build(CFrame& frame, const SceneSession& session) {
  echoes_.setGuiThread();
  auto* strip = new CViewContainer(CRect(0, 0, kWindow.getWidth(), kStrip), &frame);
  strip->setBackgroundColor(stripColour_);
  frame.addView(strip);
  name("strip", strip);
  buildStrip(*strip);
  frameControl_ = new AFrame(CRect(0, kStrip, kWindow.getWidth(), kWindow.getHeight()), nullptr, 0, nullptr,
                             CPoint(0, 0), &frame, &instrument(), &gui());
  frame.addView(frameControl_);
  APanel* root = makeRoot();
  gui().setRootPanel(root);
  frameControl_->setContentPanel(root);
  frameControl_->enableScroll(true);
  // Filled last, so that fillRoot() can already use the frame and its root.
  fillRoot();
}
