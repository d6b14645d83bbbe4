#pragma once
// Morphing with the mouse, shared by the map view and the compass view: up to four corners, each
// a preset with a point in the host view and a programme. A press mixes the corners' programmes,
// each weighing the inverse of its distance to the pointer, and loads the whole mix into the
// instrument; a drag mixes again and sets the automatable parameters live; a release leaves a
// cyan trail arrow from the press to the release, drawn under the host's children until the next
// press.

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

#include "presets/ParamProgramme.h"
#include "soundmap/CMorphEngine.h"
#include "soundmap/CMorpherArrowsComponent.h"
#include "soundmap/CPresetCacheEntry.h"
#include "soundmap/ISoundMapSupport.h"

class CMorpherUtil {
 public:
  static constexpr int kCorners = 4;
  // The morph cursor's picture and its hot spot.
  static constexpr const char* arrowMorph_png = "arrowMorph.png";
  static constexpr int kCursorHotSpot = 8;
  // Nearer than this counts as this near: a press on a corner's point gives it a weight of a
  // million.
  static constexpr float kNearest = 0.000001f;

  CMorpherUtil();
  virtual ~CMorpherUtil();
  CMorpherUtil(const CMorpherUtil&) = delete;
  CMorpherUtil& operator=(const CMorpherUtil&) = delete;

  // Attaches the arrows to the host, empties the corners and gives the host the morph cursor.
  void morphingInit(juce::Component* host, ISoundMapSupport* support);
  // Bit i set for each corner holding a preset.
  int getPointMask() const;
  // The corners' weights for the pointer at (x, y) of the host: the inverse distance, 0 for an
  // empty corner.
  std::array<float, kCorners> weightsAt(float x, float y) const;
  // The mix for the pointer at (x, y); what is not mixed comes from the first corner in use.
  void doMorphing(int x, int y);
  // The whole mix becomes the instrument's programme, under the process lock.
  void loadFullPreset();
  // The mix's automatable parameters, set live.
  void updatePreset();

  void morphingMouseDown(const juce::MouseEvent& event);
  void morphingMouseDrag(const juce::MouseEvent& event);
  void morphingMouseUp(const juce::MouseEvent& event);
  // The trail arrow, when shown; the host calls it at the end of its paint.
  void drawMorphBackground(juce::Graphics& g);

  const CPresetCacheEntry* corner(int i) const { return corners_[static_cast<size_t>(i)]; }
  juce::Point<float> cornerPoint(int i) const { return cornerPoints_[static_cast<size_t>(i)]; }
  const ParamProgramme& cornerProgramme(int i) const { return cornerProgrammes_[static_cast<size_t>(i)]; }
  const ParamProgramme& result() const { return result_; }
  bool isMorphing() const { return morphing_; }
  bool isTrailShown() const { return trailShown_; }
  const CMorpherArrowsComponent& arrows() const { return *arrows_; }

 protected:
  void hideTrail() { trailShown_ = false; }

  std::array<const CPresetCacheEntry*, kCorners> corners_{};
  std::array<juce::Point<float>, kCorners> cornerPoints_{};
  std::array<ParamProgramme, kCorners> cornerProgrammes_{};
  ISoundMapSupport* support_ = nullptr;

 private:
  juce::Point<float> trailPoint(const juce::MouseEvent& event) const;

  std::unique_ptr<CMorpherArrowsComponent> arrows_;
  ParamProgramme result_{};
  CMorphEngine engine_;
  bool morphing_ = false;
  bool trailShown_ = false;
  juce::Point<float> trailStart_;
  juce::Point<float> trailEnd_;
  juce::Component* host_ = nullptr;
};
