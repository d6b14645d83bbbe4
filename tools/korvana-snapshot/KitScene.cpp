/*
 * Drives a plug-in editor as a host would and lets a subclass fill its frame through build. Each
 * open makes a new Editor; mouse input and pictures go to its frame, and do or give nothing while
 * there is none. Parameter writes may come from another thread, so one mutex guards both the
 * stored values and the queue that hostIdle hands on to echo.
 */
#include "tools/korvana-snapshot/KitScene.h"

#include "platform/gui/ScriptedUiService.h"
#include "platform/gui/Surface.h"

// The scene's editor, the one a host would open.
class KitScene::Editor : public AEffGUIEditor {
 public:
  Editor(KitScene& scene, const SceneSession& session) : AEffGUIEditor(nullptr), scene_(scene), session_(session) {
    // ERect runs top, left, bottom, right, so the height comes before the width.
    rect = ERect{0, 0, static_cast<int16_t>(scene.size_.getHeight()), static_cast<int16_t>(scene.size_.getWidth())};
    setKnobMode(session.knobMode);
  }
  ~Editor() override { close(); }

  bool open(void* parentWindow) override {
    AEffGUIEditor::open(parentWindow);
    frame = new CFrame(scene_.size_, parentWindow, this);
    scene_.build(*frame, session_);
    return true;
  }
  // Runs again from the destructor after KitScene::close; the nulled frame keeps forget from being
  // called twice.
  void close() override {
    if (frame != nullptr) frame->forget();
    frame = nullptr;
    AEffGUIEditor::close();
  }

 private:
  KitScene& scene_;
  SceneSession session_;
};

KitScene::KitScene(CRect size) : size_(size) {}

KitScene::~KitScene() { close(); }

CFrame* KitScene::frame() const { return editor_ != nullptr ? editor_->getFrame() : nullptr; }

void KitScene::open(const SceneSession& session, void* parentWindow) {
  editor_ = std::make_unique<Editor>(*this, session);
  editor_->hostWillOpen();
  if (!editor_->open(parentWindow)) editor_->hostDidClose();
}

void KitScene::close() {
  if (editor_ == nullptr) return;
  // These are plain pointers to views of the frame, so they go before the frame does.
  named_.clear();
  editor_->close();
  editor_->hostDidClose();
  editor_.reset();
}

void KitScene::hostIdle() {
  if (editor_ == nullptr) return;
  editor_->hostWillIdle();
  std::vector<std::pair<int, float>> writes;
  {
    // Only the swap is under the lock: an echo that called parameter or writeParameter would
    // otherwise deadlock. Writes made meanwhile wait for the next idle.
    std::lock_guard<std::mutex> lock(writesMutex_);
    writes.swap(pendingWrites_);
  }
  for (const auto& [id, value] : writes) echo(id, value);
  editor_->idle();
}

void KitScene::mouse(Mouse action, CPoint where, long buttons) {
  CFrame* target = frame();
  if (target == nullptr) return;
  switch (action) {
    case Mouse::Down:
      target->onMouseDown(where, buttons);
      break;
    case Mouse::Up:
      target->onMouseUp(where, buttons);
      break;
    case Mouse::Moved:
      target->onMouseMoved(where, buttons);
      break;
  }
}

void KitScene::wheel(CPoint where, float distance, long buttons) {
  if (CFrame* target = frame()) target->onWheel(where, distance, buttons);
}

void KitScene::key(VstKeyCode key) {
  if (editor_ != nullptr) editor_->onKeyDown(key);
}

std::optional<SnapshotScene::MouseState> KitScene::lastMouse() const {
  CFrame* target = frame();
  if (target == nullptr) return std::nullopt;
  MouseState state;
  target->getCurrentMouseLocation(state.where);
  state.buttons = target->getCurrentMouseButtons();
  return state;
}

juce::Image KitScene::picture() {
  CFrame* target = frame();
  if (target == nullptr) return {};
  target->idle();
  // Copies of a juce::Image share their pixels, so a real copy keeps later drawing out of this
  // picture.
  return target->getSurface().image().createCopy();
}

std::vector<std::pair<std::string, CRect>> KitScene::layout() const {
  std::vector<std::pair<std::string, CRect>> rects;
  for (const auto& [elementName, view] : named_) {
    CPoint topLeft = view->getViewSize().getTopLeft();
    view->localToFrame(topLeft);
    rects.emplace_back(elementName, CRect(topLeft, view->getWidth(), view->getHeight()));
  }
  return rects;
}

void KitScene::writeParameter(int id, float value) {
  std::lock_guard<std::mutex> lock(writesMutex_);
  // The map keeps the last value, the queue each write: 0.2 then 0.7 leaves 0.7 here and echoes
  // both.
  written_[id] = value;
  pendingWrites_.emplace_back(id, value);
}

std::optional<float> KitScene::parameter(int id) const {
  std::lock_guard<std::mutex> lock(writesMutex_);
  const auto found = written_.find(id);
  if (found == written_.end()) return std::nullopt;
  return found->second;
}
