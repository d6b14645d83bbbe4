// Scene "small-curve": the small curve view on a 220 x 160 panel showing the part of the editor's
// background picture that lies around the view on the synthesizer panel, on the in-memory
// plug-in. The view is named "small".
//
// Besides the curve steps (CurveScene.h), the print word `lit K`: the points the view draws lit
// for curve K, as ranges in the order the read position passed them ("lit=250-254,0-2"), or
// "lit=none".

#include <string>
#include <vector>

#include "gui/editor/KORSmallCurveView.h"
#include "gui/editor/layout/EditorLayout.h"
#include "tools/korvana-snapshot/StepWords.h"
#include "tools/korvana-snapshot/scenes/CurveScene.h"

namespace {

constexpr CRect kSmallCurveWindow{0, 0, 220, 160};
// Where the view lies on the synthesizer panel, and where the scene puts it.
constexpr CPoint kOnSynthesizer{698, 334};
constexpr CPoint kInScene{60, 35};
constexpr int kViewWidth = 100;
constexpr int kViewHeight = 91;

// Runs of lit points around the circle of points, each starting after an unlit point; a run that
// passes the last point reads as two ranges.
std::string litRanges(const std::vector<int>& lit, int count) {
  if (lit.empty()) return "none";
  std::vector<bool> on(static_cast<size_t>(count), false);
  for (int p : lit) on[static_cast<size_t>(p)] = true;
  int start = 0;
  while (start < count && on[static_cast<size_t>(start)]) ++start;
  if (start == count) return "0-" + std::to_string(count - 1);
  auto range = [](int from, int to) { return from == to ? std::to_string(from) : std::to_string(from) + "-" + std::to_string(to); };
  std::string text;
  for (int step = 1; step <= count; ++step) {
    const int p = (start + step) % count;
    if (!on[static_cast<size_t>(p)] || on[static_cast<size_t>((p + count - 1) % count)]) continue;
    int end = p;
    while (on[static_cast<size_t>((end + 1) % count)]) end = (end + 1) % count;
    if (!text.empty()) text += ",";
    text += end >= p ? range(p, end) : range(p, count - 1) + "," + range(0, end);
  }
  return text;
}

class SmallCurveScene : public CurveScene {
 public:
  SmallCurveScene() : CurveScene(kSmallCurveWindow) {}

  void close() override {
    view_ = nullptr;
    CurveScene::close();
  }

  std::vector<std::pair<std::string, CRect>> layout() const override {
    std::vector<std::pair<std::string, CRect>> rects = KitScene::layout();
    if (view_ != nullptr) rects.emplace_back("small", inPicture(*view_));
    return rects;
  }

  void addWords(StepWords& words) override {
    CurveScene::addWords(words);
    words.addPrint("lit", [this](StepContext& c, const ScriptStep& step) {
      if (step.words.size() != 3) throw StepFailure("write it print lit K");
      const int k = StepContext::integer(step.words[2]);
      if (k < 0 || k >= KORSmallCurveView::kCurveCount) throw StepFailure("curves are numbered 0 to 3");
      c.out() << "lit=" << litRanges(view_->litPoints(k), FakeVstInstrument::kCurvePoints) << "\n";
    });
  }

 protected:
  APanel* makeRoot() override {
    const EditorLayout::Rect synthesizer = EditorLayout::panelBounds(EditorLayout::PanelId::Synthesizer);
    const CPoint origin(synthesizer.x + kOnSynthesizer.x - kInScene.x,
                        synthesizer.y + kOnSynthesizer.y - kInScene.y + EditorLayout::kToolbarHeight);
    auto* root = new PicturePanel(&instrument_, &gui_, kSmallCurveWindow, origin);
    view_ = new KORSmallCurveView(&instrument_, kViewWidth, kViewHeight);
    view_->setBounds(kInScene.x, kInScene.y, kViewWidth, kViewHeight);
    root->addComponent(view_);
    view_->Resize(-1.0f, 1.0f, -1.0f, 1.0f);
    return root;
  }

 private:
  KORSmallCurveView* view_ = nullptr;
};

const SceneRegistry::Registrar smallCurve("small-curve",
                                         "the small curve view on a piece of the synthesizer panel's picture",
                                         [] { return std::make_unique<SmallCurveScene>(); });

}  // namespace
