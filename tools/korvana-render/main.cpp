// korvana-render SCRIPT -o OUT.wav [--rate R] [--seconds S] [--input IN.wav] [--host-block N]
// Plays the script through the engine the way a host drives the plug-in: host blocks of N
// frames, the input handed over in pieces the engine can hold, the output pulled in pieces that
// end where the next command is due.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/CKorvana.h"
#include "tools/common/InputFile.h"
#include "tools/common/NumberText.h"
#include "tools/common/RenderLimits.h"
#include "tools/common/ToolError.h"
#include "tools/common/WavFile.h"
#include "tools/korvana-render/ScriptRendu.h"

namespace {

constexpr double kQueueSecondes = 2.0;  // rendered after the last command when --seconds is absent
constexpr int64_t kBlocHoteParDefaut = 512;
constexpr int64_t kBlocHoteMax = 1 << 20;
constexpr int64_t kFrequenceParDefaut = 44100;
constexpr int64_t kCanaux = 2;

const char* const kUsage =
    "usage: korvana-render SCRIPT -o OUT.wav [--rate R] [--seconds S] [--input IN.wav] [--host-block N]\n"
    "Plays a timed script of notes, engine messages, cables and tracker curves through the engine\n"
    "and writes the stereo result as a 32-bit float WAV file.\n"
    "  SCRIPT          one command per line, TIME first (tools/korvana-render/README.md):\n"
    "                    TIME note on KEY VELOCITY | TIME note off KEY\n"
    "                    TIME msg CODE FIELD=VALUE ... | TIME connect OUTPUT INPUT\n"
    "                    TIME disconnect INPUT | TIME curve TRACKER FILE\n"
    "  -o OUT.wav      the file written\n"
    "  --rate R        sample rate in Hz, a whole number from 8000 to 1536000 (default 44100)\n"
    "  --seconds S     length, above 0 and at most 3600; without it the render ends 2 s after the\n"
    "                  last command (and at 3600 s at the latest)\n"
    "  --input IN.wav  the host's input (its first channel)\n"
    "  --host-block N  frames per host block, 1 to 1048576 (default 512)\n"
    "exit status: 0 done, 1 failed (the message says what to do; a file named that this user may not\n"
    "read too), 2 wrong usage, a file named that is missing or of the wrong kind, or a bad script line\n";

// An empty secondes means that the length is worked out from the script's last command.
struct Options {
  std::string script, sortie, entree;
  int64_t frequence = kFrequenceParDefaut;
  std::optional<double> secondes;
  int64_t blocHote = kBlocHoteParDefaut;
};

// Builds the error without throwing it; the callers write the throw themselves.
ToolError Usage(const std::string& raison) { return ToolError::Usage(raison + " (see korvana-render --help)"); }

int64_t Entier(const std::string& option, const std::string& texte, int64_t bas, int64_t haut) {
  const std::optional<int64_t> valeur = NumberText::Integer(texte);
  if (!valeur || *valeur < bas || *valeur > haut) {
    throw Usage(option + ": " + ToolError::quoted(texte) + " is not a whole number from " + std::to_string(bas) +
                " to " + std::to_string(haut));
  }
  return *valeur;
}

// Accepts the script and the options in any order. Throws at the first bad argument, and checks
// for the two required ones only after all have been read.
Options LitOptions(const std::vector<std::string>& arguments) {
  Options o;
  std::set<std::string> vues;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    if (!a.starts_with("-")) {
      if (!o.script.empty()) throw Usage("more than one script: " + ToolError::quoted(a));
      o.script = a;
      continue;
    }
    if (a != "-o" && a != "--rate" && a != "--seconds" && a != "--input" && a != "--host-block") {
      throw Usage("unknown option " + ToolError::quoted(a));
    }
    if (i + 1 >= arguments.size()) throw Usage(a + " needs a value");
    // insert reports false for a name already in the set, so a second --rate is an error rather
    // than a silent override.
    if (!vues.insert(a).second) throw Usage(a + " is given twice");
    // The value is taken whatever it looks like, so a file name that begins with '-' works after
    // -o or --input.
    const std::string& valeur = arguments[++i];
    if (a == "-o") {
      o.sortie = valeur;
    } else if (a == "--input") {
      o.entree = valeur;
    } else if (a == "--rate") {
      o.frequence = Entier(a, valeur, RenderLimits::kMinRate, RenderLimits::kMaxRate);
    } else if (a == "--host-block") {
      o.blocHote = Entier(a, valeur, 1, kBlocHoteMax);
    } else {
      const std::optional<double> secondes = NumberText::Real(valeur);
      if (!secondes || *secondes <= 0.0 || *secondes > RenderLimits::kMaxSeconds) {
        throw Usage(a + ": " + ToolError::quoted(valeur) + " is not a number of seconds above 0 and at most 3600");
      }
      o.secondes = secondes;
    }
  }
  if (o.script.empty()) throw Usage("missing SCRIPT");
  if (o.sortie.empty()) throw Usage("missing -o OUT.wav");
  return o;
}

// Plays one script through an engine of its own. It keeps a reference to the script, which must
// outlive it, and m_suivante only moves forward, so each object serves for a single render.
class Lecteur {
 public:
  // The engine already exists here, since member initialisers run before this body. The channel
  // count is in the record before Init receives it; the rate goes in afterwards and is passed to
  // ReserveFreqEch before the message that announces it.
  Lecteur(const ScriptRendu& script, double fs) : m_script(script), m_fs(fs) {
    m_message.NbCanaux = kCanaux;
    m_moteur->Init(&m_message);
    m_message.FreqEch = static_cast<float>(fs);
    m_moteur->ReserveFreqEch(m_message.FreqEch);
    m_moteur->Parametrage(&m_message, kCodeFreqEch);
  }

  // Fills both outputs, which must have the same size, as that size sets the length. With 1200
  // frames and blocks of 512, the blocks are 512, 512 and 176 frames. A command whose frame is at
  // or beyond the end is not run.
  void Rend(const std::vector<float>& entree, int64_t blocHote, std::vector<float>& gauche, std::vector<float>& droite) {
    const int64_t total = static_cast<int64_t>(gauche.size());
    std::vector<float> morceauEntree(static_cast<size_t>(CKorvana::kMorceauEntreeMax));
    for (int64_t debut = 0; debut < total; debut += blocHote) {
      const int64_t n = std::min(blocHote, total - debut);
      // A host block larger than one input piece is split, so morceauEntree never has to hold more
      // than kMorceauEntreeMax frames.
      for (int64_t morceau = 0; morceau < n; morceau += CKorvana::kMorceauEntreeMax) {
        const int64_t position = debut + morceau;
        const int64_t m = std::min(CKorvana::kMorceauEntreeMax, n - morceau);
        for (int64_t i = 0; i < m; ++i) {
          const size_t k = static_cast<size_t>(position + i);
          // Input shorter than the render is continued with silence, and a run without --input is
          // silent throughout.
          morceauEntree[static_cast<size_t>(i)] = k < entree.size() ? entree[k] : 0.0f;
        }
        // Each piece of input goes in before the same span of output is pulled.
        m_moteur->EntreeEchantillons(morceauEntree.data(), m);
        Tire(position, m, gauche, droite);
      }
    }
  }

 private:
  // Rounds to the nearest frame: 0.5 s at 44100 Hz is frame 22050. Times closer together than a
  // frame can fall on the same one, and their commands then run in list order.
  int64_t Trame(const ScriptRendu::Commande& c) const { return static_cast<int64_t>(std::llround(c.Temps * m_fs)); }

  // Pulls nombre frames starting at position, cutting the request wherever a command falls due.
  // For frames 0 to 511 with a command at frame 100, it asks for 100 frames, runs the command,
  // then asks for 412.
  void Tire(int64_t position, int64_t nombre, std::vector<float>& gauche, std::vector<float>& droite) {
    const auto& commandes = m_script.Commandes();
    int64_t fait = 0;
    while (fait < nombre) {
      const int64_t ici = position + fait;
      while (m_suivante < commandes.size() && Trame(commandes[m_suivante]) <= ici) Execute(commandes[m_suivante++]);
      int64_t demande = nombre - fait;
      // Everything due at or before ici has just been run, so the next command lies at least one
      // frame ahead and the request stays above zero.
      if (m_suivante < commandes.size()) demande = std::min(demande, Trame(commandes[m_suivante]) - ici);
      int64_t encore = 0;
      m_moteur->SortieEchantillons(gauche.data() + ici, droite.data() + ici, &demande, &encore);
      // demande is passed by address and read again after the call, so if the engine lowers it,
      // the loop asks for the remainder.
      fait += demande;
    }
  }

  void Execute(const ScriptRendu::Commande& c) {
    switch (c.Genre) {
      case ScriptRendu::Type::kNote: {
        // A note gets a fresh record, so its key and velocity do not end up in m_message and reach
        // later messages.
        ParamKorvana note;
        note.Etat = c.Etat;
        note.Note = c.Touche;
        note.Velocite = c.Velocite;
        m_moteur->Parametrage(&note, kCodeNote);
        break;
      }
      case ScriptRendu::Type::kMessage:
        // Fields add up in m_message over the whole render: a value set by one message is still
        // there for the next, whatever its code.
        ScriptRendu::AppliqueChamps(c, m_message);
        m_moteur->Parametrage(&m_message, c.Code);
        break;
      case ScriptRendu::Type::kConnexion: m_moteur->ValideConnection(c.Sortie, c.Entree); break;
      case ScriptRendu::Type::kDeconnexion: m_moteur->LibereConnectionEntree(c.Entree); break;
      case ScriptRendu::Type::kCourbe:
        m_moteur->SetCourbeTracking(c.Tracker, c.Points.data(), static_cast<int64_t>(c.Points.size()));
        break;
    }
  }

  const ScriptRendu& m_script;
  double m_fs;
  std::unique_ptr<CKorvana> m_moteur = std::make_unique<CKorvana>();
  ParamKorvana m_message{};
  // Index of the first command not yet run; it relies on the script being sorted by time.
  size_t m_suivante = 0;
};

// Reads the script, its curves and the input before rendering, so a mistake in them ends the run
// before the output file is written.
int Execute(const std::vector<std::string>& arguments) {
  if (WantsHelp(arguments)) {
    std::fputs(kUsage, stdout);
    return kToolDone;
  }
  const Options o = LitOptions(arguments);

  std::string texte;
  std::string erreur;
  if (!InputFile::Read(o.script, texte, erreur)) throw ToolError::Usage(o.script + ": " + erreur);
  std::istringstream lignes(texte);
  ScriptRendu script;
  // Relative curve files are looked up in the script's own folder, not in the current one.
  if (!script.Analyse(lignes, std::filesystem::path(o.script).parent_path(), erreur)) {
    // erreur already begins with "line N:", so a space is enough to join it to the file name.
    throw ToolError::Usage(o.script + " " + erreur);
  }

  std::vector<float> entree;
  if (!o.entree.empty()) {
    WavFile wav;
    if (!wav.Lit(o.entree, erreur)) throw ToolError::Usage("--input " + o.entree + ": " + erreur);
    entree = wav.Canal(0);
  }

  // Without --seconds, a last command at 4.5 s gives 6.5 s, one at 3599 s is cut to the longest
  // render, and an empty script gives 2 s.
  const double secondes =
      o.secondes.value_or(std::min(script.DernierTemps() + kQueueSecondes, RenderLimits::kMaxSeconds));
  const auto trames = static_cast<int64_t>(std::llround(secondes * static_cast<double>(o.frequence)));
  // Checked before the buffers are allocated, so an oversized request ends in a message about the
  // length.
  if (!WavFile::Tient(trames, kCanaux)) {
    throw Usage(NumberText::Show(secondes) + " s at " + std::to_string(o.frequence) +
                " Hz is more than a WAV file holds; give fewer --seconds or a lower --rate");
  }
  std::vector<float> gauche(static_cast<size_t>(trames)), droite(static_cast<size_t>(trames));
  Lecteur(script, static_cast<double>(o.frequence)).Rend(entree, o.blocHote, gauche, droite);

  WavFile sortie;
  sortie.Frequence = o.frequence;
  sortie.Canaux = kCanaux;
  // The channels are interleaved: frame 0 takes samples 0 and 1, frame 1 takes samples 2 and 3.
  sortie.Echantillons.resize(static_cast<size_t>(kCanaux * trames));
  for (size_t i = 0; i < gauche.size(); ++i) {
    sortie.Echantillons[2 * i] = gauche[i];
    sortie.Echantillons[2 * i + 1] = droite[i];
  }
  if (!sortie.Ecrit(o.sortie, erreur)) throw ToolError::Failure(o.sortie + ": " + erreur);
  return kToolDone;
}

}  // namespace

int main(int argc, char** argv) {
  // Skips argv[0], so the arguments start with the first word the user typed. The work runs inside
  // the lambda so that a ToolError thrown anywhere below passes through RunTool.
  return RunTool("korvana-render", [&] { return Execute(std::vector<std::string>(argv + 1, argv + argc)); });
}
