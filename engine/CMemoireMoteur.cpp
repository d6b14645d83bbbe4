#include "engine/CMemoireMoteur.h"

#include <sys/mman.h>

#include <algorithm>
#include <mutex>
#include <new>
#include <type_traits>

namespace {

// Past this many regions (a thousand instances) blocks come from the heap.
constexpr int kNbRegionsMax = 1024;

struct Region {
  char* debut;
  size_t utilise;  // bytes cut from its start
  int64_t blocs;   // blocks not given back
};

// Nothing here has a destructor: an instance a host leaves open at exit may give its blocks back
// after the library's static objects are gone.
struct Regions {
  std::mutex verrou;
  Region liste[kNbRegionsMax];
  int nombre = 0;
  int courante = -1;  // the region blocks are cut from, or none
};

static_assert(std::is_trivially_destructible_v<Regions>);

Regions& LesRegions() {
  static Regions regions;
  return regions;
}

// 2 MB, aligned to 2 MB so that the kernel may map it with one huge page; nullptr when refused.
char* NouvelleRegion() {
  constexpr size_t taille = CMemoireMoteur::kTailleRegion;
  void* brut = mmap(nullptr, 2 * taille, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (brut == MAP_FAILED) return nullptr;
  const auto debut = reinterpret_cast<uintptr_t>(brut);
  const uintptr_t aligne = (debut + taille - 1) & ~(uintptr_t{taille} - 1);
  if (aligne > debut) munmap(brut, aligne - debut);
  if (debut + taille > aligne) munmap(reinterpret_cast<void*>(aligne + taille), debut + taille - aligne);
  // Refused where the kernel has no huge pages: the region then takes ordinary pages.
  madvise(reinterpret_cast<void*>(aligne), taille, MADV_HUGEPAGE);
  return reinterpret_cast<char*>(aligne);
}

void* DuTas(size_t taille) {
  return ::operator new(taille, std::align_val_t{CMemoireMoteur::kAlignement}, std::nothrow);
}

// The region holding a block, or -1.
int RegionDe(const Regions& regions, const void* bloc) {
  const auto debut = reinterpret_cast<uintptr_t>(bloc) & ~(uintptr_t{CMemoireMoteur::kTailleRegion} - 1);
  for (int i = 0; i < regions.nombre; ++i)
    if (reinterpret_cast<uintptr_t>(regions.liste[i].debut) == debut) return i;
  return -1;
}

}  // namespace

void* CMemoireMoteur::Alloue(size_t taille) {
  const size_t arrondie = (std::max<size_t>(taille, 1) + kAlignement - 1) & ~(kAlignement - 1);
  if (!kAvecRegions || arrondie > kTailleRegion) return DuTas(taille);
  Regions& regions = LesRegions();
  std::lock_guard<std::mutex> verrou(regions.verrou);
  if (regions.courante < 0 || regions.liste[regions.courante].utilise + arrondie > kTailleRegion) {
    char* debut = regions.nombre < kNbRegionsMax ? NouvelleRegion() : nullptr;
    if (debut == nullptr) return DuTas(taille);
    regions.liste[regions.nombre] = {debut, 0, 0};
    regions.courante = regions.nombre++;
  }
  Region& region = regions.liste[regions.courante];
  void* bloc = region.debut + region.utilise;
  region.utilise += arrondie;
  ++region.blocs;
  return bloc;
}

void CMemoireMoteur::Libere(void* bloc) {
  if (bloc == nullptr) return;
  Regions& regions = LesRegions();
  {
    std::lock_guard<std::mutex> verrou(regions.verrou);
    const int i = RegionDe(regions, bloc);
    if (i >= 0) {
      if (--regions.liste[i].blocs > 0) return;
      munmap(regions.liste[i].debut, kTailleRegion);
      const int derniere = --regions.nombre;
      regions.liste[i] = regions.liste[derniere];
      if (regions.courante == i) regions.courante = -1;
      else if (regions.courante == derniere) regions.courante = i;
      return;
    }
  }
  ::operator delete(bloc, std::align_val_t{kAlignement});
}

int64_t CMemoireMoteur::NbRegions() {
  Regions& regions = LesRegions();
  std::lock_guard<std::mutex> verrou(regions.verrou);
  return regions.nombre;
}
