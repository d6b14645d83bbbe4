#pragma once
// Told of clicks in hit zones (AHitZone).

class AHitZoneListener {
 public:
  virtual void ClicInZone(int zone) = 0;

 protected:
  ~AHitZoneListener() = default;
};
