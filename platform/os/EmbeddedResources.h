#pragma once
// Files compiled into a binary by the build's embedding step (cmake/KorvanaEmbed.cmake): fonts,
// pictures. Each embedded set registers itself while the binary starts; lookups are by the name
// the build gave the file ("bmp01000.png", "DejaVuSans.ttf", ...). Nothing here allocates after
// start-up, so a lookup is safe from any thread once main or the module's initialisers have run.

#include <cstddef>
#include <span>
#include <string_view>

namespace korvana {

struct EmbeddedResource {
  std::string_view name;
  const unsigned char* begin;
  const unsigned char* end;

  std::span<const unsigned char> bytes() const {
    return {begin, static_cast<std::size_t>(end - begin)};
  }
};

class EmbeddedResources {
 public:
  // Called by the generated code of each set, once, during static initialisation.
  static void add(std::span<const EmbeddedResource> set);
  // The resource of that name, or null. When two sets hold one name, the first registered wins.
  static const EmbeddedResource* find(std::string_view name);
};

}  // namespace korvana
