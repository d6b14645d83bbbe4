#include "engine/CGestionFifo.h"

#include <algorithm>
#include <cmath>

#include "engine/OutilsModules.h"

namespace {
// Denormal guard for the all-pass state, which feeds back on itself.
constexpr float kAntiDenormal = 1e-25f;
// The spline read needs the two samples older than the one it starts from.
constexpr int64_t kEchantillonsApresLecture = 3;
}  // namespace

int64_t CGestionFifo::Init(float fs, float maximumMs) {
  Fin();
  ChgtFreq(fs);
  m_capacite = std::max<int64_t>(static_cast<int64_t>(static_cast<double>(maximumMs) * kEchantillonsParMsMax),
                                 kEchantillonsApresLecture);
  m_taille = 2 * m_capacite;
  m_plusRecent = m_capacite;
  m_ecritureHaute = m_capacite;
  m_ecritureBasse = 0;
  m_etatPasseTout = 0.0f;
  m_mode = kSpline;
  return AllocationFifo();
}

int64_t CGestionFifo::AllocationFifo() {
  if (!m_buffer) m_buffer = OutilsModules::AlloueFlottants(m_taille);
  return m_buffer ? 0 : 1;
}

void CGestionFifo::ReInitFifo() {
  if (m_buffer) std::fill_n(m_buffer, m_taille, 0.0f);
  m_etatPasseTout = 0.0f;
}

void CGestionFifo::Fin() {
  delete[] m_buffer;
  m_buffer = nullptr;
}

void CGestionFifo::ChgtFreq(float fs) {
  m_echParMs = fs / 1000.0f;
}

int64_t CGestionFifo::Parametrage(const ParamGestionFifo* param, int64_t code) {
  if (code == kCodeModeLecture) m_mode = param->ModeLecture;
  return 0;
}

void CGestionFifo::EntreeFifo(float x) {
  if (!m_buffer) return;
  // A non-finite sample would circulate for ever in an owner's feedback loop.
  if (!std::isfinite(x)) x = 0.0f;
  m_buffer[m_ecritureHaute] = x;
  m_buffer[m_ecritureBasse] = x;
  m_plusRecent = m_ecritureHaute;
  ++m_ecritureHaute;
  ++m_ecritureBasse;
  if (m_ecritureHaute == m_taille) {
    m_ecritureHaute = m_capacite;
    m_ecritureBasse = 0;
  }
}

float CGestionFifo::SortieFifo(float delaiMs) {
  if (!m_buffer) return 0.0f;
  // Reads stay inside the line whatever the rate: negative or undefined delays read the newest
  // sample, longer ones the oldest the line still holds.
  const float retardMax = static_cast<float>(m_capacite - kEchantillonsApresLecture);
  float d = delaiMs * m_echParMs;
  if (!(d >= 0.0f)) d = 0.0f;
  if (d > retardMax) d = retardMax;
  return Interpole(d);
}

float CGestionFifo::Interpole(float d) {
  const int64_t k = static_cast<int64_t>(d);
  const float f = d - static_cast<float>(k);
  const float* x = m_buffer + (m_plusRecent - k);
  const float x0 = x[0];
  const float x1 = x[-1];
  switch (m_mode) {
    case kTronque:
      return x0;
    case kPasseTout: {
      float y = x1 + (1.0f - f) * (x0 - m_etatPasseTout);
      y = y + kAntiDenormal - kAntiDenormal;
      m_etatPasseTout = std::isfinite(y) ? y : 0.0f;
      return y;
    }
    case kSpline: {
      // Quadratic B-spline weights with the sign inverted (they sum to -1).
      const double t = f;
      const double w0 = -0.5 * (1.0 - t) * (1.0 - t);
      const double w1 = -0.5 * (1.0 + t) * (1.0 + t) + 1.5 * t * t;
      const double w2 = -0.5 * t * t;
      float y = static_cast<float>(w0 * x0);
      y = static_cast<float>(y + w1 * x1);
      y = static_cast<float>(y + w2 * x[-2]);
      return y;
    }
    default:
      return (1.0f - f) * x0 + f * x1;
  }
}
