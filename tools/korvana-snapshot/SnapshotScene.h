#pragma once
// A scene of korvana-snapshot: something that opens an editor (in a host's window or without
// one), shows a picture, takes mouse and keys and reports what happened. Scenes register
// themselves by name (SceneRegistry::Registrar in their own file); each may add steps and print
// words of its own (StepWords).

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/gui/CRect.h"
#include "platform/gui/KitInput.h"

class ScriptedUiService;
class StepWords;

// What a scene is opened with.
struct SceneSession {
  ScriptedUiService* ui = nullptr;
  int knobMode = 0;             // as a host sets it: 0 circular, 2 linear
  std::string scratchFolder;    // a private temporary folder, removed when the tool ends
  // Scenes on the plug-in: the effect build's identity; the page shown (0 top, 1 bottom, 2 all),
  // page all's height and the skin, when chosen (-1 or 0: as the preferences say).
  bool effectBuild = false;
  int page = -1;
  int preferredHeight = 0;
  int skin = -1;
};

class SnapshotScene {
 public:
  virtual ~SnapshotScene() = default;

  // Opens the scene's editor in `parentWindow` (an X11 window id), or without a window when null.
  virtual void open(const SceneSession& session, void* parentWindow) = 0;
  virtual void close() = 0;
  // The editor's size: the picture's.
  virtual CRect bounds() const = 0;
  // One idle of the host (effEditIdle).
  virtual void hostIdle() = 0;

  // Mouse and keys, in picture coordinates, as a window would deliver them.
  enum class Mouse { Down, Up, Moved };
  virtual void mouse(Mouse action, CPoint where, long buttons) = 0;
  virtual void wheel(CPoint where, float distance, long buttons) = 0;
  virtual void key(VstKeyCode key) = 0;
  // Where the scene saw the mouse last and the buttons then held, when it can tell (a window
  // driver waits for its injected input to arrive).
  struct MouseState {
    CPoint where;
    long buttons = 0;
  };
  virtual std::optional<MouseState> lastMouse() const { return std::nullopt; }

  // The picture as it stands, with everything pending drawn.
  virtual juce::Image picture() = 0;

  // Named elements, in picture coordinates.
  virtual std::vector<std::pair<std::string, CRect>> layout() const = 0;
  std::optional<CRect> element(const std::string& name) const;

  // A write of parameter `id` by the host, made on a thread other than the GUI thread; its echo
  // reaches the scene's views at the next host idle.
  virtual void writeParameter(int id, float value) = 0;
  virtual std::optional<float> parameter(int id) const = 0;
  // The parameter that a scene's element stands for (an input jack's), for steps that take a name
  // where an id goes.
  virtual std::optional<int> parameterOf(const std::string& name) const { return std::nullopt; }
  // What the scene's listeners heard, one line each.
  virtual std::vector<std::string> events() const = 0;

  // Whether the scene shows the plug-in's editor, whose window takes a page, a height and a skin.
  virtual bool showsEditorWindow() const { return false; }

  // Steps and print words of this scene, besides the common ones.
  virtual void addWords(StepWords& words) {}
};

class SceneRegistry {
 public:
  using Factory = std::function<std::unique_ptr<SnapshotScene>()>;
  struct Entry {
    std::string description;
    Factory factory;
  };

  static void add(const std::string& name, const std::string& description, Factory factory);
  static const std::map<std::string, Entry>& scenes();

  // Registers a scene while the program starts: one static Registrar in the scene's file.
  struct Registrar {
    Registrar(const std::string& name, const std::string& description, Factory factory) {
      add(name, description, std::move(factory));
    }
  };
};
