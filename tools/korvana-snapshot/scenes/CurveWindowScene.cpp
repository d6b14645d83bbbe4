// Scene "curve-window": the curve editor window over a 640 x 480 root panel (the top of the
// editor's background picture), on the in-memory plug-in. As on the synthesizer panel, a write of
// parameter 268 + K opens the window on curve K at (150, 150) and 267 opens it on the curve it
// shows; the window is made at the first request and kept.
//
// Besides the curve steps (CurveScene.h): the step `open-curve K` (writes 268 + K as the tracking
// buttons do) and the print word `undo` (undo=0|1 redo=0|1: whether the undo and redo buttons are
// enabled). While the window is shown its parts are named curve, undo, redo, close, curve0 to
// curve3 and tool0 to tool6.

#include <memory>
#include <string>
#include <vector>

#include "gui/editor/KORBigCurveEdit.h"
#include "gui/editor/KorCurveEditWindow.h"
#include "gui/editor/layout/EditorLayout.h"
#include "gui/toolkit/AButton.h"
#include "gui/toolkit/AButtonGroup.h"
#include "gui/toolkit/AParameterReceptor.h"
#include "tools/korvana-snapshot/StepWords.h"
#include "tools/korvana-snapshot/scenes/CurveScene.h"

namespace {

constexpr CRect kCurveWindowFrame{0, 0, 640, 480};
constexpr int kOpenOnCurrentCurve = 267;
constexpr int kOpenOnCurve0 = 268;
constexpr int kLastOpenId = 271;
constexpr CPoint kWindowPlace{150, 150};

// The root panel answers the curve-window requests as the synthesizer panel does.
class CurveRootPanel : public PicturePanel, public AParameterReceptor {
 public:
  CurveRootPanel(InstrumentInterface* instrument, GuiInterface* gui)
      : PicturePanel(instrument, gui, kCurveWindowFrame, CPoint(0, EditorLayout::kToolbarHeight)) {
    for (int id = kOpenOnCurrentCurve; id <= kLastOpenId; ++id) gui_->addParameterListener(id, this);
  }
  ~CurveRootPanel() override {
    for (int id = kOpenOnCurrentCurve; id <= kLastOpenId; ++id) gui_->removeParameterListener(id, this);
    curveWindow_.reset();
  }

  void setParameter(int id, float) override {
    if (id >= kOpenOnCurrentCurve && id <= kLastOpenId) editCurve(id - kOpenOnCurve0);
  }
  void setHighlight(float) override {}

  // The curve window while it is the open window.
  KorCurveEditWindow* shownWindow() const {
    return curveWindow_ != nullptr && window_ == curveWindow_.get() ? curveWindow_.get() : nullptr;
  }

 private:
  void editCurve(int curve) {
    if (curveWindow_ == nullptr) curveWindow_ = std::make_unique<KorCurveEditWindow>(instrument_, gui_, 0);
    if (curve >= 0) curveWindow_->setCurve(curve);
    curveWindow_->setLocation(kWindowPlace.x, kWindowPlace.y);
    showWindow(curveWindow_.get());
  }

  std::unique_ptr<KorCurveEditWindow> curveWindow_;
};

class CurveWindowScene : public CurveScene {
 public:
  CurveWindowScene() : CurveScene(kCurveWindowFrame) {}

  void close() override {
    panel_ = nullptr;
    CurveScene::close();
  }

  std::vector<std::pair<std::string, CRect>> layout() const override {
    std::vector<std::pair<std::string, CRect>> rects = KitScene::layout();
    const KorCurveEditWindow* window = panel_ != nullptr ? panel_->shownWindow() : nullptr;
    if (window == nullptr) return rects;
    rects.emplace_back("curve", inPicture(*window->getCurveEditor()));
    rects.emplace_back("undo", inPicture(*window->getUndoButton()));
    rects.emplace_back("redo", inPicture(*window->getRedoButton()));
    rects.emplace_back("close", inPicture(*window->getCloseButton()));
    const std::pair<const char*, const AButtonGroup*> groups[] = {{"curve", &window->getCurveGroup()},
                                                                  {"tool", &window->getToolGroup()}};
    for (const auto& [prefix, group] : groups) {
      for (size_t i = 0; i < group->getButtons().size(); ++i) {
        rects.emplace_back(prefix + std::to_string(i), inPicture(*group->getButtons()[i]));
      }
    }
    return rects;
  }

  void addWords(StepWords& words) override {
    CurveScene::addWords(words);
    words.addStep("open-curve", [this](StepContext&, const ScriptStep& step) {
      if (step.words.size() != 2) throw StepFailure("write it open-curve K");
      const int k = StepContext::integer(step.words[1]);
      if (k < 0 || k >= FakeVstInstrument::kCurveCount) throw StepFailure("curves are numbered 0 to 3");
      instrument_.setParameter(kOpenOnCurve0 + k, 1.0f);
    });
    words.addPrint("undo", [this](StepContext& c, const ScriptStep& step) {
      if (step.words.size() != 2) throw StepFailure("write it print undo");
      const KorCurveEditWindow* window = panel_->shownWindow();
      if (window == nullptr) throw StepFailure("the curve window is not open (open-curve K)");
      c.out() << "undo=" << (window->getUndoButton()->isEnabled() ? 1 : 0)
              << " redo=" << (window->getRedoButton()->isEnabled() ? 1 : 0) << "\n";
    });
  }

 protected:
  APanel* makeRoot() override {
    panel_ = new CurveRootPanel(&instrument_, &gui_);
    return panel_;
  }

 private:
  CurveRootPanel* panel_ = nullptr;
};

const SceneRegistry::Registrar curveWindow("curve-window",
                                         "the curve editor window, opened through its parameters as the tracking "
                                         "buttons do",
                                         [] { return std::make_unique<CurveWindowScene>(); });

}  // namespace
