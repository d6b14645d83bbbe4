#pragma once
// Turns the MIDI template of earlier installations (pairs of a parameter's patch-text name and
// a controller number, or 128 + an NRPN number) into a configuration, once per installation:
// the preference "configimported" records that it was tried, even when no template exists.

#include <juce_core/juce_core.h>

#include <functional>

class ControlMapClient;

class OldTemplateImport {
 public:
  static constexpr const char* kImportedMapName = "Imported old-style MIDI template";
  static constexpr const char* kTemplateFile = "save/controlMidi";
  static constexpr int kHighestNumber = 16511;
  // Far above the one line per parameter that earlier installations wrote.
  static constexpr std::size_t kMaxFileBytes = 1024 * 1024;

  // What the patch text knows of a name: its parameter id (-1 when unknown) and its kind
  // (negative for knobs, sliders and switches, 0 or more for cable inputs).
  struct ParameterInfo {
    int id = -1;
    int kind = -1;
  };
  using ParameterLookup = std::function<ParameterInfo(const juce::String& name)>;

  // The template in the data folder.
  static juce::File defaultTemplateFile();

  // preferences: the preferences store, or null when there is none (nothing is done then).
  static void run(juce::PropertySet* preferences, const juce::File& templateFile, ControlMapClient& client,
                  const ParameterLookup& lookup);
};
