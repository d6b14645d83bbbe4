// Any value in any field of any message: the engine neither hangs nor reads outside its memory,
// and goes on rendering. Each message arrives with every field set to the same hostile value,
// one engine per value playing a held note, and a block is rendered after each message.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "support/EngineHarness.h"

namespace c_korvana_valeurs_hostiles_test {

// Pointers to members let one loop write every listed field. A field that is not listed keeps its
// previous value during the test, so a new float field of the message has to be added here to be
// covered.
constexpr float ParamKorvana::*kChampsFlottants[] = {
    &ParamKorvana::FreqEch, &ParamKorvana::Attaque, &ParamKorvana::Decroissance,
    &ParamKorvana::Relachement, &ParamKorvana::Maintien, &ParamKorvana::Coefficient,
    &ParamKorvana::Accord, &ParamKorvana::Frequence, &ParamKorvana::TempsPortamento,
    &ParamKorvana::Filtre1, &ParamKorvana::Filtre2, &ParamKorvana::Filtre3, &ParamKorvana::Filtre4,
    &ParamKorvana::PlageBend, &ParamKorvana::Reserve1, &ParamKorvana::Bend, &ParamKorvana::Molette,
    &ParamKorvana::Pression, &ParamKorvana::Valeur, &ParamKorvana::Niveau1, &ParamKorvana::Niveau2,
    &ParamKorvana::Niveau3, &ParamKorvana::Niveau4, &ParamKorvana::Niveau5,
    &ParamKorvana::TempsGauche, &ParamKorvana::TempsDroit, &ParamKorvana::ValeurDelai1,
    &ParamKorvana::ValeurDelai2, &ParamKorvana::Reserve2, &ParamKorvana::Reserve3,
    &ParamKorvana::Tempo, &ParamKorvana::Melange, &ParamKorvana::Reserve4,
    &ParamKorvana::Profondeur, &ParamKorvana::Reserve5, &ParamKorvana::VitesseChorus,
    &ParamKorvana::Vitesse, &ParamKorvana::Lfo1, &ParamKorvana::Lfo2, &ParamKorvana::Lfo3,
    &ParamKorvana::ValeurPas};
// The integer fields need a table of their own because the type of a pointer to member includes
// the type of the field.
constexpr int64_t ParamKorvana::*kChampsEntiers[] = {
    &ParamKorvana::NbCanaux, &ParamKorvana::Etat, &ParamKorvana::Note, &ParamKorvana::Velocite,
    &ParamKorvana::NumOscillateur, &ParamKorvana::Gamme, &ParamKorvana::ModeSynchro,
    &ParamKorvana::NbVoix, &ParamKorvana::ModeVoix, &ParamKorvana::Commutateur1,
    &ParamKorvana::Commutateur2, &ParamKorvana::Commutateur3, &ParamKorvana::ModeFiltre,
    &ParamKorvana::Indice, &ParamKorvana::Option, &ParamKorvana::Synchro,
    &ParamKorvana::ValeurSynchro, &ParamKorvana::ValeurSynchro2, &ParamKorvana::OptionChorus,
    &ParamKorvana::NumPas, &ParamKorvana::Reserve6, &ParamKorvana::EtatPas,
    &ParamKorvana::Reserve7};
// The order matters: one engine receives the whole list, so each code meets the state that the
// codes before it left behind. Those after kCodeFreqEch, for instance, run at whatever sample rate
// the engine kept from that message. The last three entries are bare numbers rather than named
// codes, and the engine has to render after them too.
constexpr int64_t kCodes[] = {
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
    8, 100, -1};

// One hostile value in two forms, for the float and the integer fields, with the name that failure
// messages show.
struct Valeur {
  const char* nom;
  float flottant;
  int64_t entier;
};

constexpr float kInf = std::numeric_limits<float>::infinity();
// Integers have no infinity or NaN, so the infinities are paired with the largest and smallest
// int64_t, where one more step or a change of sign can overflow. NaN is paired with a large
// negative number. 1e18 still fits an int64_t, whose limit is about 9.2e18.
const Valeur kValeurs[] = {
    {"0", 0.0f, 0},
    {"-1", -1.0f, -1},
    {"1e18", 1e18f, 1000000000000000000},
    {"+inf", kInf, std::numeric_limits<int64_t>::max()},
    {"-inf", -kInf, std::numeric_limits<int64_t>::min()},
    {"NaN", std::numeric_limits<float>::quiet_NaN(), -1000000000000000000},
};

// Writes all the listed fields whatever the code to be sent, so a handler finds the hostile value
// in whichever of them it reads.
void Remplit(ParamKorvana& m, const Valeur& v) {
  for (float ParamKorvana::*champ : kChampsFlottants) m.*champ = v.flottant;
  for (int64_t ParamKorvana::*champ : kChampsEntiers) m.*champ = v.entier;
}

TEST(CKorvanaValeursHostiles, EveryCodeWithEveryValueInEveryFieldStillRenders) {
  for (const Valeur& valeur : kValeurs) {
    // A new engine for each value keeps the damage of one value from hiding or causing a failure
    // under the next.
    EngineHarness h;
    h.NoteOn(60);
    for (const int64_t code : kCodes) {
      SCOPED_TRACE("code " + std::to_string(code) + ", every field " + valeur.nom);
      // Filled again before each message, so that nothing written to the record in the meantime
      // can soften the test.
      Remplit(h.Message(), valeur);
      h.Envoie(code);
      const EngineHarness::Stereo bloc = h.Bloc();
      // Inside the loop only the shape of the block is checked: both channels equally long and not
      // empty. Finite samples are required only after the panic restart below.
      ASSERT_EQ(bloc.gauche.size(), bloc.droite.size());
      EXPECT_FALSE(bloc.gauche.empty());
    }
    // Still an engine: a panic restart and a fresh note after all of that give finite output.
    h.Moteur().PanicReStart();
    h.NoteOn(64);
    for (const float echantillon : h.Rend(4410).gauche) ASSERT_TRUE(std::isfinite(echantillon)) << valeur.nom;
  }
}

}  // namespace c_korvana_valeurs_hostiles_test
