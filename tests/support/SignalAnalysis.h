#pragma once
// Measurements on rendered signals for the audio tests: frequency, level and tone level.

#include <cstdint>
#include <span>

namespace SignalAnalysis {

// Frequency in Hz from the rising zero crossings (linearly interpolated); 0 with fewer than two.
double FrequenceParPassagesZero(std::span<const float> signal, double fs);

// Frequency in Hz of the strongest spectral peak (Hann window, parabolic interpolation of the
// magnitude around the peak bin); DC is ignored.
double FrequenceDominante(std::span<const float> signal, double fs);

// Frequency in Hz of a periodic signal whose period lies within half a semitone of 1/`approchee`:
// the lag near a whole number of periods (some 50 ms, at most 16 periods) at which the signal best matches itself,
// refined between samples. Slow changes of timbre or level do not move it, beating partials give
// their mean. 0 when the signal matches itself as well after half a period (it repeats at twice
// this pitch at least) or does not match itself at all.
double FrequencePeriodique(std::span<const float> signal, double fs, double approchee);

// Frequency in Hz, from `plusBasse` to `plusHaute`, of the `longueur` samples from `debut`: the
// shortest lag at which the window matches itself nearly as well as at the best one (normalised
// correlation), refined between samples. Short windows follow a pitch that moves, as in a glide.
// 0 when nothing matches or the signal ends before the window and its longest lag.
double FrequenceFenetre(std::span<const float> signal, double fs, size_t debut, size_t longueur, double plusBasse,
                        double plusHaute);

// Frequency in Hz of the spectrum's centre of gravity (Hann window, magnitudes weighting the
// frequencies); DC is left out. 0 for silence.
double CentroideSpectral(std::span<const float> signal, double fs);

double Rms(std::span<const float> signal);
double Crete(std::span<const float> signal);  // largest absolute sample
double Moyenne(std::span<const float> signal);

// Amplitude of the sinusoid at `frequence` in the signal (single-bin DFT with a Hann window), in
// dB relative to an amplitude of 1; very low levels are reported as -300 dB.
double NiveauTonDb(std::span<const float> signal, double fs, double frequence);

// 20 log10(x), -300 for 0.
double EnDb(double amplitude);

bool ToutFini(std::span<const float> signal);

}  // namespace SignalAnalysis
