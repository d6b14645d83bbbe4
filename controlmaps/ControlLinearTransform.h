#pragma once
// Maps a control value in 0..1 onto a binding's range; a reversed range inverts the control.

struct ControlLinearTransform {
  static float process(float value, float min, float max) { return min + (max - min) * value; }
};
