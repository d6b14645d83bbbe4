// Patch routing: the tables from patch ids to the modules' own output and input types, the cables,
// and the engine's own outputs and inputs.
#include <algorithm>

#include "engine/CKorvana.h"

namespace {

// Module that a patch id leads to. The values inside kOsc1..kOsc3 and kTracking1..kTracking4 must
// stay consecutive, because the module functions below turn them into array indices by
// subtraction: kTracking3 - kTracking1 = 2 selects m_tracking[2]. Owners are passed on as plain
// int64_t, so a new one also needs its case in the switches below, or it falls to their default
// and does nothing.
enum Proprietaire : int64_t {
  // Value zero on purpose of the tables: a row left out at the end of one is zero-initialised to
  // this owner, which the module switches answer with null or no action.
  kAucun,
  kOsc1,
  kOsc2,
  kOsc3,
  kFiltre,
  kAdsr,
  kAr,
  kVca,
  kMoteur,
  kReverb,
  kSuiveur,
  kModulateurAnneau,
  kBruit,
  kEchantillonneur,
  kCommutateur,
  kProcesseurs,
  kProcesseursModulation,  // type n binds modulation inputs n and n + 1 (n + 1 = none)
  kTracking1,
  kTracking2,
  kTracking3,
  kTracking4,
  kLfo,
  kSequenceur,
};

// Where one patch id ends up: the owner, and the number that owner gives to the input or output.
// Type numbers belong to their owner and to one direction, so 16 on an oscillator is a sync output
// in kSorties and a sync input in kEntrees.
struct Route {
  Proprietaire proprietaire;
  int64_t type;
  int64_t type2 = -1;  // a second type bound together with the first (voltage-processor modulation)
};

// Indexed by output id, so the position of a row is its id: inserting or moving one renumbers
// every cable after it and breaks the sync ids written out in EstSortieSynchro. Example: id 7 is
// the third row of the second oscillator, {kOsc2, 3}. The order does not follow the type numbers;
// the engine's right output comes before its left one, ids 21 and 22.
constexpr Route kSorties[CKorvana::kNbSorties] = {
    {kOsc1, 4}, {kOsc1, 1}, {kOsc1, 3}, {kOsc1, 2}, {kOsc1, 16},
    {kOsc2, 4}, {kOsc2, 1}, {kOsc2, 3}, {kOsc2, 2}, {kOsc2, 16},
    {kOsc3, 4}, {kOsc3, 1}, {kOsc3, 3}, {kOsc3, 2}, {kOsc3, 16},
    {kFiltre, 0},
    {kAdsr, 80},
    {kAr, 80},
    {kVca, 2},
    {kMoteur, CKorvana::kSortieMixerGauche},
    {kMoteur, CKorvana::kSortieMixerDroite},
    {kMoteur, CKorvana::kSortieDroite},
    {kMoteur, CKorvana::kSortieGauche},
    {kReverb, 2},
    {kMoteur, CKorvana::kSortieExterne},
    {kSuiveur, 3},
    {kModulateurAnneau, 0},
    {kBruit, 0},
    {kEchantillonneur, 5},
    {kEchantillonneur, 4},
    {kCommutateur, 4},
    {kProcesseurs, 0}, {kProcesseurs, 2}, {kProcesseurs, 4}, {kProcesseurs, 6},
    {kTracking1, 3}, {kTracking2, 3}, {kTracking3, 3}, {kTracking4, 3},
    {kLfo, 65}, {kLfo, 67}, {kLfo, 66}, {kLfo, 70}, {kLfo, 69},
    {kSequenceur, 53}, {kSequenceur, 54}, {kSequenceur, 55}, {kSequenceur, 56}, {kSequenceur, 52},
    {kSequenceur, 57}, {kSequenceur, 50}, {kSequenceur, 51}, {kSequenceur, 48}, {kSequenceur, 49},
    {kMoteur, CKorvana::kSortieClavier1},
    {kMoteur, CKorvana::kSortieClavier4},
    {kMoteur, CKorvana::kSortieTrigger},
    {kMoteur, CKorvana::kSortieGate},
    {kMoteur, CKorvana::kSortieVelocite},
    {kMoteur, CKorvana::kSortiePression},
    {kMoteur, CKorvana::kSortieMolette},
    {kMoteur, CKorvana::kSortieBend},
    {kMoteur, CKorvana::kSortiePedale},
};

// Indexed by input id under the same rule: position is identity, and EstEntreeSynchro relies on
// ids 5, 11 and 17 being the sixth row of each oscillator. Example: id 23 comes after the filter's
// types 3 to 7 and leads to its type 0. The reverb's input, id 38, is routed to the engine and not
// to kReverb, since the engine itself keeps that buffer pointer.
constexpr Route kEntrees[CKorvana::kNbEntrees] = {
    {kOsc1, 9}, {kOsc1, 10}, {kOsc1, 11}, {kOsc1, 12}, {kOsc1, 14}, {kOsc1, 16},
    {kOsc2, 9}, {kOsc2, 10}, {kOsc2, 11}, {kOsc2, 12}, {kOsc2, 14}, {kOsc2, 16},
    {kOsc3, 9}, {kOsc3, 10}, {kOsc3, 11}, {kOsc3, 12}, {kOsc3, 14}, {kOsc3, 16},
    {kFiltre, 3}, {kFiltre, 4}, {kFiltre, 5}, {kFiltre, 6}, {kFiltre, 7},
    {kFiltre, 0}, {kFiltre, 1}, {kFiltre, 2},
    {kAdsr, 0},
    {kAr, 0},
    {kVca, 0}, {kVca, 1}, {kVca, 3}, {kVca, 4},
    {kMoteur, CKorvana::kEntreePan},
    {kMoteur, CKorvana::kEntreeMixer1},
    {kMoteur, CKorvana::kEntreeMixer2},
    {kMoteur, CKorvana::kEntreeGauche},
    {kMoteur, CKorvana::kEntreeDroite},
    {kMoteur, CKorvana::kEntreeVibrato},
    {kMoteur, CKorvana::kEntreeReverb},
    {kSuiveur, 1},
    {kModulateurAnneau, 1}, {kModulateurAnneau, 2},
    {kEchantillonneur, 1}, {kEchantillonneur, 2},
    {kCommutateur, 1}, {kCommutateur, 2}, {kCommutateur, 3},
    {kProcesseurs, 0}, {kProcesseurs, 1}, {kProcesseurs, 2}, {kProcesseurs, 3},
    {kProcesseurs, 4}, {kProcesseurs, 5}, {kProcesseurs, 6}, {kProcesseurs, 7},
    {kTracking1, 1}, {kTracking2, 1}, {kTracking3, 1}, {kTracking4, 1},
    {kSequenceur, 39}, {kSequenceur, 36}, {kSequenceur, 35}, {kSequenceur, 37}, {kSequenceur, 38},
    {kSequenceur, 34}, {kSequenceur, 33}, {kSequenceur, 32}, {kSequenceur, 40}, {kSequenceur, 41},
    {kMoteur, CKorvana::kEntreeHorlogeRepetition},
    {kLfo, 70},
    {kProcesseursModulation, 0, 1}, {kProcesseursModulation, 2, 3}, {kProcesseursModulation, 4, 5},
    {kProcesseursModulation, 6},
    {kMoteur, CKorvana::kEntreePortamento},
    {kMoteur, CKorvana::kEntreeVerrou},
};

// Oscillator sync outputs carry tick counts, not samples: they may only feed sync inputs.
bool EstSortieSynchro(int64_t sortie) { return sortie == 4 || sortie == 9 || sortie == 14; }
// These are the rows {kOsc1, 16}, {kOsc2, 16} and {kOsc3, 16} of kEntrees; the ids must follow if
// rows move.
bool EstEntreeSynchro(int64_t entree) { return entree == 5 || entree == 11 || entree == 17; }

// Guards the indexing of kSorties; -1, the mark of a free input in m_patch, fails it too.
bool SortieValide(int64_t sortie) { return sortie >= 0 && sortie < CKorvana::kNbSorties; }
bool EntreeValide(int64_t entree) { return entree >= 0 && entree < CKorvana::kNbEntrees; }

}  // namespace

// Plugs a cable by recording it in m_patch, then acquiring the output's buffer for each voice and
// handing it to the input. The result is 0 whether the cable was made or refused, so a caller who
// needs to know asks RetourneConnectionEntree.
int64_t CKorvana::ValideConnection(int64_t sortie, int64_t entree) {
  // An occupied input is refused, not replaced: overwriting its entry would lose the id needed to
  // release the old output. Callers free the input first.
  if (!m_pret || !EntreeValide(entree) || m_patch[entree] != -1) return 0;
  // Both ends must be sync or neither, so the refusal works in both directions: output 4 into
  // input 5 passes, output 4 into input 0 and output 1 into input 5 do not.
  if (SortieValide(sortie) && EstSortieSynchro(sortie) != EstEntreeSynchro(entree)) return 0;
  m_patch[entree] = sortie;
  // Binds all kNbVoix voices, not just the m_nbVoix in service, so a later change of voice count
  // finds its cables already in place.
  for (int64_t v = 0; v < kNbVoix; ++v) InitAdresseEntree(entree, RechercheAdresseSortie(sortie, v), v);
  return 0;
}

// Undoes ValideConnection voice for voice. A free input returns early, so calling twice does not
// release an output twice.
void CKorvana::LibereConnectionEntree(int64_t entree) {
  if (!m_pret || !EntreeValide(entree) || m_patch[entree] == -1) return;
  // Kept before the entry is cleared, as the second loop still needs to know which output to
  // release.
  const int64_t sortie = m_patch[entree];
  m_patch[entree] = -1;
  // All voices of the input let go of their pointers before any buffer of the output is released,
  // so no input is left pointing at a buffer already given back. Keep the two loops in this order.
  for (int64_t v = 0; v < kNbVoix; ++v) LibereAdresseEntree(entree, v);
  for (int64_t v = 0; v < kNbVoix; ++v) LibereAdresseSortie(sortie, v);
}

// Gives -1 both for a free input and for an id outside the table.
int64_t CKorvana::RetourneConnectionEntree(int64_t entree) const {
  return EntreeValide(entree) ? m_patch[entree] : -1;
}

// More than a lookup: for the engine's outputs it acquires the voice's buffer through CSortie, so
// every call needs a matching LibereAdresseSortie with the same id and voice. An id outside the
// table gives null and acquires nothing.
BufferAudio* CKorvana::RechercheAdresseSortie(int64_t sortie, int64_t voix) {
  if (!SortieValide(sortie)) return nullptr;
  const Route& r = kSorties[sortie];
  return r.proprietaire == kMoteur ? GetAdrOutput(r.type, voix) : SortieModule(r.proprietaire, r.type, voix);
}

// Must take the same branch as RechercheAdresseSortie for a given id, so that the release reaches
// the owner that supplied the buffer.
void CKorvana::LibereAdresseSortie(int64_t sortie, int64_t voix) {
  if (!SortieValide(sortie)) return;
  const Route& r = kSorties[sortie];
  if (r.proprietaire == kMoteur)
    LibereAdrOutput(r.type, voix);
  else
    LibereSortieModule(r.proprietaire, r.type, voix);
}

// Hands one voice's buffer to the input without acquiring anything; the acquisition was made by
// whoever looked up the output.
void CKorvana::InitAdresseEntree(int64_t entree, BufferAudio* buffer, int64_t voix) {
  if (!EntreeValide(entree)) return;
  const Route& r = kEntrees[entree];
  if (r.proprietaire == kMoteur) {
    SetAdrBufferInput(r.type, buffer, voix);
    return;
  }
  EntreeModule(r.proprietaire, r.type, buffer, voix);
  // The same buffer goes to both modulation inputs: input 71 binds types 0 and 1, while input 74
  // binds type 6 alone because its type2 is -1. The pair shares a single acquisition, which is why
  // the cable's removal releases the output once per voice and not twice.
  if (r.type2 >= 0) EntreeModule(r.proprietaire, r.type2, buffer, voix);
}

// Only detaches the input; releasing the output is left to LibereConnectionEntree. Both types of a
// paired row must be cleared, or the second would keep its pointer.
void CKorvana::LibereAdresseEntree(int64_t entree, int64_t voix) {
  if (!EntreeValide(entree)) return;
  const Route& r = kEntrees[entree];
  if (r.proprietaire == kMoteur) {
    LibereAdrInput(r.type, voix);
    return;
  }
  LibereEntreeModule(r.proprietaire, r.type, voix);
  if (r.type2 >= 0) LibereEntreeModule(r.proprietaire, r.type2, voix);
}

// The one place that maps engine output types to members. The type numbers have gaps (8 to 15, and
// 21), so unknown ones give null, which the callers that take a type from outside check for.
CSortie* CKorvana::SortieMoteur(int64_t type) {
  switch (type) {
    case kSortieTrigger: return &m_sortieTrigger;
    case kSortieGate: return &m_sortieGate;
    case kSortieClavier1: return &m_sortieClavier1;
    case kSortieClavier4: return &m_sortieClavier4;
    case kSortieMolette: return &m_sortieMolette;
    case kSortieVelocite: return &m_sortieVelocite;
    case kSortiePression: return &m_sortiePression;
    case kSortieBend: return &m_sortieBend;
    case kSortieExterne: return &m_sortieExterne;
    case kSortieGauche: return &m_sortieGauche;
    case kSortieDroite: return &m_sortieDroite;
    case kSortieMixerGauche: return &m_sortieMixerGauche;
    case kSortieMixerDroite: return &m_sortieMixerDroite;
    case kSortiePedale: return &m_sortiePedale;
    default: return nullptr;
  }
}

// Gives each engine output its format and stops at the first failure with 1, leaving the outputs
// before it initialised. m_tailleHistorique must be set beforehand, since it is copied into each
// format.
int64_t CKorvana::InitSortiesMoteur() {
  struct Description {
    int64_t type;
    bool controle;
    bool commun;
  };
  // Lists each type that SortieMoteur knows; the loop dereferences its result unchecked, so a type
  // added here needs its case there first. The flags are control signal, then common to the
  // voices: keys, gates and mixer outputs are declared per voice, while wheel, bend, pedal and the
  // external signals are shared.
  constexpr Description kDescriptions[] = {
      {kSortieTrigger, true, false},   {kSortieGate, true, false},        {kSortieClavier1, true, false},
      {kSortieClavier4, true, false},  {kSortieVelocite, true, false},    {kSortiePression, true, false},
      {kSortieMixerGauche, false, false}, {kSortieMixerDroite, false, false},
      {kSortieMolette, true, true},    {kSortieBend, true, true},         {kSortiePedale, true, true},
      {kSortieExterne, false, true},   {kSortieGauche, false, true},      {kSortieDroite, false, true},
  };
  for (const Description& d : kDescriptions) {
    CSortie::Format format;
    format.TailleBloc = kTailleBloc;
    format.TailleHistorique = m_tailleHistorique;
    format.Controle = d.controle;
    format.Commun = d.commun;
    if (SortieMoteur(d.type)->Init(format) != 0) return 1;
  }
  return 0;
}

// Reads the use count without acquiring, so it can be called freely; an unknown type counts as 0.
int64_t CKorvana::UtilisationsSortieMoteur(int64_t type) {
  const CSortie* sortie = SortieMoteur(type);
  return sortie ? sortie->Utilisations() : 0;
}

// Each successful call is one acquisition, to be returned through LibereAdrOutput with the same
// type and voice.
BufferAudio* CKorvana::GetAdrOutput(int64_t type, int64_t voix) {
  CSortie* sortie = SortieMoteur(type);
  return sortie ? sortie->Acquiert(voix) : nullptr;
}

void CKorvana::LibereAdrOutput(int64_t type, int64_t voix) {
  if (CSortie* sortie = SortieMoteur(type)) sortie->Libere(voix);
}

// Stores a borrowed pointer in the engine's own input table, where null means unplugged (see
// EntreeBranchee). The type is checked because it indexes m_entrees directly.
void CKorvana::SetAdrBufferInput(int64_t type, BufferAudio* buffer, int64_t voix) {
  if (type < 0 || type >= kNbEntreesMoteur) return;
  const int64_t v = IndexVoix(voix);
  m_entrees[type][v] = buffer;
  // The keyboard latch also drives the portamento enable.
  if (type == kEntreeVerrou) m_entrees[kEntreePortamento][v] = buffer;
}

void CKorvana::LibereAdrInput(int64_t type, int64_t voix) {
  if (type < 0 || type >= kNbEntreesMoteur) return;
  const int64_t v = IndexVoix(voix);
  m_entrees[type][v] = nullptr;
  // Clears the second slot that SetAdrBufferInput filled for the latch, so that portamento does
  // not keep a buffer about to be released.
  if (type == kEntreeVerrou) m_entrees[kEntreePortamento][v] = nullptr;
}

// Acquiring side for the modules, matched case by case by LibereSortieModule: an owner present in
// one must be in the other. The ring modulator and the noise take no type, each having a single
// output row in kSorties. kMoteur never arrives here, as RechercheAdresseSortie handles it first.
BufferAudio* CKorvana::SortieModule(int64_t proprietaire, int64_t type, int64_t voix) {
  switch (proprietaire) {
    case kOsc1:
    case kOsc2:
    case kOsc3: return m_osc[static_cast<size_t>(proprietaire - kOsc1)].GetAdrOutput(type, voix);
    case kFiltre: return m_filtre.GetAdrOutput(type, voix);
    case kAdsr: return m_adsr.GetAdrOutput(type, voix);
    case kAr: return m_ar.GetAdrOutput(type, voix);
    case kVca: return m_vca.GetAdrOutput(type, voix);
    case kSuiveur: return m_suiveur.GetAdrOutput(type, voix);
    case kCommutateur: return m_commutateur.GetAdrOutput(type, voix);
    case kReverb: return m_diffusion.GetAdrOutput(type, voix);
    case kModulateurAnneau: return m_ringMod.GetAdrOutput(voix);
    case kBruit: return m_bruit.GetAdrOutput(voix);
    case kEchantillonneur: return m_echantillonneur.GetAdrOutput(type, voix);
    case kProcesseurs: return m_processeurs.GetAdrOutput(type, voix);
    case kTracking1:
    case kTracking2:
    case kTracking3:
    case kTracking4: return m_tracking[static_cast<size_t>(proprietaire - kTracking1)].GetAdrOutput(type, voix);
    case kLfo: return m_lfo.GetAdrOutput(type, voix);
    case kSequenceur: return m_sequenceur.GetAdrOutput(type, voix);
    default: return nullptr;
  }
}

void CKorvana::LibereSortieModule(int64_t proprietaire, int64_t type, int64_t voix) {
  switch (proprietaire) {
    case kOsc1:
    case kOsc2:
    case kOsc3: m_osc[static_cast<size_t>(proprietaire - kOsc1)].LibereAdrOutput(type, voix); break;
    case kFiltre: m_filtre.LibereAdrOutput(type, voix); break;
    case kAdsr: m_adsr.LibereAdrOutput(type, voix); break;
    case kAr: m_ar.LibereAdrOutput(type, voix); break;
    case kVca: m_vca.LibereAdrOutput(type, voix); break;
    case kSuiveur: m_suiveur.LibereAdrOutput(type, voix); break;
    case kCommutateur: m_commutateur.LibereAdrOutput(type, voix); break;
    case kReverb: m_diffusion.LibereAdrOutput(type, voix); break;
    case kModulateurAnneau: m_ringMod.LibereAdrOutput(voix); break;
    case kBruit: m_bruit.LibereAdrOutput(voix); break;
    case kEchantillonneur: m_echantillonneur.LibereAdrOutput(type, voix); break;
    case kProcesseurs: m_processeurs.LibereAdrOutput(type, voix); break;
    case kTracking1:
    case kTracking2:
    case kTracking3:
    case kTracking4: m_tracking[static_cast<size_t>(proprietaire - kTracking1)].LibereAdrOutput(type, voix); break;
    case kLfo: m_lfo.LibereAdrOutput(type, voix); break;
    case kSequenceur: m_sequenceur.LibereAdrOutput(type, voix); break;
    default: break;
  }
}

// Has no case for kReverb or kBruit because no row of kEntrees leads to them. The two envelopes
// take no type, having one input each in the table.
void CKorvana::EntreeModule(int64_t proprietaire, int64_t type, BufferAudio* buffer, int64_t voix) {
  switch (proprietaire) {
    case kOsc1:
    case kOsc2:
    case kOsc3: m_osc[static_cast<size_t>(proprietaire - kOsc1)].SetAdrBufferInput(type, buffer, voix); break;
    case kFiltre: m_filtre.SetAdrBufferInput(type, buffer, voix); break;
    case kAdsr: m_adsr.SetAdrBufferInput(buffer, voix); break;
    case kAr: m_ar.SetAdrBufferInput(buffer, voix); break;
    case kVca: m_vca.SetAdrBufferInput(type, buffer, voix); break;
    case kSuiveur: m_suiveur.SetAdrBufferInput(type, buffer, voix); break;
    case kCommutateur: m_commutateur.SetAdrBufferInput(type, buffer, voix); break;
    case kModulateurAnneau: m_ringMod.SetAdrBufferInput(type, buffer, voix); break;
    case kEchantillonneur: m_echantillonneur.SetAdrBufferInput(type, buffer, voix); break;
    case kProcesseurs: m_processeurs.SetAdrBufferInput(type, buffer, voix); break;
    // Modulation inputs have their own numbering beside the signal inputs of the same module,
    // hence the separate owner: type 0 here is not type 0 of kProcesseurs.
    case kProcesseursModulation: m_processeurs.SetAdrBufferModulation(type, buffer, voix); break;
    case kTracking1:
    case kTracking2:
    case kTracking3:
    case kTracking4: m_tracking[static_cast<size_t>(proprietaire - kTracking1)].SetAdrBufferInput(type, buffer, voix); break;
    case kLfo: m_lfo.SetAdrBufferInput(type, buffer, voix); break;
    case kSequenceur: m_sequenceur.SetAdrBufferInput(type, buffer, voix); break;
    default: break;
  }
}

// Mirror of EntreeModule, with the same owners and the same types dropped, so that whatever was
// bound there can be unbound here.
void CKorvana::LibereEntreeModule(int64_t proprietaire, int64_t type, int64_t voix) {
  switch (proprietaire) {
    case kOsc1:
    case kOsc2:
    case kOsc3: m_osc[static_cast<size_t>(proprietaire - kOsc1)].LibereAdrInput(type, voix); break;
    case kFiltre: m_filtre.LibereAdrInput(type, voix); break;
    case kAdsr: m_adsr.LibereAdrInput(voix); break;
    case kAr: m_ar.LibereAdrInput(voix); break;
    case kVca: m_vca.LibereAdrInput(type, voix); break;
    case kSuiveur: m_suiveur.LibereAdrInput(type, voix); break;
    case kCommutateur: m_commutateur.LibereAdrInput(type, voix); break;
    case kModulateurAnneau: m_ringMod.LibereAdrInput(type, voix); break;
    case kEchantillonneur: m_echantillonneur.LibereAdrInput(type, voix); break;
    case kProcesseurs: m_processeurs.LibereAdrInput(type, voix); break;
    case kProcesseursModulation: m_processeurs.LibereAdrMod(type, voix); break;
    case kTracking1:
    case kTracking2:
    case kTracking3:
    case kTracking4: m_tracking[static_cast<size_t>(proprietaire - kTracking1)].LibereAdrInput(type, voix); break;
    case kLfo: m_lfo.LibereAdrInput(type, voix); break;
    case kSequenceur: m_sequenceur.LibereAdrInput(type, voix); break;
    default: break;
  }
}
