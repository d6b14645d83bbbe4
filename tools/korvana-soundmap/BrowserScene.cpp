/*
 * Runs the Sound MAP browser for scripts: it opens the window through a toolbar part, turns mouse,
 * wheel and key input into component events, and adds step and print words that act on the browser
 * or write out its state. open() builds the toolbar, then the window, then the pointer, each
 * needing the one before, and close() lets go in reverse. Access to the browser goes through
 * window(), which looks the window up anew and fails the step when it is gone. Parameter values
 * and externally chosen presets go to the plug-in instead.
 */
#include "tools/korvana-soundmap/BrowserScene.h"

#include <cstdint>
#include <optional>
#include <sstream>

#include "platform/gui/GuiLayer.h"
#include "platform/gui/ScriptedUiService.h"
#include "plugin/CKorvanav.h"
#include "soundmap/InstrumentTypeTexts.h"
#include "tools/common/NumberText.h"
#include "tools/korvana-snapshot/StepWords.h"

namespace {

// Indexed by the position in snapshots(), so the order of the letters must follow the browser's
// corner order.
constexpr std::array<const char*, CPresetBrowser::kCornerCount> kCornerLetters = {"N", "E", "S", "W"};
// Indexed by the value of getView(), so the names must stay in the order of the browser's views.
constexpr std::array<const char*, 3> kSceneViewNames = {"map", "list", "morph"};

// Each bit is tested by itself, so combinations survive: kLButton with kShift gives both flags.
// Bits not listed here are dropped.
juce::ModifierKeys modifiersOf(long buttons) {
  int flags = 0;
  if ((buttons & kLButton) != 0) flags |= juce::ModifierKeys::leftButtonModifier;
  if ((buttons & kMButton) != 0) flags |= juce::ModifierKeys::middleButtonModifier;
  if ((buttons & kRButton) != 0) flags |= juce::ModifierKeys::rightButtonModifier;
  if ((buttons & kShift) != 0) flags |= juce::ModifierKeys::shiftModifier;
  if ((buttons & kControl) != 0) flags |= juce::ModifierKeys::ctrlModifier;
  if ((buttons & kAlt) != 0) flags |= juce::ModifierKeys::altModifier;
  return juce::ModifierKeys(flags);
}

std::string idOf(const CPresetCacheEntry* entry) { return entry != nullptr ? std::to_string(entry->id) : "none"; }

// Ids 3 and 8 give "3,8". An empty list gives empty text, so a fresh history prints as "back=
// forward=".
std::string idsOf(const std::vector<const CPresetCacheEntry*>& entries) {
  std::string text;
  for (size_t i = 0; i < entries.size(); ++i) text += (i > 0 ? "," : "") + idOf(entries[i]);
  return text;
}

CRect rectOf(juce::Rectangle<int> r) { return CRect(r.getX(), r.getY(), r.getRight(), r.getBottom()); }

// `count` includes the leading words: "select ID" has 2, and so has "print current".
void needs(const ScriptStep& step, size_t count, const char* form) {
  if (step.words.size() != count) throw StepFailure(std::string("write it ") + form);
}

// A type by its number or its filter text ("Bass").
int typeOf(const std::string& word) {
  // The text must match exactly, capitals included, and is tried before the number.
  for (int t = 0; t < kInstrumentTypeCount; ++t) {
    if (word == instrumentTypeTexts(t).filterText) return t;
  }
  const std::optional<int64_t> type = NumberText::Integer(word);
  // The range is checked on the 64-bit value, so a huge number cannot wrap into a valid type in
  // the cast below.
  if (!type || *type < 0 || *type >= kInstrumentTypeCount) {
    throw StepFailure("not an instrument type: " + word + " (0 to 11, or Other, Pad, Bass, ...)");
  }
  return static_cast<int>(*type);
}

}  // namespace

// The toolbar's part as a host without the maker's standalone flag has it: a hidden window stays.
class BrowserScene::Toolbar : public SMToolbarSupport {
 public:
  void processWindowVisibilityChanged(juce::DocumentWindow*) override {}
};

BrowserScene::BrowserScene(CKorvanav& plugin) : plugin_(plugin) {}

BrowserScene::~BrowserScene() { close(); }

int BrowserScene::currentPresetId() const {
  // Starts as kNoPreset so that the result is defined even if encodeID() leaves it untouched.
  int id = SoundMapSupportImpl::kNoPreset;
  SoundMapSupportImpl::encodeID(static_cast<int>(plugin_.GetIndiceFichier()), static_cast<int>(plugin_.GetIndiceBanque()),
                                static_cast<int>(plugin_.GetIndiceInstrument()), id);
  return id;
}

void BrowserScene::open(const SceneSession&, void*) {
  toolbar_ = std::make_unique<Toolbar>();
  // The toolbar shows the instrument's preset when it is made, and reports it.
  toolbar_->presetChangedSoundMap(currentPresetId());
  toolbar_->showPresetBrowser(&plugin_);
  // The pointer is bound to the browser component, so the window has to exist by now; browser()
  // throws if it does not.
  pointer_ = std::make_unique<ComponentPointer>(browser());
  // One idle here lets messages queued by the opening run before the first step.
  hostIdle();
}

void BrowserScene::close() {
  // The pointer refers to a component in the toolbar's window, so it goes first. With toolbar_
  // null, window() then throws instead of following a dead pointer.
  pointer_.reset();
  toolbar_.reset();
}

CPresetBrowser& BrowserScene::browser() const { return window().browser(); }

// Nothing is cached, because the window can close between two steps and a stored reference would
// dangle.
CPresetBrowserWindow& BrowserScene::window() const {
  CPresetBrowserWindow* window = toolbar_ != nullptr ? toolbar_->getPresetBrowserWindow() : nullptr;
  if (window == nullptr) throw StepFailure("the Sound MAP window was closed");
  return *window;
}

CRect BrowserScene::bounds() const { return CRect(0, 0, CPresetBrowser::kWidth, CPresetBrowser::kHeight); }

void BrowserScene::hostIdle() {
  // Queued messages run first, so the toolbar's idle works on the state they leave.
  GuiLayer::runWaitingMessages();
  toolbar_->idleSoundMap();
}

// One pointer_ serves all calls, so a drag is Down, Moved and Up on the same object. Only Down
// passes buttons and modifier keys on.
void BrowserScene::mouse(Mouse action, CPoint where, long buttons) {
  const juce::Point<int> at(where.x, where.y);
  switch (action) {
    case Mouse::Down:
      pointer_->press(at, modifiersOf(buttons));
      break;
    case Mouse::Up:
      pointer_->release(at);
      break;
    case Mouse::Moved:
      pointer_->move(at);
      break;
  }
}

void BrowserScene::wheel(CPoint where, float distance, long) { pointer_->wheel({where.x, where.y}, distance); }

// Keys go to whichever component has the JUCE keyboard focus, and are dropped if none has it.
// keyPressed() is called directly, so a key the component refuses does not travel on to its
// parents.
void BrowserScene::key(VstKeyCode key) {
  juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
  if (focused == nullptr) return;
  const juce::KeyPress press = key.virt == kVirtReturn   ? juce::KeyPress(juce::KeyPress::returnKey)
                               : key.virt == kVirtEscape ? juce::KeyPress(juce::KeyPress::escapeKey)
                                                         : juce::KeyPress(key.character);
  focused->keyPressed(press);
}

// Draws the browser component alone, at its own size, without the window's title bar.
juce::Image BrowserScene::picture() {
  CPresetBrowser& shown = browser();
  return shown.createComponentSnapshot(shown.getLocalBounds());
}

std::vector<std::pair<std::string, CRect>> BrowserScene::layout() const {
  CPresetBrowser& shown = browser();
  std::vector<std::pair<std::string, CRect>> elements;
  auto add = [&](const std::string& name, juce::Component& component) {
    // getLocalArea() converts through all the parents, so every rectangle is in the browser's
    // pixels, the same ones mouse() takes.
    elements.emplace_back(name, rectOf(shown.getLocalArea(&component, component.getLocalBounds())));
  };
  add("bar", shown.bar());
  add("view", shown.mapViewport());
  add("minimap", shown.miniMap());
  add("slider", shown.zoomSlider());
  add("zoomout", shown.zoomOutButton());
  add("zoomin", shown.zoomInButton());
  add("zoomactual", shown.zoomActualButton());
  add("zoomfill", shown.zoomFillButton());
  for (int m = 0; m < CPresetBrowserBar::kMemberCount; ++m) {
    const auto member = static_cast<CPresetBrowserBar::Member>(m);
    std::string name = CPresetBrowserBar::memberName(member);
    // Spaces are removed so that a member name of several words becomes a single element name.
    name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
    add(name, shown.bar().button(member));
  }
  add("all", shown.filter().allButton());
  add("none", shown.filter().noneButton());
  // The number in the name is the one typeOf() accepts.
  for (int t = 0; t < kInstrumentTypeCount; ++t) add("type" + std::to_string(t), shown.filter().typeButton(t));
  // Markers are listed without regard to visibility or scrolling, so a rectangle may lie outside
  // the view's.
  for (const auto& marker : shown.mapView().markers()) add("marker" + std::to_string(marker->entry()->id), *marker);
  return elements;
}

// A write from another thread: the plug-in takes it as an edit of its current programme.
void BrowserScene::writeParameter(int id, float value) {
  static_cast<ISoundMapSupport&>(plugin_).setParameterValue(id, nullptr, value);
}

std::optional<float> BrowserScene::parameter(int id) const {
  // Valid ids run from 0 to kParameterWords - 1; others give no value and never reach the plug-in.
  if (id < 0 || id >= ParamProgramme::kParameterWords) return std::nullopt;
  return static_cast<const ISoundMapSupport&>(plugin_).getParameterValue(id, nullptr);
}

void BrowserScene::addWords(StepWords& words) {
  // Looks the id up when the step runs, in the map's own preset cache. An unknown id fails the
  // step, so callers never get null.
  auto entryOf = [this](const std::string& word) {
    const int id = StepContext::integer(word);
    const CPresetCacheEntry* entry = browser().mapView().getPresetCache().lookupEntry(id);
    if (entry == nullptr) throw StepFailure("the map has no preset " + word);
    return entry;
  };
  // The handler outlives this function, so it takes a copy of entryOf; a reference to the local
  // would dangle.
  words.addStep("select", [entryOf](StepContext& c, const ScriptStep& step) {
    needs(step, 2, "select ID");
    static_cast<BrowserScene&>(c.scene()).browser().selectPreset(entryOf(step.words[1]));
  });
  // Unlike `select`, the id is not looked up in the map here but passed on as it is.
  words.addStep("external", [this](StepContext&, const ScriptStep& step) {
    needs(step, 2, "external ID");
    const int id = StepContext::integer(step.words[1]);
    // Chosen elsewhere: the instrument loads it, the toolbar shows it and reports it.
    static_cast<ISoundMapSupport&>(plugin_).loadPreset(id);
    toolbar_->presetChangedSoundMap(id);
  });
  words.addStep("command", [this](StepContext&, const ScriptStep& step) {
    needs(step, 2, "command CMD");
    browser().actionListenerCallback(juce::String::fromUTF8(step.words[1].c_str()));
  });
  // "none" and "all" are tested before typeOf() sees the word, so they cannot be taken for types.
  // Each form clicks the real button, so the filter reacts as it does to a user, Shift included.
  words.addStep("filter", [this](StepContext&, const ScriptStep& step) {
    CInstSelectorComponent& filter = browser().filter();
    if (step.words.size() == 2 && step.words[1] == "none") {
      ComponentPointer::click(filter.noneButton(), {});
    } else if (step.words.size() == 2 && step.words[1] == "all") {
      ComponentPointer::click(filter.allButton(), {});
    } else if (step.words.size() == 2) {
      ComponentPointer::click(filter.typeButton(typeOf(step.words[1])), {});
    } else if (step.words.size() == 3 && step.words[1] == "shift") {
      ComponentPointer::click(filter.typeButton(typeOf(step.words[2])), juce::ModifierKeys::shiftModifier);
    } else {
      throw StepFailure("write it filter none|all|TYPE|shift TYPE");
    }
  });
  words.addStep("sort", [this](StepContext&, const ScriptStep& step) {
    needs(step, 3, "sort COLUMN up|down");
    const int column = StepContext::integer(step.words[1]);
    // Checked here because the JUCE table header uses column id 0 for "no sort column"; the valid
    // ids start at the name column.
    if (column < CPresetListComponent::kNameColumn || column > CPresetListComponent::kSnapColumn ||
        (step.words[2] != "up" && step.words[2] != "down")) {
      throw StepFailure("write it sort COLUMN up|down, COLUMN 1 to 4");
    }
    // The second argument is the direction: "up" sorts forwards, "down" backwards.
    browser().listView().table().getHeader().setSortColumnId(column, step.words[2] == "up");
  });

  words.addPrint("current", [this](StepContext& c, const ScriptStep& step) {
    needs(step, 2, "print current");
    c.out() << idOf(browser().currentEntry()) << "\n";
  });
  words.addPrint("history", [this](StepContext& c, const ScriptStep& step) {
    needs(step, 2, "print history");
    c.out() << "back=" << idsOf(browser().backHistory()) << " forward=" << idsOf(browser().forwardHistory()) << "\n";
  });
  words.addPrint("snapshots", [this](StepContext& c, const ScriptStep& step) {
    needs(step, 2, "print snapshots");
    const auto& snapshots = browser().snapshots();
    for (size_t i = 0; i < snapshots.size(); ++i) {
      // An empty corner still prints, for example "N=12 E=none", so the corners keep their places.
      c.out() << (i > 0 ? " " : "") << kCornerLetters[i] << "=" << idOf(snapshots[i]);
    }
    c.out() << "\n";
  });
  words.addPrint("rows", [this](StepContext& c, const ScriptStep& step) {
    needs(step, 2, "print rows");
    CPresetListComponent& list = browser().listView();
    for (const CPresetCacheEntry* entry : list.rows()) {
      // A blank snap text becomes "-", so the last field of a row is never missing.
      const juce::String snap = list.getSnapText(entry).trim();
      c.out() << entry->id << " " << entry->name << " " << instrumentTypeTexts(entry->instrument).listText << " "
              << entry->author << " " << (snap.isEmpty() ? "-" : snap.toStdString()) << "\n";
    }
  });
  // Positions are relative to the marker's parent, whereas layout() converts them to the browser's
  // pixels. Hidden markers are printed too; the last two fields are 1 or 0 for visible and for
  // toggled on.
  words.addPrint("markers", [this](StepContext& c, const ScriptStep& step) {
    needs(step, 2, "print markers");
    for (const auto& marker : browser().mapView().markers()) {
      c.out() << marker->entry()->id << " " << marker->getX() << " " << marker->getY() << " " << marker->getWidth()
              << " " << (marker->isVisible() ? 1 : 0) << " " << (marker->getToggleState() ? 1 : 0) << "\n";
    }
  });
  // Visibility and enabling are printed apart, since a hidden button can still be enabled.
  words.addPrint("bar", [this](StepContext& c, const ScriptStep& step) {
    needs(step, 2, "print bar");
    CPresetBrowserBar& bar = browser().bar();
    c.out() << "name " << bar.presetName() << "\n";
    for (int m = 0; m < CPresetBrowserBar::kMemberCount; ++m) {
      const juce::Button& button = bar.button(static_cast<CPresetBrowserBar::Member>(m));
      c.out() << CPresetBrowserBar::memberName(static_cast<CPresetBrowserBar::Member>(m)) << " "
              << (button.isVisible() ? "shown" : "hidden") << " " << (button.isEnabled() ? "enabled" : "disabled")
              << "\n";
    }
  });
  words.addPrint("view", [this](StepContext& c, const ScriptStep& step) {
    needs(step, 2, "print view");
    c.out() << kSceneViewNames[static_cast<size_t>(browser().getView())] << "\n";
  });
  words.addPrint("zoom", [this](StepContext& c, const ScriptStep& step) {
    needs(step, 2, "print zoom");
    // The view area is the visible part in the map's own coordinates, so x and y tell how far the
    // map is scrolled.
    const juce::Rectangle<int> area = browser().mapViewport().getViewArea();
    // A stream of its own gives the number default formatting, whatever is set on the output
    // stream: a factor of 0.5 prints as "0.5".
    std::ostringstream zoom;
    zoom << browser().mapView().getZoomFactor();
    c.out() << "zoom=" << zoom.str() << " x=" << area.getX() << " y=" << area.getY() << " w=" << area.getWidth()
            << " h=" << area.getHeight() << "\n";
  });
  words.addPrint("clipboard", [](StepContext& c, const ScriptStep& step) {
    needs(step, 2, "print clipboard");
    const std::vector<std::string>& texts = c.ui().clipboard();
    // Only the latest text is printed, exactly as copied and with no line end added; "none" brings
    // its own.
    c.out() << (texts.empty() ? std::string("none\n") : texts.back());
  });
}
