#pragma once
// The message record through which the plug-in drives the engine, and the message codes that
// CKorvana::Parametrage understands. One record is kept per instance and reused for every message:
// the sender fills only the fields the code reads.

#include <cstdint>

struct ParamKorvana {
  ParamKorvana() = default;

  float FreqEch = 0.0f;
  int64_t NbCanaux = 0;
  int64_t Etat = 0;
  int64_t Note = 0;
  int64_t Velocite = 0;
  float Attaque = 0.0f;
  float Decroissance = 0.0f;
  float Relachement = 0.0f;
  float Maintien = 0.0f;
  int64_t NumOscillateur = 0;
  int64_t Gamme = 0;
  float Coefficient = 0.0f;
  float Accord = 0.0f;
  float Frequence = 0.0f;
  int64_t ModeSynchro = 0;
  int64_t NbVoix = 0;
  int64_t ModeVoix = 0;
  int64_t Commutateur1 = 0;
  int64_t Commutateur2 = 0;
  int64_t Commutateur3 = 0;
  float TempsPortamento = 0.0f;
  int64_t ModeFiltre = 0;
  float Filtre1 = 0.0f;
  float Filtre2 = 0.0f;
  float Filtre3 = 0.0f;
  float Filtre4 = 0.0f;
  float PlageBend = 0.0f;
  float Reserve1 = 0.0f;
  float Bend = 0.0f;
  float Molette = 0.0f;
  float Pression = 0.0f;
  int64_t Indice = 0;
  float Valeur = 0.0f;
  int64_t Option = 0;
  float Niveau1 = 0.0f;
  float Niveau2 = 0.0f;
  float Niveau3 = 0.0f;
  float Niveau4 = 0.0f;
  float Niveau5 = 0.0f;
  float TempsGauche = 0.0f;
  float TempsDroit = 0.0f;
  float ValeurDelai1 = 0.0f;
  float ValeurDelai2 = 0.0f;
  float Reserve2 = 0.0f;
  float Reserve3 = 0.0f;
  int64_t Synchro = 0;
  float Tempo = 0.0f;
  int64_t ValeurSynchro = 0;
  int64_t ValeurSynchro2 = 0;
  float Melange = 0.0f;
  float Reserve4 = 0.0f;
  int64_t OptionChorus = 0;
  float Profondeur = 0.0f;
  float Reserve5 = 0.0f;
  float VitesseChorus = 0.0f;
  float Vitesse = 0.0f;
  float Lfo1 = 0.0f;
  float Lfo2 = 0.0f;
  float Lfo3 = 0.0f;
  int64_t NumPas = 0;
  float ValeurPas = 0.0f;
  int64_t Reserve6 = 0;
  int64_t EtatPas = 0;
  int64_t Reserve7 = 0;
};

// Event kind of a note message (`Etat` with kCodeNote): any value but kEtatNoteOn is a note-off;
// the plug-in sends kEtatNoteOff.
constexpr int64_t kEtatNoteOn = 3;
constexpr int64_t kEtatNoteOff = 4;

// Message codes of CKorvana::Parametrage. Codes not listed here do nothing.
enum CodeMessage : int64_t {
  kCodeNote = 0,
  kCodeAdsr = 1,
  kCodeAr = 2,
  kCodeOscillateur = 3,
  kCodeModulationOscillateur = 4,
  kCodeFiltre = 5,
  kCodeNiveauxFiltre = 6,
  kCodeNiveauxFiltre2 = 7,
  kCodeProcesseurs = 9,
  kCodeValeurProcesseur = 16,
  kCodeOptionProcesseur = 17,
  kCodeVca = 18,
  kCodeModeVoix = 19,
  kCodeFreqEch = 20,
  kCodePortamento = 21,
  kCodePlageBend = 22,
  kCodeBend = 23,
  kCodeMolette = 24,
  kCodePression = 25,
  kCodeBruit = 32,
  kCodeDelai = 33,
  kCodeChorus = 34,
  kCodeLfo = 35,
  kCodePasSequenceur = 36,
  kCodeSequenceur = 37,
  kCodeMarcheSequenceur = 38,
  kCodeSequenceur39 = 39,
  kCodeSequenceur40 = 40,
  kCodeEtatPasSequenceur = 41,
  kCodeNbVoix = 48,
  kCodeTonReference = 49,
  kCodePedale = 50,
  kCodeSuiveur = 51,
  kCodeEchantillonneur = 52,
  kCodeModulateurAnneau = 53,
  kCodeVariationAnalogique = 54,
  kCodeDerive = 55,
  kCodeAccordGeneral = 56,
  kCodeMixeur = 57,
  kCodePorteOuverte = 64,
  kCodePorteFermee = 65,
  kCodeSuiveurCourbe = 66,
  kCodeLissageProcesseur = 67,
  kCodeVibrato = 68,
  kCodeGainEntree = 69,
  kCodeReverberation = 70,
  kCodeInterrupteurPortamento = 71,
};

// Every code above, for callers that check a code before they send it.
inline constexpr CodeMessage kCodesMessage[] = {
    kCodeNote, kCodeAdsr, kCodeAr, kCodeOscillateur, kCodeModulationOscillateur, kCodeFiltre,
    kCodeNiveauxFiltre, kCodeNiveauxFiltre2, kCodeProcesseurs, kCodeValeurProcesseur,
    kCodeOptionProcesseur, kCodeVca, kCodeModeVoix, kCodeFreqEch, kCodePortamento, kCodePlageBend,
    kCodeBend, kCodeMolette, kCodePression, kCodeBruit, kCodeDelai, kCodeChorus, kCodeLfo,
    kCodePasSequenceur, kCodeSequenceur, kCodeMarcheSequenceur, kCodeSequenceur39,
    kCodeSequenceur40, kCodeEtatPasSequenceur, kCodeNbVoix, kCodeTonReference, kCodePedale,
    kCodeSuiveur, kCodeEchantillonneur, kCodeModulateurAnneau, kCodeVariationAnalogique,
    kCodeDerive, kCodeAccordGeneral, kCodeMixeur, kCodePorteOuverte, kCodePorteFermee,
    kCodeSuiveurCourbe, kCodeLissageProcesseur, kCodeVibrato, kCodeGainEntree, kCodeReverberation,
    kCodeInterrupteurPortamento,
};
