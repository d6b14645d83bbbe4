#pragma once
// The memory an instance's engine takes when it is made: the object that holds the engine, the
// buffers its modules zero in Init and the oscillators' voices, made ready as voices come into
// service. Each fresh page costs a fault and a first touch (about 10 µs on the virtual machines
// measured), and these were hundreds per instance; so the blocks are cut one after another from
// regions of 2 MB, aligned and advised for transparent huge pages, which every instance of the
// process shares: where the kernel gives huge pages, one fault brings in a whole region, most of
// an instance; where it does not, the pages come one by one as from the heap. A region goes back
// to the system with its last block. The lines that fill as they are played (the delay's, the
// chorus's, the reverb's) are not taken from here: their pages cost nothing until written, which a
// huge page would forfeit.
//
// Blocks are aligned to 64 bytes; their owners set what they read, as the heap's memory is not
// zeroed. A block larger than a region comes from the heap. Any thread but the audio thread (a lock guards the
// regions). Built with AddressSanitizer, every block comes from the heap, where it sees overruns.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>

class CMemoireMoteur {
 public:
  static constexpr size_t kTailleRegion = size_t{2} << 20;
  static constexpr size_t kAlignement = 64;
#if defined(__SANITIZE_ADDRESS__)
  static constexpr bool kAvecRegions = false;
#else
  static constexpr bool kAvecRegions = true;
#endif

  // nullptr when no memory can be had.
  static void* Alloue(size_t taille);
  // A block from Alloue, or nullptr.
  static void Libere(void* bloc);

  // Regions held now, for tests.
  static int64_t NbRegions();
};

// An array of objects without destructors in the engine's memory, value-initialised, given back
// with its owner.
template <class T>
struct LibereTableauMoteur {
  void operator()(T* tableau) const noexcept { CMemoireMoteur::Libere(tableau); }
};
template <class T>
using TableauMoteur = std::unique_ptr<T[], LibereTableauMoteur<T>>;

// Throws std::bad_alloc when no memory can be had.
template <class T>
TableauMoteur<T> AlloueTableauMoteur(size_t nombre) {
  static_assert(std::is_trivially_destructible_v<T> && alignof(T) <= CMemoireMoteur::kAlignement);
  T* tableau = static_cast<T*>(CMemoireMoteur::Alloue(nombre * sizeof(T)));
  if (tableau == nullptr) throw std::bad_alloc();
  std::uninitialized_value_construct_n(tableau, nombre);
  return TableauMoteur<T>(tableau);
}
