#pragma once
// The render script: one timed command per line, `#` starts a comment.
//   TIME note on KEY VELOCITY      TIME note off KEY
//   TIME msg CODE FIELD=VALUE ...  (fields of the engine message record, by name)
//   TIME connect OUTPUT INPUT      TIME disconnect INPUT
//   TIME curve TRACKER FILE        (2 to 255 numbers; a relative FILE is found beside the script)
// TIME is in seconds, from 0 to the longest render. Commands run in time order; commands of the
// same time in script order. tools/korvana-render/README.md documents the ids and codes.

#include <cstdint>
#include <filesystem>
#include <istream>
#include <string>
#include <vector>

#include "engine/ParamKorvana.h"

class ScriptRendu {
 public:
  enum class Type { kNote, kMessage, kConnexion, kDeconnexion, kCourbe };

  // One FIELD=VALUE of a message: the field's index in the record's table and its value, whole
  // for an integer field.
  struct ValeurChamp {
    size_t Champ = 0;
    double Reel = 0.0;
    int64_t Entier = 0;
  };

  struct Commande {
    double Temps = 0.0;
    Type Genre = Type::kNote;
    int64_t Ligne = 0;
    int64_t Code = 0;                                // kMessage
    std::vector<ValeurChamp> Champs;                 // kMessage
    int64_t Etat = 0, Touche = 0, Velocite = 0;      // kNote
    int64_t Sortie = 0, Entree = 0;                  // kConnexion, kDeconnexion
    int64_t Tracker = 0;                             // kCourbe
    std::vector<float> Points;                       // kCourbe
  };

  // False with "line N: reason" in `erreur` at the first line that cannot be read. Curve files
  // named by a relative path are read from `dossier`.
  bool Analyse(std::istream& texte, const std::filesystem::path& dossier, std::string& erreur);
  const std::vector<Commande>& Commandes() const { return m_commandes; }
  double DernierTemps() const;

  // Writes a message's fields into the record the tool keeps for every message.
  static void AppliqueChamps(const Commande& commande, ParamKorvana& message);

 private:
  bool AnalyseLigne(const std::string& ligne, int64_t numero, std::string& raison);
  bool AnalyseMessage(const std::vector<std::string>& mots, Commande& c, std::string& raison) const;
  bool AnalyseCourbe(const std::vector<std::string>& mots, Commande& c, std::string& raison) const;

  std::filesystem::path m_dossier;
  std::vector<Commande> m_commandes;
};
