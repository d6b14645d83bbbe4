#include "engine/CLotCommandes.h"

#include <algorithm>
#include <array>

#include "engine/CKorvana.h"

namespace {

bool EntreeConnue(int64_t entree) { return entree >= 0 && entree < CKorvana::kNbEntrees; }

}  // namespace

CLotCommandes::CLotCommandes() : m_points(std::make_unique_for_overwrite<float[]>(kCourbesMax * kPointsCourbeMax)) {
  m_commandes.reserve(kCapacite);
  m_messages.reserve(kCapacite);
}

bool CLotCommandes::Ajoute(const Commande& commande) {
  if (Taille() == kCapacite) return false;
  m_commandes.push_back(commande);
  return true;
}

bool CLotCommandes::PousseMessage(const ParamKorvana& message, int64_t code) {
  if (Taille() == kCapacite) return false;
  Commande commande;
  commande.Code = code;
  commande.Indice = static_cast<int64_t>(m_messages.size());
  m_messages.push_back(message);
  return Ajoute(commande);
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
  if (Taille() == kCapacite || m_nbCourbes == kCourbesMax) return false;
  Commande commande;
  commande.Type = TypeCommande::kCourbe;
  commande.Entree = tracker;
  commande.Indice = m_nbCourbes++;
  commande.NbPoints = points != nullptr ? std::clamp<int64_t>(nombre, 0, kPointsCourbeMax) : 0;
  std::copy_n(points, commande.NbPoints, &m_points[commande.Indice * kPointsCourbeMax]);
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
  if (dernier <= 0) return;
  // An input's last disconnection before the restart frees it whatever came before on it.
  std::array<int64_t, CKorvana::kNbEntrees> derniereDeconnexion;
  derniereDeconnexion.fill(-1);
  for (int64_t i = 0; i < dernier; ++i) {
    const Commande& commande = m_commandes[i];
    if (commande.Type == TypeCommande::kDeconnexion && EntreeConnue(commande.Entree))
      derniereDeconnexion[static_cast<size_t>(commande.Entree)] = i;
  }
  const auto garde = [&](int64_t i, const Commande& commande) {
    if (i >= dernier) return true;
    if (commande.Type != TypeCommande::kConnexion && commande.Type != TypeCommande::kDeconnexion) return false;
    return !EntreeConnue(commande.Entree) || i >= derniereDeconnexion[static_cast<size_t>(commande.Entree)];
  };
  int64_t gardees = 0, messages = 0, courbes = 0;
  for (int64_t i = 0; i < Taille(); ++i) {
    Commande commande = m_commandes[i];
    if (!garde(i, commande)) continue;
    // Kept in order, each moves down to its new place, messages and curves with it.
    if (commande.Type == TypeCommande::kMessage) {
      m_messages[messages] = m_messages[commande.Indice];
      commande.Indice = messages++;
    } else if (commande.Type == TypeCommande::kCourbe) {
      if (commande.Indice != courbes)
        std::copy_n(&m_points[commande.Indice * kPointsCourbeMax], commande.NbPoints, &m_points[courbes * kPointsCourbeMax]);
      commande.Indice = courbes++;
    }
    m_commandes[gardees++] = commande;
  }
  // Shrinking keeps the reserved storage: nothing is freed or allocated.
  m_commandes.erase(m_commandes.begin() + gardees, m_commandes.end());
  m_messages.erase(m_messages.begin() + messages, m_messages.end());
  m_nbCourbes = courbes;
}

void CLotCommandes::Vide() {
  m_commandes.clear();
  m_messages.clear();
  m_nbCourbes = 0;
  m_redemarre = false;
}

void CLotCommandes::Applique(CKorvana& moteur) {
  for (const Commande& commande : m_commandes) {
    switch (commande.Type) {
      case TypeCommande::kMessage:
        moteur.Parametrage(&m_messages[static_cast<size_t>(commande.Indice)], commande.Code);
        break;
      case TypeCommande::kConnexion: moteur.ValideConnection(commande.Sortie, commande.Entree); break;
      case TypeCommande::kDeconnexion: moteur.LibereConnectionEntree(commande.Entree); break;
      case TypeCommande::kCourbe:
        moteur.SetCourbeTracking(commande.Entree, &m_points[commande.Indice * kPointsCourbeMax], commande.NbPoints);
        break;
      case TypeCommande::kRedemarrage: moteur.PanicReStart(); break;
    }
  }
}
