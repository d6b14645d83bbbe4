#pragma once
// The step language of the snapshot tools: one step a line, or several on a line separated by
// ";". A step is a verb and its words, separated by blanks. A text with blanks, ";" or "/" is
// written in double quotes (\" and \\ inside). Lines that are empty or start with "#" hold no
// step. Steps are numbered from the first one given, across --script files and --do texts.

#include <string>
#include <vector>

struct ScriptStep {
  int number = 0;
  std::string text;                // as written
  std::vector<std::string> words;  // the verb first; quotes removed
  std::vector<std::string> raw;    // the same words with their quotes, for splitPath
};

// The steps of `text`, numbered from `firstNumber`. An unterminated quote makes `error` hold a
// message naming the step, and the result empty.
std::vector<ScriptStep> parseSteps(const std::string& text, int firstNumber, std::string& error);

// The parts of a word written as a path ("Connect/OSC1/Saw", Connect/"In/Out"/A), each unquoted;
// "/" inside quotes does not split.
std::vector<std::string> splitPath(const std::string& raw);
