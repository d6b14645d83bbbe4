/*
 * Builds the synthesizer section from its layout rows, then animates two trap doors, applies skins
 * and opens the curve window. A click for the left door or a curve only sets an instrument
 * parameter, and the panel reacts when setParameter is called with it; the tracking door is driven
 * directly through OpenTrapTracking. Both ways set a direction, idle turns it into frames, and
 * paintForeground draws them. The lists filled by the constructor tell the later methods which
 * children to restyle or disable.
 */
#include "gui/editor/KorvanaSynthPanel.h"

#include "gui/editor/CableConnectionManager.h"
#include "gui/editor/KORSmallCurveView.h"
#include "gui/editor/KorCurveEditWindow.h"
#include "gui/editor/KorvanaGuiInterface.h"
#include "gui/editor/KorvanaPanelRows.h"
#include "gui/toolkit/AButton.h"
#include "gui/toolkit/AHitZone.h"
#include "gui/toolkit/ALamp.h"
#include "gui/toolkit/ASwitch.h"
#include "gui/toolkit/BitmapManager.h"
#include "gui/toolkit/DrawingHelpers.h"
#include "gui/toolkit/InstrumentInterface.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CDrawContext.h"

namespace L = EditorLayout;

namespace {

// Parameter 263 above this opens the left door.
constexpr float kOpenAbove = 0.5f;
constexpr int kTrackingInputs[] = {235, 236, 237, 238};
// An input fed by one of these outputs has the output's number as its parameter value, which
// canCloseTracking compares.
constexpr int kTrackingOutputs[] = {35, 36, 37, 38};
// The lamps' switch style: the first skin's, or the darker skins'.
constexpr int kFirstSkinLampStyle = 1;
constexpr int kOtherSkinLampStyle = 2;
// The voltage-processor switches take switch style 10 + skin.
constexpr int kFirstSkinnedSwitchStyle = 10;

CRect rectOf(const L::Rect& r) { return CRect(r.x, r.y, r.right(), r.bottom()); }

}  // namespace

// The rows come first, because they fill the door rectangles and control lists that the door calls
// at the end work on.
KorvanaSynthPanel::KorvanaSynthPanel(InstrumentInterface* instrument, KorvanaGuiInterface* gui,
                                     KorvanaJackFactory* jacks)
    : APanel(instrument, gui) {
  for (const L::WidgetRow& row : L::panelRows(L::PanelId::Synthesizer)) {
    AComponent* child = nullptr;
    switch (row.kind) {
      case L::Kind::CurveView: {
        auto* view = new KORSmallCurveView(instrument, row.bounds.width, row.bounds.height);
        view->setBounds(row.bounds.x, row.bounds.y, row.bounds.width, row.bounds.height);
        addComponent(view);
        view->Resize(-1.0f, 1.0f, -1.0f, 1.0f);
        child = view;
        break;
      }
      case L::Kind::HitZone: {
        auto* zone = new AHitZone(row.id, this);
        zone->setBounds(row.bounds.x, row.bounds.y, row.bounds.width, row.bounds.height);
        addComponent(zone);
        break;
      }
      case L::Kind::Door:
        (row.id == 0 ? leftDoorRect_ : trackingDoorRect_) = rectOf(row.bounds);
        break;
      default:
        child = addRowChild(*this, row, jacks);
        break;
    }
    // Hit zones, doors and jacks without a factory leave child null, so they get no listener and
    // enter no list.
    if (child == nullptr) continue;
    if (row.kind == L::Kind::Button) {
      auto* button = static_cast<AButton*>(child);
      button->setListener(this);
      button->setAuto(true);
    }
    // The list flags come from the layout and the casts do not test the type, so the lamp flag
    // belongs on Lamp rows and the skinned-switch flag on Switch rows.
    if ((row.lists & L::kLampsList) != 0) lamps_.push_back(static_cast<ALamp*>(child));
    if ((row.lists & L::kLeftDoorList) != 0) leftDoorControls_.push_back(child);
    if ((row.lists & L::kTrackingDoorList) != 0) trackingDoorControls_.push_back(child);
    if ((row.lists & L::kSkinnedSwitchesList) != 0) skinnedSwitches_.push_back(static_cast<ASwitch*>(child));
  }
  gui->addParameterListener(kSkinId, this);
  gui->addParameterListener(kLeftDoorId, this);
  // Applies the present value at once. A door stored as open still starts at frame 0 and opens
  // through idle.
  setParameter(kLeftDoorId, instrument->getParameter(kLeftDoorId));
  for (int id = kCurveWindowId; id <= kLastCurveRequestId; ++id) gui->addParameterListener(id, this);
  // This sets the direction to -1 although the frame is already 0; the first step of one frame or
  // more clamps it to 0 and ends the movement.
  OpenTrapTracking(0);
}

KorvanaSynthPanel::~KorvanaSynthPanel() {
  GuiInterface* gui = getGuiInterface();
  gui->removeParameterListener(kSkinId, this);
  gui->removeParameterListener(kLeftDoorId, this);
  for (int id = kCurveWindowId; id <= kLastCurveRequestId; ++id) gui->removeParameterListener(id, this);
  removeDeleteAllComponents();
  // Still null when no curve was ever requested, and deleting null does nothing.
  delete curveWindow_;
}

// Moves one door and clamps it to 0 to 8; reaching an end clears the direction. From frame 6,
// opening by 3 steps gives 9, so the door stops at 8. A still door or a count of 0 returns false
// and leaves lastStepTime_ alone, so short idle intervals add up instead of being lost.
bool KorvanaSynthPanel::stepDoor(int& frame, int& direction, int64_t steps, int64_t now) {
  const int64_t next = frame + direction * steps;
  if (next == frame) return false;
  lastStepTime_ = now;
  if (next <= 0) {
    frame = 0;
    direction = 0;
  } else if (next >= kOpenFrame) {
    frame = kOpenFrame;
    direction = 0;
  } else {
    frame = static_cast<int>(next);
  }
  repaint();
  return true;
}

void KorvanaSynthPanel::idle() {
  if (leftDoorDirection_ != 0 || trackingDoorDirection_ != 0) {
    const int64_t now = getTimeMillis();
    if (lastStepTime_ < 0) {
      // The first pass of a movement only starts the measurement.
      lastStepTime_ = now;
      return;
    }
    // Rounds to the nearest frame: 49 ms gives 0 steps, 50 ms gives 1 and 260 ms gives 3. The
    // count is taken once for both doors, because stepDoor changes the time they share.
    const int64_t steps = (now - lastStepTime_ + kFrameMillis / 2) / kFrameMillis;
    stepDoor(leftDoorFrame_, leftDoorDirection_, steps, now);
    // trackingDoorOpen_ changes only at an end frame, so a door still opening counts as closed and
    // one still closing counts as open.
    if (stepDoor(trackingDoorFrame_, trackingDoorDirection_, steps, now)) {
      if (trackingDoorFrame_ == 0) trackingDoorOpen_ = false;
      if (trackingDoorFrame_ == kOpenFrame) trackingDoorOpen_ = true;
    }
  }
  // A patch that uses the tracking section opens its door by itself.
  if (!trackingDoorOpen_ && !canCloseTracking()) OpenTrapTracking(1);
  APanel::idle();
}

void KorvanaSynthPanel::paintForeground(CDrawContext* context, CRect& area, const CPoint& offset,
                                        unsigned char alpha) {
  if (area.isEmpty()) return;
  // The panel's top-left corner in the context.
  const CPoint origin(area.left - offset.x, area.top - offset.y);
  CRect clip;
  // paintDoor narrows the clip, so the caller's clip is kept here and put back after both doors.
  context->getClipRect(clip);
  if (leftDoorFrame_ < kOpenFrame) {
    paintDoor(context, area, origin, leftDoorRect_, L::leftDoorBitmap(leftDoorFrame_, skin_));
  }
  if (trackingDoorFrame_ < kOpenFrame) {
    paintDoor(context, area, origin, trackingDoorRect_, L::trackingDoorBitmap(trackingDoorFrame_, skin_));
  }
  context->setClipRect(clip);
}

void KorvanaSynthPanel::paintDoor(CDrawContext* context, const CRect& area, const CPoint& origin, const CRect& door,
                                  int bitmapId) {
  // Works on a copy, so the stored rectangle stays in panel coordinates.
  const CRect target = CRect(door).offset(origin.x, origin.y);
  const CRect visible = target & area;
  if (visible.isEmpty()) return;
  CBitmap* picture = BitmapManager::getTransparentBitmap(bitmapId);
  if (picture == nullptr) return;
  // The clip does the cutting: the whole picture is drawn at the door's place, from its own top
  // left, whichever part of it needs repainting.
  context->setClipRect(visible);
  picture->drawTransparent(context, target, CPoint(0, 0));
}

void KorvanaSynthPanel::buttonPressed(AButton* button, int) {
  // User id 2 sets parameter 270; when that comes back to setParameter, it calls editCurve(2).
  getInstrumentInterface()->setParameter(kFirstCurveRequestId + button->getUserId(), 1.0f);
}

void KorvanaSynthPanel::ClicInZone(int zone) {
  // Restarts the timing, so that the time the doors stood still is not counted as frames.
  lastStepTime_ = -1;
  if (zone == 0) {
    InstrumentInterface* instrument = getInstrumentInterface();
    instrument->setParameter(kLeftDoorId, instrument->getParameter(kLeftDoorId) > kOpenAbove ? 0.0f : 1.0f);
  } else if (zone == 1) {
    // A click while the door is still opening lands here and asks for opening again.
    if (!trackingDoorOpen_) {
      OpenTrapTracking(1);
    } else if (canCloseTracking()) {
      OpenTrapTracking(0);
    }
  }
}

void KorvanaSynthPanel::setParameter(int id, float value) {
  if (id == kLeftDoorId) {
    const bool open = value > kOpenAbove;
    leftDoorDirection_ = open ? 1 : -1;
    // The controls switch when the movement starts, not when the door reaches its end.
    for (AComponent* control : leftDoorControls_) control->setEnabled(open);
  } else if (id == kSkinId) {
    // Outside 0 to 2 (or no number) is the first skin.
    if (!(value >= 0.0f && value <= static_cast<float>(L::kSkinCount - 1))) value = 0.0f;
    skin_ = static_cast<int>(value);
    GuiInterface* gui = getGuiInterface();
    ASwitchStyle* lampStyle = gui->GetSwitchStyle(value > 0.0f ? kOtherSkinLampStyle : kFirstSkinLampStyle);
    for (ALamp* lamp : lamps_) lamp->setStyle(lampStyle);
    // Skin 2 takes style 12.
    ASwitchStyle* switchStyle = gui->GetSwitchStyle(kFirstSkinnedSwitchStyle + skin_);
    for (ASwitch* skinned : skinnedSwitches_) skinned->setStyle(switchStyle);
    repaint();
  } else if (id >= kCurveWindowId && id <= kLastCurveRequestId) {
    // Id 267 gives -1, which leaves the window's curve as it is; 268 to 271 give curves 0 to 3.
    editCurve(id - kFirstCurveRequestId);
  }
}

// Leaves trackingDoorOpen_ to idle, which sets it once the frame reaches an end.
void KorvanaSynthPanel::OpenTrapTracking(int n) {
  const bool open = n > 0;
  trackingDoorDirection_ = open ? 1 : -1;
  for (AComponent* control : trackingDoorControls_) control->setEnabled(open);
}

bool KorvanaSynthPanel::canCloseTracking() {
  InstrumentInterface* instrument = getInstrumentInterface();
  CableConnectionManager* manager = instrument->getConnectionManager();
  if (manager == nullptr) return true;
  for (int input : kTrackingInputs) {
    // A negative answer means no cable; 0 counts as connected.
    if (manager->isInputConnected(input) >= 0) return false;
  }
  // The inputs an output feeds, as the manager's isOutputConnected finds them, for the four tracking
  // outputs at once. Every idle pass of a closed door asks: the inputs are read from a list of
  // their own, not from the manager's map, whose nodes lie all over the memory.
  const std::map<int, ACableInput*>& inputs = manager->getAudioInputs();
  // The list starts empty and is refilled when the number of inputs differs. It therefore relies
  // on the set of ids not changing while its size stays the same.
  if (audioInputs_.size() != inputs.size()) {
    audioInputs_.clear();
    for (const auto& [input, jack] : inputs) audioInputs_.push_back(input);
  }
  for (int input : audioInputs_) {
    const float source = instrument->getParameter(input);
    for (int output : kTrackingOutputs) {
      // The ids are small whole numbers, which a float holds exactly, so plain equality works.
      if (source == static_cast<float>(output)) return false;
    }
  }
  return true;
}

void KorvanaSynthPanel::editCurve(int n) {
  // The window is kept for later requests and deleted by the destructor, apart from the children.
  if (curveWindow_ == nullptr) curveWindow_ = new KorCurveEditWindow(getInstrumentInterface(), getGuiInterface(), 0);
  if (n >= 0) curveWindow_->setCurve(n);
  curveWindow_->setLocation(kCurveWindowX, kCurveWindowY);
  showWindow(curveWindow_);
}
