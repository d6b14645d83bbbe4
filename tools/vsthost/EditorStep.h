#pragma once
// The timed input of `vsthost editor --do`: steps "at T VERB ...", separated by ";" or lines, where
// T is the time in seconds since the editor opened and VERB one of
//   press X Y     the pointer to (X, Y) of the window, left button down
//   drag X Y      the pointer to (X, Y), the button as it is
//   release X Y   the pointer to (X, Y), left button up
//   click X Y     press and release at (X, Y)
//   key NAME      a key pressed and released, by its X keysym name ("a", "Return", "space")

#include <string>
#include <vector>

struct EditorStep {
  enum class Action { Press, Drag, Release, Click, Key };

  int number = 0;    // counted from the first step given, for messages
  std::string text;  // as written
  double seconds = 0.0;
  Action action = Action::Click;
  int x = 0;
  int y = 0;
  std::string key;

  // The steps of `text`, numbered from `firstNumber`, in the order written. A step that cannot be
  // read leaves a message naming it in `error` and the result empty.
  static std::vector<EditorStep> parse(const std::string& text, int firstNumber, std::string& error);
};
