/*
 * Runs the toolbar's MIDI-learn button and configuration menu against the control-map client.
 * Value changes enter through process, which sorts them by tag: the button toggles learn mode,
 * while the menu's value is an entry index that picks a command or a configuration. The client
 * holds the state, and the menu is rebuilt from it after an action, so entries and check mark
 * follow what the client reports. The listener is asked to close the set-up window when the button
 * switches learning off, before a name is asked for, and when the controls are taken down.
 */
#include "gui/learn/LearnMenuSupport.h"

#include "controlmaps/ControlMapAlreadyExists.h"
#include "controlmaps/ControlMapClient.h"
#include "controlmaps/ControlMapInvalidName.h"
#include "controlmaps/ControlMapNotFound.h"
#include "controlmaps/ControlMapRepository.h"
#include "gui/editor/layout/EditorLayout.h"
#include "gui/learn/LearnMenuSupportListener.h"
#include "gui/toolkit/BitmapManager.h"
#include "platform/gui/CColor.h"
#include "platform/gui/CFontDesc.h"
#include "platform/gui/COnOffButton.h"
#include "platform/gui/COptionMenu.h"
#include "platform/gui/CViewContainer.h"
#include "platform/gui/UiService.h"

namespace {

// The pictures, style, tooltip and text colour of the two controls are the layout table's.
const EditorLayout::ToolbarRow& rowOf(long tag) { return *EditorLayout::findToolbarRow(static_cast<int>(tag)); }

// Unpacks red, green, blue and alpha from the highest byte down: 0xFF8000C0 gives 255, 128, 0 and
// 192.
CColor colourOf(std::uint32_t rgba) {
  return MakeCColor(static_cast<uint8_t>(rgba >> 24), static_cast<uint8_t>(rgba >> 16), static_cast<uint8_t>(rgba >> 8),
                    static_cast<uint8_t>(rgba));
}

// The exception's text is what the user reads, so createConfig's own refusal of a taken name shows
// the same way as one raised by the client.
void showError(const std::exception& refusal) {
  UiService::current().showMessage(UiService::Icon::Info, "Error", refusal.what());
}

}  // namespace

LearnMenuSupport::LearnMenuSupport(LearnMenuSupportListener* listener) : listener_(listener) {}

void LearnMenuSupport::create(const CRect& menuRect, const CRect& buttonRect, CControlListener* controlListener,
                              CViewContainer* container, ControlMapClient& client) {
  container_ = container;

  const EditorLayout::ToolbarRow& menuRow = rowOf(kLearnMenuTag);
  menu_ = new COptionMenu(menuRect, controlListener, kLearnMenuTag, BitmapManager::getBitmap(menuRow.bitmap),
                          BitmapManager::getBitmap(menuRow.pressedBitmap), menuRow.styleBits);
  menu_->setTooltipText(menuRow.tooltip);
  menu_->setFont(kNormalFontSmall);
  menu_->setFontColor(colourOf(menuRow.fontColour));
  updateLearnMenu(client);
  container_->addView(menu_);

  const EditorLayout::ToolbarRow& buttonRow = rowOf(kLearnButtonTag);
  button_ = new COnOffButton(buttonRect, controlListener, kLearnButtonTag, BitmapManager::getBitmap(buttonRow.bitmap));
  button_->setTooltipText(buttonRow.tooltip);
  container_->addView(button_);
}

// The pointers are cleared because the container owned the controls; after this the two update
// methods return at once until create runs again. Calling it before create, or twice, only asks
// the listener to close the window.
void LearnMenuSupport::destroy() {
  listener_->closeLearnWindow();
  if (menu_ != nullptr && button_ != nullptr && container_ != nullptr) {
    container_->removeView(menu_);
    container_->removeView(button_);
    container_ = nullptr;
  }
  menu_ = nullptr;
  button_ = nullptr;
}

void LearnMenuSupport::process(CControl* control, ControlMapClient& client) {
  if (control == nullptr) return;
  if (control->getTag() == kLearnButtonTag) toggleLearnMode(client);
  if (control->getTag() == kLearnMenuTag) pickMenuEntry(static_cast<int>(control->getValue()), client);
}

// The order of the entries must match the index constants: commands at 0 to 2, the separator at 3,
// configurations from 4. A name whose map comes back null is listed unchecked.
void LearnMenuSupport::updateLearnMenu(ControlMapClient& client) {
  if (menu_ == nullptr) return;
  menu_->removeAllEntry();
  menu_->addEntry(kControlNewConfigMenuEntry);
  menu_->addEntry(kControlSaveConfigAsMenuEntry);
  menu_->addEntry(kControlDeleteCurrentConfigMenuEntry);
  menu_->addEntry("-");
  for (const juce::String& name : client.getConfigNames()) {
    const auto map = client.getControlMap(name);
    const bool current = map != nullptr && client.isCurrent(*map);
    menu_->addEntry(name.toRawUTF8(), -1, current ? COptionMenu::kChecked : 0);
  }
  menu_->setDirty();
}

void LearnMenuSupport::updateLearnMode(ControlMapClient& client) {
  if (button_ == nullptr) return;
  button_->setValue(client.isLearnMode() ? 1.0f : 0.0f);
  button_->setDirty();
}

// The set-up window is closed before the question appears, and is not reopened here if the user
// cancels.
bool LearnMenuSupport::learnSaveAs(juce::String& name) {
  listener_->closeLearnWindow();
  UiService::TextQuestion question;
  question.icon = UiService::Icon::Question;
  question.title = "New configuration name";
  question.message = "Please enter the name of the configuration being saved";
  question.fieldName = "configName";
  question.fieldLabel = "Configuration name:";
  question.initialText = kControlNewConfigMenuEntry;
  question.buttons = {{"Save", 1, UiService::Key::Return}, {"Cancel", 0, UiService::Key::Escape}};
  const UiService::TextAnswer answer = UiService::current().askText(question);
  name = juce::String::fromUTF8(answer.text.c_str());
  return answer.result == 1;
}

void LearnMenuSupport::toggleLearnMode(ControlMapClient& client) {
  // Read before the switch, since it decides whether the set-up window has to close.
  const bool wasOn = client.isLearnMode();
  client.setLearnMode(!wasOn);
  if (wasOn) listener_->closeLearnWindow();
  updateLearnMenu(client);
  updateLearnMode(client);
}

void LearnMenuSupport::pickMenuEntry(int index, ControlMapClient& client) {
  switch (index) {
    case kNewConfigIndex:
      createConfig(client);
      break;
    case kSaveConfigAsIndex:
      saveConfigAs(client);
      break;
    case kDeleteCurrentConfigIndex:
      deleteCurrentConfig(client);
      break;
    default:
      // Drops the separator (3) and any index past the end: with two configurations there are 6
      // entries, so 4 and 5 pass. This return skips the rebuild below.
      if (index < kFirstConfigIndex || menu_ == nullptr || index >= menu_->getNbEntries()) return;
      client.setLearnMode(false);
      // The entry's text doubles as the configuration's name, which updateLearnMenu wrote as
      // UTF-8.
      client.load(juce::String::fromUTF8(menu_->getEntry(index).c_str()));
      break;
  }
  updateLearnMenu(client);
}

void LearnMenuSupport::createConfig(ControlMapClient& client) {
  juce::String name;
  if (!learnSaveAs(name)) return;
  try {
    // The client's create would empty a configuration of that name: an existing one is refused.
    if (client.getConfigNames().contains(name)) throw ControlMapAlreadyExists(ControlMapRepository::kAlreadyExists);
    client.create(name);
  } catch (const ControlMapAlreadyExists& refusal) {
    showError(refusal);
  } catch (const ControlMapInvalidName& refusal) {
    showError(refusal);
  }
}

void LearnMenuSupport::saveConfigAs(ControlMapClient& client) {
  juce::String name;
  if (!learnSaveAs(name)) return;
  try {
    // Unlike createConfig, this makes no check of its own for a taken name; it relies on the
    // client's refusal, caught below.
    client.duplicate(name);
  } catch (const ControlMapAlreadyExists& refusal) {
    showError(refusal);
  } catch (const ControlMapInvalidName& refusal) {
    showError(refusal);
  }
}

void LearnMenuSupport::deleteCurrentConfig(ControlMapClient& client) {
  const int count = client.getConfigCount();
  const auto current = client.getCurrentMap();
  UiService& ui = UiService::current();
  // Tested before the current map, so the last configuration is refused with a message even when
  // no map is current. Having no configurations, or no current map among several, ends silently.
  if (count == 1) {
    ui.showMessage(UiService::Icon::Info, "Cannot remove the last configuration",
                   "There must be one configuration at least");
    return;
  }
  if (count < 1 || current == nullptr) return;
  const std::string name = current->getName().toStdString();
  if (!ui.askTwoButtons(UiService::Icon::Info, "Remove " + name + "?", "Are you sure you want to remove " + name + "?",
                        "Yes", "No"))
    return;
  try {
    client.remove();
  } catch (const ControlMapNotFound&) {
    // The selected map is the empty one (a stored state named a map that is gone): nothing to remove.
  }
}
