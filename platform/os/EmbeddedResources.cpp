#include "platform/os/EmbeddedResources.h"

#include <array>
#include <cstddef>

namespace korvana {
namespace {

// A fixed table: registration runs during static initialisation, in no particular order relative
// to other globals, so it must not rely on a constructed container.
constexpr std::size_t kMaxSets = 16;

struct Registry {
  std::array<std::span<const EmbeddedResource>, kMaxSets> sets;
  std::size_t count;
};

Registry& registry() {
  static constinit Registry r{};
  return r;
}

}  // namespace

void EmbeddedResources::add(std::span<const EmbeddedResource> set) {
  Registry& r = registry();
  if (r.count < kMaxSets) r.sets[r.count++] = set;
}

const EmbeddedResource* EmbeddedResources::find(std::string_view name) {
  const Registry& r = registry();
  for (std::size_t s = 0; s < r.count; ++s)
    for (const EmbeddedResource& item : r.sets[s])
      if (item.name == name) return &item;
  return nullptr;
}

}  // namespace korvana
