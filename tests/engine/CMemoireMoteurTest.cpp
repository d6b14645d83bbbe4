// The engine's memory: blocks cut from shared regions, each region given back with its last block.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/CMemoireMoteur.h"

namespace c_memoire_moteur_test {

struct Bloc {
  unsigned char* debut;
  size_t taille;
};

// Fills every block with its own byte, then checks that each still holds only its own: blocks that
// overlapped, or memory that could not be written, would show.
void VerifieDisjoints(const std::vector<Bloc>& blocs) {
  for (size_t i = 0; i < blocs.size(); ++i) std::memset(blocs[i].debut, static_cast<int>(i % 251 + 1), blocs[i].taille);
  for (size_t i = 0; i < blocs.size(); ++i) {
    const auto attendu = static_cast<unsigned char>(i % 251 + 1);
    for (size_t j = 0; j < blocs[i].taille; ++j) ASSERT_EQ(blocs[i].debut[j], attendu) << "block " << i << " byte " << j;
  }
}

TEST(CMemoireMoteur, BlocksAreAlignedAndDisjointAndEveryRegionGoesBackWithItsLastBlock) {
  const int64_t avant = CMemoireMoteur::NbRegions();
  // More than two regions' worth, in sizes the engine asks for (a voice's buffer to the whole
  // instance object), none a multiple of the alignment.
  const size_t tailles[] = {1, 7, 100, 7169, 65537, 395521};
  std::vector<Bloc> blocs;
  size_t total = 0;
  while (total < 3 * CMemoireMoteur::kTailleRegion) {
    for (size_t taille : tailles) {
      auto* debut = static_cast<unsigned char*>(CMemoireMoteur::Alloue(taille));
      ASSERT_NE(debut, nullptr);
      EXPECT_EQ(reinterpret_cast<uintptr_t>(debut) % CMemoireMoteur::kAlignement, 0u);
      blocs.push_back({debut, taille});
      total += taille;
    }
  }
  VerifieDisjoints(blocs);
  if (CMemoireMoteur::kAvecRegions) {
    EXPECT_GE(CMemoireMoteur::NbRegions(), avant + 2);
  }
  // Given back out of order, as instances close: the regions go once all their blocks have.
  for (size_t i = 0; i < blocs.size(); i += 2) CMemoireMoteur::Libere(blocs[i].debut);
  for (size_t i = 1; i < blocs.size(); i += 2) CMemoireMoteur::Libere(blocs[i].debut);
  EXPECT_EQ(CMemoireMoteur::NbRegions(), avant);
}

TEST(CMemoireMoteur, ABlockLargerThanARegionComesFromTheHeap) {
  const int64_t avant = CMemoireMoteur::NbRegions();
  const size_t taille = CMemoireMoteur::kTailleRegion + 1;
  auto* grand = static_cast<unsigned char*>(CMemoireMoteur::Alloue(taille));
  ASSERT_NE(grand, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(grand) % CMemoireMoteur::kAlignement, 0u);
  EXPECT_EQ(CMemoireMoteur::NbRegions(), avant);
  auto* petit = static_cast<unsigned char*>(CMemoireMoteur::Alloue(64));
  VerifieDisjoints({{grand, taille}, {petit, 64}});
  CMemoireMoteur::Libere(grand);
  CMemoireMoteur::Libere(petit);
  CMemoireMoteur::Libere(nullptr);
  EXPECT_EQ(CMemoireMoteur::NbRegions(), avant);
}

}  // namespace c_memoire_moteur_test
