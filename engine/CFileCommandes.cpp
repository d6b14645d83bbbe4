/*
 * Passes commands from many threads to one consumer through a ring of cells, without locks. A
 * producer claims a ticket by advancing m_ecriture, fills the cell that ticket maps to, then
 * publishes it through the cell's sequence number. Applique walks the tickets in order with
 * m_lecture, runs each command on the engine and hands the cell to the ticket one lap later. Curve
 * points travel beside the ring, in a place that stays taken from PousseCourbe until Execute has
 * passed them on.
 */
#include "engine/CFileCommandes.h"

#include <algorithm>

#include "engine/CKorvana.h"

namespace {
// Masking gives the ticket modulo the capacity, so ticket 260 uses cell 4; this holds only for a
// power of two, hence the assertion.
constexpr uint64_t kMasque = static_cast<uint64_t>(CFileCommandes::kCapacite) - 1;
static_assert((CFileCommandes::kCapacite & (CFileCommandes::kCapacite - 1)) == 0);
}  // namespace

CFileCommandes::CFileCommandes()
    : m_cellules(AlloueTableauMoteur<Cellule>(kCapacite)), m_courbes(AlloueTableauMoteur<PlaceCourbe>(kCourbesMax)) {
  // A cell whose sequence equals a producer's ticket is free for that ticket; ticket + 1 marks it
  // filled for the consumer.
  for (int64_t i = 0; i < kCapacite; ++i) m_cellules[i].Sequence.store(static_cast<uint64_t>(i), std::memory_order_relaxed);
}

CFileCommandes::~CFileCommandes() = default;

template <typename Remplissage>
bool CFileCommandes::Pousse(Remplissage&& remplit) {
  uint64_t ticket = m_ecriture.load(std::memory_order_relaxed);
  Cellule* cellule;
  for (;;) {
    cellule = &m_cellules[ticket & kMasque];
    const uint64_t sequence = cellule->Sequence.load(std::memory_order_acquire);
    // Zero means the cell awaits this ticket. Negative means last lap's command is still there:
    // with ticket 0 queued but unapplied, ticket 256 reads sequence 1 and gets -255, a full queue.
    // Positive means another producer took the ticket.
    const int64_t ecart = static_cast<int64_t>(sequence - ticket);
    if (ecart == 0) {
      // A failed exchange reloads ticket with the current value, so the next turn tries a fresh
      // cell.
      if (m_ecriture.compare_exchange_weak(ticket, ticket + 1, std::memory_order_relaxed)) break;
    } else if (ecart < 0) {
      return false;
    } else {
      ticket = m_ecriture.load(std::memory_order_relaxed);
    }
  }
  remplit(cellule->Contenu);
  // The release store pairs with the acquire load in Applique: the consumer that sees ticket + 1
  // also sees the whole content.
  cellule->Sequence.store(ticket + 1, std::memory_order_release);
  return true;
}

bool CFileCommandes::APlacePour(int64_t nombre) const {
  if (nombre <= 0) return true;
  if (nombre > kCapacite) return false;
  // The consumer frees the cells in order: when the last cell the commands would take is free for
  // its ticket, so are those before it.
  const uint64_t dernier = m_ecriture.load(std::memory_order_acquire) + static_cast<uint64_t>(nombre) - 1;
  return m_cellules[dernier & kMasque].Sequence.load(std::memory_order_acquire) == dernier;
}

bool CFileCommandes::PousseMessage(const ParamKorvana& message, int64_t code) {
  return Pousse([&](Commande& c) {
    c.Type = TypeCommande::kMessage;
    c.Code = code;
    c.Message = message;
  });
}

bool CFileCommandes::PousseConnexion(int64_t sortie, int64_t entree) {
  return Pousse([&](Commande& c) {
    c.Type = TypeCommande::kConnexion;
    c.Sortie = sortie;
    c.Entree = entree;
  });
}

bool CFileCommandes::PousseDeconnexion(int64_t entree) {
  return Pousse([&](Commande& c) {
    c.Type = TypeCommande::kDeconnexion;
    c.Entree = entree;
  });
}

bool CFileCommandes::PousseCourbe(int64_t tracker, const float* points, int64_t nombre) {
  const int64_t n = points ? std::clamp<int64_t>(nombre, 0, kPointsCourbeMax) : 0;
  for (int64_t place = 0; place < kCourbesMax; ++place) {
    PlaceCourbe& courbe = m_courbes[place];
    if (courbe.Prise.exchange(true, std::memory_order_acquire)) continue;
    std::copy_n(points, n, courbe.Points);
    const bool poussee = Pousse([&](Commande& c) {
      c.Type = TypeCommande::kCourbe;
      c.Tracker = tracker;
      c.NbPoints = n;
      c.Courbe = place;
    });
    // No queued command refers to this place, so Execute would never give it back.
    if (!poussee) courbe.Prise.store(false, std::memory_order_release);
    return poussee;
  }
  return false;
}

bool CFileCommandes::PousseNote(int64_t etat, int64_t note, int64_t velocite) {
  return Pousse([&](Commande& c) {
    c.Type = TypeCommande::kNote;
    // The cell still holds an older command, whose other message fields must not leak into this
    // note.
    c.Message = ParamKorvana{};
    c.Message.Etat = etat;
    c.Message.Note = note;
    c.Message.Velocite = velocite;
  });
}

int64_t CFileCommandes::Applique(CKorvana& moteur, uint64_t limite) {
  int64_t appliquees = 0;
  while (appliquees < kCapacite && m_lecture < limite) {
    Cellule& cellule = m_cellules[m_lecture & kMasque];
    // A ticket claimed but not yet filled stops the pass, even if later cells are ready; this
    // keeps the order.
    if (cellule.Sequence.load(std::memory_order_acquire) != m_lecture + 1) break;
    Execute(cellule.Contenu, moteur);
    cellule.Sequence.store(m_lecture + static_cast<uint64_t>(kCapacite), std::memory_order_release);
    ++m_lecture;
    ++appliquees;
  }
  return appliquees;
}

void CFileCommandes::Execute(Commande& commande, CKorvana& moteur) {
  switch (commande.Type) {
    case TypeCommande::kMessage: moteur.Parametrage(&commande.Message, commande.Code); break;
    case TypeCommande::kNote: moteur.Parametrage(&commande.Message, kCodeNote); break;
    case TypeCommande::kConnexion: moteur.ValideConnection(commande.Sortie, commande.Entree); break;
    case TypeCommande::kDeconnexion: moteur.LibereConnectionEntree(commande.Entree); break;
    case TypeCommande::kCourbe: {
      PlaceCourbe& courbe = m_courbes[commande.Courbe];
      moteur.SetCourbeTracking(commande.Tracker, courbe.Points, commande.NbPoints);
      // Released only after the engine call has returned, since a producer may overwrite the
      // points at once.
      courbe.Prise.store(false, std::memory_order_release);
      break;
    }
  }
}
