#pragma once
// The 920 × 27 strip at the top of the editor window, above the scrolled panel: the current bank,
// sub-bank and preset names (editable, with a "* " mark while the programme differs from the stored
// preset), save, save as, previous and next, import and export, the cascading preset menus, the
// MIDI channel, voice-count and skin menus, the sound-map and cable-animation switches, the page
// and window-size buttons, the MIDI activity light and the MIDI learn controls. Its controls are
// plain kit controls that report to the toolbar itself; their rectangles, pictures and tooltips
// come from the layout's toolbar rows.
//
// Threads: everything runs on the GUI thread but presetModified, presetClean and the preset-tree
// notifications, which may come from any thread and only raise atomic flags (modified mark,
// display refresh, menus rebuild) that the next idle serves. The receptor ids 254, 264 and 278
// reach it on the GUI thread only (the editor holds echoes of other threads for its idle).

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "gui/editor/KorvanaGuiInterface.h"
#include "gui/learn/LearnMenuSupport.h"
#include "gui/learn/LearnMenuSupportListener.h"
#include "gui/toolkit/AParameterReceptor.h"
#include "platform/gui/CControl.h"
#include "platform/gui/CViewContainer.h"
#include "presets/ParamIds.h"
#include "presets/PresetTreeListener.h"
#include "soundmap/SMToolbarSupport.h"

class CBitmap;
class CKickButton;
class CMovieBitmap;
class COnOffButton;
class COptionMenu;
class CTooltipSupport;
class KorvanaInterface;
class ToolbarPresetMenus;
class ToolbarTextEdit;

class KorvanaToolbar : public CViewContainer,
                       public CControlListener,
                       public AParameterReceptor,
                       public PresetTreeListener,
                       public KorvanaPresetModifListener,
                       public SMToolbarSupport,
                       public LearnMenuSupportListener {
 public:
  // Tags of the controls the toolbar acts on by name.
  static constexpr long kSaveTag = 5000;
  static constexpr long kBankNameTag = 5001;
  static constexpr long kSubBankNameTag = 5002;
  static constexpr long kPresetNameTag = 5003;
  static constexpr long kPreviousTag = 5006;
  static constexpr long kNextTag = 5007;
  static constexpr long kLedTag = 5012;
  static constexpr long kImportTag = 5013;
  static constexpr long kExportTag = 5014;
  static constexpr long kVoiceCountTag = 254;
  static constexpr long kMidiChannelTag = ParamId::MIDI_CHANNEL;
  static constexpr long kSkinTag = 266;
  static constexpr long kCableAnimationTag = 272;
  static constexpr long kShowTopTag = 273;
  static constexpr long kSoundMapTag = 278;

  // The shown names are cut to this many characters.
  static constexpr int kMaxShownName = 31;
  // The light stays on at least this long after MIDI activity.
  static constexpr int64_t kLedHoldMs = 500;

  KorvanaToolbar(const CRect& size, CFrame* frame, CBitmap* background, KorvanaInterface* instrument,
                 KorvanaGuiInterface* gui);
  ~KorvanaToolbar() override;

  // GUI thread: a toolbar control changed.
  void valueChanged(CControl* control) override;
  // Receptor of 254, 264 and 278. GUI thread.
  void setParameter(int id, float value) override;
  void setHighlight(float) override {}
  // Any thread.
  void presetModified() override;
  void presetClean() override;
  void BankListChanged() override;
  void SubBankListChanged() override;
  void PresetListChanged() override;
  void closeLearnWindow() override;
  void processWindowVisibilityChanged(juce::DocumentWindow* window) override;
  // Taken out of its frame: edits that end now are dropped.
  void removed(CViewContainer* parent) override;

  // The editor's work pass: the light, the menus rebuild, the display refresh, the sound map.
  void idle();
  // The editor loaded or selected a preset: no mark, names shown again at the next idle. Any thread.
  void requestCleanDisplay();
  // Lights the button of page k (0 top, 1 bottom, else all).
  void updatePageDisplay(int page);

  // True while one of the name fields is being edited: keys then stay with it.
  bool isEditingName() const;
  // The control of that tag: the strip's own, the preset menus (256, 257, 258, 5009) and the learn
  // controls (99000, 99001); null when there is none.
  CControl* findControl(long tag) const;
  // The text a name field shows, mark included.
  std::string shownName(long tag) const;
  bool isLedLit() const { return ledLit_; }
  bool isModified() const { return modified_; }

 private:
  void createComponents();
  void deleteComponents();
  void updatePresetDisplay();
  // The names the next write stores the programme under: bank, sub-bank, preset.
  std::array<std::string, 3> currentNames();
  void rename(long tag, const std::string& text);
  // False when the name may not be used; a message box says why for the characters it refuses.
  bool checkName(const std::string& name);
  void showRenameWarning(const std::string& message);
  void showChannel(float value);
  void showVoiceCount(float value);

  KorvanaInterface* instrument_;
  KorvanaGuiInterface* gui_;
  std::unique_ptr<CTooltipSupport> tooltips_;
  LearnMenuSupport learnMenu_{this};
  std::atomic<bool> modified_{false};
  std::atomic<bool> rebuildRequested_{false};
  std::atomic<bool> refreshRequested_{false};
  std::string bankName_;
  std::string subBankName_;
  std::string presetName_;
  CKickButton* saveButton_ = nullptr;
  ToolbarTextEdit* nameFields_[3] = {};
  std::unique_ptr<ToolbarPresetMenus> menus_;
  CKickButton* previousButton_ = nullptr;
  CKickButton* nextButton_ = nullptr;
  COptionMenu* channelMenu_ = nullptr;
  COptionMenu* voiceMenu_ = nullptr;
  COptionMenu* skinMenu_ = nullptr;
  CMovieBitmap* led_ = nullptr;
  bool ledLit_ = false;
  int64_t ledOffTime_ = 0;
  CKickButton* importButton_ = nullptr;
  COptionMenu* exportMenu_ = nullptr;
  COnOffButton* soundMapButton_ = nullptr;
  COnOffButton* cableAnimationButton_ = nullptr;
  CKickButton* pageButtons_[3] = {};
  CKickButton* sizeButtons_[2] = {};
  bool firstIdle_ = true;
  bool detached_ = false;
};
