/*
 * Turns the text of --do into checked EditorStep values. parseSteps splits the text into numbered
 * steps of words, and read then fills in one EditorStep from each, or answers with a message. The
 * first bad step ends the parse, so a caller gets either the complete list or a message, and no
 * partial list. Steps leave in written order; sorting them by time is left to the caller.
 */
#include "tools/vsthost/EditorStep.h"

#include <map>
#include <optional>

#include "tools/common/StepScript.h"
#include "tools/common/X11Session.h"
#include "tools/common/NumberText.h"

namespace {

// The largest signed 16-bit number, the range in which X11 carries pointer positions. The message
// in read repeats it as text.
constexpr int kLargestCoordinate = 32767;

// These verbs share the form "at T VERB X Y", so another verb of that form needs an entry here and
// a mention in the messages.
const std::map<std::string, EditorStep::Action> kPointerVerbs = {{"press", EditorStep::Action::Press},
                                                                 {"drag", EditorStep::Action::Drag},
                                                                 {"release", EditorStep::Action::Release},
                                                                 {"click", EditorStep::Action::Click}};

std::optional<double> seconds(const std::string& word) {
  const std::optional<double> value = NumberText::Real(word);
  if (!value || *value < 0.0) return std::nullopt;
  return value;
}

std::optional<int> coordinate(const std::string& word) {
  const std::optional<int64_t> value = NumberText::Integer(word);
  // Checked while still 64 bits wide, so that a huge number is refused and not cut down to a
  // valid-looking int.
  if (!value || *value < 0 || *value > kLargestCoordinate) return std::nullopt;
  return static_cast<int>(*value);
}

// Reads one step; a message saying what is wrong with it otherwise.
std::string read(const ScriptStep& script, EditorStep& step) {
  const std::vector<std::string>& words = script.words;
  // The size test comes first because words[1] and words[2] are read below without another check.
  if (words.size() < 3 || words[0] != "at") return "write it at T VERB ... (press, drag, release, click X Y; key NAME)";
  const std::optional<double> time = seconds(words[1]);
  if (!time) return "the time " + words[1] + " is not a number of seconds from 0 up";
  step.seconds = *time;
  const std::string& verb = words[2];
  if (verb == "key") {
    if (words.size() != 4) return "write it at T key NAME";
    // Checked here so that a misspelt key is reported while the text is parsed, not when its time
    // comes.
    if (!X11Session::isKeysymName(words[3]))
      return words[3] + " is not an X keysym name (a, A, Return, space, BackSpace...)";
    step.action = EditorStep::Action::Key;
    step.key = words[3];
    return {};
  }
  const auto pointer = kPointerVerbs.find(verb);
  if (pointer == kPointerVerbs.end()) return "unknown verb " + verb + " (press, drag, release, click, key)";
  if (words.size() != 5) return "write it at T " + verb + " X Y";
  const std::optional<int> x = coordinate(words[3]);
  const std::optional<int> y = coordinate(words[4]);
  if (!x || !y) return "X and Y are pixels of the window, whole numbers from 0 to 32767";
  // "at 0.5 press 10 20" arrives here with five words and gives seconds 0.5, action Press, x 10
  // and y 20.
  step.action = pointer->second;
  step.x = *x;
  step.y = *y;
  return {};
}

}  // namespace

std::vector<EditorStep> EditorStep::parse(const std::string& text, int firstNumber, std::string& error) {
  const std::vector<ScriptStep> scripts = parseSteps(text, firstNumber, error);
  std::vector<EditorStep> steps;
  for (const ScriptStep& script : scripts) {
    EditorStep step;
    step.number = script.number;
    step.text = script.text;
    const std::string problem = read(script, step);
    if (!problem.empty()) {
      // Number and text are copied before read is called, so they can name the step even when
      // nothing else in it was understood.
      error = "step " + std::to_string(step.number) + " (" + step.text + "): " + problem;
      return {};
    }
    steps.push_back(std::move(step));
  }
  return steps;
}
