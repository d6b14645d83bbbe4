#pragma once
// The base of scenes drawn with the kit: an editor (AEffGUIEditor) whose CFrame the subclass
// fills, opened and idled the way a host does. Host writes wait in a list until the next host
// idle, which hands them to the scene on the GUI thread.

#include <mutex>

#include "platform/gui/AEffGUIEditor.h"
#include "platform/gui/CFrame.h"
#include "tools/korvana-snapshot/SnapshotScene.h"

class KitScene : public SnapshotScene {
 public:
  explicit KitScene(CRect size);
  ~KitScene() override;

  void open(const SceneSession& session, void* parentWindow) override;
  void close() override;
  CRect bounds() const override { return size_; }
  void hostIdle() override;
  void mouse(Mouse action, CPoint where, long buttons) override;
  void wheel(CPoint where, float distance, long buttons) override;
  void key(VstKeyCode key) override;
  std::optional<MouseState> lastMouse() const override;
  juce::Image picture() override;
  std::vector<std::pair<std::string, CRect>> layout() const override;
  void writeParameter(int id, float value) override;
  std::optional<float> parameter(int id) const override;
  std::vector<std::string> events() const override { return events_; }

 protected:
  // Fills the frame of a newly opened editor.
  virtual void build(CFrame& frame, const SceneSession& session) = 0;
  // A host write, on the GUI thread.
  virtual void echo(int id, float value) {}
  // Gives a view a name for @NAME and `print layout`.
  void name(const std::string& elementName, CView* view) { named_.emplace_back(elementName, view); }
  void record(const std::string& event) { events_.push_back(event); }
  CFrame* frame() const;

 private:
  class Editor;

  CRect size_;
  std::unique_ptr<Editor> editor_;
  std::vector<std::pair<std::string, CView*>> named_;
  std::vector<std::string> events_;
  mutable std::mutex writesMutex_;
  std::vector<std::pair<int, float>> pendingWrites_;
  std::map<int, float> written_;
};
