#pragma once
// The plug-in core's only road into the engine. The parameter conversion, the cable routines and
// the chunk load talk to this interface and never to CKorvana directly, so that the plug-in object
// can queue every change and apply it between two rendered blocks: the engine has no locks, and a
// block must never see a half-applied change.
//
// Every call may come from any thread except where noted, but never from two threads at once for
// the changing calls (the conversion serialises them). None of them may block the caller for long:
// the conversion runs on the audio thread too (MIDI-driven parameters, tempo changes), and a host
// that stops calling the audio callback must still get its other calls back at once.

#include <cstdint>

#include "engine/ParamKorvana.h"

class EngineAccess {
 public:
  virtual ~EngineAccess() = default;

  // CKorvana::Parametrage(message, code). The record is only borrowed for the call: an
  // implementation that defers the message copies it.
  virtual void sendMessage(const ParamKorvana& message, int64_t code) = 0;

  // Patches engine output `output` (0..62) into engine input `input` (0..76): ValideConnection.
  // The engine ignores the call when the input already holds a cable.
  virtual void connect(int64_t output, int64_t input) = 0;

  // Removes the cable on engine input `input`: LibereConnectionEntree. A no-op without a cable.
  virtual void disconnect(int64_t input) = 0;

  // The output the engine has (or, with queued changes, will have) patched into `input`; -1 none.
  // Must reflect every connect and disconnect made through this interface, queued or not.
  virtual int64_t connectedOutput(int64_t input) const = 0;

  // CKorvana::SetCourbeTracking(tracker, points, count). `points` is only borrowed for the call.
  virtual void setTrackerCurve(int64_t tracker, const float* points, int64_t count) = 0;

  // Stops every sounding note and restarts the engine (CKorvana::PanicReStart).
  virtual void panicRestart() = 0;

  // Whether `commands` more changes from the calling thread would be taken now without anyone
  // waiting for a block to be rendered. A caller that can hold its change back for later (the
  // conversion keeps a write pending) asks first. An engine reached directly always has room.
  virtual bool hasRoomFor(int64_t commands) const { return true; }

  // Everything the calling thread sends between beginBatch and the matching endBatch reaches the
  // engine as one unit, so that no block hears a whole programme half changed. Pairs nest. An
  // engine reached directly needs nothing of the kind.
  virtual void beginBatch() {}
  virtual void endBatch() {}
  // Inside a batch: every setting of the programme has just been sent. What the batch holds before
  // its last restart is then never heard, but for its cables, which the later ones build on.
  virtual void wholeProgrammeSent() {}

  // Read-outs for the panel lamps, safe from any thread. The two flags are cleared by the read.
  virtual bool takeExternalInputFlag() = 0;
  virtual bool takeSequencerClockFlag() = 0;
  virtual bool sequencerStepLit(int step) const = 0;  // step 0..15
};

// One batch of engine changes for the length of a scope.
class EngineBatch {
 public:
  explicit EngineBatch(EngineAccess& engine) : engine_(engine) { engine_.beginBatch(); }
  ~EngineBatch() { engine_.endBatch(); }
  EngineBatch(const EngineBatch&) = delete;
  EngineBatch& operator=(const EngineBatch&) = delete;

 private:
  EngineAccess& engine_;
};
