/*
 * Fills one record of product-wide names: the product folder and the chunk id come from the
 * caller, while the extensions, subfolders, file names and prefixes are fixed here.
 */
#include "plugin/PluginSpecific.h"

#include <utility>

PluginSpecific::PluginSpecific(std::string folder, std::string chunkId)
    : productFolder(std::move(folder)),
      bankExtension(".korbank2"),
      fileFilter("Korvanav2 Preset File (*.korbank2)|*.korbank2||"),
      saveFolder("save"),
      controlMidiFile("save/controlMidi"),
      controlFolder("control"),
      pathSeparator("/"),
      treeCacheFile("ambt.dat"),
      sessionFile("session.dat"),
      runningPrefix("running"),
      modifiedPrefix("modified"),
      chunkIdString(std::move(chunkId)) {}
