#pragma once
// Told by the preset tree, in registration order, whenever one of its lists changed.

class PresetTreeListener {
 public:
  virtual void BankListChanged() = 0;
  virtual void SubBankListChanged() = 0;
  virtual void PresetListChanged() = 0;

 protected:
  ~PresetTreeListener() = default;
};
