// Notes, voice allocation, glide and the keyboard's signals.
#include <algorithm>

#include "engine/CKorvana.h"
#include "engine/OutilsModules.h"

namespace {

// In a release, any negative key is treated as this request.
constexpr int64_t kToutRelacher = -1;
constexpr int64_t kAucuneTouche = -1;  // a voice's key before its first note
constexpr int64_t kModePolyphonique = 1;
constexpr int64_t kModeGrave = 4;   // mono and unison, low-note priority
constexpr int64_t kModeAigu = 5;    // high-note priority
constexpr int64_t kModeDernier = 6; // last-note priority
// Gate states of a voice. kGateRedeclenche lasts until EcritGate next reads it: it closes the gate
// for one block and becomes kGateOuvert, which gives the envelopes a new rising edge.
constexpr int64_t kGateFerme = 0;
constexpr int64_t kGateOuvert = 1;
constexpr int64_t kGateRedeclenche = 2;
constexpr float kSeuilHaut = 0.1f;
constexpr float kSeuilToucheEnfoncee = 0.5f;
constexpr float kSeuilEntreeLogique = 0.4f;
constexpr int64_t kLongueurImpulsion = 10;
constexpr float kToucheReference = 60.0f;
constexpr float kEchelleClavier1 = 0.25f;
constexpr float kEchelleClavier4 = 1.0f;
constexpr float kProfondeurVibrato = 8.0f;
constexpr float kDemiTonsParOctave = 12.0f;
constexpr int64_t kModeVoixMono = 0;
constexpr int64_t kModeVoixUnisson = 1;
constexpr int64_t kModeVoixPoly = 2;
constexpr int64_t kRepetitionHorloge = 1;
constexpr int64_t kRepetitionTenue = 2;

int64_t BorneTouche(int64_t touche) { return std::clamp(touche, CKorvana::kToucheMin, CKorvana::kToucheMax); }

}  // namespace

// Queues a note. A positive key is a note-on and a negative one the release of its opposite, so
// -60 releases key 60. One slot stays empty to tell a full ring from an empty one: with 8 slots,
// write at 7 and read at 0, the next position is 0 and the ring counts as full.
void CKorvana::EnfileNote(int64_t touche, int64_t velocite) {
  const int64_t suivant = (m_ecritureNotes + 1) % kTailleAnneauNotes;
  if (suivant == m_lectureNotes) {
    // Full ring: a note-on is dropped, but a release must not be, or the note would stick.
    if (touche == kToutRelacher)
      m_toutRelacherEnAttente = true;
    else if (touche <= 0)
      m_relachementsEnAttente[static_cast<size_t>(-touche)] = true;
    return;
  }
  m_anneauTouches[m_ecritureNotes] = touche;
  m_anneauVelocites[m_ecritureNotes] = velocite;
  m_ecritureNotes = suivant;
}

// Carries out the releases that found the ring full. The flags hold no order or velocity, so the
// general release goes first and the keys follow in ascending order with velocity 0.
void CKorvana::AppliqueRelachementsEnAttente() {
  if (m_toutRelacherEnAttente) {
    m_toutRelacherEnAttente = false;
    GestionNoteOff(kToutRelacher, 0);
  }
  for (int64_t touche = kToucheMin; touche <= kToucheMax; ++touche) {
    if (!m_relachementsEnAttente[touche]) continue;
    m_relachementsEnAttente[touche] = false;
    GestionNoteOff(touche, 0);
  }
}

void CKorvana::GestionNoteOn(int64_t touche, int64_t velocite) {
  // The first note of all starts on its own key rather than gliding from Init's latched key.
  if (!m_toucheJouee) m_toucheVerrouillee = touche;
  m_toucheJouee = true;
  // Read before the latch moves, so the note glides from the earlier key. With 60 latched, playing
  // 64 passes 60 and latches 64. A 67 within m_seuilVerrou blocks passes 64 and leaves the latch
  // there.
  const int64_t depart = m_toucheVerrouillee;
  if (m_blocsDepuisVerrou > m_seuilVerrou) {
    m_toucheVerrouillee = touche;
    m_blocsDepuisVerrou = 0;
  }
  NoteOnPolyphonique(touche, velocite, m_modeAllocation, m_derniereVoix, m_nbTenues, m_nbSonnantes,
                     m_tenues.data(), depart);
}

void CKorvana::GestionNoteOff(int64_t touche, int64_t velocite) {
  if (touche < 0) {
    ArretSequenceur();
    NoteOffPolyphonique(kToutRelacher, velocite, m_modeAllocation, m_derniereVoix, m_nbTenues,
                        m_nbSonnantes, m_tenues.data());
    return;
  }
  NoteOffPolyphonique(BorneTouche(touche), velocite, m_modeAllocation, m_derniereVoix, m_nbTenues,
                      m_nbSonnantes, m_tenues.data());
}

// tenues has 128 slots of held keys, with -1 for an empty one, and nbTenues counts those in use.
// m_toucheVoix holds a positive key while a voice sounds and the negated key once it is released.
// A key already held is only retriggered, on the first voice playing it, and the counts do not
// change.
void CKorvana::NoteOnPolyphonique(int64_t touche, int64_t velocite, int64_t mode, int64_t& derniereVoix,
                                  int64_t& nbTenues, int64_t& nbSonnantes, int64_t* tenues,
                                  int64_t toucheGlissement) {
  const float valeurVelocite = m_tableVelocite[static_cast<size_t>(std::clamp<int64_t>(velocite, 0, kVelociteMax))];
  int64_t vues = 0;
  // Releases leave holes in the table, so the scan counts the keys it has seen and stops when it
  // has met them all.
  for (int64_t i = 0; i < 128 && vues < nbTenues; ++i) {
    if (tenues[i] < 0) continue;
    ++vues;
    if (tenues[i] != touche) continue;
    for (int64_t v = 0; v < m_nbVoix; ++v) {
      if (m_toucheVoix[v] == touche) {
        NoteOn(touche, v, 0);
        break;
      }
    }
    return;
  }
  for (int64_t i = 0; i < 128; ++i) {
    if (tenues[i] < 0) {
      tenues[i] = touche;
      ++nbTenues;
      break;
    }
  }

  if (mode == kModePolyphonique) {
    int64_t voix = -1;
    // Round robin from the voice after the last one used, so that releases ring as long as
    // possible. With 4 voices and 2 used last, the order is 3, 0, 1, 2. A negative key marks a
    // voice as free.
    for (int64_t n = 1; n <= m_nbVoix; ++n) {
      const int64_t v = (derniereVoix + n) % m_nbVoix;
      if (m_toucheVoix[v] < 0) {
        voix = v;
        break;
      }
    }
    int64_t fraiche = 1;
    if (voix >= 0) {
      ++nbSonnantes;
    } else {
      // With no free voice, the next in turn is taken. It was already counted in nbSonnantes, and
      // fraiche at 0 makes its gate close for one block so that the envelopes restart.
      voix = (derniereVoix + 1) % m_nbVoix;
      fraiche = 0;
    }
    // Key and velocity must be stored before NoteOn, which writes the velocity output from
    // m_velociteVoix.
    m_toucheVoix[voix] = touche;
    m_velociteVoix[voix] = valeurVelocite;
    NoteOn(touche, voix, fraiche);
    if (toucheGlissement > 0) m_toucheGlissee[voix] = static_cast<float>(toucheGlissement);
    derniereVoix = voix;
    return;
  }

  // In mono and unison the voices share one key, so nbSonnantes is 0 or 1 whatever the number of
  // voices.
  bool fraiche = false;
  bool prend = true;
  if (nbSonnantes == 0) {
    nbSonnantes = 1;
    fraiche = true;
  } else if (mode != kModeDernier) {
    const bool aigu = mode == kModeAigu;
    int64_t courante = m_toucheVoix[0];
    for (int64_t v = 1; v < m_nbVoix; ++v)
      courante = aigu ? std::min(courante, m_toucheVoix[v]) : std::max(courante, m_toucheVoix[v]);
    // With low priority and 60 sounding, 55 takes over but 64 does not. The 64 stays in tenues and
    // can take the voices when 60 is released.
    prend = aigu ? touche > courante : touche < courante;
  }
  if (prend) {
    for (int64_t v = 0; v < m_nbVoix; ++v) {
      // A voice that has played no key since the start or a restart glides from the latched key.
      if (m_toucheVoix[v] == kAucuneTouche && toucheGlissement > 0)
        m_toucheGlissee[v] = static_cast<float>(toucheGlissement);
      m_toucheVoix[v] = touche;
      m_velociteVoix[v] = valeurVelocite;
      // Legato changes the pitch alone and leaves the gate open, so the envelopes run on.
      if (m_legato && !fraiche)
        MajSuiviClavier(static_cast<float>(touche), v);
      else
        NoteOn(touche, v, fraiche ? 1 : 0);
    }
  }
  derniereVoix = 0;
}

void CKorvana::NoteOffPolyphonique(int64_t touche, int64_t velocite, int64_t mode, int64_t& derniereVoix,
                                   int64_t& nbTenues, int64_t& nbSonnantes, int64_t* tenues) {
  // Goes through kNbVoix voices, not m_nbVoix, to close those that a lower polyphony has left out.
  if (touche < 0) {
    nbTenues = 0;
    nbSonnantes = 0;
    for (int64_t v = 0; v < kNbVoix; ++v) {
      if (m_toucheVoix[v] > 0) m_toucheVoix[v] = -m_toucheVoix[v];
      m_etatGate[v] = kGateFerme;
    }
    std::fill_n(tenues, 128, int64_t{-1});
    return;
  }

  auto retireDesTenues = [&] {
    for (int64_t i = 0; i < 128; ++i) {
      if (tenues[i] == touche) {
        tenues[i] = -1;
        nbTenues = std::max<int64_t>(nbTenues - 1, 0);
      }
    }
  };

  // Equal counts mean no held key is waiting for a voice, so the release closes the gate. In
  // unison several voices match the key and nbSonnantes is already 0 after the first, hence the
  // floor at 0.
  if (nbSonnantes == nbTenues) {
    retireDesTenues();
    for (int64_t v = 0; v < m_nbVoix; ++v) {
      if (m_toucheVoix[v] != touche) continue;
      m_toucheVoix[v] = -m_toucheVoix[v];
      m_etatGate[v] = kGateFerme;
      nbSonnantes = std::max<int64_t>(nbSonnantes - 1, 0);
    }
    return;
  }

  bool jouee = false;
  for (int64_t v = 0; v < m_nbVoix; ++v) jouee = jouee || m_toucheVoix[v] == touche;
  // The key had lost its voice to another note or never got one, so nothing audible changes.
  if (!jouee) {
    retireDesTenues();
    return;
  }
  // Removed before the search, so that the released key cannot be chosen as its own replacement.
  // nbTenues follows at the end.
  for (int64_t i = 0; i < 128; ++i)
    if (tenues[i] == touche) tenues[i] = -1;
  int64_t remplacante = -1;
  for (int64_t i = 0; i < 128; ++i) {
    const int64_t candidate = tenues[i];
    if (candidate < 0) continue;
    bool sonne = false;
    for (int64_t v = 0; v < m_nbVoix; ++v) sonne = sonne || m_toucheVoix[v] == candidate;
    if (sonne) continue;
    // The highest waiting key wins with high-note priority, the lowest in every other mode. With
    // 60, 64 and 67 held and 60 released, 64 takes over.
    if (remplacante < 0 || (mode == kModeAigu ? candidate > remplacante : candidate < remplacante))
      remplacante = candidate;
  }
  if (remplacante >= 0) {
    for (int64_t v = 0; v < m_nbVoix; ++v) {
      if (m_toucheVoix[v] != touche) continue;
      // The voice changes pitch with its gate still open and keeps the velocity of the note it was
      // playing, so nbSonnantes does not change.
      m_toucheVoix[v] = remplacante;
      MajSuiviClavier(static_cast<float>(remplacante), v);
    }
  }
  nbTenues = std::max<int64_t>(nbTenues - 1, 0);
}

void CKorvana::NoteOn(int64_t touche, int64_t voix, int64_t fraiche) {
  MajSuiviClavier(static_cast<float>(touche), voix);
  m_etatGate[IndexVoix(voix)] = fraiche ? kGateOuvert : kGateRedeclenche;
  RedemarreVibrato(voix);
}

void CKorvana::NoteOff(int64_t voix) {
  const int64_t v = IndexVoix(voix);
  // Only a positive key is negated. A second release would otherwise make the key positive again
  // and the voice would look as if it were sounding.
  if (m_toucheVoix[v] > 0) m_toucheVoix[v] = -m_toucheVoix[v];
  m_etatGate[v] = kGateFerme;
}

void CKorvana::NoteReplace(int64_t touche, int64_t voix) {
  m_toucheVoix[IndexVoix(voix)] = touche;
  MajSuiviClavier(static_cast<float>(touche), voix);
}

void CKorvana::InitSuiviClavier(int64_t voix) {
  m_sortieClavier1.Efface(voix);
  m_sortieClavier4.Efface(voix);
  if (m_sortieVelocite.EnUsage()) m_sortieVelocite.Efface(voix);
  if (m_sortiePression.EnUsage()) m_sortiePression.Efface(voix);
}

void CKorvana::ProgPolyphonique(int64_t nbVoix) {
  m_nbVoixVoulu = std::clamp<int64_t>(nbVoix, 1, kNbVoix);
  // Voices whose memory another thread is making ready right now join once it is (Synthese).
  m_nbVoix = PrepareVoix(m_nbVoixVoulu)
                 ? m_nbVoixVoulu
                 : std::clamp<int64_t>(m_voixPretes.load(std::memory_order_acquire), 1, m_nbVoixVoulu);
  // Keeps the round robin on an existing voice: going from 8 voices to 4 with 6 used last brings
  // it to 3.
  m_derniereVoix = std::min(m_derniereVoix, m_nbVoix - 1);
  NbVoixModules(m_nbVoix);
}

void CKorvana::RelacheTout() {
  GestionNoteOff(kToutRelacher, 0);
}

// Mono forces one voice but leaves m_nbVoixDemande alone, so going back to unison or polyphony
// restores the requested count. An unknown mode changes nothing.
void CKorvana::ChangeModeVoix(int64_t mode) {
  if (mode == kModeVoixMono) {
    ProgPolyphonique(1);
    m_polyphonique = m_unisson = 0;
    m_modeAllocation = kModeGrave;
  } else if (mode == kModeVoixUnisson) {
    ProgPolyphonique(m_nbVoixDemande);
    m_unisson = 1;
    m_polyphonique = 0;
    m_modeAllocation = kModeGrave;
  } else if (mode == kModeVoixPoly) {
    ProgPolyphonique(m_nbVoixDemande);
    m_polyphonique = 1;
    m_unisson = 0;
    m_modeAllocation = kModePolyphonique;
  }
}

void CKorvana::ChangeNbVoix(int64_t nbVoix, int64_t modeRepetition) {
  m_nbVoixDemande = std::clamp<int64_t>(nbVoix, 1, kNbVoix);
  // In mono the number is only remembered, and applies at the next change to unison or polyphony.
  if (m_polyphonique || m_unisson) ProgPolyphonique(m_nbVoixDemande);
  m_modeRepetition = modeRepetition;
}

float CKorvana::PremiereValeurEntree(int64_t type, int64_t voix) const {
  const BufferAudio* buffer = m_entrees[type][IndexVoix(voix)];
  // A buffer marked Commun is shared by the voices, so the value is read from voice 0's entry. A
  // missing buffer reads as 0.
  if (buffer && buffer->Commun) buffer = m_entrees[type][0];
  return (buffer && buffer->Donnees) ? buffer->Donnees[0] : 0.0f;
}

// Moves the gliding key by a fixed step per call, so wide intervals take longer. From 60 to 61
// with a step of 0.5 it passes 60.5 and then lands on 61, the min and max preventing overshoot. A
// step of exactly 1 means no glide. A released voice keeps the position it had reached.
void CKorvana::Portamento(int64_t v) {
  bool actif;
  if (EntreeBranchee(kEntreePortamento, v))
    actif = PremiereValeurEntree(kEntreePortamento, v) > kSeuilEntreeLogique;
  else
    actif = m_portamentoPermanent ? true : m_interrupteurPortamento != 0;

  const int64_t touche = m_toucheVoix[v];
  if (touche <= 0) return;
  const float cible = static_cast<float>(touche);
  float& g = m_toucheGlissee[v];
  if (m_pasPortamento != 1.0f && actif) {
    if (cible > g)
      g = std::min(g + m_pasPortamento, cible);
    else
      g = std::max(g - m_pasPortamento, cible);
  } else {
    g = cible;
  }
}

// Writes one constant value over the block, measured from key 60. Key 72 without bend or vibrato
// is 12 semitones up, which gives 0.25 on the first output and 1.0 on the fourth. It uses the key
// it is given, not the gliding one.
void CKorvana::MajSuiviClavier(float touche, int64_t voix) {
  const int64_t v = IndexVoix(voix);
  float hauteur = touche + m_plageBend * m_bend;
  if (EntreeBranchee(kEntreeVibrato, v))
    hauteur += PremiereValeurEntree(kEntreeVibrato, v) * m_profondeurVibrato * kProfondeurVibrato;
  const float ecart = hauteur - kToucheReference;
  if (float* bloc = m_sortieClavier1.Bloc(v)) std::fill_n(bloc, kTailleBloc, ecart * kEchelleClavier1 / kDemiTonsParOctave);
  if (float* bloc = m_sortieClavier4.Bloc(v)) std::fill_n(bloc, kTailleBloc, ecart * kEchelleClavier4 / kDemiTonsParOctave);
  if (float* bloc = m_sortieVelocite.Bloc(v)) std::fill_n(bloc, kTailleBloc, m_velociteVoix[v]);
}

void CKorvana::EcritImpulsion(int64_t v, bool haute) {
  float* bloc = m_sortieTrigger.Bloc(v);
  // The block still holds the previous block's samples: a pulse is not repeated back to back.
  const bool precedenteHaute = bloc[0] > kSeuilHaut;
  std::fill_n(bloc, kTailleBloc, 0.0f);
  // The pulse covers the first kLongueurImpulsion samples, so a block must not be shorter than
  // that.
  if (haute && !precedenteHaute) std::fill_n(bloc, kLongueurImpulsion, 1.0f);
}

void CKorvana::TriggOnOff(int64_t v) {
  float* gate = m_sortieGate.Bloc(v);
  if (!gate) return;
  EcritGate(v, gate);
  m_toucheEnfoncee[static_cast<size_t>(v)].store(gate[0] > kSeuilToucheEnfoncee, std::memory_order_relaxed);
}

// The gate block still holds the previous value, and comparing with it finds the edges: the block
// is rewritten only on a change, and a trigger goes out only on a rise.
void CKorvana::EcritGate(int64_t v, float* gate) {
  const bool tenu = EntreeBranchee(kEntreeVerrou, v) ? PremiereValeurEntree(kEntreeVerrou, v) > kSeuilEntreeLogique
                                                      : m_pedale != 0;
  const bool gateHaute = gate[0] > kSeuilHaut;

  if (m_modeRepetition == kRepetitionHorloge || m_modeRepetition == kRepetitionTenue) {
    if (!EntreeBranchee(kEntreeHorlogeRepetition, 0)) return;
    const float horloge = PremiereValeurEntree(kEntreeHorlogeRepetition, 0);
    if (m_modeRepetition == kRepetitionHorloge) {
      // In this mode the gate copies the clock's value and ignores the keys.
      if (gate[0] == horloge) {
        EcritImpulsion(v, false);
        return;
      }
      std::fill_n(gate, kTailleBloc, horloge);
      EcritImpulsion(v, horloge != 0.0f);
      return;
    }
    int64_t nouveau;
    if (m_etatGate[v] == kGateRedeclenche) {
      m_etatGate[v] = kGateOuvert;
      nouveau = kGateFerme;
    } else if (tenu && m_etatGate[v] == kGateFerme) {
      nouveau = horloge > kSeuilHaut ? kGateOuvert : kGateFerme;
    } else {
      nouveau = horloge > kSeuilHaut ? m_etatGate[v] : kGateFerme;
    }
    if ((nouveau != kGateFerme) == gateHaute) {
      EcritImpulsion(v, false);
      return;
    }
    std::fill_n(gate, kTailleBloc, static_cast<float>(nouveau));
    EcritImpulsion(v, nouveau == kGateOuvert);
    return;
  }

  int64_t nouveau;
  if (m_etatGate[v] == kGateRedeclenche) {
    m_etatGate[v] = kGateOuvert;
    nouveau = kGateFerme;
  } else {
    nouveau = m_etatGate[v];
  }
  // Hold keeps an open gate open, even against a retrigger, whose state has just become
  // kGateOuvert. Without hold, a retrigger writes 0 in this block, then 1 and a pulse in the next.
  if ((gateHaute && tenu) || (nouveau != kGateFerme) == gateHaute) {
    EcritImpulsion(v, false);
    return;
  }
  std::fill_n(gate, kTailleBloc, static_cast<float>(nouveau));
  EcritImpulsion(v, nouveau == kGateOuvert);
}
