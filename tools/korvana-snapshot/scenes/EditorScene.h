#pragma once
// The scenes on the real plug-in object, opened as a host opens its editor: the instrument build,
// or the effect build with --effect, on the --data folder (or a fresh one).
//
// - "editor": the window, 920 × its height, toolbar strip included.
// - "root": the whole 920 × 1093 root panel, drawn without the strip.
// - "synth", "sequencer", "keyboard": one of the instrument's panels on the root background.
//
// The window opens as the preferences say; --page, --height and --skin then act as the user does
// (a page shown, page all's height chosen, a skin chosen). The mouse scrolls the window to the
// panel row it goes to when the window does not show it (the window's names below its band, and
// every point of the other views).
//
// Other parts of the editor add their own steps, print words and names through an Extension
// (one static Extension::Registrar in their own file).

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tools/korvana-snapshot/SnapshotScene.h"

class AComponent;
class CFrame;
class KorvanavEditor;

class EditorScene : public SnapshotScene {
 public:
  enum class View { Window, Root, Synth, Sequencer, Keyboard };
  using Names = std::vector<std::pair<std::string, CRect>>;

  // Words and names that another part of the editor adds to these scenes; names are rectangles of
  // the picture (windowToPicture, panelToPicture).
  struct Extension {
    std::function<void(EditorScene&, StepWords&)> addWords;
    std::function<void(const EditorScene&, Names&)> addNames;

    struct Registrar {
      explicit Registrar(Extension extension);
    };
  };

  explicit EditorScene(View view);
  ~EditorScene() override;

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
  bool showsEditorWindow() const override { return true; }

  View view() const { return view_; }
  KorvanavEditor* editor() const;
  // A rectangle of the window, or of the root panel, in picture coordinates.
  CRect windowToPicture(CRect rect) const;
  CRect panelToPicture(CRect rect) const;

 private:
  class ObservedPlugin;

  // MIDI bytes through processEvents and one rendered block, on a thread of its own.
  void playMidi(unsigned char status, unsigned char data1, unsigned char data2);
  // A point of the picture in the window, which scrolls there when it does not show it.
  CPoint inWindow(CPoint where);
  // The window scrolled so that root panel row `row` shows; the row in the window.
  int showRow(int row);
  // Where the view lies in the root panel (the window's: the visible band).
  CRect viewInPanel() const;
  void nameComponents(const AComponent& component, Names& names) const;
  VstIntPtr dispatch(int opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f);
  CFrame* frame() const;

  View view_;
  ObservedPlugin* plugin_ = nullptr;
};
