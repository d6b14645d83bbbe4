#pragma once
// Drives one engine the way a host does: messages, notes and cables straight into the engine,
// host-sized blocks of input and output (input handed over in pieces the engine's FIFO can hold).

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/CKorvana.h"
#include "engine/ParamKorvana.h"

class EngineHarness {
 public:
  struct Stereo {
    std::vector<float> gauche;
    std::vector<float> droite;
  };

  // Init, then the sample-rate message, as the plug-in does.
  explicit EngineHarness(float fs = 44100.0f, int64_t nbCanaux = 2);

  CKorvana& Moteur() { return *m_moteur; }
  // The message record reused for every message, as the plug-in keeps one.
  ParamKorvana& Message() { return m_message; }
  void Envoie(int64_t code) { m_moteur->Parametrage(&m_message, code); }

  void NoteOn(int64_t touche, int64_t velocite = 100);
  void NoteOff(int64_t touche);
  void ToutRelacher();
  void Connecte(int64_t sortie, int64_t entree) { m_moteur->ValideConnection(sortie, entree); }
  void Deconnecte(int64_t entree) { m_moteur->LibereConnectionEntree(entree); }

  // One engine block straight from Synthese.
  Stereo Bloc();
  // `nombre` frames pulled in host blocks of `blocHote` frames; `entree` (or silence when empty)
  // is the host's first input channel, of at least `nombre` frames when given.
  Stereo Rend(int64_t nombre, int64_t blocHote = 256, const std::vector<float>& entree = {});
  Stereo RendSecondes(double secondes, int64_t blocHote = 256) {
    return Rend(static_cast<int64_t>(secondes * m_fs), blocHote);
  }
  float FreqEch() const { return m_fs; }

 private:
  void RendMorceau(const float* entree, float* gauche, float* droite, int64_t nombre);

  std::unique_ptr<CKorvana> m_moteur;
  ParamKorvana m_message;
  float m_fs;
};

// Voice-patch helpers: the patch ids the tests use by name.
namespace IdsPatch {
constexpr int64_t kSinusOsc1 = 0, kScieOsc1 = 1, kTriangleOsc1 = 2, kCarreOsc1 = 3, kSynchroOsc1 = 4;
constexpr int64_t kScieOsc2 = 6, kSynchroOsc2 = 9, kScieOsc3 = 11;
constexpr int64_t kSortieFiltre = 15, kSortieAdsr = 16, kSortieAr = 17, kSortieVca = 18;
constexpr int64_t kSortieMixerGauche = 19, kSortieDroite = 21, kSortieGauche = 22, kSortieExterne = 24;
constexpr int64_t kSortieBruit = 27;
constexpr int64_t kLigneASequenceur = 52;
constexpr int64_t kClavier1 = 54, kClavier4 = 55, kTrigger = 56, kGate = 57, kVelocite = 58;
constexpr int64_t kPression = 59, kMolette = 60, kBend = 61, kPedale = 62;

constexpr int64_t kFm1Osc1 = 0, kSynchroEntreeOsc1 = 5, kSynchroEntreeOsc2 = 11;
constexpr int64_t kAudio1Filtre = 18, kAudio2Filtre = 19, kAudio3Filtre = 20, kFm1Filtre = 23;
constexpr int64_t kGateAdsr = 26, kGateAr = 27, kAudio1Vca = 28, kAmLinVca = 30, kAmExpVca = 31;
constexpr int64_t kPanMixer = 32, kAudio1Mixer = 33, kAudio2Mixer = 34, kGaucheMixer = 35, kDroiteMixer = 36;
constexpr int64_t kVibrato = 37, kAudioReverb = 38, kAudioEchantillonneur = 42, kHorlogeRepetition = 69;
constexpr int64_t kPortamento = 75, kVerrou = 76;
}  // namespace IdsPatch
