#pragma once
// The render script: one timed command per line, `#` starts a comment.
//   TIME note on KEY VELOCITY      TIME note off KEY
//   TIME msg CODE FIELD=VALUE ...  (fields of the engine message record, by name)
//   TIME connect OUTPUT INPUT      TIME disconnect INPUT
// TIME is in seconds. Commands run in time order; commands of the same time in script order.

#include <cstdint>
#include <istream>
#include <string>
#include <utility>
#include <vector>

#include "engine/ParamKorvana.h"

class ScriptRendu {
 public:
  enum class Type { kNote, kMessage, kConnexion, kDeconnexion };

  struct Commande {
    double Temps = 0.0;
    Type Genre = Type::kNote;
    int64_t Ligne = 0;
    int64_t Code = 0;                                // kMessage
    std::vector<std::pair<size_t, double>> Champs;   // kMessage: field index, value
    int64_t Etat = 0, Touche = 0, Velocite = 0;      // kNote
    int64_t Sortie = 0, Entree = 0;                  // kConnexion, kDeconnexion
  };

  // False with "line N: reason" in `erreur` at the first line that cannot be read.
  bool Analyse(std::istream& texte, std::string& erreur);
  const std::vector<Commande>& Commandes() const { return m_commandes; }
  double DernierTemps() const;

  // Writes a message's fields into the record the tool keeps for every message.
  static void AppliqueChamps(const Commande& commande, ParamKorvana& message);

 private:
  bool AnalyseLigne(const std::string& ligne, int64_t numero, std::string& raison);

  std::vector<Commande> m_commandes;
};
