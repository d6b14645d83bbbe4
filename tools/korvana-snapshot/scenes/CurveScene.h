#pragma once
// The base of the curve scenes: the toolkit's frame over a root panel showing part of the
// editor's background picture, on the in-memory plug-in, with the four tracking curves and
// trackers that the steps set.
//
// Steps: `curve K zero|ramp|sine` (curve K of the plug-in, written on another thread, so that its
// echo waits for the next host idle as a host's would; `ramp` is 255 distinct values from -1 to
// 1), `tracker K on|off`, `tracker-point K J forward|backward|still` (tracker K's read position at
// the x of point J, with the direction coded as the plug-in codes it). Print word: `curve K` (the
// 255 values as the plug-in holds them).

#include <memory>
#include <string>

#include "gui/toolkit/AFrame.h"
#include "gui/toolkit/APanel.h"
#include "gui/toolkit/PendingEchoes.h"
#include "tools/korvana-snapshot/scenes/ToolkitScene.h"
#include "tools/support/FakeKorvanaInterface.h"
#include "tools/support/FakeVstInstrument.h"
#include "tools/support/LayoutButtonsGui.h"

// A root panel whose background is the editor's picture from `origin` on.
class PicturePanel : public APanel {
 public:
  PicturePanel(InstrumentInterface* instrument, GuiInterface* gui, CRect size, CPoint origin);
  void paintBack(CDrawContext* context, CRect& area, const CPoint& offset, unsigned char alpha) override;

 private:
  CBitmap* picture_;
  CPoint origin_;
};

class CurveScene : public ToolkitScene {
 public:
  explicit CurveScene(CRect size);
  ~CurveScene() override;

  void close() override;
  void writeParameter(int id, float value) override { plugin_.setParameterAutomated(id, value); }
  std::optional<float> parameter(int id) const override;
  void addWords(StepWords& words) override;

 protected:
  void build(CFrame& frame, const SceneSession& session) override;
  AFrame* frameControl() const override { return frameControl_; }
  void deliverEchoes() override { echoes_.deliver(gui_); }
  // The filled root panel of a newly opened editor.
  virtual APanel* makeRoot() = 0;
  // The root panel's rectangle of a component, in picture coordinates.
  CRect inPicture(const AComponent& component) const;

  FakeVstInstrument plugin_;
  FakeKorvanaInterface instrument_{&plugin_};
  LayoutButtonsGui gui_;
  PendingEchoes echoes_{FakeVstInstrument::kIdCount};
  AFrame* frameControl_ = nullptr;
  APanel* root_ = nullptr;
};
