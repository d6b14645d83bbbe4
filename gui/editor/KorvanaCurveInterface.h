#pragma once
// What the curve views ask of the instrument: the four tracking curves of the current programme
// and the trackers' state. The editor's instrument interface (KorvanaInterface) answers from the
// plug-in object; tests and korvana-snapshot's scenes answer from an in-memory plug-in. The curve
// views are given the editor's InstrumentInterface and find this interface on it.
//
// GUI thread; the tracker read-outs may be asked while the audio thread runs.

#include <array>

#include "presets/ParamIds.h"

class InstrumentInterface;

class KorvanaCurveInterface {
 public:
  static constexpr int kCurveCount = 4;
  static constexpr int kPointCount = 255;
  // Parameter of curve k: kFirstCurveId + k; a write of 1.0 to it says that the curve changed.
  static constexpr int kFirstCurveId = ParamId::COURBE1_TRACKING;
  using Points = std::array<float, kPointCount>;

  // Always kPointCount.
  virtual int GetNbPointPerCurve() = 0;
  // A copy of curve k (0, 1 or 2; any other k is curve 3).
  virtual Points GetCurve(int k) = 0;
  // Stores curve k; the write of its parameter that follows is echoed to the editor.
  virtual void SetCurve(int k, const float* points) = 0;
  virtual bool GetTrackingActif(int k) = 0;
  // The read position of tracker k in the curve's x range, plus 100 while it moves forward and
  // minus 100 while it moves backward; the second argument is not written.
  virtual float GetTrackingPos(int k, long& unused) = 0;

  // The curve interface of an editor's instrument interface; null when it has none.
  static KorvanaCurveInterface* of(InstrumentInterface* instrument);

 protected:
  ~KorvanaCurveInterface() = default;
};
