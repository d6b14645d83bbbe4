#pragma once
// The names, paths and codes of the product, shared by every instance of one plug-in module:
// created by the first live instance, deleted by the last.

#include <string>

class PluginSpecific {
 public:
  PluginSpecific(std::string folder, std::string chunkId);

  std::string productFolder;
  std::string bankExtension;
  std::string fileFilter;
  std::string saveFolder;
  std::string controlMidiFile;
  std::string controlFolder;
  std::string pathSeparator;
  std::string treeCacheFile;
  std::string sessionFile;
  std::string runningPrefix;
  std::string modifiedPrefix;
  // Its first four characters open every bank exchange file.
  std::string chunkIdString;
};
