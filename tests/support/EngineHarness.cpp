/*
 * Plays the host's part around one engine. Notes and the sample rate travel through the single
 * reused message record, while audio is pulled either as one engine block (Bloc) or as host blocks
 * cut into pieces (Rend, through RendMorceau).
 */
#include "EngineHarness.h"

#include <algorithm>

EngineHarness::EngineHarness(float fs, int64_t nbCanaux) : m_moteur(std::make_unique<CKorvana>()), m_fs(fs) {
  // The channel count is set before Init, which receives the record; the rate is reserved in the
  // engine before the message that announces it.
  m_message.NbCanaux = nbCanaux;
  m_moteur->Init(&m_message);
  m_message.FreqEch = fs;
  m_moteur->ReserveFreqEch(fs);
  Envoie(kCodeFreqEch);
}

void EngineHarness::NoteOn(int64_t touche, int64_t velocite) {
  m_message.Etat = kEtatNoteOn;
  m_message.Note = touche;
  m_message.Velocite = velocite;
  Envoie(kCodeNote);
}

void EngineHarness::NoteOff(int64_t touche) {
  m_message.Etat = 0;
  m_message.Note = touche;
  m_message.Velocite = 0;
  Envoie(kCodeNote);
}

void EngineHarness::ToutRelacher() { NoteOff(-1); }

EngineHarness::Stereo EngineHarness::Bloc() {
  Stereo s{std::vector<float>(CKorvana::kTailleBloc), std::vector<float>(CKorvana::kTailleBloc)};
  m_moteur->Synthese(s.gauche.data(), s.droite.data());
  return s;
}

EngineHarness::Stereo EngineHarness::Rend(int64_t nombre, int64_t blocHote, const std::vector<float>& entree) {
  Stereo s{std::vector<float>(static_cast<size_t>(nombre)), std::vector<float>(static_cast<size_t>(nombre))};
  // A block size of zero or less would keep `debut` from ever reaching `nombre`. With 600 frames
  // and blocks of 256, the loop renders 256, 256 and 88.
  blocHote = std::max<int64_t>(blocHote, 1);
  for (int64_t debut = 0; debut < nombre; debut += blocHote) {
    const int64_t n = std::min(blocHote, nombre - debut);
    // A host block bigger than the engine's input FIFO goes in pieces, each piece's output pulled
    // before the next piece is handed over.
    for (int64_t morceau = 0; morceau < n; morceau += CKorvana::kMorceauEntreeMax) {
      const int64_t m = std::min(CKorvana::kMorceauEntreeMax, n - morceau);
      const int64_t position = debut + morceau;
      RendMorceau(entree.empty() ? nullptr : entree.data() + position, s.gauche.data() + position,
                  s.droite.data() + position, m);
    }
  }
  return s;
}

void EngineHarness::RendMorceau(const float* entree, float* gauche, float* droite, int64_t nombre) {
  m_moteur->EntreeEchantillons(entree, nombre);
  int64_t fait = 0;
  while (fait < nombre) {
    int64_t demande = nombre - fait;
    int64_t encore = 0;
    // `demande` goes in as the frames still wanted and comes back as the frames delivered, which
    // may be fewer, hence the loop. If none come, the loop stops and the rest of the output keeps
    // the zeros Rend filled it with.
    m_moteur->SortieEchantillons(gauche + fait, droite + fait, &demande, &encore);
    if (demande <= 0) break;
    fait += demande;
  }
}
