#pragma once
// The steps and print words of korvana-snapshot, as a table: the common ones (SnapshotRunner),
// and those a scene adds. A handler reads its words through the StepContext and throws
// StepFailure when the step cannot run.

#include <functional>
#include <map>
#include <ostream>
#include <stdexcept>
#include <string>

#include "tools/common/StepScript.h"
#include "tools/korvana-snapshot/SnapshotScene.h"

class ScriptedUiService;

struct StepFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// How input reaches the scene: straight into it, or through the X server.
class InputDriver {
 public:
  virtual ~InputDriver() = default;
  virtual void press(CPoint where, long buttons) = 0;
  virtual void release(CPoint where, long buttons) = 0;
  virtual void move(CPoint where, long buttons) = 0;
  virtual void wheel(CPoint where, float distance) = 0;
  virtual void key(const VstKeyCode& key, const std::string& keysymName) = 0;
  // Lets `milliseconds` of the scene's time pass, with the host's idles.
  virtual void idle(int milliseconds) = 0;
  virtual juce::Image picture() = 0;
};

class StepContext {
 public:
  StepContext(SnapshotScene& scene, ScriptedUiService& ui, InputDriver& input, std::ostream& out)
      : scene_(scene), ui_(ui), input_(input), out_(out) {}

  SnapshotScene& scene() { return scene_; }
  ScriptedUiService& ui() { return ui_; }
  InputDriver& input() { return input_; }
  std::ostream& out() { return out_; }

  // A point at words[index...]: "X Y", or "@NAME" (the element's centre) / "@NAME.tl" (its top-left
  // corner), either followed by an optional "+DX,DY" word. Advances index past it.
  CPoint point(const ScriptStep& step, size_t& index) const;
  // The modifier words from words[index] on: right, shift, alt, ctrl.
  long buttons(const ScriptStep& step, size_t index) const;
  static int integer(const std::string& word);
  static float number(const std::string& word);

  // The buttons held since the last press, for drags and the release.
  long heldButtons = 0;

 private:
  SnapshotScene& scene_;
  ScriptedUiService& ui_;
  InputDriver& input_;
  std::ostream& out_;
};

class StepWords {
 public:
  using Handler = std::function<void(StepContext&, const ScriptStep&)>;

  // `verb` words[0] of a step; `word` words[1] of a "print" step.
  void addStep(const std::string& verb, Handler handler) { steps_[verb] = std::move(handler); }
  void addPrint(const std::string& word, Handler handler) { prints_[word] = std::move(handler); }
  // The handler of a print word, empty when there is none: a scene that widens a word keeps the old
  // meaning through it.
  Handler printHandler(const std::string& word) const {
    const auto found = prints_.find(word);
    return found != prints_.end() ? found->second : Handler();
  }

  // Runs the step; throws StepFailure for a verb or print word nobody knows.
  void run(StepContext& context, const ScriptStep& step) const;

 private:
  std::map<std::string, Handler> steps_;
  std::map<std::string, Handler> prints_;
};
