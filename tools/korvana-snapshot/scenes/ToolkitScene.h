#pragma once
// The base of the kit scenes whose editor hosts the toolkit's frame (AFrame) over a root panel:
// every host idle first delivers the parameter echoes waiting for the GUI thread and idles the
// frame with the mouse where the kit saw it last, as the editor's work pass does.

#include "tools/korvana-snapshot/KitScene.h"

class AFrame;

class ToolkitScene : public KitScene {
 public:
  using KitScene::KitScene;

  void hostIdle() override;
  // What the host shows after its next idle: echoes delivered and the panel drawn.
  juce::Image picture() override;

 protected:
  // Host idles until the frame's panel is drawn (a few at most), so that each step shows only
  // what it changed.
  void settle();
  // The frame of the open editor; null while closed.
  virtual AFrame* frameControl() const = 0;
  // Hands the echoes made on other threads to the receptors.
  virtual void deliverEchoes() = 0;
};
