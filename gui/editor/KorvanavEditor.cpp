/*
 * Runs the plug-in's editor window: it builds and tears down the views, sizes and scrolls them by
 * page, and passes them parameter changes, notes and keys. Opening links the instrument interface,
 * GUI interface and connection manager before making the views that take their pointers; teardown
 * removes the views first. A change arriving on the GUI thread is applied at once, while one from
 * elsewhere is queued in echoes_ until an idle delivers it. Each idle settles a pending size and
 * page before that delivery, then does a full work pass or draws only what input changed.
 */
#include "gui/editor/KorvanavEditor.h"

#include <algorithm>

#include "controlmaps/ControlMapClient.h"
#include "gui/editor/KorvanaConnectionManager.h"
#include "gui/editor/KorvanaGuiInterface.h"
#include "gui/editor/KorvanaInterface.h"
#include "gui/editor/KorvanaPanel.h"
#include "gui/editor/KorvanaToolbar.h"
#include "gui/editor/layout/EditorLayout.h"
#include "gui/toolkit/AFrame.h"
#include "gui/toolkit/BitmapManager.h"
#include "gui/toolkit/DrawingHelpers.h"
#include "platform/gui/CFrame.h"
#include "presets/KorvanavPrefs.h"
#include "presets/juce_korPreferencesManagerImplementation.h"

namespace L = EditorLayout;
namespace P = KorvanavPrefs;

namespace {

constexpr int64_t kWorkPeriodMs = 50;
constexpr int64_t kFrameIdlePeriodMs = 33;

juce_korPreferencesManagerImplementation& preferences() {
  return *juce_korPreferencesManagerImplementation::getInstance();
}

}  // namespace

KorvanavEditor::KorvanavEditor(AudioEffect* effect, KorvanavEditorHost* host)
    : AEffGUIEditor(effect), host_(host) {
  readPreferences();
  if (host_->isRunningDXI()) {
    savedHeight_ = height_;
    height_ = kDxiStartHeight;
  }
  if (host_->isRunningRTAS()) height_ = kRtasHeight;
  // ERect lists top, left, bottom, right, so the height comes before the width.
  rect = ERect{0, 0, static_cast<int16_t>(height_), static_cast<int16_t>(kWidth)};
  BitmapManager::regist();
}

KorvanavEditor::~KorvanavEditor() {
  {
    const std::lock_guard<std::recursive_mutex> lock(teardownLock_);
    // Raised here and not lowered again: unlike close, the destructor leaves nothing for a later
    // call to reach.
    closing_ = true;
    deleteWindowObjects();
  }
  // Comes after the window objects are gone, because the toolbar was given a bitmap from this
  // manager.
  BitmapManager::unregist();
}

void KorvanavEditor::readPreferences() {
  preferredHeight_ = std::clamp(preferences().getPrefIntValue(P::kKorPrefWindowHeight, P::kKorDefaultWindowHeight),
                                P::kKorMinWindowHeight, P::kKorMaxWindowHeight);
  page_ = preferences().getPrefIntValue(P::kKorPrefPage, P::kKorDefaultPage);
  // A stored page other than 0 or 1, such as -1 or 5, becomes 2, the page that uses the preferred
  // height.
  if (page_ != 0 && page_ != 1) page_ = 2;
  height_ = page_ == 2 ? preferredHeight_ : kPageHeight;
}

bool KorvanavEditor::open(void* parentWindow) {
  // A second open arriving while the first is still running, for example from a host callback,
  // reports success and builds nothing.
  if (opening_) return true;
  opening_ = true;
  // However the open ends (a host callback may throw midway), the next one is not taken for it.
  struct Opening {
    bool& flag;
    ~Opening() { flag = false; }
  } const opening{opening_};
  echoes_.setGuiThread();
  guiThreadKnown_ = true;
  {
    const std::lock_guard<std::recursive_mutex> lock(teardownLock_);
    if (instrument_ == nullptr) instrument_ = std::make_unique<KorvanaInterface>(host_);
    if (gui_ == nullptr) gui_ = std::make_unique<KorvanaGuiInterface>();
    if (connections_ == nullptr) connections_ = std::make_unique<KorvanaConnectionManager>(instrument_.get(), gui_.get());
    instrument_->setGuiInterface(gui_.get());
    instrument_->setConnectionManager(connections_.get());
    gui_->setInstrumentInterface(instrument_.get());
    AEffGUIEditor::open(parentWindow);
    int64_t x = 0;
    int64_t y = 0;
    host_->getViewPosition(x, y);
    // Under RTAS the preferences are not read again, so the frame below is built with the
    // kRtasHeight set in the constructor.
    if (!host_->isRunningRTAS()) readPreferences();
    if (host_->isRunningDXI()) {
      savedHeight_ = height_;
      height_ = kDxiStartHeight;
    }
    const int left = static_cast<int>(x);
    const int top = static_cast<int>(y);
    frame = new CFrame(CRect(left, top, left + kWidth, top + height_), parentWindow, this);
    createComponents(left, top);
    frame->addView(frameControl_);
    frame->addView(toolbar_);
  }
  int skin = preferences().getPrefIntValue(P::kKorPrefSking, P::kKorDefaultSking);
  // The unsigned cast covers both ends in one test: a stored -1 turns into a huge number, fails
  // like a skin past the last, and falls back to 0.
  if (static_cast<unsigned>(skin) >= static_cast<unsigned>(L::kSkinCount)) skin = 0;
  // Sent as an ordinary parameter change, and only after the views exist, so that they can receive
  // it.
  setParameter(KorvanaPanel::kSkinId, static_cast<float>(skin));
  if (host_->isRunningDXI()) {
    // The frame was created at kDxiStartHeight; the height set aside in savedHeight_ returns here
    // and is applied by the next idle.
    resizePending_ = true;
    height_ = savedHeight_;
  }
  setPage(page_, false);
  return true;
}

void KorvanavEditor::createComponents(int x, int y) {
  if (frameControl_ != nullptr) return;
  // Starts where the toolbar's 27 rows end: a window height of 700 leaves 673 rows for the
  // scrolled view.
  frameControl_ = new AFrame(CRect(x, y + L::kToolbarHeight, x + kWidth, y + height_), this, 0, nullptr,
                             CPoint(x, y), frame, instrument_.get(), gui_.get());
  rootPanel_ = new KorvanaPanel(frameControl_, instrument_.get(), gui_.get(), connections_.get(), host_->editionSuffix());
  rootPanel_->setBounds(0, 0, L::kRootPanelSize.width, L::kRootPanelSize.height);
  rootPanel_->init();
  toolbar_ = new KorvanaToolbar(CRect(x, y, x + kWidth, y + L::kToolbarHeight), frame,
                                BitmapManager::getBitmap(L::backgroundBitmap(0)), instrument_.get(), gui_.get());
}

void KorvanavEditor::close() {
  // Raised before the lock is taken, so calls that arrive from now on turn back early. It is
  // lowered at the end because the same editor can be opened again.
  closing_ = true;
  {
    const std::lock_guard<std::recursive_mutex> lock(teardownLock_);
    // Without a root panel no window was built, so a close with no open before it leaves the
    // stored preferences alone.
    if (rootPanel_ != nullptr) {
      preferences().setPrefIntValue(P::kKorPrefWindowHeight, preferredHeight_);
      preferences().setPrefIntValue(P::kKorPrefPage, page_);
    }
    deleteWindowObjects();
    AEffGUIEditor::close();
  }
  closing_ = false;
}

// The views hold plain pointers to the three objects below, so they must go first, toolbar before
// frame control, and the frame itself last. gui_ drops its link to the instrument before either is
// destroyed. Each pointer is tested and cleared, so a second run, as when the destructor follows
// close, does nothing.
void KorvanavEditor::deleteWindowObjects() {
  if (frameControl_ != nullptr) {
    frameControl_->close();
    if (toolbar_ != nullptr) frame->removeView(toolbar_, true);
    toolbar_ = nullptr;
    frame->removeView(frameControl_, true);
    frameControl_ = nullptr;
    rootPanel_ = nullptr;
  }
  if (gui_ != nullptr) gui_->setInstrumentInterface(nullptr);
  gui_.reset();
  instrument_.reset();
  connections_.reset();
  if (frame != nullptr) frame->forget();
  frame = nullptr;
}

// The flag comes first because echoes_ has no meaningful GUI thread until open has named one.
bool KorvanavEditor::onGuiThread() const { return guiThreadKnown_ && echoes_.onGuiThread(); }

KorvanavEditor::GuiTurn::GuiTurn(KorvanavEditor& editor) {
  // Try means the GUI thread does not wait at the gate. On another thread pass_ stays empty, so
  // the turn tests false and the caller takes its other path.
  if (editor.onGuiThread()) pass_.emplace(editor.hostCallGate(), HostCallGate::Wait::Try);
}

int KorvanavEditor::getScrollOffset() const { return frameControl_ != nullptr ? frameControl_->getScrollOffset() : 0; }

void KorvanavEditor::setParameter(VstInt32 id, float value) {
  if (closing_) return;
  if (const GuiTurn turn(*this); turn) {
    applyOnGuiThread(id, value);
    return;
  }
  // Another thread: the value waits for the next idle; only the mark is made now, as the toolbar
  // must hear of a change on the thread that made it.
  if (!echoes_.post(id, value) || !KorvanaGuiInterface::marksPreset(id)) return;
  const std::unique_lock<std::recursive_mutex> lock(teardownLock_, std::try_to_lock);
  // closing_ is read again because close may have raised it between the first test and the lock.
  // The lock alone is not proof: the mutex is recursive, so a thread that is already tearing down
  // would get it too.
  if (lock.owns_lock() && !closing_ && gui_ != nullptr) gui_->markModified(id);
}

void KorvanavEditor::applyOnGuiThread(int id, float value) {
  // Highlights share the id range: 100012 highlights control 12. The return keeps them from being
  // taken for parameter or page ids.
  if (id >= kHighlightBase) {
    if (gui_ != nullptr) gui_->setHighlight(id - kHighlightBase, value);
    return;
  }
  if (gui_ != nullptr) gui_->setParameter(id, value);
  switch (id) {
    case kShowTopId: setPage(0, true); break;
    case kShowBottomId: setPage(1, true); break;
    case kShowAllId: setPage(2, true); break;
    case kGrowId:
      // Page 2 is set first, since it alone uses the preferred height; the step then changes that
      // height and resizes again.
      setPage(2, false);
      increasePrefSizeHeight(kHeightStep);
      break;
    case kShrinkId:
      setPage(2, false);
      increasePrefSizeHeight(-kHeightStep);
      break;
    default: break;
  }
}

void KorvanavEditor::programChanged() {
  if (closing_) return;
  const GuiTurn turn(*this);
  std::unique_lock<std::recursive_mutex> lock(teardownLock_, std::defer_lock);
  // Holding the turn is enough without the lock. Any other caller needs the lock but only tries
  // it, so a thread that must not block never waits for an open or close.
  if (!turn && !lock.try_lock()) return;
  if (closing_) return;
  if (toolbar_ != nullptr) toolbar_->requestCleanDisplay();
  if (gui_ != nullptr) gui_->presetClean();
}

void KorvanavEditor::removeSoundMapWindow() {
  // Asked from the sound map's own window, on the GUI thread; the window goes at the next idle.
  if (closing_) return;
  // With no turn the request is dropped, as toolbar_ is touched here without the teardown lock.
  if (const GuiTurn turn(*this); turn && toolbar_ != nullptr) toolbar_->removePresetBrowser();
}

void KorvanavEditor::sendNoteOn(int note) {
  if (closing_) return;
  const GuiTurn turn(*this);
  std::unique_lock<std::recursive_mutex> lock(teardownLock_, std::defer_lock);
  if (!turn && !lock.try_lock()) return;
  if (!closing_ && gui_ != nullptr) gui_->sendNoteOn(note);
}

void KorvanavEditor::sendNoteOff(int note) {
  if (closing_) return;
  const GuiTurn turn(*this);
  std::unique_lock<std::recursive_mutex> lock(teardownLock_, std::defer_lock);
  if (!turn && !lock.try_lock()) return;
  if (!closing_ && gui_ != nullptr) gui_->sendNoteOff(note);
}

void KorvanavEditor::setPage(int page, bool deferred) {
  // Only the last page asked for before the next idle is kept; the resize then happens outside the
  // parameter change that asked for it.
  if (deferred) {
    pendingPage_ = page;
    pagePending_ = true;
    return;
  }
  page_ = page;
  if (frameControl_ != nullptr && page >= 0 && page <= 2) {
    // The size goes first because setSizeHeight limits the old scroll offset to the new height;
    // the page's own offset then replaces it.
    setSizeHeight(page == 2 ? preferredHeight_ : kPageHeight);
    frameControl_->setScrollOffset(page == 1 ? kBottomScroll : kTopScroll);
  }
  preferences().setPrefIntValue(P::kKorPrefPage, page_);
}

void KorvanavEditor::setSizeHeight(int height) {
  if (frameControl_ != nullptr) {
    frameControl_->setSize(kWidth, height);
    instrument_->setFrameSize(kWidth, height);
    frameControl_->setHeight(height - L::kToolbarHeight);
    if (rootPanel_ != nullptr) {
      // The furthest scroll that still fills the view: at height 700 it is 1093 - 673 = 420. A
      // window taller than panel and toolbar together makes this negative, and the outer max then
      // gives 0.
      const int lowest = L::kRootPanelSize.height - (height - L::kToolbarHeight);
      frameControl_->setScrollOffset(std::max(0, std::min(frameControl_->getScrollOffset(), lowest)));
    }
    frameControl_->setDirty(true);
  }
  // Stores the user's preferred height, not the argument, so showing page 0 or 1 at the fixed page
  // height does not overwrite it.
  preferences().setPrefIntValue(P::kKorPrefWindowHeight, preferredHeight_);
}

void KorvanavEditor::increasePrefSizeHeight(int delta) {
  preferredHeight_ = std::clamp(preferredHeight_ + delta, P::kKorMinWindowHeight, P::kKorMaxWindowHeight);
  setSizeHeight(preferredHeight_);
}

void KorvanavEditor::idle() {
  if (closing_) return;
  // The host idles on its GUI thread of the moment, which may not be the one that opened.
  echoes_.setGuiThread();
  if (resizePending_) {
    // Lowered before the work, as is pagePending_ below, so a request made during the work
    // survives for the next idle. The page follows the size, so when both wait the page's height
    // wins.
    resizePending_ = false;
    setSizeHeight(height_);
    if (frameControl_ != nullptr) frameControl_->setScrollOffset(page_ == 1 ? kBottomScroll : kTopScroll);
  }
  if (pagePending_) {
    pagePending_ = false;
    setPage(pendingPage_, false);
  }
  if (gui_ != nullptr) echoes_.deliver(*gui_);
  const int64_t now = getTimeMillis();
  // Strictly more than the period: after a pass at 1000 ms, an idle at 1050 only draws input
  // changes and one at 1051 does a full pass.
  if (now - lastWorkTime_ > kWorkPeriodMs) {
    workPass(now);
  } else {
    drawInputChanges();
  }
  // MIDI learn: what the audio thread heard while learning is assigned here, on every idle.
  if (instrument_ != nullptr) instrument_->getControlMapClient()->handleAssignmentRequest();
}

void KorvanavEditor::workPass(int64_t now) {
  bool frameIdled = false;
  if (frameControl_ != nullptr && frame != nullptr) {
    CPoint mouse;
    frame->getCurrentMouseLocation(mouse);
    long x = 0;
    long y = 0;
    if (frame->getPosition(x, y)) frameControl_->setCurrentPosition(static_cast<int>(x), static_cast<int>(y));
    if (now - lastFrameIdleTime_ > kFrameIdlePeriodMs) {
      frameControl_->idle(static_cast<int>(mouse.x), static_cast<int>(mouse.y));
      frameIdled = true;
    }
  }
  if (toolbar_ != nullptr) toolbar_->idle();
  AEffGUIEditor::idle();
  host_->IdleFunction();
  checkSessions();
  // Records the time the pass began, so its own duration counts towards the next period.
  lastWorkTime_ = now;
  if (frameIdled) lastFrameIdleTime_ = now;
}

// What a click changed shows in the idle that handled it, not one or two idles later at the next
// work pass; the panels are not idled.
void KorvanavEditor::drawInputChanges() {
  if (frame == nullptr || !frame->hasInputToDraw()) return;
  if (frameControl_ != nullptr) frameControl_->noticePanelChanges();
  frame->drawDirtyViews();
}

void KorvanavEditor::checkSessions() {
  // The test reads the value before the decrement. From 40, passes 1 to 41 see 40 down to 0 and
  // return; the 42nd sees -1, updates the session tree and starts again at 40.
  if (sessionCountdown_-- >= 0) return;
  host_->UpdateSessionTree();
  sessionCountdown_ = kSessionCheckPasses;
}

bool KorvanavEditor::onKeyDown(VstKeyCode& key) {
  if (closing_ || frameControl_ == nullptr) return false;
  // A name being edited takes every key: Backspace there must not delete the selected cable.
  if (toolbar_ != nullptr && toolbar_->isEditingName()) return AEffGUIEditor::onKeyDown(key);
  return frameControl_->keyDown(key);
}

bool KorvanavEditor::onWheel(float distance) { return frame != nullptr && AEffGUIEditor::onWheel(distance); }
