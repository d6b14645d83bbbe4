/*
 * Reads a step's words as points, buttons and numbers, and sends the step to the handler its verb
 * names. Handlers call back into StepContext to parse; point moves the caller's index past what it
 * used, so the handler can check or read the rest. Bad input throws StepFailure.
 */
#include "tools/korvana-snapshot/StepWords.h"

#include <cstdint>
#include <limits>
#include <optional>

#include "tools/common/NumberText.h"

CPoint StepContext::point(const ScriptStep& step, size_t& index) const {
  const auto& words = step.words;
  if (index >= words.size()) throw StepFailure("a point is missing");
  const auto shifted = [](CPoint point, const std::string& shift) {
    // The leading plus is skipped, not read as a sign: +0,-64 splits into 0 and -64.
    const size_t comma = shift.find(',');
    if (comma == std::string::npos) throw StepFailure("an offset is written +DX,DY, not " + shift);
    return point.offset(integer(shift.substr(1, comma - 1)), integer(shift.substr(comma + 1)));
  };
  CPoint point;
  if (!words[index].empty() && words[index][0] == '@') {
    std::string name = words[index].substr(1);
    // The offset may follow the name in the same word: @knob0+0,-64.
    std::string attached;
    if (const size_t plus = name.find('+'); plus != std::string::npos) {
      attached = name.substr(plus);
      name.resize(plus);
    }
    // A name ending in .tl means the top left corner; without it the point is the centre, so left
    // 10 and width 40 give 30.
    const bool topLeft = name.size() > 3 && name.compare(name.size() - 3, 3, ".tl") == 0;
    if (topLeft) name.resize(name.size() - 3);
    const std::optional<CRect> rect = scene_.element(name);
    if (!rect) throw StepFailure("the scene has no element " + name);
    point = topLeft ? rect->getTopLeft()
                    : CPoint(rect->left + rect->getWidth() / 2, rect->top + rect->getHeight() / 2);
    ++index;
    // Returns at once, so a second offset in a word of its own is left to the caller.
    if (!attached.empty()) return shifted(point, attached);
  } else {
    if (index + 1 >= words.size()) throw StepFailure("a point needs X and Y");
    point = CPoint(integer(words[index]), integer(words[index + 1]));
    index += 2;
  }
  // The plus marks an offset, even a negative one: 40 50 +-5,0 is 35,50. A wheel distance after a
  // point is therefore written 2, not +2.
  if (index < words.size() && !words[index].empty() && words[index][0] == '+') {
    point = shifted(point, words[index]);
    ++index;
  }
  return point;
}

long StepContext::buttons(const ScriptStep& step, size_t index) const {
  long buttons = kLButton;
  for (; index < step.words.size(); ++index) {
    const std::string& word = step.words[index];
    if (word == "right") {
      // Right replaces left, while the modifiers add to whichever button is set.
      buttons = (buttons & ~kLButton) | kRButton;
    } else if (word == "shift") {
      buttons |= kShift;
    } else if (word == "alt") {
      buttons |= kAlt;
    } else if (word == "ctrl") {
      buttons |= kControl;
    } else {
      throw StepFailure("unknown modifier " + word + " (right, shift, alt, ctrl)");
    }
  }
  return buttons;
}

int StepContext::integer(const std::string& word) {
  const std::optional<int64_t> value = NumberText::Integer(word);
  // Parsed in 64 bits first, so 3000000000 is refused here instead of wrapping round.
  if (!value || *value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max())
    throw StepFailure("not a whole number: " + word);
  return static_cast<int>(*value);
}

float StepContext::number(const std::string& word) {
  const std::optional<float> value = NumberText::Float(word);
  if (!value) throw StepFailure("not a number: " + word);
  return *value;
}

void StepWords::run(StepContext& context, const ScriptStep& step) const {
  // A step must have at least one word. Print words have a table of their own, so menu can be both
  // a step and a print word.
  const std::string& verb = step.words.front();
  if (verb == "print") {
    if (step.words.size() < 2) throw StepFailure("print what?");
    const auto found = prints_.find(step.words[1]);
    if (found == prints_.end()) throw StepFailure("unknown print word " + step.words[1]);
    found->second(context, step);
    return;
  }
  const auto found = steps_.find(verb);
  if (found == steps_.end()) throw StepFailure("unknown step " + verb);
  found->second(context, step);
}
