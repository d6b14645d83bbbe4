/*
 * Wraps one oscillator so that a test can set up voices and collect samples in a few calls. The
 * setters write fields of the shared record `p`, then call Parametrage with the code of the
 * message to apply; fields that a call does not write keep their earlier values. To hear a voice,
 * a test calls Joue, takes an output from Branche and passes it to Rend.
 */
#pragma once
// One oscillator with its parameter record, driven voice by voice, without drift unless a test
// sets it.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/COscillateur.h"

struct BancOscillateur {
  explicit BancOscillateur(float frequenceEch = 44100.0f, int64_t nbVoix = 4, int64_t graine = 1) : fs(frequenceEch) {
    // The voice count goes into `p` first because Init is given the record. A failed Init is
    // reported by EXPECT_EQ without ending the constructor.
    p.NbVoix = nbVoix;
    EXPECT_EQ(osc.Init(&p, 0, frequenceEch, graine), 0);
    SansDerive();
  }

  void SansDerive() {
    p.LissageDerive = 0.0f;
    p.Derive = 0.0f;
    osc.Parametrage(&p, COscillateur::kCodeDerive);
  }
  void Note(int64_t voix, float frequence, float largeur = 0.5f, int64_t synchro = 0) {
    p.NumVoix = voix;
    p.Frequence = frequence;
    p.LargeurImpulsion = largeur;
    p.ModeSynchro = synchro;
    p.SortiesLentes = 0;
    osc.Parametrage(&p, COscillateur::kCodeNote);
  }
  void Etat(int64_t voix, int64_t etat) {
    p.NumVoix = voix;
    p.EtatVoix = etat;
    osc.Parametrage(&p, COscillateur::kCodeEtatVoix);
  }
  void BasseFrequence(bool oui) {
    p.BasseFrequence = oui ? 1 : 0;
    osc.Parametrage(&p, COscillateur::kCodeBasseFrequence);
  }
  void Profondeurs(float fm1, float fm2, float fm3, float fm4, float pwm) {
    p.Profondeur1 = fm1;
    p.Profondeur2 = fm2;
    p.Profondeur3 = fm3;
    p.Profondeur4 = fm4;
    osc.Parametrage(&p, COscillateur::kCodeProfondeursFm);
    // Profondeur1 serves both messages, so the FM message must go out before the PWM depth
    // overwrites it.
    p.Profondeur1 = pwm;
    osc.Parametrage(&p, COscillateur::kCodeProfondeurPwm);
  }
  void Joue(int64_t voix, float frequence, float largeur = 0.5f) {
    Note(voix, frequence, largeur);
    Etat(voix, Moteur::kVoixActive);
  }
  // Every waveform output of a voice: saw, square, triangle, sine.
  std::vector<const BufferAudio*> Branche(int64_t voix) {
    std::vector<const BufferAudio*> r;
    for (int64_t type : {COscillateur::kSortieScie, COscillateur::kSortieCarre, COscillateur::kSortieTriangle,
                         COscillateur::kSortieSinus})
      r.push_back(osc.GetAdrOutput(type, voix));
    return r;
  }
  // Renders `blocs` blocks and returns what `sortie` wrote.
  std::vector<float> Rend(const BufferAudio* sortie, int64_t blocs) {
    std::vector<float> r;
    r.reserve(static_cast<size_t>(blocs * Moteur::kTailleBloc));
    for (int64_t b = 0; b < blocs; ++b) {
      osc.Synthese();
      r.insert(r.end(), sortie->Donnees, sortie->Donnees + Moteur::kTailleBloc);
    }
    return r;
  }
  // Truncates, then adds one, so the blocks cover `secondes` in full: a length worth 10.3 blocks
  // gives 11, and exactly 10 gives 11 too.
  int64_t BlocsPour(double secondes) const { return static_cast<int64_t>(secondes * fs / Moteur::kTailleBloc) + 1; }

  float fs;
  ParamOscillateur p;
  COscillateur osc;
};
