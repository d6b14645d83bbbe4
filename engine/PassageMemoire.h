#pragma once
// Memory made ready off the audio thread for a module's next sample rate, and taken over by the
// rate change without allocating or freeing, whichever thread applies it.
//
// Two sides, one thread each at a time: the reserving side (Offre, LibereRendu, Vide), never the
// audio thread, allocates and frees; the taking side (Prend, Rend), the thread that applies the
// rate, only swaps pointers. What the taking side gives back is freed by the reserving side's next
// call, or by Vide.

#include <atomic>

template <class Bloc>
class PassageMemoire {
 public:
  PassageMemoire() = default;
  ~PassageMemoire() { Vide(); }
  PassageMemoire(const PassageMemoire&) = delete;
  PassageMemoire& operator=(const PassageMemoire&) = delete;

  // Reserving side: frees what the taking side gave back.
  void LibereRendu() { delete m_rendu.exchange(nullptr); }
  // Reserving side: offers a block; one offered earlier and not taken is of no more use.
  void Offre(Bloc* bloc) { delete m_offert.exchange(bloc); }
  // Reserving side: frees everything (the taking side no longer runs).
  void Vide() {
    LibereRendu();
    delete m_offert.exchange(nullptr);
  }

  // Taking side: the offered block, or none. None either while the block it gave back last has
  // not been freed: this side never frees, so it holds at most one to give back.
  Bloc* Prend() { return m_rendu.load() != nullptr ? nullptr : m_offert.exchange(nullptr); }
  // Taking side: the block it no longer uses, for the reserving side to free.
  void Rend(Bloc* bloc) { m_rendu.store(bloc); }

 private:
  std::atomic<Bloc*> m_offert{nullptr};
  std::atomic<Bloc*> m_rendu{nullptr};
};
