#pragma once
// The plug-in's editor window: 920 pixels wide, a 27-row toolbar strip at the top and below it a
// vertically scrolled view of the 920 × 1093 root panel. Three pages choose what shows: the top
// of the panel (page 0), its bottom (page 1) or all of it at a height the user chooses (page 2).
//
// The plug-in creates one editor in its constructor and deletes it first in its destructor. Each
// open builds a fresh set of window objects (instrument interface, GUI interface, connection
// manager, frame control, root panel, toolbar) and re-reads the preferences "windowheight" and "page"; each
// close stores them and deletes the set. The panels are idled and drawn in a work pass at most every
// 50 ms, but what a click changed is drawn in the idle that handled the click. Every idle applies
// the MIDI-learn assignments the audio thread asked for, and every 42nd work pass checks the preset
// library's sessions.
//
// Threads: open, close and idle run on the host's GUI thread (the thread of its last open or idle:
// a host may move to another, or call from several at once, which then take turns at the GUI
// layer's gate), and so does the destructor while the window is open; an editor whose window is
// closed holds no window objects and goes on whatever thread the host ends the instance. The
// plug-in calls setParameter, the note calls and programChanged on whatever thread made the
// change. The GUI thread acts on them at once unless another host thread is inside an editor call
// meanwhile; then, as on any other thread, echoes wait in the editor's pending set (never dropped)
// and reach the receptors at the next idle; their preset-modified mark, the notes and
// programChanged only try the teardown lock (held by open and close while they build or delete the
// window objects) and are dropped while it is held or while the window closes.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "gui/editor/KorvanavEditorHost.h"
#include "gui/editor/layout/EditorLayout.h"
#include "gui/toolkit/PendingEchoes.h"
#include "platform/gui/AEffGUIEditor.h"
#include "platform/gui/CControl.h"
#include "presets/EditorWindowSizes.h"

class AFrame;
class KorvanaConnectionManager;
class KorvanaGuiInterface;
class KorvanaInterface;
class KorvanaPanel;
class KorvanaToolbar;

class KorvanavEditor : public AEffGUIEditor, public CControlListener {
 public:
  static constexpr int kWidth = EditorWindowSizes::kWidth;
  static constexpr int kPageHeight = EditorWindowSizes::kPageHeight;
  static constexpr int kDxiStartHeight = EditorWindowSizes::kHighestHeight;
  static constexpr int kRtasHeight = 1220;
  static constexpr int kHeightStep = 40;
  static constexpr int kTopScroll = EditorLayout::kTopPageScroll;
  static constexpr int kBottomScroll = EditorLayout::kBottomPageScroll;
  // Ids the editor acts on: the pages, the preferred height, the skin.
  static constexpr int kShowTopId = 273;
  static constexpr int kShowBottomId = 274;
  static constexpr int kShowAllId = 275;
  static constexpr int kGrowId = 276;
  static constexpr int kShrinkId = 277;
  // Echoes of ids from here up highlight the control of id − kHighlightBase.
  static constexpr int kHighlightBase = 100000;
  // Every id that can echo: the programme's, then the editor's own up to 280.
  static constexpr int kEchoIdCount = 281;

  // Idle work passes between two checks of the preset library's sessions.
  static constexpr int kSessionCheckPasses = 40;

  // `effect` is the plug-in as the host sees it; `host` is the same object as the editor uses it.
  KorvanavEditor(AudioEffect* effect, KorvanavEditorHost* host);
  ~KorvanavEditor() override;

  bool open(void* parentWindow) override;
  void close() override;
  void idle() override;
  bool onKeyDown(VstKeyCode& key) override;
  bool onWheel(float distance) override;
  // Every parameter change of the plug-in, on any thread.
  void setParameter(VstInt32 id, float value) override;
  void valueChanged(CControl*) override {}

  // The plug-in loaded or selected a preset: it matches its stored form again. Any thread.
  void programChanged();
  // The notes the plug-in gives the engine; -1 ends them all. Any thread.
  void sendNoteOn(int note);
  void sendNoteOff(int note);
  // The plug-in closes the sound-map window, which lives on the toolbar. GUI thread.
  void removeSoundMapWindow();

  void setPage(int page, bool deferred);
  void setSizeHeight(int height);
  void increasePrefSizeHeight(int delta);

  int getPage() const { return page_; }
  int getPreferredHeight() const { return preferredHeight_; }
  int getScrollOffset() const;
  KorvanaPanel* getRootPanel() const { return rootPanel_; }
  KorvanaToolbar* getToolbar() const { return toolbar_; }
  AFrame* getFrameControl() const { return frameControl_; }
  KorvanaGuiInterface* getGuiInterface() const { return gui_.get(); }
  KorvanaInterface* getInstrumentInterface() const { return instrument_.get(); }
  KorvanaConnectionManager* getConnectionManager() const { return connections_.get(); }

 private:
  // Held by the GUI thread while no other host thread is inside an editor call: the window objects
  // are then its own to touch. Never held on another thread.
  class GuiTurn {
   public:
    explicit GuiTurn(KorvanavEditor& editor);
    explicit operator bool() const { return pass_.has_value() && static_cast<bool>(*pass_); }

   private:
    std::optional<HostCallGate::Pass> pass_;
  };

  // The thread of the host's last idle or open; before any open, no thread is.
  bool onGuiThread() const;
  void createComponents(int x, int y);
  void readPreferences();
  // The window objects go, in the order their links require. Under the teardown lock.
  void deleteWindowObjects();
  // The GUI thread's form of an echo: fan-out, mark, editor-only ids.
  void applyOnGuiThread(int id, float value);
  void workPass(int64_t now);
  void drawInputChanges();
  void checkSessions();

  KorvanavEditorHost* host_;
  std::unique_ptr<KorvanaInterface> instrument_;
  std::unique_ptr<KorvanaGuiInterface> gui_;
  std::unique_ptr<KorvanaConnectionManager> connections_;
  KorvanaToolbar* toolbar_ = nullptr;
  KorvanaPanel* rootPanel_ = nullptr;
  AFrame* frameControl_ = nullptr;
  int sessionCountdown_ = kSessionCheckPasses;
  int height_ = kPageHeight;
  int savedHeight_ = kPageHeight;
  int preferredHeight_ = kPageHeight;
  int page_ = 2;
  bool resizePending_ = false;
  int64_t lastWorkTime_ = 0;
  int64_t lastFrameIdleTime_ = 0;
  std::atomic<bool> closing_{false};
  std::atomic<bool> guiThreadKnown_{false};
  bool opening_ = false;
  int pendingPage_ = 2;
  bool pagePending_ = false;
  std::recursive_mutex teardownLock_;
  PendingEchoes echoes_{kEchoIdCount};
};
