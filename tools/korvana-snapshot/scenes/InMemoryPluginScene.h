#pragma once
// The base of the toolkit scenes on the in-memory plug-in: under a strip as high as the editor's
// toolbar in a 920 × 527 window, the toolkit's frame scrolls the root panel the scene makes. Host
// writes reach the plug-in on the calling thread, which echoes them there; the echoes wait for the
// next host idle, which hands them to the GUI interface on the GUI thread.

#include "gui/editor/layout/EditorLayout.h"
#include "gui/toolkit/PendingEchoes.h"
#include "platform/gui/CColor.h"
#include "tools/korvana-snapshot/scenes/ToolkitScene.h"
#include "tools/support/FakeVstInstrument.h"

class APanel;
class CViewContainer;
class GuiInterface;
class InstrumentInterface;

class InMemoryPluginScene : public ToolkitScene {
 public:
  explicit InMemoryPluginScene(CColor stripColour);

  // Closes the frame, then the editor.
  void close() override;
  void writeParameter(int id, float value) override { plugin_.setParameterAutomated(id, value); }
  std::optional<float> parameter(int id) const override;

  static constexpr CRect kWindow{0, 0, 920, 527};
  static constexpr int kStrip = EditorLayout::kToolbarHeight;

 protected:

  // The interfaces the frame and its panels work through, members of the scene.
  virtual InstrumentInterface& instrument() = 0;
  virtual GuiInterface& gui() = 0;
  // Fills the strip, named "strip", before the frame is made.
  virtual void buildStrip(CViewContainer& strip) {}
  // The root panel of a newly made frame, then its contents once it is the frame's.
  virtual APanel* makeRoot() = 0;
  virtual void fillRoot() = 0;
  // Between the frame's closing and the editor's.
  virtual void frameClosed() {}

  AFrame* frameControl() const override { return frameControl_; }
  void deliverEchoes() override { echoes_.deliver(gui()); }
  void build(CFrame& frame, const SceneSession& session) override;

  FakeVstInstrument plugin_;
  PendingEchoes echoes_{FakeVstInstrument::kIdCount};
  AFrame* frameControl_ = nullptr;

 private:
  CColor stripColour_;
};
