#pragma once
// The browser's world for its tests: JUCE's message loop on the test's thread with the browser's
// dark look, a fresh data folder whose cache file holds the test's presets, an instrument whose
// library is those presets, and the scripted UI service answering every question.

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/gui/GuiLayer.h"
#include "platform/gui/ScriptedUiService.h"
#include "soundmap/CMapLookAndFeel.h"
#include "soundmap/CPresetCache.h"
#include "tests/plugin/CKorvanavTestHost.h"
#include "tools/support/FakeInstrument.h"

class BrowserFixture : public ::testing::Test {
 protected:
  // A preset of the library and its place on the map.
  struct Place {
    int id;
    int type;
    float x;
    float y;
    std::string name;
  };

  BrowserFixture() { CMapLookAndFeel::makeDefault(); }

  // The parameter each preset's programme sets to its own value (the place's index + 1 over 10).
  static constexpr int kMarkParameter = 2;
  static float markOf(size_t index) { return static_cast<float>(index + 1) / 10.0f; }

  // Writes the cache file and gives the instrument one preset per place, in order.
  void makeLibrary(const std::vector<Place>& places) {
    CPresetCache cache;
    instrument.presets.clear();
    for (size_t i = 0; i < places.size(); ++i) {
      const Place& place = places[i];
      CPresetCacheEntry entry;
      entry.id = place.id;
      entry.instrument = place.type;
      entry.x = place.x;
      entry.y = place.y;
      std::strncpy(entry.name, place.name.c_str(), CPresetCacheEntry::kNameSize - 1);
      std::strncpy(entry.author, "Tester", CPresetCacheEntry::kNameSize - 1);
      cache.entries().push_back(entry);
      ParamProgramme programme{};
      FakeInstrument::set(programme, kMarkParameter, markOf(i));
      instrument.presets.push_back({place.id, static_cast<InstrumentType>(place.type), place.name, "Tester", programme});
    }
    ASSERT_TRUE(cache.saveCache(instrument.getDefPresetCacheFName().c_str(), nullptr));
  }

  // n presets of types 0, 1, 2, ... in a row across the map, ids 1001001 on.
  static std::vector<Place> row(int n) {
    std::vector<Place> places;
    for (int i = 0; i < n; ++i) {
      places.push_back({1001001 + i, i % kInstrumentTypeCount, 40.0f * static_cast<float>(i), 100.0f,
                        "P" + std::to_string(i)});
    }
    return places;
  }

  // The messages waiting on the test's thread (JUCE's message thread here).
  static void runMessages() { GuiLayer::runWaitingMessages(); }

  juce::ScopedJuceInitialiser_GUI juce_;
  TemporaryDataFolder data;
  ScriptedUiService ui;
  UiService::Installed installed{ui};
  FakeInstrument instrument;
};
