/*
 * Draws a running morph as an overlay on its host. init has to come first, because start reads the
 * host's size and paint reads the corner points through the stored pointer; start, update and stop
 * then follow the press, the drags and the release.
 */
#include "soundmap/CMorpherArrowsComponent.h"

namespace {
constexpr float kHeadWidth = 8.0f;
constexpr float kHeadLength = 10.0f;
// The plain part starts a little before the middle, under the arrowhead.
constexpr float kTailStart = 0.49f;
constexpr float kThickness = 1.0f;
}  // namespace

CMorpherArrowsComponent::CMorpherArrowsComponent() = default;

CMorpherArrowsComponent::~CMorpherArrowsComponent() = default;

void CMorpherArrowsComponent::init(juce::Component* host, const juce::Point<float>* points) {
  host_ = host;
  // Only the address is kept, so the array must hold kCorners points and stay alive while this
  // component can paint.
  points_ = points;
  setVisible(false);
  host_->addChildComponent(this);
}

void CMorpherArrowsComponent::start(juce::Point<float> point, int mask) {
  mask_ = mask;
  // Covering the host from its origin lets paint use host coordinates unchanged.
  setBounds(0, 0, host_->getWidth(), host_->getHeight());
  setVisible(true);
  start_ = point;
  current_ = point;
}

void CMorpherArrowsComponent::update(juce::Point<float> point) {
  current_ = point;
  repaint();
}

void CMorpherArrowsComponent::stop() { setVisible(false); }

void CMorpherArrowsComponent::paint(juce::Graphics& g) {
  g.setColour(juce::Colours::red);
  for (int i = 0; i < kCorners; ++i) {
    if ((mask_ & (1 << i)) != 0) drawArrow(g, points_[i].x, points_[i].y, current_.x, current_.y, kThickness);
  }
  g.setColour(juce::Colours::green);
  drawArrow(g, start_.x, start_.y, current_.x, current_.y, kThickness);
}

void CMorpherArrowsComponent::drawArrow(juce::Graphics& g, float x1, float y1, float x2, float y2, float thickness) {
  g.drawArrow(juce::Line<float>(x1, y1, (x1 + x2) / 2, (y1 + y2) / 2), thickness, kHeadWidth, kHeadLength);
  // For a segment from x = 0 to x = 100 the headed part ends at 50 and this one starts at 49, so
  // no gap shows.
  g.drawLine(x1 + kTailStart * (x2 - x1), y1 + kTailStart * (y2 - y1), x2, y2, thickness);
}
