#pragma once
// What a plug-in instance owns of the control maps: the RPN/NRPN decoder and its client.
// MIDI input reaches it on the audio thread: controllers the instance does not use itself go
// to handleController, decoded NRPNs (from the listener's receivedNRPN) to handleNRPN, and
// applyMapping hands the smoothed values to the handler once per processing piece.

#include <memory>

#include "controlmaps/ControlMapClient.h"
#include "controlmaps/MidiNRPNHandler.h"

class ControlMapHandler;

class ControlManager : public MidiNRPNHandler {
 public:
  static constexpr float kControllerScale = 1.0f / 127.0f;

  ControlManager(MidiNRPNListener* listener, ControlMapHandler& handler);
  ~ControlManager() override = default;

  // Audio thread. number: a controller number, or 128 + an NRPN number; value 0..127.
  void handleController(int number, int value);
  // Audio thread: an NRPN number (0..16383) as the decoder reports it.
  void handleNRPN(int number, int value);
  // Audio thread, once per processing piece before the engine renders it.
  void applyMapping();

  // The id the programme chunk stores: the selected map's id, -1 when none is selected.
  int getSelectedMapId() const;
  // Selects by the id a programme chunk carries; an unknown id selects the empty map.
  void selectMap(int id) { client_.load(id); }
  // The default configuration's id, -1 when there is none.
  int getDefaultMapId() const;

  ControlMapClient& getClient() { return client_; }

 private:
  ControlMapClient client_;
  ControlMapHandler& handler_;
};
