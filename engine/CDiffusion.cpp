#include "engine/CDiffusion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/OutilsModules.h"

namespace {
constexpr float kAntiDenormal = 1e-25f;
constexpr int64_t kMasqueReservoir = CDiffusion::kTailleReservoir - 1;
constexpr int64_t kMasquePre = CDiffusion::kTaillePre - 1;
constexpr int64_t kTailleBlocDefaut = 44;
constexpr int64_t kTailleHistoriqueDefaut = 12;
constexpr float kGainBoucleMax = 0.99999f;

// The built-in room (type 6); times in ms.
struct SectionSalle {
  float Court, Long, Gain;
};
struct PriseSalle {
  float Temps, Gain;
};
constexpr PriseSalle kPrisesPreSalle[CDiffusion::kPrisesPre] = {{2.8f, 0.1f}, {5.8f, 0.15f}, {9.3f, 0.2f}};
constexpr float kSortiePreSalleMs = 10.1f;
constexpr int64_t kNbSectionsSalle = 8;
constexpr SectionSalle kSectionsSalle[CDiffusion::kNbReservoirs][kNbSectionsSalle] = {
    {{0.6f, 18.3f, 0.1f}, {0.7f, 4.1f, 0.2f}, {4.9f, 7.8f, 0.1f}, {8.9f, 16.8f, 0.1f},
     {18.1f, 80.1f, 0.5f}, {19.7f, 31.5f, 0.1f}, {41.8f, 59.5f, 0.1f}, {61.8f, 79.5f, 0.2f}},
    {{0.7f, 18.1f, 0.1f}, {0.8f, 4.3f, 0.2f}, {4.9f, 7.5f, 0.1f}, {7.9f, 16.5f, 0.1f},
     {17.1f, 81.1f, 0.5f}, {18.7f, 30.7f, 0.1f}, {42.3f, 58.9f, 0.1f}, {59.3f, 80.9f, 0.2f}},
};
constexpr int64_t kNbSortiesSalle = 2;
constexpr PriseSalle kSortiesSalleReservoir[CDiffusion::kNbReservoirs][kNbSortiesSalle] = {
    {{20.1f, 0.7f}, {79.3f, 0.2f}},
    {{21.3f, 0.7f}, {80.1f, 0.2f}},
};
constexpr float kRetourSalleMs[CDiffusion::kNbReservoirs] = {125.7f, 126.7f};
// The furthest any of the room's taps reaches back.
constexpr float kPorteeSalleMs = [] {
  float portee = 0.0f;
  for (const auto& sections : kSectionsSalle)
    for (const SectionSalle& s : sections) portee = std::max(portee, s.Long);
  for (const auto& sorties : kSortiesSalleReservoir)
    for (const PriseSalle& p : sorties) portee = std::max(portee, p.Temps);
  for (float retour : kRetourSalleMs) portee = std::max(portee, retour);
  return portee;
}();
// Tanks are made reaching back as far as the room does at this rate, or at the rate they are made
// for when higher: hosts at 44.1 and 48 kHz need no others.
constexpr float kFreqEchPreparee = 48000.0f;
// The first host block writes this far into each tank at most.
constexpr int64_t kDebutTouche = 1024;
constexpr float kAmortissementA = 0.025f;
constexpr float kAmortissementB = 0.7f;

// Colour filter: (s^2 + w0^2) / (A (s^2 + (w0/10) s + w1^2)), a notch at w0 and a peak at w1.
constexpr double kCouleurW0 = 2.0 * std::numbers::pi * 1120.0;
constexpr double kCouleurW1 = 2.0 * std::numbers::pi * 560.0;
constexpr double kCouleurAmortissement = 10.0;
const double kCouleurA = std::pow(10.0, 0.75);

float SansDenormal(float x) { return x + kAntiDenormal - kAntiDenormal; }
}  // namespace

int64_t CDiffusion::Init(const ParamDiffusion* param, int64_t code, float fs) {
  Fin();
  const bool taillesDuRecord = code == kCodeTailles;
  m_tailleBloc = taillesDuRecord ? param->TailleBloc : kTailleBlocDefaut;
  const int64_t historique = taillesDuRecord ? param->TailleHistorique : kTailleHistoriqueDefaut;
  m_fs = fs;
  m_echParMs = fs / 1000.0f;
  const CSortie::Format format{.TailleBloc = m_tailleBloc, .TailleHistorique = historique, .Commun = true};
  if (m_sortieGauche.Init(format) != 0 || m_sortieDroite.Init(format) != 0) {
    Fin();
    return 1;
  }
  m_pre = OutilsModules::AlloueFlottants(kTaillePre);
  if (!m_pre || !Alloue(m_memoire, std::max(fs, kFreqEchPreparee))) {
    Fin();
    return 1;
  }
  m_porteeReservee = m_memoire.Portee;
  Adopte(m_memoire);
  Efface();
  m_aEffacer = false;
  m_actif = false;
  m_utilisations = 0;
  InitDefautDiffusion();
  return 0;
}

void CDiffusion::Fin() {
  m_sortieGauche.Fin();
  m_sortieDroite.Fin();
  delete[] m_memoire.Lignes;
  m_memoire.Lignes = nullptr;
  m_memoire.Portee = 0;
  m_passage.Vide();
  m_porteeReservee = 0;
  OutilsModules::LibereFlottants(m_pre);
  m_pre = nullptr;
  for (Reservoir& r : m_reservoirs) r.Ligne = nullptr;
  m_actif = false;
  m_utilisations = 0;
}

int64_t CDiffusion::Parametrage(const ParamDiffusion* param, int64_t code) {
  if (code != kCodeType) return 0;
  m_type = param->Etat;
  InitDefautDiffusion();
  return 0;
}

void CDiffusion::ChgtFreq(float fs) {
  m_fs = fs;
  m_echParMs = fs / 1000.0f;
  // Lengths in samples and the colour filter follow the rate, so the room keeps its size and tone.
  if (m_configure) CalculConfiguration();
}

int64_t CDiffusion::Reserve(float fs) {
  m_passage.LibereRendu();
  if (PorteePour(fs) <= m_porteeReservee) return 0;
  auto* memoire = new (std::nothrow) MemoireReservoirs;
  if (!memoire || !Alloue(*memoire, fs)) {
    delete memoire;
    return 1;
  }
  // Read before the offer: once offered, the audio thread may swap the tanks' contents.
  m_porteeReservee = memoire->Portee;
  m_passage.Offre(memoire);
  return 0;
}

int64_t CDiffusion::PorteePour(float fs) {
  return OutilsModules::Echantillons(kPorteeSalleMs, fs / 1000.0f, kTailleReservoir);
}

bool CDiffusion::Alloue(MemoireReservoirs& memoire, float fs) {
  memoire.Lignes = OutilsModules::AlloueFlottantsNonInitialises(kNbReservoirs * kTailleReservoir);
  if (!memoire.Lignes) return false;
  memoire.Portee = PorteePour(fs);
  for (int64_t r = 0; r < kNbReservoirs; ++r) {
    float* ligne = memoire.Lignes + r * kTailleReservoir;
    // The start is written before it is read: cleared only so that its pages are touched here.
    std::fill_n(ligne, kDebutTouche, 0.0f);
    std::fill_n(ligne + kTailleReservoir - memoire.Portee, memoire.Portee, 0.0f);
  }
  return true;
}

// A room reaching further back than the silent end of the tanks (a higher rate that no Reserve
// made ready for) first silences what it will read there and was not written since the last
// silence.
void CDiffusion::EtendFinSilencieuse() {
  if (m_portee <= m_memoire.Portee) return;
  const int64_t debut = std::max(kTailleReservoir - m_portee, m_ecritesDepuisSilence);
  const int64_t fin = kTailleReservoir - m_memoire.Portee;
  for (const Reservoir& r : m_reservoirs) {
    if (debut < fin) std::fill_n(r.Ligne + debut, fin - debut, 0.0f);
  }
  m_memoire.Portee = m_portee;
}

// Tanks that are silent: nothing written in them yet.
void CDiffusion::Adopte(MemoireReservoirs& memoire) {
  if (&memoire != &m_memoire) {
    std::swap(memoire.Lignes, m_memoire.Lignes);
    std::swap(memoire.Portee, m_memoire.Portee);
  }
  for (int64_t r = 0; r < kNbReservoirs; ++r) m_reservoirs[r].Ligne = m_memoire.Lignes + r * kTailleReservoir;
  m_ecritesDepuisSilence = 0;
  m_porteeEcrite = 0;
}

void CDiffusion::InitDefautDiffusion() {
  if (m_type == kTypeStandard) CalculConfiguration();
}

void CDiffusion::CalculConfiguration() {
  for (int64_t i = 0; i < kPrisesPre; ++i)
    InitPrePasseTout(i, kPrisesPreSalle[i].Gain, kPrisesPreSalle[i].Temps, kPrisesPreSalle[i].Temps);
  InitPreSortie(0, 1.0f, kSortiePreSalleMs);
  for (int64_t r = 0; r < kNbReservoirs; ++r) {
    for (int64_t i = 0; i < kNbSectionsSalle; ++i) {
      const SectionSalle& s = kSectionsSalle[r][i];
      InitPasseTout(r, i, s.Gain, s.Court, s.Long);
    }
    for (int64_t i = 0; i < kNbSortiesSalle; ++i)
      InitSortie(r, i, kSortiesSalleReservoir[r][i].Gain, kSortiesSalleReservoir[r][i].Temps);
    m_reservoirs[r].LongueurRetour = Longueur(kRetourSalleMs[r], kTailleReservoir);
  }
  m_portee = 0;
  for (const Reservoir& r : m_reservoirs) {
    m_portee = std::max(m_portee, r.LongueurRetour);
    for (int64_t i = 0; i < r.NbSections; ++i) m_portee = std::max({m_portee, r.Sections[i].Court, r.Sections[i].Long});
    for (int64_t i = 0; i < r.NbSorties; ++i) m_portee = std::max(m_portee, r.Sorties[i].Longueur);
  }
  CalculFiltreRetour(kAmortissementA, kAmortissementB);
  CalculFiltreCouleur();
  m_configure = true;
}

int64_t CDiffusion::Longueur(float tempsMs, int64_t tailleLigne) const {
  return OutilsModules::Echantillons(tempsMs, m_echParMs, tailleLigne);
}

void CDiffusion::InitPrePasseTout(int64_t i, float gain, float /*tempsCourtMs*/, float tempsMs) {
  if (i < 0 || i >= kPrisesPre) return;
  m_prisesPre[i] = Prise{Longueur(tempsMs, kTaillePre), gain};
}

void CDiffusion::InitPreSortie(int64_t /*i*/, float /*gain*/, float tempsMs) {
  m_longueurSortiePre = Longueur(tempsMs, kTaillePre);
}

void CDiffusion::InitPasseTout(int64_t reservoir, int64_t i, float gain, float tempsCourtMs, float tempsLongMs) {
  if (reservoir < 0 || reservoir >= kNbReservoirs || i < 0 || i >= kSectionsMax) return;
  Reservoir& r = m_reservoirs[reservoir];
  r.Sections[i] = Section{Longueur(tempsCourtMs, kTailleReservoir), Longueur(tempsLongMs, kTailleReservoir), gain};
  r.NbSections = std::max(r.NbSections, i + 1);
}

void CDiffusion::InitSortie(int64_t reservoir, int64_t i, float gain, float tempsMs) {
  if (reservoir < 0 || reservoir >= kNbReservoirs || i < 0 || i >= kSortiesMax) return;
  Reservoir& r = m_reservoirs[reservoir];
  r.Sorties[i] = Prise{Longueur(tempsMs, kTailleReservoir), gain};
  r.NbSorties = std::max(r.NbSorties, i + 1);
}

void CDiffusion::CalculFiltreRetour(float a, float b) {
  m_deuxA = 2.0f * a;
  m_aCarre = a * a;
  m_g = (1.0f - a) * (1.0f - a) * std::min(b, kGainBoucleMax);
}

void CDiffusion::CalculFiltreCouleur() {
  // Bilinear transform without prewarping, s = (z - 1) / (z + 1) / k.
  const double k = 0.5 / static_cast<double>(m_fs);
  const double w0k2 = kCouleurW0 * kCouleurW0 * k * k;
  const double w1k2 = kCouleurW1 * kCouleurW1 * k * k;
  const double amortissementK = kCouleurW0 / kCouleurAmortissement * k;
  const double a0 = kCouleurA * (1.0 + amortissementK + w1k2);
  m_couleur.a0 = static_cast<float>(a0);
  m_couleur.b0 = static_cast<float>((1.0 + w0k2) / a0);
  m_couleur.b2 = m_couleur.b0;
  m_couleur.b1 = static_cast<float>(2.0 * (w0k2 - 1.0) / a0);
  m_couleur.a1 = static_cast<float>(2.0 * kCouleurA * (w1k2 - 1.0) / a0);
  m_couleur.a2 = static_cast<float>(kCouleurA * (1.0 - amortissementK + w1k2) / a0);
}

void CDiffusion::Efface() {
  m_sortieGauche.EffaceTout();
  m_sortieDroite.EffaceTout();
  // Tanks not written since they were last cleared are silent already: restarting a reverb that
  // was not heard clears nothing.
  if (m_pre && m_ecritesDepuisSilence > 0) std::fill_n(m_pre, kTaillePre, 0.0f);
  if (MemoireReservoirs* prete = m_passage.Prend()) {
    // Tanks that reach further take the place of these, which the next Reserve frees unread.
    if (prete->Portee > m_memoire.Portee) Adopte(*prete);
    m_passage.Rend(prete);
  }
  EffaceReservoirs();
  m_ecriture = 0;
  m_ecriturePre = 0;
  for (Reservoir& r : m_reservoirs) r.f1 = r.f2 = 0.0f;
  m_s1 = m_s2 = m_y1 = m_y2 = 0.0f;
}

// Since the last silence the write position has run from each tank's start, and the sections,
// reaching back from it, wrote behind the start only into the tank's end.
void CDiffusion::EffaceReservoirs() {
  if (m_ecritesDepuisSilence == 0) return;
  const bool toutEcrit = m_ecritesDepuisSilence + m_porteeEcrite >= kTailleReservoir;
  for (const Reservoir& r : m_reservoirs) {
    if (toutEcrit) {
      std::fill_n(r.Ligne, kTailleReservoir, 0.0f);
    } else {
      std::fill_n(r.Ligne, m_ecritesDepuisSilence, 0.0f);
      std::fill_n(r.Ligne + kTailleReservoir - m_porteeEcrite, m_porteeEcrite, 0.0f);
    }
  }
  if (toutEcrit) m_memoire.Portee = kTailleReservoir;
  m_ecritesDepuisSilence = 0;
  m_porteeEcrite = 0;
}

BufferAudio* CDiffusion::GetAdrOutput(int64_t code, int64_t /*voix*/) {
  CSortie* sortie = code == kSortieGauche ? &m_sortieGauche : code == kSortieDroite ? &m_sortieDroite : nullptr;
  if (!sortie || !m_memoire.Lignes) return nullptr;
  // A start after the last release must not replay the old tail, even when no block ran between.
  if (!m_actif && m_aEffacer) {
    Efface();
    m_aEffacer = false;
  }
  m_actif = true;
  m_aEffacer = true;
  ++m_utilisations;
  return &sortie->Descripteur(0);
}

void CDiffusion::LibereAdrOutput(int64_t /*code*/, int64_t /*voix*/) {
  if (--m_utilisations <= 0) {
    m_utilisations = 0;
    m_actif = false;
  }
}

float CDiffusion::TraiteReservoir(Reservoir& r, float entree) {
  float* ligne = r.Ligne;
  ligne[m_ecriture] = entree;
  for (int64_t j = 0; j < r.NbSections; ++j) {
    const Section& s = r.Sections[j];
    float& proche = ligne[(m_ecriture - s.Court) & kMasqueReservoir];
    float& loin = ligne[(m_ecriture - s.Long) & kMasqueReservoir];
    const float x = proche;
    const float v = loin - s.Gain * x;
    proche = x + s.Gain * v;
    loin = v;
  }
  const float retour =
      SansDenormal(m_g * ligne[(m_ecriture - r.LongueurRetour) & kMasqueReservoir] + m_deuxA * r.f1 - m_aCarre * r.f2);
  r.f2 = r.f1;
  r.f1 = retour;
  ligne[m_ecriture] += retour;
  float sortie = 0.0f;
  for (int64_t j = 0; j < r.NbSorties; ++j)
    sortie += r.Sorties[j].Gain * ligne[(m_ecriture - r.Sorties[j].Longueur) & kMasqueReservoir];
  return sortie;
}

void CDiffusion::GestionDiffusion(const float* in) {
  if (!m_memoire.Lignes) return;
  if (!m_actif) {
    if (m_aEffacer) {
      Efface();
      m_aEffacer = false;
    }
    return;
  }
  m_sortieGauche.AvanceHistorique(0);
  m_sortieDroite.AvanceHistorique(0);
  float* gauche = m_sortieGauche.Bloc(0);
  float* droite = m_sortieDroite.Bloc(0);
  if (!m_configure) {
    std::fill_n(gauche, m_tailleBloc, 0.0f);
    std::fill_n(droite, m_tailleBloc, 0.0f);
    return;
  }
  EtendFinSilencieuse();
  m_porteeEcrite = std::max(m_porteeEcrite, m_portee);
  m_ecritesDepuisSilence = std::min(m_ecritesDepuisSilence + m_tailleBloc, kTailleReservoir);
  const FiltreCouleur& c = m_couleur;
  for (int64_t i = 0; i < m_tailleBloc; ++i) {
    // A non-finite sample would ring in the comb and the tanks for ever.
    const float x = std::isfinite(in[i]) ? in[i] : 0.0f;
    m_pre[m_ecriturePre] = x;
    float s = x;
    for (const Prise& prise : m_prisesPre)
      s = SansDenormal(s + prise.Gain * m_pre[(m_ecriturePre - prise.Longueur) & kMasquePre]);
    const float y = SansDenormal(c.b0 * s + c.b1 * m_s1 + c.b2 * m_s2 - c.a1 * m_y1 - c.a2 * m_y2);
    m_s2 = m_s1;
    m_s1 = s;
    m_y2 = m_y1;
    m_y1 = y;
    m_pre[m_ecriturePre] = y;
    const float p = m_pre[(m_ecriturePre - m_longueurSortiePre) & kMasquePre];
    gauche[i] = TraiteReservoir(m_reservoirs[0], p) + p;
    droite[i] = TraiteReservoir(m_reservoirs[1], p) + p;
    m_ecriture = (m_ecriture + 1) & kMasqueReservoir;
    m_ecriturePre = (m_ecriturePre + 1) & kMasquePre;
  }
}
