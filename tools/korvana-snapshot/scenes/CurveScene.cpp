/*
 * Builds a scene around curves on the in-memory plug-in: an AFrame holding the panel that
 * makeRoot() gives, with step words to write curves and trackers and to print a curve. The steps
 * write into plugin_, and the values it echoes pass through echoes_ to gui_. build() registers the
 * bitmaps before the panel exists, and close() releases them after the frame is gone.
 */
#include "tools/korvana-snapshot/scenes/CurveScene.h"

#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

#include "gui/editor/layout/EditorLayout.h"
#include "gui/toolkit/BitmapManager.h"
#include "platform/gui/CBitmap.h"
#include "tools/korvana-snapshot/StepWords.h"

namespace {

constexpr int kPoints = FakeVstInstrument::kCurvePoints;
constexpr int kCurveSettleIdles = 20;
constexpr float kDirection = 100.0f;

// Checks the number before it reaches plugin_ as an index. The "0 to 3" of the message is fixed
// text and has to follow kCurveCount.
int curveNumber(const std::string& word) {
  const int k = StepContext::integer(word);
  if (k < 0 || k >= FakeVstInstrument::kCurveCount) throw StepFailure("curves are numbered 0 to 3, not " + word);
  return k;
}

// Dividing by kPoints - 1 puts the last point exactly at t = 1, so ramp runs from -1 to 1 and sine
// covers one full period. With 255 points, j = 127 gives t = 0.5 and a ramp value of 0. "zero"
// keeps the initial fill; an unknown name throws on the first pass.
std::vector<float> shape(const std::string& name) {
  std::vector<float> points(kPoints, 0.0f);
  for (int j = 0; j < kPoints; ++j) {
    const float t = static_cast<float>(j) / (kPoints - 1);
    if (name == "ramp") {
      points[static_cast<size_t>(j)] = -1.0f + 2.0f * t;
    } else if (name == "sine") {
      points[static_cast<size_t>(j)] = std::sin(2.0f * 3.1415927f * t);
    } else if (name != "zero") {
      throw StepFailure("a curve is zero, ramp or sine, not " + name);
    }
  }
  return points;
}

}  // namespace

// Fetches its bitmap while being constructed, so BitmapManager::regist() must have run; build()
// sees to that before calling makeRoot().
PicturePanel::PicturePanel(InstrumentInterface* instrument, GuiInterface* gui, CRect size, CPoint origin)
    : APanel(instrument, gui),
      picture_(BitmapManager::getBitmap(EditorLayout::backgroundBitmap(0))),
      origin_(origin) {
  setBounds(size.left, size.top, size.getWidth(), size.getHeight());
}

void PicturePanel::paintBack(CDrawContext* context, CRect& area, const CPoint& offset, unsigned char alpha) {
  // `origin_` is the point of the picture that lies under the panel's top-left corner. The offset
  // is copied first because it is const and the shift changes the point in place.
  picture_->drawAlphaBlend(context, area, CPoint(offset).offset(origin_.x, origin_.y), alpha);
}

CurveScene::CurveScene(CRect size) : ToolkitScene(size) {
  // The lambda keeps `this`, so the scene must stay at its address while plugin_ can still echo.
  plugin_.setEchoTarget([this](int id, float value) { echoes_.echo(gui_, id, value); });
}

// In a destructor this call reaches CurveScene's own close(), not an override in a derived scene,
// whose part is already destroyed.
CurveScene::~CurveScene() { close(); }

void CurveScene::build(CFrame& frame, const SceneSession&) {
  echoes_.setGuiThread();
  BitmapManager::regist();
  instrument_.setGuiInterface(&gui_);
  const CRect size = bounds();
  frameControl_ = new AFrame(size, nullptr, 0, nullptr, CPoint(0, 0), &frame, &instrument_, &gui_);
  frame.addView(frameControl_);
  root_ = makeRoot();
  gui_.setRootPanel(root_);
  frameControl_->setContentPanel(root_);
  // Stops as soon as the panel is up to date, and after 20 idles at the latest; a panel still
  // unfinished by then is no error.
  for (int idle = 0; idle < kCurveSettleIdles && !root_->isUpToDate(); ++idle) {
    CPoint mouse;
    frameControl_->idle(mouse.x, mouse.y);
  }
}

void CurveScene::close() {
  // The null pointer marks a scene that is not open. A second close, or the destructor after one,
  // returns here, so unregist() is not called twice for one regist().
  if (frameControl_ == nullptr) return;
  frameControl_->close();
  KitScene::close();
  frameControl_ = nullptr;
  root_ = nullptr;
  BitmapManager::unregist();
}

std::optional<float> CurveScene::parameter(int id) const {
  if (id < 0 || id >= FakeVstInstrument::kIdCount) return std::nullopt;
  return plugin_.storedValue(id);
}

CRect CurveScene::inPicture(const AComponent& component) const {
  const int x = component.getAbsolutePosX(false);
  const int y = component.getAbsolutePosY(false);
  return CRect(x, y, x + component.getWidth(), y + component.getHeight());
}

void CurveScene::addWords(StepWords& words) {
  words.addStep("curve", [this](StepContext&, const ScriptStep& step) {
    if (step.words.size() != 3) throw StepFailure("write it curve K zero|ramp|sine");
    const int k = curveNumber(step.words[1]);
    const std::vector<float> points = shape(step.words[2]);
    // The write comes from another thread, as a host's would. Joining at once keeps the captured
    // locals alive and finishes the write before the next step.
    std::thread([&] { plugin_.SetCurve(k, points.data()); }).join();
  });
  words.addStep("tracker", [this](StepContext&, const ScriptStep& step) {
    if (step.words.size() != 3 || (step.words[2] != "on" && step.words[2] != "off")) {
      throw StepFailure("write it tracker K on|off");
    }
    const int k = curveNumber(step.words[1]);
    long unused = 0;
    // setTracking() takes state and position together, so the current position is read and passed
    // back to switch the tracker without moving it.
    plugin_.setTracking(k, step.words[2] == "on", plugin_.GetTrackingPos(k, unused));
  });
  words.addStep("tracker-point", [this](StepContext&, const ScriptStep& step) {
    if (step.words.size() != 4) throw StepFailure("write it tracker-point K J forward|backward|still");
    const int k = curveNumber(step.words[1]);
    const int point = StepContext::integer(step.words[2]);
    if (point < 0 || point >= kPoints) throw StepFailure("points are numbered 0 to 254, not " + step.words[2]);
    const std::string& way = step.words[3];
    if (way != "forward" && way != "backward" && way != "still") {
      throw StepFailure("a tracker moves forward, backward or still, not " + way);
    }
    // The middle of the point's cell on [-1, 1]; the direction rides on the value as +100 or -100.
    const float x = std::min(1.0f, -1.0f + (static_cast<float>(point) + 0.5f) * 2.0f / (kPoints - 1));
    // For 255 points, point 0 gives x of about -0.996 and point 254 is capped at 1. As x stays
    // within [-1, 1], forward lands in 99 to 101 and backward in -101 to -99, clear of a still
    // position.
    const float direction = way == "forward" ? kDirection : way == "backward" ? -kDirection : 0.0f;
    plugin_.setTracking(k, plugin_.GetTrackingActif(k), x + direction);
  });
  words.addPrint("curve", [this](StepContext& c, const ScriptStep& step) {
    if (step.words.size() != 3) throw StepFailure("write it print curve K");
    // In a print step words[1] is the print word itself, so K is words[2], not words[1] as in the
    // steps above.
    const int k = curveNumber(step.words[2]);
    const float* points = plugin_.GetCurve(k);
    c.out() << "curve " << k << "=";
    for (int j = 0; j < kPoints; ++j) {
      char text[32];
      // Nine significant digits are enough to read back the same float exactly.
      std::snprintf(text, sizeof(text), "%s%.9g", j == 0 ? "" : ",", static_cast<double>(points[j]));
      c.out() << text;
    }
    c.out() << "\n";
  });
}
