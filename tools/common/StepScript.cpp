/*
 * Turns script text into numbered steps in layers: lines first, then parts at ";", then words at
 * blanks, with quotes and escapes kept until the words are complete. The raw words keep them for
 * good, so that splitPath can later tell a "/" inside quotes from a separator. Because each line
 * is split on its own, a quote cannot run on to the next line. The three scanners treat a
 * backslash as an escape only inside quotes, and they must agree on this.
 */
#include "tools/common/StepScript.h"

namespace {

// Splits on `separator` outside double quotes, keeping quotes and escapes in the parts.
std::vector<std::string> splitOutsideQuotes(const std::string& text, char separator, bool& unterminated) {
  std::vector<std::string> parts(1);
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // The escaped character is copied along with its backslash, so that \" does not end the quoted
    // text.
    if (quoted && c == '\\' && i + 1 < text.size()) {
      parts.back() += c;
      parts.back() += text[++i];
      continue;
    }
    if (c == '"') quoted = !quoted;
    if (c == separator && !quoted) {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  unterminated = quoted;
  return parts;
}

// Quotes may open in the middle of a word: a"b c"d becomes ab cd.
std::string unquoted(const std::string& raw) {
  std::string out;
  bool quoted = false;
  for (size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    if (quoted && c == '\\' && i + 1 < raw.size()) {
      out += raw[++i];
    } else if (c == '"') {
      quoted = !quoted;
    } else {
      out += c;
    }
  }
  return out;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::vector<std::string> rawWords(const std::string& step) {
  std::vector<std::string> words;
  std::string current;
  bool quoted = false;
  bool inWord = false;
  for (size_t i = 0; i < step.size(); ++i) {
    const char c = step[i];
    if (!quoted && isBlank(c)) {
      if (inWord) words.push_back(current);
      current.clear();
      inWord = false;
      continue;
    }
    inWord = true;
    current += c;
    if (quoted && c == '\\' && i + 1 < step.size()) {
      current += step[++i];
    } else if (c == '"') {
      quoted = !quoted;
    }
  }
  if (inWord) words.push_back(current);
  return words;
}

std::string trimmed(const std::string& text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && isBlank(text[begin])) ++begin;
  while (end > begin && isBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

}  // namespace

std::vector<ScriptStep> parseSteps(const std::string& text, int firstNumber, std::string& error) {
  std::vector<ScriptStep> steps;
  size_t lineStart = 0;
  while (lineStart <= text.size()) {
    size_t lineEnd = text.find('\n', lineStart);
    if (lineEnd == std::string::npos) lineEnd = text.size();
    const std::string line = trimmed(text.substr(lineStart, lineEnd - lineStart));
    lineStart = lineEnd + 1;
    // Only the start of a line is looked at, so "a; #b" gives two steps.
    if (line.empty() || line[0] == '#') continue;
    bool unterminated = false;
    for (const std::string& part : splitOutsideQuotes(line, ';', unterminated)) {
      const std::string stepText = trimmed(part);
      if (stepText.empty()) continue;
      ScriptStep step;
      step.number = firstNumber + static_cast<int>(steps.size());
      step.text = stepText;
      step.raw = rawWords(stepText);
      for (const std::string& raw : step.raw) step.words.push_back(unquoted(raw));
      steps.push_back(std::move(step));
    }
    if (unterminated) {
      // The open quote is in the last part, which was just stored as a step, hence the - 1: with
      // firstNumber 1 and two steps stored, the message names step 2.
      error = "step " + std::to_string(firstNumber + static_cast<int>(steps.size()) - 1) + ": a quote is not closed";
      return {};
    }
  }
  return steps;
}

std::vector<std::string> splitPath(const std::string& raw) {
  bool unterminated = false;
  std::vector<std::string> parts;
  // Empty parts are kept: a//b gives three.
  for (const std::string& part : splitOutsideQuotes(raw, '/', unterminated)) parts.push_back(unquoted(part));
  return parts;
}
