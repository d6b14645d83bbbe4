#pragma once
// Engine commands from any thread, applied by the audio thread between two blocks, so that no
// other thread touches the engine while it renders and no block sees a half-applied change.
// Bounded and preallocated; producers never wait (a full queue refuses the command) and the
// audio thread never waits either. A curve's points, far larger than any other command, wait in
// one of a few places of their own: a curve that finds them all taken is refused like a command
// that finds the queue full.

#include <atomic>
#include <cstdint>
#include <memory>

#include "engine/CMemoireMoteur.h"
#include "engine/ParamKorvana.h"

class CKorvana;

class CFileCommandes {
 public:
  static constexpr int64_t kCapacite = 256;  // a power of two
  static constexpr int64_t kPointsCourbeMax = 255;
  static constexpr int64_t kCourbesMax = 8;  // curves queued at once

  enum class TypeCommande : int64_t { kMessage, kConnexion, kDeconnexion, kCourbe, kNote };

  struct Commande {
    TypeCommande Type = TypeCommande::kMessage;
    int64_t Code = 0;
    ParamKorvana Message;
    int64_t Sortie = 0;
    int64_t Entree = 0;
    int64_t Tracker = 0;
    int64_t NbPoints = 0;
    int64_t Courbe = 0;  // the place of its points
  };

  CFileCommandes();
  ~CFileCommandes();
  CFileCommandes(const CFileCommandes&) = delete;
  CFileCommandes& operator=(const CFileCommandes&) = delete;

  // Any thread. False when the queue is full (the command is not queued).
  bool PousseMessage(const ParamKorvana& message, int64_t code);
  bool PousseConnexion(int64_t sortie, int64_t entree);
  bool PousseDeconnexion(int64_t entree);
  bool PousseCourbe(int64_t tracker, const float* points, int64_t nombre);  // at most kPointsCourbeMax
  bool PousseNote(int64_t etat, int64_t note, int64_t velocite);

  // Any thread: whether `nombre` more commands would be queued now. Other producers may take the
  // room before this thread uses it.
  bool APlacePour(int64_t nombre) const;

  // The place of the next command to be queued: commands queued from now on come after it.
  uint64_t PositionEcriture() const { return m_ecriture.load(std::memory_order_acquire); }

  // The consuming thread only (the audio thread, between blocks): applies the queued commands in
  // order, at most one queue's worth and none from `limite` on, and returns how many it applied.
  int64_t Applique(CKorvana& moteur, uint64_t limite = UINT64_MAX);

 private:
  struct Cellule {
    std::atomic<uint64_t> Sequence{0};
    Commande Contenu;
  };
  // Taken by a producer, given back by the consumer once the curve has been applied.
  struct PlaceCourbe {
    std::atomic<bool> Prise{false};
    float Points[kPointsCourbeMax];
  };

  template <typename Remplissage>
  bool Pousse(Remplissage&& remplit);
  void Execute(Commande& commande, CKorvana& moteur);

  TableauMoteur<Cellule> m_cellules;
  TableauMoteur<PlaceCourbe> m_courbes;
  alignas(64) std::atomic<uint64_t> m_ecriture{0};
  alignas(64) uint64_t m_lecture = 0;
};
