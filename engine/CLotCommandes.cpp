/*
 * Records engine commands in order and replays them in that order. Each message is stored as the
 * 8-byte words that differ from the message before it, so Applique rebuilds them one after another
 * on a running copy that starts from m_base; dropping or reordering a message alone would corrupt
 * those after it. Curve points are copied into fixed slots, and a command refers to its words or
 * its slot by index. OublieAvantRedemarrage compacts all three stores in place and renumbers those
 * indices.
 */
#include "engine/CLotCommandes.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <type_traits>

#include "engine/CKorvana.h"

namespace {

bool EntreeConnue(int64_t entree) { return entree >= 0 && entree < CKorvana::kNbEntrees; }

// The record must divide into whole words, or its last bytes would never be compared or kept.
static_assert(sizeof(ParamKorvana) % sizeof(uint64_t) == 0 && std::is_trivially_copyable_v<ParamKorvana>);

}  // namespace

CLotCommandes::CLotCommandes() : m_points(std::make_unique_for_overwrite<float[]>(kCourbesMax * kPointsCourbeMax)) {
  m_commandes.reserve(kCapacite);
  // Room for every message to differ in every word.
  m_mots.reserve(kCapacite * kMotsMessage);
}

bool CLotCommandes::Ajoute(const Commande& commande) {
  // Refusing here keeps push_back within the reserved storage, so it never reallocates.
  if (Taille() == kCapacite) return false;
  m_commandes.push_back(commande);
  return true;
}

bool CLotCommandes::PousseMessage(const ParamKorvana& message, int64_t code) {
  // Checked before any word is appended: a refused message must leave m_mots and m_dernier as they
  // were, or the next one would be compared with a message that is not in the batch.
  if (Taille() == kCapacite) return false;
  // Compared and kept as bytes: the record's padding holds whatever it holds, and at worst a word
  // of it is kept too.
  const auto* octets = reinterpret_cast<const unsigned char*>(&message);
  const auto* derniers = reinterpret_cast<const unsigned char*>(&m_dernier);
  Commande commande;
  commande.Code = code;
  commande.Indice = static_cast<int64_t>(m_mots.size());
  for (int64_t i = 0; i < kMotsMessage; ++i) {
    const unsigned char* mot = octets + i * kOctetsMot;
    if (std::memcmp(mot, derniers + i * kOctetsMot, kOctetsMot) == 0) continue;
    Mot nouveau;
    std::memcpy(nouveau.Octets, mot, kOctetsMot);
    nouveau.Place = i;
    m_mots.push_back(nouveau);
  }
  // May be 0: a message equal to the last one stores no words but stays a command, so its code is
  // still sent.
  commande.Nombre = static_cast<int64_t>(m_mots.size()) - commande.Indice;
  m_dernier = message;
  return Ajoute(commande);
}

void CLotCommandes::Restitue(const Commande& commande, ParamKorvana& message) const {
  auto* octets = reinterpret_cast<unsigned char*>(&message);
  for (int64_t i = commande.Indice; i < commande.Indice + commande.Nombre; ++i) {
    const Mot& mot = m_mots[static_cast<size_t>(i)];
    std::memcpy(octets + mot.Place * kOctetsMot, mot.Octets, kOctetsMot);
  }
}

bool CLotCommandes::PousseConnexion(int64_t sortie, int64_t entree) {
  Commande commande;
  commande.Type = TypeCommande::kConnexion;
  commande.Sortie = sortie;
  commande.Entree = entree;
  return Ajoute(commande);
}

bool CLotCommandes::PousseDeconnexion(int64_t entree) {
  Commande commande;
  commande.Type = TypeCommande::kDeconnexion;
  commande.Entree = entree;
  return Ajoute(commande);
}

bool CLotCommandes::PousseCourbe(int64_t tracker, const float* points, int64_t nombre) {
  // Both limits are tested before a slot is taken, so a refused curve uses none.
  if (Taille() == kCapacite || m_nbCourbes == kCourbesMax) return false;
  Commande commande;
  commande.Type = TypeCommande::kCourbe;
  commande.Entree = tracker;
  commande.Indice = m_nbCourbes++;
  commande.Nombre = points != nullptr ? std::clamp<int64_t>(nombre, 0, kPointsCourbeMax) : 0;
  std::copy_n(points, commande.Nombre, &m_points[commande.Indice * kPointsCourbeMax]);
  return Ajoute(commande);
}

bool CLotCommandes::PousseRedemarrage() {
  Commande commande;
  commande.Type = TypeCommande::kRedemarrage;
  if (!Ajoute(commande)) return false;
  m_redemarre = true;
  return true;
}

void CLotCommandes::OublieAvantRedemarrage() {
  int64_t dernier = Taille() - 1;
  while (dernier >= 0 && m_commandes[dernier].Type != TypeCommande::kRedemarrage) --dernier;
  // -1 means no restart and 0 means nothing precedes it; either way there is nothing to drop.
  if (dernier <= 0) return;
  // An input's last disconnection before the restart frees it whatever came before on it.
  std::array<int64_t, CKorvana::kNbEntrees> derniereDeconnexion;
  // -1 stands for no disconnection, so every connection of that input passes the index test below.
  derniereDeconnexion.fill(-1);
  for (int64_t i = 0; i < dernier; ++i) {
    const Commande& commande = m_commandes[i];
    if (commande.Type == TypeCommande::kDeconnexion && EntreeConnue(commande.Entree))
      derniereDeconnexion[static_cast<size_t>(commande.Entree)] = i;
  }
  // The messages kept all follow the restart: the first one's words change what the last one
  // before the restart left.
  for (int64_t i = 0; i < dernier; ++i) {
    // Folds the dropped messages into m_base. This has to happen before the loop below overwrites
    // m_mots. m_dernier needs no change, as the last message's full content stays the same.
    if (m_commandes[i].Type == TypeCommande::kMessage) Restitue(m_commandes[i], m_base);
  }
  const auto garde = [&](int64_t i, const Commande& commande) {
    if (i >= dernier) return true;
    if (commande.Type != TypeCommande::kConnexion && commande.Type != TypeCommande::kDeconnexion) return false;
    // Input 3 connected at 0, disconnected at 2 and connected again at 4, with the restart at 6,
    // keeps 2 and 4. The disconnection itself stays because the input may have been connected
    // before this batch. Unknown inputs are kept without a lookup, as they would index outside the
    // array.
    return !EntreeConnue(commande.Entree) || i >= derniereDeconnexion[static_cast<size_t>(commande.Entree)];
  };
  int64_t gardees = 0, mots = 0, courbes = 0;
  for (int64_t i = 0; i < Taille(); ++i) {
    // A copy, because its index is rewritten before it is stored at a place no higher than the one
    // it came from.
    Commande commande = m_commandes[i];
    if (!garde(i, commande)) continue;
    // Kept in order, each moves down to its new place, messages and curves with it.
    if (commande.Type == TypeCommande::kMessage) {
      std::copy_n(&m_mots[commande.Indice], commande.Nombre, &m_mots[mots]);
      commande.Indice = mots;
      mots += commande.Nombre;
    } else if (commande.Type == TypeCommande::kCourbe) {
      // Slots have a fixed size, so two different ones never overlap: if curves 0 and 1 are
      // dropped, curve 2 moves to slot 0.
      if (commande.Indice != courbes)
        std::copy_n(&m_points[commande.Indice * kPointsCourbeMax], commande.Nombre, &m_points[courbes * kPointsCourbeMax]);
      commande.Indice = courbes++;
    }
    m_commandes[gardees++] = commande;
  }
  // Shrinking keeps the reserved storage: nothing is freed or allocated.
  m_commandes.erase(m_commandes.begin() + gardees, m_commandes.end());
  m_mots.erase(m_mots.begin() + mots, m_mots.end());
  m_nbCourbes = courbes;
}

void CLotCommandes::Vide() {
  m_commandes.clear();
  m_mots.clear();
  // Reset together with m_dernier: the next first message is compared with m_dernier but rebuilt
  // on m_base, so the two must be equal while the batch is empty.
  m_base = ParamKorvana{};
  m_dernier = ParamKorvana{};
  m_nbCourbes = 0;
  m_redemarre = false;
}

void CLotCommandes::Applique(CKorvana& moteur) {
  // Works on a copy, so m_base is unchanged and the batch can be applied again from the same
  // start.
  ParamKorvana courant = m_base;
  for (const Commande& commande : m_commandes) {
    switch (commande.Type) {
      case TypeCommande::kMessage: {
        Restitue(commande, courant);
        // The engine may change the record it is given; the next message starts from this one.
        ParamKorvana message = courant;
        moteur.Parametrage(&message, commande.Code);
        break;
      }
      case TypeCommande::kConnexion: moteur.ValideConnection(commande.Sortie, commande.Entree); break;
      case TypeCommande::kDeconnexion: moteur.LibereConnectionEntree(commande.Entree); break;
      case TypeCommande::kCourbe:
        moteur.SetCourbeTracking(commande.Entree, &m_points[commande.Indice * kPointsCourbeMax], commande.Nombre);
        break;
      case TypeCommande::kRedemarrage: moteur.PanicReStart(); break;
    }
  }
}
