#include "tools/korvana-render/ScriptRendu.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

namespace {

struct Champ {
  const char* nom;
  float ParamKorvana::*flottant;
  int64_t ParamKorvana::*entier;
};

#define KORVANA_FLOTTANT(n) Champ{#n, &ParamKorvana::n, nullptr}
#define KORVANA_ENTIER(n) Champ{#n, nullptr, &ParamKorvana::n}
const Champ kChamps[] = {
    KORVANA_FLOTTANT(FreqEch),      KORVANA_ENTIER(NbCanaux),        KORVANA_ENTIER(Etat),
    KORVANA_ENTIER(Note),           KORVANA_ENTIER(Velocite),        KORVANA_FLOTTANT(Attaque),
    KORVANA_FLOTTANT(Decroissance), KORVANA_FLOTTANT(Relachement),   KORVANA_FLOTTANT(Maintien),
    KORVANA_ENTIER(NumOscillateur), KORVANA_ENTIER(Gamme),           KORVANA_FLOTTANT(Coefficient),
    KORVANA_FLOTTANT(Accord),       KORVANA_FLOTTANT(Frequence),     KORVANA_ENTIER(ModeSynchro),
    KORVANA_ENTIER(NbVoix),         KORVANA_ENTIER(ModeVoix),        KORVANA_ENTIER(Commutateur1),
    KORVANA_ENTIER(Commutateur2),   KORVANA_ENTIER(Commutateur3),    KORVANA_FLOTTANT(TempsPortamento),
    KORVANA_ENTIER(ModeFiltre),     KORVANA_FLOTTANT(Filtre1),       KORVANA_FLOTTANT(Filtre2),
    KORVANA_FLOTTANT(Filtre3),      KORVANA_FLOTTANT(Filtre4),       KORVANA_FLOTTANT(PlageBend),
    KORVANA_FLOTTANT(Reserve1),     KORVANA_FLOTTANT(Bend),          KORVANA_FLOTTANT(Molette),
    KORVANA_FLOTTANT(Pression),     KORVANA_ENTIER(Indice),          KORVANA_FLOTTANT(Valeur),
    KORVANA_ENTIER(Option),         KORVANA_FLOTTANT(Niveau1),       KORVANA_FLOTTANT(Niveau2),
    KORVANA_FLOTTANT(Niveau3),      KORVANA_FLOTTANT(Niveau4),       KORVANA_FLOTTANT(Niveau5),
    KORVANA_FLOTTANT(TempsGauche),  KORVANA_FLOTTANT(TempsDroit),    KORVANA_FLOTTANT(ValeurDelai1),
    KORVANA_FLOTTANT(ValeurDelai2), KORVANA_FLOTTANT(Reserve2),      KORVANA_FLOTTANT(Reserve3),
    KORVANA_ENTIER(Synchro),        KORVANA_FLOTTANT(Tempo),         KORVANA_ENTIER(ValeurSynchro),
    KORVANA_ENTIER(ValeurSynchro2), KORVANA_FLOTTANT(Melange),       KORVANA_FLOTTANT(Reserve4),
    KORVANA_ENTIER(OptionChorus),   KORVANA_FLOTTANT(Profondeur),    KORVANA_FLOTTANT(Reserve5),
    KORVANA_FLOTTANT(VitesseChorus), KORVANA_FLOTTANT(Vitesse),      KORVANA_FLOTTANT(Lfo1),
    KORVANA_FLOTTANT(Lfo2),         KORVANA_FLOTTANT(Lfo3),          KORVANA_ENTIER(NumPas),
    KORVANA_FLOTTANT(ValeurPas),    KORVANA_ENTIER(Reserve6),        KORVANA_ENTIER(EtatPas),
    KORVANA_ENTIER(Reserve7),
};
#undef KORVANA_FLOTTANT
#undef KORVANA_ENTIER

// Integer fields take values that a 64-bit integer holds.
constexpr double kEntierMax = 9.0e18;

bool LitEntier(const std::string& texte, int64_t& valeur) {
  const char* fin = texte.data() + texte.size();
  const auto [p, ec] = std::from_chars(texte.data(), fin, valeur);
  return ec == std::errc() && p == fin;
}

bool LitReel(const std::string& texte, double& valeur) {
  const char* fin = texte.data() + texte.size();
  const auto [p, ec] = std::from_chars(texte.data(), fin, valeur);
  return ec == std::errc() && p == fin;
}

}  // namespace

bool ScriptRendu::Analyse(std::istream& texte, std::string& erreur) {
  m_commandes.clear();
  std::string ligne;
  for (int64_t numero = 1; std::getline(texte, ligne); ++numero) {
    std::string raison;
    if (!AnalyseLigne(ligne, numero, raison)) {
      erreur = "line " + std::to_string(numero) + ": " + raison;
      return false;
    }
  }
  std::stable_sort(m_commandes.begin(), m_commandes.end(),
                   [](const Commande& a, const Commande& b) { return a.Temps < b.Temps; });
  return true;
}

bool ScriptRendu::AnalyseLigne(const std::string& brute, int64_t numero, std::string& raison) {
  const std::string ligne = brute.substr(0, brute.find('#'));
  std::istringstream flux(ligne);
  std::vector<std::string> mots;
  for (std::string mot; flux >> mot;) mots.push_back(mot);
  if (mots.empty()) return true;

  Commande c;
  c.Ligne = numero;
  if (!LitReel(mots[0], c.Temps) || !std::isfinite(c.Temps) || c.Temps < 0.0) {
    raison = "bad time '" + mots[0] + "'";
    return false;
  }
  if (mots.size() < 2) {
    raison = "missing command";
    return false;
  }
  const std::string& verbe = mots[1];
  if (verbe == "note") {
    c.Genre = Type::kNote;
    const bool on = mots.size() == 5 && mots[2] == "on";
    const bool off = mots.size() == 4 && mots[2] == "off";
    if ((!on && !off) || !LitEntier(mots[3], c.Touche) || (on && !LitEntier(mots[4], c.Velocite))) {
      raison = "expected 'note on KEY VELOCITY' or 'note off KEY'";
      return false;
    }
    c.Etat = on ? kEtatNoteOn : 0;
  } else if (verbe == "msg") {
    c.Genre = Type::kMessage;
    if (mots.size() < 3 || !LitEntier(mots[2], c.Code)) {
      raison = "expected 'msg CODE FIELD=VALUE ...'";
      return false;
    }
    for (size_t i = 3; i < mots.size(); ++i) {
      const size_t egal = mots[i].find('=');
      const std::string nom = mots[i].substr(0, egal);
      const auto champ = std::find_if(std::begin(kChamps), std::end(kChamps),
                                      [&](const Champ& ch) { return nom == ch.nom; });
      double valeur = 0.0;
      if (egal == std::string::npos || champ == std::end(kChamps) || !LitReel(mots[i].substr(egal + 1), valeur) ||
          (champ->entier && !(std::fabs(valeur) < kEntierMax))) {
        raison = "bad field '" + mots[i] + "'";
        return false;
      }
      c.Champs.emplace_back(static_cast<size_t>(champ - std::begin(kChamps)), valeur);
    }
  } else if (verbe == "connect") {
    c.Genre = Type::kConnexion;
    if (mots.size() != 4 || !LitEntier(mots[2], c.Sortie) || !LitEntier(mots[3], c.Entree)) {
      raison = "expected 'connect OUTPUT INPUT'";
      return false;
    }
  } else if (verbe == "disconnect") {
    c.Genre = Type::kDeconnexion;
    if (mots.size() != 3 || !LitEntier(mots[2], c.Entree)) {
      raison = "expected 'disconnect INPUT'";
      return false;
    }
  } else {
    raison = "unknown command '" + verbe + "'";
    return false;
  }
  m_commandes.push_back(std::move(c));
  return true;
}

double ScriptRendu::DernierTemps() const { return m_commandes.empty() ? 0.0 : m_commandes.back().Temps; }

void ScriptRendu::AppliqueChamps(const Commande& commande, ParamKorvana& message) {
  for (const auto& [index, valeur] : commande.Champs) {
    const Champ& champ = kChamps[index];
    if (champ.flottant)
      message.*champ.flottant = static_cast<float>(valeur);
    else
      message.*champ.entier = static_cast<int64_t>(valeur);
  }
}
