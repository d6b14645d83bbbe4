#pragma once
// Receives the smoothed parameter values that the control maps produce, on the audio thread.

class ControlMapHandler {
 public:
  virtual ~ControlMapHandler() = default;
  virtual void handleControl(int parameter, float value) = 0;
};
