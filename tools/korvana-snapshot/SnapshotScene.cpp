/*
 * Keeps the table of scene factories by name and finds a scene's element in its layout, the first
 * match winning.
 */
#include "tools/korvana-snapshot/SnapshotScene.h"

namespace {
std::map<std::string, SceneRegistry::Entry>& registry() {
  // Built on first use, so Registrars in other files can add to it during start-up in whatever
  // order they run.
  static std::map<std::string, SceneRegistry::Entry> scenes;
  return scenes;
}
}  // namespace

std::optional<CRect> SnapshotScene::element(const std::string& name) const {
  for (const auto& [elementName, rect] : layout()) {
    if (elementName == name) return rect;
  }
  return std::nullopt;
}

void SceneRegistry::add(const std::string& name, const std::string& description, Factory factory) {
  registry()[name] = Entry{description, std::move(factory)};
}

const std::map<std::string, SceneRegistry::Entry>& SceneRegistry::scenes() { return registry(); }
