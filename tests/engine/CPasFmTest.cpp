/*
 * Checks that CPasFm's prepared arrays hold, bit for bit, the values that a plain scalar
 * calculation gives for the same exponents. A test builds a table view, settings and a seeded
 * exponent array, calls Prepare and then PrepareLargeur, and compares the entries with the scalar
 * reference. The second test also extends the prepared range towards the front and changes the
 * width, to catch stale width values.
 */
#include "engine/CPasFm.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "engine/CTablesPartagees.h"

namespace c_pas_fm_test {

using T = CTablesPartagees;

// With no shared tables, valeurs is null, so each test asserts on it before any lookup.
TableExp Puissance16() {
  const T* communes = T::Communes();
  TableExp t{communes ? communes->Exp16 : nullptr, T::kTailleExp, T::kExpMin, T::kExpMax};
  t.echelle = static_cast<float>(t.taille) / (t.max - t.min);
  // Chosen so that x * echelle + origine gives 0 at min and taille at max.
  t.origine = -t.min * t.echelle;
  return t;
}

// One entry as the oscillator's per-sample code works it out from an exponent.
struct Attendu {
  float frequence, periode, incrementSinus;
  double topsPeriode, phaseParTop, increment, seuilBoucle, topsLargeur, seuilLargeur;
};

// Operation order and the float or double type of each step are part of the expected result, since
// the comparison is exact.
Attendu Scalaire(const TableExp& t, float x, const CPasFm::Reglages& r, float largeur) {
  Attendu a{};
  a.frequence = CPasFm::BorneFrequence(r.frequenceBase * t.Lit(x));
  a.periode = 1.0f / a.frequence;
  a.incrementSinus = r.entreesSinus * a.frequence / r.fs;
  // Starts from the period already rounded to float; dividing by the frequency in double could
  // change the last bits.
  a.topsPeriode = r.topsParSeconde * static_cast<double>(a.periode);
  a.phaseParTop = 1.0 / a.topsPeriode;
  a.increment = r.phases * a.phaseParTop;
  a.seuilBoucle = a.increment / 2.0 - 0.5;
  // Adding 0.5 before truncation rounds to whole ticks: at 440 Hz, 44100 Hz, 512 phases and width
  // 0.5, 25658.18 becomes 25658.
  const auto topsLargeur = static_cast<int64_t>(a.topsPeriode * static_cast<double>(largeur) + 0.5);
  a.topsLargeur = static_cast<double>(topsLargeur);
  a.seuilLargeur = 0.5 - a.topsLargeur * a.phaseParTop + a.increment / 2.0;
  return a;
}

// Bit for bit: the run reads these values in place of computing them.
void VerifieEntrees(const CPasFm& p, const TableExp& t, const float* x, const CPasFm::Reglages& r, float largeur,
                    int64_t premier) {
  // Entries below premier are skipped because they were not prepared; x is still indexed from
  // entry 0.
  for (int64_t i = premier; i < CPasFm::kEntrees; ++i) {
    SCOPED_TRACE(testing::Message() << "entry " << i << ", exponent " << x[i] << ", base " << r.frequenceBase);
    const Attendu a = Scalaire(t, x[i], r, largeur);
    const auto u = static_cast<size_t>(i);
    // Comparing bits tells -0 from +0 and lets identical NaNs match, which a floating-point
    // comparison would not.
    EXPECT_EQ(std::bit_cast<uint32_t>(p.frequence[u]), std::bit_cast<uint32_t>(a.frequence));
    EXPECT_EQ(std::bit_cast<uint32_t>(p.periode[u]), std::bit_cast<uint32_t>(a.periode));
    EXPECT_EQ(std::bit_cast<uint32_t>(p.incrementSinus[u]), std::bit_cast<uint32_t>(a.incrementSinus));
    EXPECT_EQ(std::bit_cast<uint64_t>(p.topsPeriode[u]), std::bit_cast<uint64_t>(a.topsPeriode));
    EXPECT_EQ(std::bit_cast<uint64_t>(p.phaseParTop[u]), std::bit_cast<uint64_t>(a.phaseParTop));
    EXPECT_EQ(std::bit_cast<uint64_t>(p.increment[u]), std::bit_cast<uint64_t>(a.increment));
    EXPECT_EQ(std::bit_cast<uint64_t>(p.seuilBoucle[u]), std::bit_cast<uint64_t>(a.seuilBoucle));
    EXPECT_EQ(std::bit_cast<uint64_t>(p.topsLargeur[u]), std::bit_cast<uint64_t>(a.topsLargeur));
    EXPECT_EQ(std::bit_cast<uint64_t>(p.seuilLargeur[u]), std::bit_cast<uint64_t>(a.seuilLargeur));
  }
}

CPasFm::Reglages ReglagesPour(float fs, int64_t phases, float frequenceBase) {
  CPasFm::Reglages r;
  r.frequenceBase = frequenceBase;
  r.fs = fs;
  r.entreesSinus = static_cast<float>(T::kTailleSinus);
  r.phases = static_cast<double>(phases);
  // For example, 512 phases at 44100 Hz give 22579200 ticks per second.
  r.topsParSeconde = r.phases * static_cast<double>(fs);
  return r;
}

// Exponents over the whole table and past both ends, the ends themselves, and a pitch that the
// bounds clamp at either side.
std::vector<float> Exposants(uint32_t graine) {
  std::mt19937 alea(graine);
  std::uniform_real_distribution<float> dans(T::kExpMin - 0.5f, T::kExpMax + 0.5f);
  std::vector<float> x(CPasFm::kEntrees);
  for (float& e : x) e = dans(alea);
  // The fixed edge cases overwrite the first seven random values, so kEntrees must be at least 7.
  x[0] = T::kExpMin;
  x[1] = T::kExpMax;
  x[2] = std::nextafter(T::kExpMax, 0.0f);
  x[3] = -0.0f;
  x[4] = 100.0f;
  x[5] = -100.0f;
  x[6] = std::numeric_limits<float>::quiet_NaN();
  return x;
}

TEST(CPasFm, ChaqueEntreeEgaleAuCalculParEchantillon) {
  const TableExp t = Puissance16();
  ASSERT_NE(t.valeurs, nullptr);
  struct Cas {
    float fs;
    int64_t phases;
    float frequenceBase;
    float largeur;
  };
  const Cas cas[] = {
      {44100.0f, 512, 440.0f, 0.5f},   {44100.0f, 512, 0.02f, 0.1f},  {96000.0f, 1024, 9000.0f, 0.95f},
      {192000.0f, 2048, 55.0f, 0.0f},  {8000.0f, 512, 20000.0f, 0.25f},
  };
  uint32_t graine = 1;
  for (const Cas& c : cas) {
    const CPasFm::Reglages r = ReglagesPour(c.fs, c.phases, c.frequenceBase);
    const std::vector<float> x = Exposants(graine++);
    CPasFm p;
    p.Prepare(t, x.data(), 0, r, true);
    p.PrepareLargeur(c.largeur);
    VerifieEntrees(p, t, x.data(), r, c.largeur, 0);
  }
}

// The width's values are worked out again when the width changes and after the pitches are
// prepared anew, over every prepared entry, the history's too once it is added in front.
TEST(CPasFm, ValeursDeLaLargeurSuiventLargeurEtPas) {
  const TableExp t = Puissance16();
  ASSERT_NE(t.valeurs, nullptr);
  const CPasFm::Reglages r = ReglagesPour(44100.0f, 512, 220.0f);
  const std::vector<float> x = Exposants(7);
  const int64_t debut = CPasFm::Indice(0);
  CPasFm p;
  // The pointer is advanced by debut as well, so that x[i] still belongs to entry i.
  p.Prepare(t, x.data() + debut, debut, r, true);
  p.PrepareLargeur(0.3f);
  VerifieEntrees(p, t, x.data(), r, 0.3f, debut);
  p.PrepareAvant(t, x.data() + 3, 3, r);
  // PrepareLargeur is not called in between, so PrepareAvant itself must fill the width values for
  // the added entries.
  VerifieEntrees(p, t, x.data(), r, 0.3f, 3);
  p.PrepareLargeur(0.7f);
  VerifieEntrees(p, t, x.data(), r, 0.7f, 3);

  const std::vector<float> autres = Exposants(8);
  p.Prepare(t, autres.data(), 0, r, true);
  // Same width as before but new pitches: skipping the work because the width is unchanged would
  // fail here.
  p.PrepareLargeur(0.7f);
  VerifieEntrees(p, t, autres.data(), r, 0.7f, 0);
}

}  // namespace c_pas_fm_test
