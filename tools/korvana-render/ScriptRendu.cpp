/*
 * Turns the text of a render script into a list of timed commands and writes message fields into
 * the engine's record. Analyse hands each line to AnalyseLigne, which checks the time and the verb
 * and leaves messages and curves to AnalyseMessage and AnalyseCourbe. A command joins m_commandes
 * only once its whole line has been accepted, and the list is sorted by time after the last line.
 * Message fields are kept as indexes into kChamps, which AppliqueChamps later uses to reach the
 * members of ParamKorvana.
 */
#include "tools/korvana-render/ScriptRendu.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <sstream>

#include "engine/CKorvana.h"
#include "tools/common/InputFile.h"
#include "tools/common/NumberText.h"
#include "tools/common/RenderLimits.h"
#include "tools/common/ToolError.h"

namespace {

// Ties a field name to a member of the message record. Exactly one of the two member pointers is
// set, and which one is null tells whether the field is a float or an integer.
struct Champ {
  const char* nom;
  float ParamKorvana::*flottant;
  int64_t ParamKorvana::*entier;
};

// The name is made from the member itself, so the spelling a script uses cannot drift from the one
// in ParamKorvana.
#define KORVANA_FLOTTANT(n) Champ{#n, &ParamKorvana::n, nullptr}
#define KORVANA_ENTIER(n) Champ{#n, nullptr, &ParamKorvana::n}
// A script can set only the members listed here. Each entry must use the macro that fits its
// member's type, or the pointer does not compile. Positions serve as indexes while the program
// runs and are not stored, so entries may be reordered.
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

constexpr const char* kFormeNote = "expected 'note on KEY VELOCITY' or 'note off KEY'";
constexpr int64_t kToucheMax = 127;
constexpr int64_t kVelociteMax = 127;
constexpr int64_t kPointsMin = 2;

// Guards the narrowing casts to float. 1e39 is refused because the largest float is about 3.4e38,
// and a NaN is refused too because its comparison is false.
bool TientDansUnFloat(double valeur) { return std::fabs(valeur) <= std::numeric_limits<float>::max(); }

// Matches the exact spelling, case included. The result points into kChamps, which lets
// AnalyseMessage turn it into an index by subtraction; null means there is no such field.
const Champ* ChampNomme(const std::string& nom) {
  const auto champ =
      std::find_if(std::begin(kChamps), std::end(kChamps), [&](const Champ& ch) { return nom == ch.nom; });
  return champ == std::end(kChamps) ? nullptr : champ;
}

// A whole number of `texte` in low..high, or a reason naming `quoi` and the range.
bool LitEntier(const std::string& texte, const char* quoi, int64_t bas, int64_t haut, int64_t& valeur,
               std::string& raison) {
  // On failure valeur keeps what it held and only raison is written.
  const std::optional<int64_t> nombre = NumberText::Integer(texte);
  if (nombre && *nombre >= bas && *nombre <= haut) {
    valeur = *nombre;
    return true;
  }
  raison = std::string(quoi) + " " + ToolError::quoted(texte) + " is not a whole number from " + std::to_string(bas) +
           " to " + std::to_string(haut);
  return false;
}

// The points of a curve file: numbers separated by blanks or lines, '#' starting a comment.
bool LitCourbe(const std::filesystem::path& chemin, std::vector<float>& points, std::string& raison) {
  std::string texte;
  if (!InputFile::Read(chemin.string(), texte, raison)) return false;
  std::istringstream lignes(texte);
  std::string ligne;
  while (std::getline(lignes, ligne)) {
    // Without a '#', find returns npos and substr keeps the whole line. A line with nothing before
    // the '#' gives no words and so adds no points.
    std::istringstream mots(ligne.substr(0, ligne.find('#')));
    for (std::string mot; mots >> mot;) {
      const std::optional<double> point = NumberText::Real(mot);
      if (!point || !TientDansUnFloat(*point)) {
        raison = ToolError::quoted(mot) + " is not a number a curve point holds";
        return false;
      }
      // Points read before a bad word stay in the vector, which does no harm because the command
      // holding them is then dropped.
      points.push_back(static_cast<float>(*point));
    }
  }
  // The count is checked once the whole file is read, so the message can give the real total. The
  // message spells the limits out as text, so a change to either constant needs the text changed
  // too.
  if (static_cast<int64_t>(points.size()) < kPointsMin || static_cast<int64_t>(points.size()) > CTracking::kPointsMax) {
    raison = "holds " + std::to_string(points.size()) + " points, a curve has 2 to 255";
    return false;
  }
  return true;
}

}  // namespace

// Starts from an empty list, so one object can read several scripts in turn. After a failure the
// list holds the lines accepted so far, still unsorted, so the commands are meant for use only
// when this returns true.
bool ScriptRendu::Analyse(std::istream& texte, const std::filesystem::path& dossier, std::string& erreur) {
  m_dossier = dossier;
  m_commandes.clear();
  std::string ligne;
  // Blank and comment lines are counted too, so the number reported is the one a text editor
  // shows.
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

// Returns true without adding a command when nothing is left after the comment is cut off.
// Otherwise mots[0] is the time, mots[1] the verb and the rest its arguments.
bool ScriptRendu::AnalyseLigne(const std::string& brute, int64_t numero, std::string& raison) {
  std::istringstream flux(brute.substr(0, brute.find('#')));
  std::vector<std::string> mots;
  for (std::string mot; flux >> mot;) mots.push_back(mot);
  if (mots.empty()) return true;

  Commande c;
  c.Ligne = numero;
  const std::optional<double> temps = NumberText::Real(mots[0]);
  if (!temps || *temps < 0.0 || *temps > RenderLimits::kMaxSeconds) {
    raison = "time " + ToolError::quoted(mots[0]) + " is not a number of seconds from 0 to 3600";
    return false;
  }
  c.Temps = *temps;
  if (mots.size() < 2) {
    raison = "missing command after the time";
    return false;
  }
  const std::string& verbe = mots[1];
  // Each branch that leaves this false has also filled raison, which Analyse puts behind the line
  // number.
  bool lue = false;
  if (verbe == "note") {
    c.Genre = Type::kNote;
    // The counts include the time and the verb: "1.5 note on 60 100" is five words, and "2 note
    // off 60" is four.
    const bool on = mots.size() == 5 && mots[2] == "on";
    const bool off = mots.size() == 4 && mots[2] == "off";
    if (!on && !off) raison = kFormeNote;
    // The form is tested first, so mots[3] and mots[4] are read only when they exist. A note off
    // skips the velocity, which stays 0.
    lue = (on || off) && LitEntier(mots[3], "KEY", 0, kToucheMax, c.Touche, raison) &&
          (off || LitEntier(mots[4], "VELOCITY", 0, kVelociteMax, c.Velocite, raison));
    c.Etat = on ? kEtatNoteOn : 0;
  } else if (verbe == "msg") {
    c.Genre = Type::kMessage;
    lue = AnalyseMessage(mots, c, raison);
  } else if (verbe == "connect") {
    c.Genre = Type::kConnexion;
    if (mots.size() != 4) raison = "expected 'connect OUTPUT INPUT'";
    // The word count comes first in the chain, so a short line never reaches mots[2] or mots[3].
    // Both numbers run from 0 to one below the engine's count.
    lue = mots.size() == 4 && LitEntier(mots[2], "OUTPUT", 0, CKorvana::kNbSorties - 1, c.Sortie, raison) &&
          LitEntier(mots[3], "INPUT", 0, CKorvana::kNbEntrees - 1, c.Entree, raison);
  } else if (verbe == "disconnect") {
    c.Genre = Type::kDeconnexion;
    if (mots.size() != 3) raison = "expected 'disconnect INPUT'";
    lue = mots.size() == 3 && LitEntier(mots[2], "INPUT", 0, CKorvana::kNbEntrees - 1, c.Entree, raison);
  } else if (verbe == "curve") {
    c.Genre = Type::kCourbe;
    lue = AnalyseCourbe(mots, c, raison);
  } else {
    raison = "unknown command " + ToolError::quoted(verbe) + " (note, msg, connect, disconnect or curve)";
  }
  if (lue) m_commandes.push_back(std::move(c));
  return lue;
}

bool ScriptRendu::AnalyseMessage(const std::vector<std::string>& mots, Commande& c, std::string& raison) const {
  if (mots.size() < 3) {
    raison = "expected 'msg CODE FIELD=VALUE ...'";
    return false;
  }
  const std::optional<int64_t> code = NumberText::Integer(mots[2]);
  if (!code || std::find(std::begin(kCodesMessage), std::end(kCodesMessage), *code) == std::end(kCodesMessage)) {
    raison = "no message code " + ToolError::quoted(mots[2]) + " (tools/korvana-render/README.md lists them)";
    return false;
  }
  c.Code = *code;
  // A message without any FIELD=VALUE is accepted; it sends the record as earlier messages left
  // it.
  for (size_t i = 3; i < mots.size(); ++i) {
    // The first '=' splits the word. "=5" gives an empty name, which matches no field and is
    // refused.
    const size_t egal = mots[i].find('=');
    if (egal == std::string::npos) {
      raison = "expected FIELD=VALUE, not " + ToolError::quoted(mots[i]);
      return false;
    }
    const Champ* champ = ChampNomme(mots[i].substr(0, egal));
    if (!champ) {
      raison = "no field " + ToolError::quoted(mots[i].substr(0, egal)) + " in the message record";
      return false;
    }
    const std::string texte = mots[i].substr(egal + 1);
    // The index is the distance from the start of kChamps, so AppliqueChamps needs no second
    // search by name.
    ValeurChamp valeur{static_cast<size_t>(champ - std::begin(kChamps))};
    const std::optional<int64_t> entier = NumberText::Integer(texte);
    const std::optional<double> reel = NumberText::Real(texte);
    // The type of the field decides which reading counts, and a float field must also fit the
    // float it will be stored in.
    const bool lue = champ->entier ? entier.has_value() : reel && TientDansUnFloat(*reel);
    if (!lue) {
      raison = std::string(champ->nom) + " takes " + (champ->entier ? "a whole number" : "a number") + ", not " +
               ToolError::quoted(texte);
      return false;
    }
    // Whole numbers keep their own 64-bit slot because a double holds them exactly only up to
    // 2^53.
    if (champ->entier)
      valeur.Entier = *entier;
    else
      valeur.Reel = *reel;
    // A field named twice is stored twice. The values are applied in order, so the last one wins.
    c.Champs.push_back(valeur);
  }
  return true;
}

bool ScriptRendu::AnalyseCourbe(const std::vector<std::string>& mots, Commande& c, std::string& raison) const {
  if (mots.size() != 4) {
    raison = "expected 'curve TRACKER FILE'";
    return false;
  }
  if (!LitEntier(mots[2], "TRACKER", 0, CKorvana::kNbTrackers - 1, c.Tracker, raison)) return false;
  // The path operator drops m_dossier when the script gives an absolute path. The name is a single
  // word of the line, so it cannot contain a blank or a '#'.
  const std::filesystem::path chemin = m_dossier / mots[3];
  if (!LitCourbe(chemin, c.Points, raison)) {
    raison = "curve file " + mots[3] + ": " + raison;
    return false;
  }
  return true;
}

// Takes the last element, which is the latest only because Analyse has sorted the list. A script
// without commands gives 0.
double ScriptRendu::DernierTemps() const { return m_commandes.empty() ? 0.0 : m_commandes.back().Temps; }

// Writes only the fields the command names; the others keep the values the caller's record already
// had.
void ScriptRendu::AppliqueChamps(const Commande& commande, ParamKorvana& message) {
  for (const ValeurChamp& valeur : commande.Champs) {
    const Champ& champ = kChamps[valeur.Champ];
    // The cast stays in range because AnalyseMessage has refused values too large for a float.
    if (champ.flottant)
      message.*champ.flottant = static_cast<float>(valeur.Reel);
    else
      message.*champ.entier = valeur.Entier;
  }
}
