#pragma once
// The preset browser as korvana-snapshot's steps see it: a stand-in for the editor's toolbar
// opens the "Sound MAP" window on the plug-in (offscreen under the scripted UI service, on the
// screen under JUCE's), reports the instrument's preset to it as the toolbar does, and idles it
// after every step. The picture is the browser, 640 x 542.
//
// Besides the common steps: select ID, external ID, command CMD, filter none|all|TYPE|shift TYPE,
// sort COLUMN up|down; print words current, history, snapshots, rows, markers, bar, view, zoom,
// clipboard.

#include <memory>

#include "soundmap/SMToolbarSupport.h"
#include "tools/korvana-snapshot/SnapshotScene.h"
#include "tools/support/ComponentPointer.h"

class CKorvanav;

class BrowserScene : public SnapshotScene {
 public:
  explicit BrowserScene(CKorvanav& plugin);
  ~BrowserScene() override;

  void open(const SceneSession& session, void* parentWindow) override;
  void close() override;
  CRect bounds() const override;
  void hostIdle() override;
  void mouse(Mouse action, CPoint where, long buttons) override;
  void wheel(CPoint where, float distance, long buttons) override;
  void key(VstKeyCode key) override;
  juce::Image picture() override;
  std::vector<std::pair<std::string, CRect>> layout() const override;
  void writeParameter(int id, float value) override;
  std::optional<float> parameter(int id) const override;
  std::vector<std::string> events() const override { return {}; }
  void addWords(StepWords& words) override;

  CPresetBrowser& browser() const;
  CPresetBrowserWindow& window() const;
  // The instrument's current preset, as the toolbar codes it.
  int currentPresetId() const;

 private:
  class Toolbar;

  CKorvanav& plugin_;
  std::unique_ptr<Toolbar> toolbar_;
  std::unique_ptr<ComponentPointer> pointer_;
};
