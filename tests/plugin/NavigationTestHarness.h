/*
 * Acts as navigation's host, conversion's client and the tree's listener at once, so a test drives
 * navigation and sees each callback come back here. Tree notifications lead to followTree(), while
 * applies, list changes and load requests are counted for the test to check. A test lays out
 * folder first and then calls openTree(); until then tree() gives null.
 */
#pragma once
// Preset navigation on a real preset tree in a fresh data folder, with a recording engine in
// place of the plug-in object's engine.

#include <atomic>
#include <memory>
#include <string>

#include "RecordingEngine.h"
#include "plugin/Conversion.h"
#include "plugin/PresetNavigation.h"
#include "presets/ParamProgrammeV1.h"
#include "presets/PresetTree.h"
#include "tests/presets/PresetTestFolder.h"

class NavigationTestHarness : public PresetNavigation::Host,
                              public Conversion::Client,
                              public PresetTreeListener {
 public:
  ~NavigationTestHarness() override {
    // tree_ is null when a test never called openTree().
    if (tree_) tree_->RemovePresetTreeListener(this);
  }

  // The tree is read from the folders laid out so far.
  void openTree() {
    tree_ = std::make_unique<PresetTree>(nullptr);
    tree_->AddPresetTreeListener(this);
  }

  PresetTree* tree() override { return tree_.get(); }
  void panicRestart() override { engine.panicRestart(); }
  void resetToDefaultProgramme() override {
    // Works on a copy and hands it over whole; the control map is cleared last, so nothing the
    // defaults put there stays.
    ParamProgramme programme = conversion.programme();
    ParamProgrammeV1::setToDefaultV1(programme);
    programme.idControlMap = 0;
    conversion.replaceProgramme(programme);
  }
  void applyProgramme() override {
    conversion.applyProgramme();
    ++applies;
  }
  void presetListsChanged() override { ++listChanges; }
  std::atomic<int>& processLock() override { return lock; }

  void parameterEchoed(int, float) override {}
  int64_t subBankCount(int64_t file) override { return navigation.subBankCountNoWait(file); }
  int64_t presetCount(int64_t file, int64_t subBank) override { return navigation.presetCountNoWait(file, subBank); }
  // Only counted: the programme stays as it was.
  void loadSelectedPreset() override { ++loadRequests; }

  void BankListChanged() override { navigation.followTree(); }
  void SubBankListChanged() override { navigation.followTree(); }
  void PresetListChanged() override { navigation.followTree(); }

  float word(int id) const { return conversion.getParameter(id); }
  // File 2, sub-bank 0, preset 5 reads "2/0/5".
  std::string selection() const {
    const Conversion::Selection s = conversion.selection();
    return std::to_string(s.file) + "/" + std::to_string(s.subBank) + "/" + std::to_string(s.preset);
  }

  PresetTestFolder folder;
  RecordingEngine engine;
  Conversion conversion{engine, this};
  // Members are built in this order: conversion needs engine, and navigation needs conversion.
  PresetNavigation navigation{*this, conversion};
  std::atomic<int> lock{0};
  int applies = 0;
  int listChanges = 0;
  int loadRequests = 0;

 private:
  std::unique_ptr<PresetTree> tree_;
};
