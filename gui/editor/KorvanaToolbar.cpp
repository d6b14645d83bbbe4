/*
 * Builds the toolbar's controls from layout rows and carries changes between them and the
 * instrument. User actions arrive in valueChanged, which calls the instrument or sets a parameter;
 * parameter changes come back through setParameter and update the menus. The preset and list
 * listeners only raise flags, and idle takes these up to rebuild the preset menus and refresh the
 * names, so a burst of changes costs one rebuild. The listeners are added after the controls exist
 * and removed before they are deleted.
 */
#include "gui/editor/KorvanaToolbar.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "controlmaps/ControlMapClient.h"
#include "gui/editor/KorvanaInterface.h"
#include "gui/editor/KorvanavEditorHost.h"
#include "gui/editor/ToolbarPresetMenus.h"
#include "gui/editor/layout/EditorLayout.h"
#include "gui/toolkit/BitmapManager.h"
#include "gui/toolkit/DrawingHelpers.h"
#include "gui/toolkit/ToolbarTextEdit.h"
#include "platform/gui/CFontDesc.h"
#include "platform/gui/CKickButton.h"
#include "platform/gui/CMovieBitmap.h"
#include "platform/gui/COnOffButton.h"
#include "platform/gui/COptionMenu.h"
#include "platform/gui/CTooltipSupport.h"
#include "platform/gui/UiService.h"
#include "presets/KorvanavPrefs.h"
#include "presets/juce_korPreferencesManagerImplementation.h"
#include "soundmap/SoundMapSupportImpl.h"

namespace L = EditorLayout;

namespace {

constexpr long kTooltipDelayMs = 1000;
constexpr int kChannelCount = 16;
constexpr const char* kRenameTitle = "Unable to rename";
constexpr const char* kFactoryRename = "You cannot rename factory presets";
constexpr const char* kNameTaken = "This name is already taken. Please choose another one.";
constexpr const char* kInvalidCharacters = "This name contains invalid characters";
// Names as the preset folders are named: 31 characters of this set at most.
constexpr size_t kLongestName = 31;

// Takes the highest byte first: 0xFF800040 passes 255, 128, 0 and 64 to MakeCColor.
CColor colourOf(std::uint32_t rgba) {
  return MakeCColor(static_cast<uint8_t>(rgba >> 24), static_cast<uint8_t>(rgba >> 16), static_cast<uint8_t>(rgba >> 8),
                    static_cast<uint8_t>(rgba));
}

CRect rectOf(const L::ToolbarRow& row) { return CRect(row.left, row.top, row.right, row.bottom); }

// Spaces, slashes and bytes outside ASCII are refused. So are the star and space of the modified
// mark.
bool allowedInName(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '(' ||
         c == ')' || c == '+' || c == '-' || c == '.' || c == '&';
}

// The first kMaxShownName bytes, never ending inside a character.
std::string shortened(const std::string& name) {
  // In UTF-8 a byte of the form 10xxxxxx continues a character. If the first byte after the cut is
  // one, the cut moves back to that character's start, and a two-byte character across the limit
  // is dropped whole. A name within the limit comes back unchanged.
  size_t length = std::min(name.size(), static_cast<size_t>(KorvanaToolbar::kMaxShownName));
  while (length > 0 && length < name.size() && (static_cast<unsigned char>(name[length]) & 0xc0) == 0x80) --length;
  return name.substr(0, length);
}

// The voice-count entries are labelled with the count; the parameter holds count − 1.
int voiceCountOf(const COptionMenu& menu, long entry) { return std::atoi(menu.getEntry(entry).c_str()); }

// Shows the entry as the menu's value, with the only check; without an entry (-1) the menu keeps
// its value and checks nothing, as no entry stands for the value.
void showEntry(COptionMenu& menu, long entry) {
  if (entry >= 0) menu.setValue(static_cast<float>(entry));
  for (long i = 0; i < menu.getNbEntries(); ++i) menu.checkEntry(i, i == entry);
}

}  // namespace

KorvanaToolbar::KorvanaToolbar(const CRect& size, CFrame* frame, CBitmap* background, KorvanaInterface* instrument,
                               KorvanaGuiInterface* gui)
    : CViewContainer(size, frame, background), instrument_(instrument), gui_(gui) {
  createComponents();
  instrument_->AddPresetTreeListener(this);
  gui_->setPresetModifListener(this);
}

KorvanaToolbar::~KorvanaToolbar() {
  instrument_->RemovePresetTreeListener(this);
  // Clears the slot only while it still points here, so another listener that has taken it over
  // stays in place.
  if (gui_->getPresetModifListener() == this) gui_->setPresetModifListener(nullptr);
  deleteComponents();
}

// Makes one control per row, in layout order, and then stores its pointer according to the tag.
// The rows that show instrument state fill it in straight away, so the toolbar is correct before
// the first callback.
void KorvanaToolbar::createComponents() {
  tooltips_ = std::make_unique<CTooltipSupport>(getFrame(), kTooltipDelayMs);
  for (const L::ToolbarRow& row : L::toolbarControls()) {
    const CRect rect = rectOf(row);
    CBitmap* bitmap = BitmapManager::getBitmap(row.bitmap);
    CControl* control = nullptr;
    switch (row.kind) {
      case L::ToolbarKind::KickButton:
        control = new CKickButton(rect, this, row.tag, row.imageHeight, bitmap);
        break;
      case L::ToolbarKind::TextEdit: {
        auto* field = new ToolbarTextEdit(rect, this, row.tag, row.text, bitmap);
        field->setFont(kNormalFontSmall);
        field->setFontColor(colourOf(row.fontColour));
        control = field;
        break;
      }
      case L::ToolbarKind::OptionMenu: {
        auto* menu = new COptionMenu(rect, this, row.tag, bitmap, BitmapManager::getBitmap(row.pressedBitmap),
                                     row.styleBits);
        for (const char* entry : row.entries) menu->addEntry(entry);
        // A font colour of 0 leaves the menu's own font and colour in place.
        if (row.fontColour != 0) {
          menu->setFont(kNormalFontSmall);
          menu->setFontColor(colourOf(row.fontColour));
        }
        control = menu;
        break;
      }
      case L::ToolbarKind::MovieBitmap:
        control = new CMovieBitmap(rect, this, row.tag, row.imageCount, row.imageHeight, bitmap);
        control->setTransparency(false);
        break;
      case L::ToolbarKind::OnOffButton:
        control = new COnOffButton(rect, this, row.tag, bitmap);
        break;
    }
    // The pointer is read here, so a row without a tooltip needs an empty string, not null.
    if (*row.tooltip != '\0') control->setTooltipText(row.tooltip);
    addView(control);

    // The casts below rely on each tag belonging to the control kind it is cast to; changing a
    // row's kind in the layout means changing its case here.
    switch (row.tag) {
      case kSaveTag: saveButton_ = static_cast<CKickButton*>(control); break;
      case kBankNameTag:
      case kSubBankNameTag:
        // The bank goes to slot 0 and the sub-bank to slot 1, with the preset in slot 2. rename
        // and shownName work out the same slots from the tag, so the three tags must stay
        // consecutive.
        nameFields_[row.tag - kBankNameTag] = static_cast<ToolbarTextEdit*>(control);
        break;
      case kPresetNameTag:
        nameFields_[2] = static_cast<ToolbarTextEdit*>(control);
        menus_ = std::make_unique<ToolbarPresetMenus>(instrument_, this, this);
        menus_->buildMenuBanks();
        // This can run while later rows are still to be made, because the name fields and size
        // buttons are tested for null.
        updatePresetDisplay();
        break;
      case kPreviousTag: previousButton_ = static_cast<CKickButton*>(control); break;
      case kNextTag: nextButton_ = static_cast<CKickButton*>(control); break;
      case kLedTag: led_ = static_cast<CMovieBitmap*>(control); break;
      case kImportTag: importButton_ = static_cast<CKickButton*>(control); break;
      case kExportTag: exportMenu_ = static_cast<COptionMenu*>(control); break;
      case kMidiChannelTag:
        channelMenu_ = static_cast<COptionMenu*>(control);
        showChannel(instrument_->getParameter(kMidiChannelTag));
        gui_->addParameterListener(kMidiChannelTag, this);
        break;
      case kVoiceCountTag:
        voiceMenu_ = static_cast<COptionMenu*>(control);
        showVoiceCount(instrument_->getParameter(kVoiceCountTag));
        gui_->addParameterListener(kVoiceCountTag, this);
        break;
      case kSkinTag:
        skinMenu_ = static_cast<COptionMenu*>(control);
        // This is the preference that KorvanaPanel::setSkin writes. No parameter listener is added
        // for the skin, so afterwards the menu follows the user's choices in valueChanged.
        skinMenu_->setValue(static_cast<float>(juce_korPreferencesManagerImplementation::getInstance()->getPrefIntValue(
            KorvanavPrefs::kKorPrefSking, 0)));
        showEntry(*skinMenu_, skinMenu_->getCurrentIndex());
        break;
      case kSoundMapTag:
        soundMapButton_ = static_cast<COnOffButton*>(control);
        setSoundMapButton(soundMapButton_);
        gui_->addParameterListener(kSoundMapTag, this);
        break;
      case kCableAnimationTag: cableAnimationButton_ = static_cast<COnOffButton*>(control); break;
      case kShowTopTag:
      case kShowTopTag + 1:
      case kShowTopTag + 2:
        pageButtons_[row.tag - kShowTopTag] = static_cast<CKickButton*>(control);
        break;
      case kShowTopTag + 3:  // increase
      case kShowTopTag + 4:  // decrease
        // Increase lands in slot 0 and decrease in slot 1.
        sizeButtons_[row.tag - kShowTopTag - 3] = static_cast<CKickButton*>(control);
        break;
      default: break;
    }
  }
  // Both rows and the control map client are dereferenced, so the layout must hold the two rows
  // and the instrument must have its client before a toolbar is built.
  learnMenu_.create(rectOf(*L::findToolbarRow(LearnMenuSupport::kLearnMenuTag)),
                    rectOf(*L::findToolbarRow(LearnMenuSupport::kLearnButtonTag)), this, this,
                    *instrument_->getControlMapClient());
}

// Takes things down in order of dependence: first the learn and preset menus, then the parameter
// listeners, so that no callback meets a deleted control, and then the controls themselves.
void KorvanaToolbar::deleteComponents() {
  learnMenu_.destroy();
  menus_.reset();
  gui_->removeParameterListener(kMidiChannelTag, this);
  gui_->removeParameterListener(kVoiceCountTag, this);
  gui_->removeParameterListener(kSoundMapTag, this);
  // The button's pointer is withdrawn before drop removes the button further down.
  setSoundMapButton(nullptr);
  // Removes a control from the container and clears the member, so that the null tests elsewhere
  // treat it as gone. A control that was never made is skipped.
  auto drop = [this](auto*& control) {
    if (control != nullptr) removeView(control, true);
    control = nullptr;
  };
  for (ToolbarTextEdit*& field : nameFields_) drop(field);
  drop(saveButton_);
  drop(previousButton_);
  drop(nextButton_);
  drop(led_);
  drop(soundMapButton_);
  drop(importButton_);
  drop(exportMenu_);
  drop(channelMenu_);
  drop(voiceMenu_);
  drop(skinMenu_);
  for (CKickButton*& button : sizeButtons_) drop(button);
  tooltips_.reset();
}

void KorvanaToolbar::removed(CViewContainer* parent) {
  // A name field that loses the focus now reports its edit to a toolbar on its way out: dropped.
  detached_ = true;
  CViewContainer::removed(parent);
}

// ---- receptors and listeners ----

void KorvanaToolbar::setParameter(int id, float value) {
  switch (id) {
    case kMidiChannelTag: showChannel(value); break;
    case kVoiceCountTag: showVoiceCount(value); break;
    // The value is not looked at; a change of this parameter in either direction leads to the same
    // call.
    case kSoundMapTag: showPresetBrowser(instrument_->getSoundMapSupport()); break;
    default: break;
  }
}

void KorvanaToolbar::showChannel(float value) {
  if (channelMenu_ == nullptr) return;
  // Valid values run from 0 to 16 inclusive, one more than the number of channels. 16.9 is cut to
  // 16 and -1 becomes 0.
  channelMenu_->setValue(std::clamp(std::trunc(value), 0.0f, static_cast<float>(kChannelCount)));
  showEntry(*channelMenu_, channelMenu_->getCurrentIndex());
}

void KorvanaToolbar::showVoiceCount(float value) {
  if (voiceMenu_ == nullptr) return;
  // A parameter of 7 means 8 voices and selects the entry labelled 8. Entries are matched by
  // label, not by position, so the menu need not offer each count. Without a match, shown stays -1
  // and the checks are cleared.
  const int count = static_cast<int>(std::trunc(value)) + 1;
  long shown = -1;
  for (long entry = 0; entry < voiceMenu_->getNbEntries(); ++entry) {
    if (voiceCountOf(*voiceMenu_, entry) == count) shown = entry;
  }
  showEntry(*voiceMenu_, shown);
}

void KorvanaToolbar::presetModified() {
  // Set before the request flag, so the refresh that takes up the request finds the new state and
  // shows the mark.
  modified_ = true;
  refreshRequested_ = true;
}

void KorvanaToolbar::presetClean() { requestCleanDisplay(); }

void KorvanaToolbar::requestCleanDisplay() {
  modified_ = false;
  refreshRequested_ = true;
}

// The three list changes ask for the same full rebuild. It waits for idle, so the menus are not
// replaced in the middle of a callback.
void KorvanaToolbar::BankListChanged() { rebuildRequested_ = true; }
void KorvanaToolbar::SubBankListChanged() { rebuildRequested_ = true; }
void KorvanaToolbar::PresetListChanged() { rebuildRequested_ = true; }

void KorvanaToolbar::closeLearnWindow() { instrument_->closeLearnWindow(); }

void KorvanaToolbar::processWindowVisibilityChanged(juce::DocumentWindow* window) {
  // The maker's own host deletes a hidden window; elsewhere it waits for the next click.
  if (window == getPresetBrowserWindow() && instrument_->isStandaloneHost()) removePresetBrowser();
}

// ---- controls ----

void KorvanaToolbar::valueChanged(CControl* control) {
  if (detached_) return;
  const long tag = control->getTag();
  const float value = control->getValue();
  const bool pressed = value > 0.5f;
  switch (tag) {
    case kSaveTag:
      // In a bank that cannot be written the press does nothing and shows no box, unlike rename,
      // which explains the refusal.
      if (pressed && instrument_->IsBankWritable(instrument_->GetIndiceFichier())) instrument_->save();
      break;
    case kBankNameTag:
    case kSubBankNameTag:
    case kPresetNameTag:
      rename(tag, static_cast<ToolbarTextEdit*>(control)->getText());
      break;
    case kPreviousTag:
      if (pressed) {
        instrument_->decrementPreset();
        // The names are refreshed at the end of this method; the menus' ticks wait for the rebuild
        // in idle.
        rebuildRequested_ = true;
      }
      break;
    case kNextTag:
      if (pressed) {
        instrument_->incrementPreset();
        rebuildRequested_ = true;
      }
      break;
    case kImportTag:
      if (pressed) {
        instrument_->importBank();
        rebuildRequested_ = true;
      }
      break;
    case kExportTag:
      // The entry's position selects the action, so the layout must list bank, sub-bank and preset
      // in this order.
      switch (std::lround(value)) {
        case 0: instrument_->exportBank(); break;
        case 1: instrument_->exportSubbank(); break;
        case 2: instrument_->exportPreset(); break;
        default: break;
      }
      break;
    case kSkinTag:
      // Moves the check mark to the chosen entry before the instrument hears of it.
      showEntry(*skinMenu_, skinMenu_->getCurrentIndex());
      instrument_->setParameter(kSkinTag, value);
      break;
    case kMidiChannelTag:
    case kSoundMapTag:
      instrument_->setParameter(static_cast<int>(tag), value);
      break;
    case kVoiceCountTag:
      // The reverse of showVoiceCount: the entry labelled 8 sends 7.
      instrument_->setParameter(kVoiceCountTag,
                                static_cast<float>(voiceCountOf(*voiceMenu_, std::lround(value)) - 1));
      break;
    case kCableAnimationTag:
      instrument_->setParameter(kCableAnimationTag, value > 0.0f ? 1.0f : 0.0f);
      break;
    case kShowTopTag:
    case kShowTopTag + 1:
    case kShowTopTag + 2:
    case kShowTopTag + 3:
    case kShowTopTag + 4:
      // These buttons act when the value falls back, whereas save, previous and next act on the
      // press. The tag doubles as the parameter id.
      if (!pressed) instrument_->setParameter(static_cast<int>(tag), 1.0f);
      // Runs on press and release alike, because the button's own value changes both times and the
      // lit page must be set again.
      updatePageDisplay(static_cast<int>(tag - kShowTopTag));
      break;
    default: {
      bool rebuild = false;
      // The preset menus are asked first, and a control they do not claim goes to the learn menu.
      if (menus_->valueChanged(control, rebuild)) {
        if (rebuild) rebuildRequested_ = true;
      } else {
        learnMenu_.process(control, *instrument_->getControlMapClient());
      }
      break;
    }
  }
  // Writes the current names back into the fields after a handled change, so a refused rename
  // shows the old name again.
  updatePresetDisplay();
}

void KorvanaToolbar::updatePageDisplay(int page) {
  for (int k = 0; k < 3; ++k) {
    // Offsets 3 and 4, the size buttons, light the third page button just as page 2 does.
    const int lit = page == 0 || page == 1 ? page : 2;
    if (pageButtons_[k] != nullptr) pageButtons_[k]->setValue(k == lit ? 1.0f : 0.0f);
  }
}

// ---- names ----

std::array<std::string, 3> KorvanaToolbar::currentNames() {
  std::array<std::array<char, KorvanavEditorHost::kNameSize>, 3> buffers{};
  instrument_->GetNouveauxNoms(buffers[0].data(), buffers[1].data(), buffers[2].data());
  std::array<std::string, 3> names;
  for (size_t k = 0; k < names.size(); ++k) {
    // strnlen limits the read to the buffer, so a name that fills it without a terminator still
    // ends properly.
    names[k] = std::string(buffers[k].data(), strnlen(buffers[k].data(), buffers[k].size()));
  }
  return names;
}

void KorvanaToolbar::updatePresetDisplay() {
  const std::array<std::string, 3> names = currentNames();
  bankName_ = names[0];
  subBankName_ = names[1];
  presetName_ = names[2];
  const std::string* current[3] = {&bankName_, &subBankName_, &presetName_};
  const std::string marks[3] = {"", "", modified_ ? "* " : ""};
  for (int k = 0; k < 3; ++k) {
    ToolbarTextEdit* field = nameFields_[k];
    if (field == nullptr) continue;
    const std::string& name = *current[k];
    // The mark is added after shortening, so a modified preset may show two bytes more than the
    // limit.
    const std::string shown = marks[k] + shortened(name);
    field->setText(shown.c_str());
    field->setDirty();
    // A name the field cannot show whole is read whole in its tooltip.
    const std::string tooltip = L::findToolbarRow(static_cast<int>(field->getTag()))->tooltip;
    // A name counts as cut for either of two reasons: the byte limit shortened it, or the field
    // itself shows something other than the text it was given.
    const bool cut = shown != marks[k] + name || field->shownText(shown) != shown;
    field->setTooltipText(cut ? tooltip + ": " + name : tooltip);
  }
  for (CKickButton* button : sizeButtons_) {
    if (button != nullptr) button->setDirty();
  }
  int id = 0;
  // GetIndiceFichier is the bank and GetIndiceBanque the sub-bank, as in rename. encodeID writes
  // the combined id into its last argument, and the sound map is told on each refresh.
  SoundMapSupportImpl::encodeID(instrument_->GetIndiceFichier(), instrument_->GetIndiceBanque(),
                                instrument_->GetIndiceInstrument(), id);
  presetChangedSoundMap(id);
}

// The tests run in a fixed order: writable bank, changed text, free name, valid name. The first
// one that fails returns with the instrument's names untouched. After that the three names are set
// together, with one of them replaced, and written.
void KorvanaToolbar::rename(long tag, const std::string& text) {
  const int bank = instrument_->GetIndiceFichier();
  if (!instrument_->IsBankWritable(bank)) {
    showRenameWarning(kFactoryRename);
    return;
  }
  std::array<std::string, 3> names = currentNames();
  const size_t place = static_cast<size_t>(tag - kBankNameTag);
  // Taking the modified mark off the preset's own name changes nothing.
  if (text == names[place]) return;
  // A name must be free only at its own level: a sub-bank within its bank, a preset within its
  // bank and sub-bank. The same preset name may therefore exist in another sub-bank.
  const bool taken = tag == kBankNameTag      ? instrument_->bankNameExists(text.c_str())
                     : tag == kSubBankNameTag ? instrument_->subbankNameExists(text.c_str(), bank)
                                              : instrument_->presetNameExists(text.c_str(), bank,
                                                                              instrument_->GetIndiceBanque());
  if (taken) {
    showRenameWarning(kNameTaken);
    return;
  }
  if (!checkName(text)) return;
  names[place] = text;
  instrument_->SetNouveauxNoms(names[0].c_str(), names[1].c_str(), names[2].c_str());
  if (instrument_->WriteModularParameter() != 0) {
    // The names go back to those on disk; the box says why the new one could not be written.
    const char* what = tag == kBankNameTag ? "bank" : tag == kSubBankNameTag ? "sub-bank" : "preset";
    showRenameWarning(std::string("The ") + what + " could not be renamed \"" + text +
                      "\": " + KorvanaInterface::failureReason() + ".");
  }
  // Requested after success and failure alike, so the menus are built again from what the
  // instrument then holds.
  rebuildRequested_ = true;
}

bool KorvanaToolbar::checkName(const std::string& name) {
  // Lengths are in bytes. 33 or more are refused here without a box, 32 still have their
  // characters tested but are refused at the end, and 31 can pass. An empty name gets the
  // invalid-characters box.
  if (name.size() > kLongestName + 1) return false;
  const bool valid = !name.empty() && std::all_of(name.begin(), name.end(), allowedInName);
  if (!valid) {
    showRenameWarning(kInvalidCharacters);
    return false;
  }
  return name.size() <= kLongestName;
}

void KorvanaToolbar::showRenameWarning(const std::string& message) {
  UiService::current().showMessage(UiService::Icon::Warning, kRenameTitle, message);
}

// ---- idle and queries ----

void KorvanaToolbar::idle() {
  if (firstIdle_) {
    // The first pass redraws the whole toolbar once and reports any problem from the start.
    setDirty(true);
    firstIdle_ = false;
    // Blank names must not go unexplained.
    instrument_->reportStartProblem();
  }
  const int64_t now = getTimeMillis();
  if (instrument_->getMidiActive() != 0) {
    // ledLit_ remembers the light's state, so the control is set only when that changes and not on
    // each idle pass.
    if (!ledLit_) {
      led_->setValue(1.0f);
      ledLit_ = true;
    }
    // Held from the latest activity, so that steady activity keeps the light on.
    ledOffTime_ = now + kLedHoldMs;
  } else if (ledLit_ && now > ledOffTime_) {
    led_->setValue(0.0f);
    ledLit_ = false;
  }
  // A load the toolbar did not ask for (the sound map, a program change, a morph's corners) moves
  // the selection too: the menus tick it and the names show it from this idle on.
  if (rebuildRequested_.exchange(false) || menus_->selectionMoved()) {
    // The rebuild comes before the refresh, as in createComponents. selectionMoved is asked only
    // when no rebuild was requested, because either reason is enough.
    menus_->buildMenuBanks();
    updatePresetDisplay();
  }
  // exchange clears the flag before the work begins, so a request that arrives meanwhile is kept
  // for the next idle.
  if (refreshRequested_.exchange(false)) updatePresetDisplay();
  idleSoundMap();
}

bool KorvanaToolbar::isEditingName() const {
  // The null test covers fields not yet made or already dropped.
  return std::any_of(std::begin(nameFields_), std::end(nameFields_),
                     [](const ToolbarTextEdit* field) { return field != nullptr && field->hasFocus(); });
}

CControl* KorvanaToolbar::findControl(long tag) const {
  for (int k = 0; k < getNbViews(); ++k) {
    // Views that are not controls give null here and are passed over. If two controls share a tag,
    // the first in view order is returned.
    auto* control = dynamic_cast<CControl*>(getView(k));
    if (control != nullptr && control->getTag() == tag) return control;
  }
  return nullptr;
}

std::string KorvanaToolbar::shownName(long tag) const {
  // A tag below kBankNameTag becomes a huge unsigned number, so the single test against 3 refuses
  // tags on both sides. The result is the field's text, which may be shortened and carry the
  // modified mark.
  const size_t place = static_cast<size_t>(tag - kBankNameTag);
  if (place >= 3 || nameFields_[place] == nullptr) return {};
  return nameFields_[place]->getText();
}
