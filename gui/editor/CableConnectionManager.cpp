/*
 * Turns gestures and menu choices on jacks into writes of input parameters, and turns the values
 * of the audio inputs back into drawn cables. A drag runs startCable, dragCable, endCable; in
 * between, the shared drag state (source jack, fixed start point, current point) makes buildCables
 * add one more cable. A menu runs connectionMenu, which stores the jack's id, and later
 * valueChanged, which combines that id with the chosen entry. Neither path makes a cable itself: a
 * written value shows at the next rebuild from idle. Jacks must be registered first, since
 * lookups, highlights and menus work from the maps filled there.
 */
#include "gui/editor/CableConnectionManager.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "gui/editor/ACableInput.h"
#include "gui/editor/ACableOutput.h"
#include "gui/editor/Cable.h"
#include "gui/editor/CableSetView.h"
#include "gui/toolkit/AFrame.h"
#include "gui/toolkit/AOptionMenu.h"
#include "gui/toolkit/APanel.h"
#include "gui/toolkit/GuiInterface.h"
#include "gui/toolkit/InstrumentInterface.h"

namespace {

// Also the answer of isOutputConnected when the output feeds no input.
constexpr int kNoCable = -1;
constexpr const char* kSeparator = "-";
constexpr const char* kConnect = "Connect";
constexpr const char* kRemove = "Remove connection";
constexpr const char* kBypass = "Bypass default connection";
constexpr const char* kNotConnected = "[ Not Connected ]";

std::string connectedTo(const std::string& what) { return "Connected to [ " + what + " ]"; }

// The jack id that the chosen entry of a "Connect" submenu carries; −1 for an entry without one.
int chosenJack(CControl* menu, int index) {
  // Any menu that is not an AOptionMenu carries no jack ids and gives −1, which the callers reject
  // with their test for >= 0.
  const auto* choices = dynamic_cast<const AOptionMenu*>(menu);
  return choices != nullptr ? choices->getParameter(index) : -1;
}

}  // namespace

// A value of 12.7 gives output 12, and −1 and −2 come through as they are, so callers test for a
// negative result.
int CableConnectionManager::connectionOf(float value) {
  // Outside this range (or NaN) the truncation is undefined; such a value holds no cable.
  constexpr float kLimit = static_cast<float>(std::numeric_limits<int>::max() / 2);
  // The comparison is negated on purpose: with NaN it is false, so NaN leaves here too, whereas a
  // plain test for >= would let it reach the cast.
  if (!(std::fabs(value) < kLimit)) return kNoCable;
  return static_cast<int>(value);
}

CableConnectionManager::CableConnectionManager(InstrumentInterface* instrument, GuiInterface* gui)
    : instrument_(instrument), gui_(gui) {}

CableConnectionManager::~CableConnectionManager() {
  // A menu is made when it is first needed, so some of these may still be null; forget gives up
  // the manager's reference.
  for (COptionMenu* menu : {outputJackMenu_, inputJackMenu_, triggerMenu_, syncMenu_}) {
    if (menu != nullptr) menu->forget();
  }
}

float CableConnectionManager::parameter(int id) const { return instrument_->getParameter(id); }

void CableConnectionManager::setParameterValue(int id, float value) { instrument_->setParameter(id, value); }

// The family is a set of bits, so one output can enter several maps. Ids must be unique within a
// family: a second jack with the same id replaces the first in the id map, while the category list
// keeps both.
void CableConnectionManager::registerOutputConnector(ACableOutput* output, const std::string& category) {
  output->setCatName(category);
  const int family = output->getFamily();
  if ((family & ACable::kAudio) != 0) {
    audioOutputs_[output->getId()] = output;
    audioOutputsByCategory_[category].push_back(output);
  }
  if ((family & ACable::kTrigger) != 0) {
    triggerOutputs_[output->getId()] = output;
    triggerOutputsByCategory_[category].push_back(output);
  }
  if ((family & ACable::kSync) != 0) syncOutputs_[output->getId()] = output;
}

// The tests exclude each other, unlike those for outputs: an input with both the audio and the
// trigger bit is filed under audio alone.
void CableConnectionManager::registerInputConnector(ACableInput* input, const std::string& category) {
  input->setCatName(category);
  const int family = input->getFamily();
  if ((family & ACable::kAudio) != 0) {
    audioInputs_[input->getId()] = input;
    audioInputsByCategory_[category].push_back(input);
  } else if ((family & ACable::kTrigger) != 0) {
    triggerInputs_[input->getId()] = input;
    triggerInputsByCategory_[category].push_back(input);
  } else if ((family & ACable::kSync) != 0) {
    syncInputs_[input->getId()] = input;
  }
}

int CableConnectionManager::isInputConnected(int inputId) { return connectionOf(parameter(inputId)); }

// A connection is stored at its input, so the output's side has to be searched. An output may feed
// several inputs; the walk stops at the lowest id.
int CableConnectionManager::isOutputConnected(int outputId) {
  for (const auto& [id, input] : audioInputs_) {
    if (parameter(id) == static_cast<float>(outputId)) return id;
  }
  return kNoCable;
}

// Uses find because operator[] would insert a null jack for an unknown id, and highlightAll and
// the menus dereference every entry.
ACableOutput* CableConnectionManager::findAudioOutput(int id) const {
  const auto found = audioOutputs_.find(id);
  return found != audioOutputs_.end() ? found->second : nullptr;
}

// The component's type is tested before the cast; a missing root panel, an empty spot or another
// kind of component gives null.
ACableOutput* CableConnectionManager::getOutputConnectorAt(int x, int y) {
  APanel* root = gui_->getRootPanel();
  AComponent* under = root != nullptr ? root->getComponentAt(x, y) : nullptr;
  return under != nullptr && under->getComponentType() == ACable::kOutputType ? dynamic_cast<ACableOutput*>(under)
                                                                              : nullptr;
}

ACableInput* CableConnectionManager::getInputConnectorAt(int x, int y) {
  APanel* root = gui_->getRootPanel();
  AComponent* under = root != nullptr ? root->getComponentAt(x, y) : nullptr;
  return under != nullptr && under->getComponentType() == ACable::kInputType ? dynamic_cast<ACableInput*>(under)
                                                                             : nullptr;
}

// Switching off must go over the same map as switching on; endCable picks it by which drag source
// is set.
template <class Jack>
void CableConnectionManager::highlightAll(const ById<Jack>& jacks, bool on) {
  for (const auto& [id, jack] : jacks) jack->setHighLight(on);
}

// Last step of every way to start a drag. Only the start point and the pointer are noted; the
// cable itself appears with the next rebuild, and dragCable_ is null until then.
void CableConnectionManager::beginDrag(const CPoint& start, int x, int y) {
  start_ = start;
  current_ = CPoint(x, y);
  if (APanel* root = gui_->getRootPanel()) root->setAutoScroll(true);
  dragging_ = true;
}

void CableConnectionManager::startCable(ACableInput* input, int x, int y) {
  // An input fed by an output without a jack (a value from a preset, automation or MIDI) keeps its
  // value and starts a new cable, as an input without a cable does.
  ACableOutput* feeding = findAudioOutput(connectionOf(parameter(input->getId())));
  if (feeding == nullptr) {
    highlightAll(audioOutputs_, true);
    dragSourceInput_ = input;
    // Exactly one of the two sources is set during a drag, and endCable decides by it which kind
    // of jack to look for.
    dragSourceOutput_ = nullptr;
    beginDrag(input->getCentre(), x, y);
    return;
  }
  // The cable is pulled out of the input: the user holds its other end.
  highlightAll(audioInputs_, true);
  // The feeding output was looked up before this write, which erases its id from the parameter.
  // With 12 in the input, the drag goes on from output 12; a release over input 7 then writes 12
  // to parameter 7.
  setParameterValue(input->getId(), ACableInput::kDisconnected);
  dragSourceInput_ = nullptr;
  dragSourceOutput_ = feeding;
  beginDrag(feeding->getCentre(), x, y);
}

// Cables already leaving this output stay, because one output can feed any number of inputs.
void CableConnectionManager::startCable(ACableOutput* output, int x, int y) {
  highlightAll(audioInputs_, true);
  dragSourceOutput_ = output;
  dragSourceInput_ = nullptr;
  beginDrag(output->getCentre(), x, y);
}

void CableConnectionManager::dragCable(int x, int y) {
  if (!dragging_) return;
  // Noted even without a cable, since the next rebuild draws to this point. With a cable, its end
  // and this point move together, so the rebuild finds the same cable again instead of making a
  // new one.
  current_ = CPoint(x, y);
  if (dragCable_ == nullptr) return;
  // The free end is the last node, unless the rebuild found a cable the other way round: the cable
  // just pulled out of an input, whose first node lies at that input.
  const CableNode& first = dragCable_->getNode(0);
  // Say the cable ran from an input at (10, 20) to an output at (200, 50) and was pulled out of
  // the input. start_ is then (200, 50), node 0 does not match it, and so node 0 is the end to
  // move.
  if (first.getX() == start_.x && first.getY() == start_.y) {
    dragCable_->setEndPos(x, y);
  } else {
    dragCable_->setStartPos(x, y);
  }
}

void CableConnectionManager::endCable(int x, int y) {
  if (!dragging_) return;
  // The cable may live on as the drawn connection if its ends match the jacks at the next rebuild,
  // and must then react to the finger again.
  if (dragCable_ != nullptr) dragCable_->setFingerImmunity(false);
  if (APanel* root = gui_->getRootPanel()) root->setAutoScroll(false);
  if (dragSourceInput_ != nullptr) {
    highlightAll(audioOutputs_, false);
    if (ACableOutput* output = getOutputConnectorAt(x, y)) {
      setParameterValue(dragSourceInput_->getId(), static_cast<float>(output->getId()));
    }
  } else if (dragSourceOutput_ != nullptr) {
    highlightAll(audioInputs_, false);
    if (ACableInput* input = getInputConnectorAt(x, y)) {
      // An input holds a single id, so this replaces whatever fed it before.
      setParameterValue(input->getId(), static_cast<float>(dragSourceOutput_->getId()));
    }
  }
  dragging_ = false;
  // The next rebuild no longer claims the cable for the drag and may delete it, so the pointer
  // must not outlive the drag.
  dragCable_ = nullptr;
}

void CableConnectionManager::idle(int64_t now, CableSetView* set) {
  // With the last rebuild at 1000, a call at 1500 still returns and one at 1501 rebuilds.
  if (lastRebuild_ + kRebuildPeriodMillis >= now) return;
  lastRebuild_ = now;
  buildCables(set);
}

// Works by mark and sweep: the check is opened, each addCable claims or makes a cable, and closing
// the check drops those left unclaimed. Every cable that is to stay must therefore be added
// between the two calls.
void CableConnectionManager::buildCables(CableSetView* set) {
  set->startCableCheck();
  for (const auto& [id, input] : audioInputs_) {
    const int source = connectionOf(parameter(id));
    // Covers both −1 and −2: a bypassed input has no cable to draw either.
    if (source < 0) continue;
    ACableOutput* output = findAudioOutput(source);
    if (output == nullptr) {
      std::printf("WARNING : connection %d -> %d output not found\n", id, source);
      std::fflush(stdout);
      continue;
    }
    const CPoint in = input->getCentre();
    const CPoint out = output->getCentre();
    if (Cable* cable = set->addCable(in.x, in.y, out.x, out.y, input)) cable->setFlavor(output->getFlavor());
  }
  if (dragging_) {
    // The input passed along is null when the drag hangs on an output.
    dragCable_ = set->addCable(start_.x, start_.y, current_.x, current_.y, dragSourceInput_);
    if (dragCable_ != nullptr) {
      dragCable_->setFlavor(dragSourceOutput_ != nullptr ? dragSourceOutput_->getFlavor() : kLooseFlavour);
      // The pointer holds this cable's end; without immunity the finger force in CableNode::moveA
      // would push the cable away from it.
      dragCable_->setFingerImmunity(true);
      set->setSelectedCable(dragCable_);
    }
  }
  set->endCableCheck();
}

// Takes the member by reference so that the first call fills it in. Later calls reuse that object
// with the tag it was made with, so each member must always come with the same tag.
COptionMenu* CableConnectionManager::freshMenu(COptionMenu*& menu, long tag) {
  if (menu == nullptr) menu = new COptionMenu(CRect(0, 0, 0, 0), this, tag);
  menu->removeAllEntry();
  return menu;
}

template <class Jack>
void CableConnectionManager::addConnectMenu(COptionMenu* menu, const ByCategory<Jack>& categories, long choiceTag) {
  // Has no listener: only the submenus below report a choice, under choiceTag.
  auto* connect = new COptionMenu(CRect(0, 0, 0, 0), nullptr, kConnectMenu);
  for (const auto& [category, jacks] : categories) {
    auto* choices = new AOptionMenu(CRect(0, 0, 0, 0), choiceTag, this);
    for (const Jack* jack : jacks) {
      // The jack's id travels with the entry because skipped jacks shift the index: with jacks 4,
      // 5 (disabled) and 9, entry 1 carries 9.
      if (jack->isEnabled()) choices->addParamEntry(jack->getName().c_str(), jack->getId());
    }
    if (choices->getNbEntries() > 0) {
      connect->addEntry(choices, category.c_str());
    } else {
      // No menu has taken this empty submenu, so it is released here.
      choices->forget();
    }
  }
  // Added even when no category has an enabled jack, so that the entries after it keep the indexes
  // valueChanged tests.
  menu->addEntry(connect, kConnect);
}

std::string CableConnectionManager::describe(const ACable& jack) { return jack.getCatName() + " - " + jack.getName(); }

// Must follow the "Connect" entry directly: that is index 0 and the separator 1, which puts the
// removal at 2 and the bypass at 3.
void CableConnectionManager::addInputEntries(COptionMenu* menu, int inputId, bool bypassable,
                                             const ById<ACableOutput>& outputs) {
  menu->addEntry(kSeparator);
  menu->addEntry(kRemove);
  if (bypassable) menu->addEntry(kBypass);
  menu->addEntry(kSeparator);
  const int source = connectionOf(parameter(inputId));
  // A bypassed input, at −2, is shown as not connected too.
  if (source < 0) {
    menu->addEntry(kNotConnected);
  } else if (const auto found = outputs.find(source); found != outputs.end()) {
    menu->addEntry(connectedTo(describe(*found->second)).c_str());
  } else {
    // An id without a registered jack is shown as a bare number, such as "Connected to [ 57 ]".
    menu->addEntry(connectedTo(std::to_string(source)).c_str());
  }
}

// Named for the jacks it offers: this is the menu of an input, and it lists outputs.
void CableConnectionManager::buildAudioOutMenu(int inputId, bool bypassable) {
  COptionMenu* menu = freshMenu(inputJackMenu_, kInputJackMenu);
  addConnectMenu(menu, audioOutputsByCategory_, kOutputChoice);
  addInputEntries(menu, inputId, bypassable, audioOutputs_);
}

void CableConnectionManager::buildTriggOutMenu(int inputId) {
  COptionMenu* menu = freshMenu(triggerMenu_, kTriggerJackMenu);
  addConnectMenu(menu, triggerOutputsByCategory_, kOutputChoice);
  addInputEntries(menu, inputId, false, triggerOutputs_);
}

void CableConnectionManager::buildSyncOutMenu(int inputId) {
  COptionMenu* menu = freshMenu(syncMenu_, kSyncJackMenu);
  // One list of every enabled sync output, in id order, without categories.
  auto* connect = new AOptionMenu(CRect(0, 0, 0, 0), kOutputChoice, this);
  for (const auto& [id, output] : syncOutputs_) {
    if (output->isEnabled()) connect->addParamEntry(output->getName().c_str(), id);
  }
  // The list hangs directly under "Connect" but has the tag and listener of a category submenu, so
  // valueChanged treats its choices alike.
  menu->addEntry(connect, kConnect);
  addInputEntries(menu, inputId, false, syncOutputs_);
}

void CableConnectionManager::buildAudioInMenu(int outputId) {
  COptionMenu* menu = freshMenu(outputJackMenu_, kOutputJackMenu);
  addConnectMenu(menu, audioInputsByCategory_, kInputChoice);
  menu->addEntry(kSeparator);
  menu->addEntry(kRemove);
  menu->addEntry(kSeparator);
  bool connected = false;
  // Writes one status line for each input the output feeds.
  for (const auto& [id, input] : audioInputs_) {
    if (parameter(id) != static_cast<float>(outputId)) continue;
    menu->addEntry(connectedTo(describe(*input)).c_str());
    connected = true;
  }
  if (!connected) menu->addEntry(kNotConnected);
}

void CableConnectionManager::showMenu(ACable* jack, COptionMenu* menu) {
  // At the jack's bottom left, in root-panel coordinates; the frame moves it into the window.
  menu->setViewSize(CRect(CPoint(jack->getAbsolutePosX(false), jack->getAbsolutePosY(false) + jack->getWidth()), 0, 0));
  if (AFrame* frame = jack->getFrame()) frame->showMenu(menu);
}

// The ids are stored because the choice arrives later, in valueChanged, which is told only the
// menu and the entry. The id of the other side is reset to −1.
void CableConnectionManager::connectionMenu(ACableInput* input) {
  menuJack_ = input;
  menuInputId_ = input->getId();
  menuOutputId_ = -1;
  switch (input->getFamily()) {
    case ACable::kAudio:
      buildAudioOutMenu(menuInputId_, input->bouchonnable());
      showMenu(input, inputJackMenu_);
      break;
    case ACable::kTrigger:
      buildTriggOutMenu(menuInputId_);
      showMenu(input, triggerMenu_);
      break;
    case ACable::kSync:
      buildSyncOutMenu(menuInputId_);
      showMenu(input, syncMenu_);
      break;
    default:
      break;
  }
}

void CableConnectionManager::connectionMenu(ACableOutput* output) {
  menuJack_ = output;
  menuOutputId_ = output->getId();
  menuInputId_ = -1;
  // Only audio outputs open a menu; trigger and sync connections are chosen at the input.
  if (output->getFamily() != ACable::kAudio) return;
  buildAudioInMenu(menuOutputId_);
  showMenu(output, outputJackMenu_);
}

// Receives the choices of the jack menus and of their submenus, told apart by tag. The open menu
// is hidden first, and clearing menuJack_ keeps that to once per opening.
void CableConnectionManager::valueChanged(CControl* control) {
  if (menuJack_ != nullptr) {
    if (AFrame* frame = menuJack_->getFrame()) frame->hideMenu(false);
    menuJack_ = nullptr;
  }
  if (control == nullptr) return;
  const int index = static_cast<int>(control->getValue());
  switch (control->getTag()) {
    case kOutputJackMenu:
      if (index != kRemoveEntry) break;
      // Removing at an output disconnects every audio input it feeds. The loop walks the registry,
      // not the values, so writing parameters inside it is harmless to the iteration.
      for (const auto& [id, input] : audioInputs_) {
        if (parameter(id) == static_cast<float>(menuOutputId_)) setParameterValue(id, ACableInput::kDisconnected);
      }
      break;
    case kInputJackMenu:
      if (index == kRemoveEntry) setParameterValue(menuInputId_, ACableInput::kDisconnected);
      if (index == kBypassEntry) setParameterValue(menuInputId_, ACableInput::kBypassed);
      break;
    case kInputChoice:
      if (const int input = chosenJack(control, index); input >= 0) {
        // The value always goes to the input. From the menu of output 12, an entry carrying input
        // 7 sets parameter 7 to 12; from the menu of input 7, the case below reaches the same
        // result with an entry carrying 12.
        setParameterValue(input, static_cast<float>(menuOutputId_));
      }
      break;
    case kOutputChoice:
      if (const int output = chosenJack(control, index); output >= 0) {
        setParameterValue(menuInputId_, static_cast<float>(output));
      }
      break;
    // These menus are built without the bypass entry, so removal is the only direct command.
    case kTriggerJackMenu:
    case kSyncJackMenu:
      if (index == kRemoveEntry) setParameterValue(menuInputId_, ACableInput::kDisconnected);
      break;
    default:
      break;
  }
}
