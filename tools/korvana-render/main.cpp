// korvana-render SCRIPT -o OUT.wav [--rate R] [--seconds S] [--input IN.wav] [--host-block N]
// Plays the script through the engine the way a host drives the plug-in: host blocks of N
// frames, the input handed over in pieces the engine can hold, the output pulled in pieces that
// end where the next command is due.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/CKorvana.h"
#include "tools/common/WavFile.h"
#include "tools/korvana-render/ScriptRendu.h"

namespace {

constexpr int kSortieErreurFichier = 1;
constexpr int kSortieErreurUsage = 2;
constexpr double kQueueSecondes = 2.0;  // rendered after the last command when --seconds is absent
constexpr int64_t kBlocHoteParDefaut = 512;
constexpr double kSecondesMax = 3600.0;
constexpr int64_t kBlocHoteMax = 1 << 20;

struct Options {
  std::string script, sortie, entree;
  double frequence = 44100.0;
  double secondes = -1.0;
  int64_t blocHote = kBlocHoteParDefaut;
};

int Usage(const std::string& raison) {
  std::fprintf(stderr, "korvana-render: %s\nusage: korvana-render SCRIPT -o OUT.wav [--rate R] [--seconds S] "
                       "[--input IN.wav] [--host-block N]\n", raison.c_str());
  return kSortieErreurUsage;
}

bool LitOptions(int argc, char** argv, Options& o, std::string& raison) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool avecValeur = a == "-o" || a == "--rate" || a == "--seconds" || a == "--input" || a == "--host-block";
    if (avecValeur && i + 1 >= argc) {
      raison = "missing value after " + a;
      return false;
    }
    try {
      if (a == "-o") o.sortie = argv[++i];
      else if (a == "--input") o.entree = argv[++i];
      else if (a == "--rate") o.frequence = std::stod(argv[++i]);
      else if (a == "--seconds") o.secondes = std::stod(argv[++i]);
      else if (a == "--host-block") o.blocHote = std::stoll(argv[++i]);
      else if (!a.empty() && a[0] == '-') {
        raison = "unknown option " + a;
        return false;
      } else if (o.script.empty()) o.script = a;
      else {
        raison = "more than one script";
        return false;
      }
    } catch (const std::exception&) {
      raison = "bad value for " + a;
      return false;
    }
  }
  if (o.script.empty() || o.sortie.empty()) raison = "a script and -o OUT.wav are needed";
  else if (!(o.frequence >= 1000.0 && o.frequence <= 384000.0)) raison = "--rate must be 1000..384000";
  else if (o.secondes > kSecondesMax) raison = "--seconds is at most 3600";
  else if (o.blocHote < 1 || o.blocHote > kBlocHoteMax) raison = "--host-block must be 1..1048576";
  return raison.empty();
}

class Lecteur {
 public:
  Lecteur(const ScriptRendu& script, double fs) : m_script(script), m_fs(fs) {
    m_moteur->Init(&m_message);
    m_message.FreqEch = static_cast<float>(fs);
    m_moteur->Parametrage(&m_message, kCodeFreqEch);
  }

  void Rend(const std::vector<float>& entree, int64_t blocHote, std::vector<float>& gauche, std::vector<float>& droite) {
    const int64_t total = static_cast<int64_t>(gauche.size());
    std::vector<float> morceauEntree(static_cast<size_t>(CKorvana::kMorceauEntreeMax));
    for (int64_t debut = 0; debut < total; debut += blocHote) {
      const int64_t n = std::min(blocHote, total - debut);
      for (int64_t morceau = 0; morceau < n; morceau += CKorvana::kMorceauEntreeMax) {
        const int64_t position = debut + morceau;
        const int64_t m = std::min(CKorvana::kMorceauEntreeMax, n - morceau);
        for (int64_t i = 0; i < m; ++i) {
          const size_t k = static_cast<size_t>(position + i);
          morceauEntree[static_cast<size_t>(i)] = k < entree.size() ? entree[k] : 0.0f;
        }
        m_moteur->EntreeEchantillons(morceauEntree.data(), m);
        Tire(position, m, gauche, droite);
      }
    }
  }

 private:
  int64_t Trame(const ScriptRendu::Commande& c) const { return static_cast<int64_t>(std::llround(c.Temps * m_fs)); }

  void Tire(int64_t position, int64_t nombre, std::vector<float>& gauche, std::vector<float>& droite) {
    const auto& commandes = m_script.Commandes();
    int64_t fait = 0;
    while (fait < nombre) {
      const int64_t ici = position + fait;
      while (m_suivante < commandes.size() && Trame(commandes[m_suivante]) <= ici) Execute(commandes[m_suivante++]);
      int64_t demande = nombre - fait;
      if (m_suivante < commandes.size()) demande = std::min(demande, Trame(commandes[m_suivante]) - ici);
      int64_t encore = 0;
      m_moteur->SortieEchantillons(gauche.data() + ici, droite.data() + ici, &demande, &encore);
      fait += demande;
    }
  }

  void Execute(const ScriptRendu::Commande& c) {
    switch (c.Genre) {
      case ScriptRendu::Type::kNote: {
        ParamKorvana note;
        note.Etat = c.Etat;
        note.Note = c.Touche;
        note.Velocite = c.Velocite;
        m_moteur->Parametrage(&note, kCodeNote);
        break;
      }
      case ScriptRendu::Type::kMessage:
        ScriptRendu::AppliqueChamps(c, m_message);
        m_moteur->Parametrage(&m_message, c.Code);
        break;
      case ScriptRendu::Type::kConnexion: m_moteur->ValideConnection(c.Sortie, c.Entree); break;
      case ScriptRendu::Type::kDeconnexion: m_moteur->LibereConnectionEntree(c.Entree); break;
    }
  }

  const ScriptRendu& m_script;
  double m_fs;
  std::unique_ptr<CKorvana> m_moteur = std::make_unique<CKorvana>();
  ParamKorvana m_message{};
  size_t m_suivante = 0;
};

}  // namespace

int main(int argc, char** argv) {
  Options o;
  std::string raison;
  if (!LitOptions(argc, argv, o, raison)) return Usage(raison);

  std::ifstream texte(o.script);
  if (!texte) {
    std::fprintf(stderr, "korvana-render: cannot open %s\n", o.script.c_str());
    return kSortieErreurFichier;
  }
  ScriptRendu script;
  std::string erreur;
  if (!script.Analyse(texte, erreur)) {
    std::fprintf(stderr, "korvana-render: %s: %s\n", o.script.c_str(), erreur.c_str());
    return kSortieErreurUsage;
  }

  std::vector<float> entree;
  if (!o.entree.empty()) {
    WavFile wav;
    if (!wav.Lit(o.entree, erreur)) {
      std::fprintf(stderr, "korvana-render: %s\n", erreur.c_str());
      return kSortieErreurFichier;
    }
    entree = wav.Canal(0);
  }

  const double secondes = o.secondes >= 0.0 ? o.secondes : script.DernierTemps() + kQueueSecondes;
  const auto trames = static_cast<size_t>(std::llround(secondes * o.frequence));
  std::vector<float> gauche(trames), droite(trames);
  Lecteur(script, o.frequence).Rend(entree, o.blocHote, gauche, droite);

  WavFile sortie;
  sortie.Frequence = static_cast<int64_t>(std::llround(o.frequence));
  sortie.Canaux = 2;
  sortie.Echantillons.resize(2 * trames);
  for (size_t i = 0; i < trames; ++i) {
    sortie.Echantillons[2 * i] = gauche[i];
    sortie.Echantillons[2 * i + 1] = droite[i];
  }
  if (!sortie.Ecrit(o.sortie, erreur)) {
    std::fprintf(stderr, "korvana-render: %s\n", erreur.c_str());
    return kSortieErreurFichier;
  }
  return 0;
}
