#pragma once
// Told when the user picked an entry of a choice (AChoice).

class AChoice;

class AChoiceListener {
 public:
  virtual void choiceChanged(AChoice* choice, int index) = 0;

 protected:
  ~AChoiceListener() = default;
};
