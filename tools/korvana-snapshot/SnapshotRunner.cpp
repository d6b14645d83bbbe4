/*
 * Plays script steps against one scene and writes the pictures asked for. The step handlers act
 * through an InputDriver: SceneInput calls the scene directly and advances a manual clock, while
 * WindowInput injects X events into a real window and idles until they should have arrived. The
 * run prepares the data folder, the display, JUCE and the scripted UI service before it makes the
 * scene, since each must outlast it. A StepFailure ends the script with a message and an exit
 * code; a ToolFailure passes through to the caller.
 */
#include "tools/korvana-snapshot/SnapshotRunner.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <thread>

#include "platform/gui/GuiLayer.h"
#include "platform/gui/KitClock.h"
#include "platform/gui/ScriptedUiService.h"
#include "platform/gui/Surface.h"
#include "platform/os/DataFolder.h"
#include "tools/common/X11Session.h"

namespace {

constexpr int64_t kTestClockStart = 1000000;
constexpr int kHostIdleMs = 10;
constexpr int kWindowIdleMs = 33;     // 30 host idles a second
constexpr int kSettleIdles = 3;       // idles after injected input, for the window to take it in
constexpr int kWindowOpeningMs = 300;  // before the first step, for the window to map and draw
constexpr auto kInputDeadline = std::chrono::seconds(10);
// Separates the mouse buttons from the shift, control and alt bits that travel in the same long.
constexpr long kMouseButtons = kLButton | kMButton | kRButton;

// A folder of our own under TMPDIR, removed with its contents when the object goes.
class TemporaryFolder {
 public:
  // An empty TMPDIR counts as unset. mkdtemp writes the real name over the X's in place, so the
  // pattern must be a writable string and is the folder's path afterwards.
  TemporaryFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/korvana-snapshot-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) throw ToolFailure("cannot make a temporary folder: check TMPDIR");
    path_ = pattern;
  }
  ~TemporaryFolder() {
    // The overload with an error code does not throw for a failed removal, which matters in a
    // destructor that may run while an exception is under way.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

void writePicture(const juce::Image& image, const std::string& path) {
  // A scene without a frame gives an invalid image, which ends in the same failure as an
  // unwritable file.
  if (!image.isValid() || !korvana::kit::writePng(image, path)) {
    throw ToolFailure("cannot write " + path + ": check that its folder exists and is writable");
  }
}

// Input straight into the scene, on the test clock.
class SceneInput : public InputDriver {
 public:
  SceneInput(SnapshotScene& scene, KitClock::Manual& clock) : scene_(scene), clock_(clock) {}

  // The scene has the event by the time the call returns, so nothing waits here: the clock stands
  // still and no host idle runs until an idle step.
  void press(CPoint where, long buttons) override { scene_.mouse(SnapshotScene::Mouse::Down, where, buttons); }
  void release(CPoint where, long buttons) override { scene_.mouse(SnapshotScene::Mouse::Up, where, buttons); }
  void move(CPoint where, long buttons) override { scene_.mouse(SnapshotScene::Mouse::Moved, where, buttons); }
  void wheel(CPoint where, float distance) override { scene_.wheel(where, distance, 0); }
  void key(const VstKeyCode& key, const std::string&) override { scene_.key(key); }
  // Cuts the time into host idles of at most 10 ms: 25 gives steps of 10, 10 and 5. The loop runs
  // at least once, so 0 still gives one host idle with the clock unmoved.
  void idle(int milliseconds) override {
    int left = std::max(milliseconds, 0);
    do {
      const int step = std::min(left, kHostIdleMs);
      clock_.advance(step);
      scene_.hostIdle();
      left -= step;
    } while (left > 0);
  }
  juce::Image picture() override { return scene_.picture(); }

 private:
  SnapshotScene& scene_;
  KitClock::Manual& clock_;
};

// Input through the X server into the scene's window at `origin` of the screen.
class WindowInput : public InputDriver {
 public:
  WindowInput(SnapshotScene& scene, X11Session& x11, CPoint origin) : scene_(scene), x11_(x11), origin_(origin) {}

  void tick() {
    scene_.hostIdle();
    std::this_thread::sleep_for(std::chrono::milliseconds(kWindowIdleMs));
  }
  // Three ticks of 33 ms, so about 100 ms for each injected input.
  void settle() {
    x11_.sync();
    for (int i = 0; i < kSettleIdles; ++i) tick();
  }
  // Idles until the scene has seen the mouse at `where` with `button` held or not, when it can
  // tell; a loaded machine may take its time.
  void settleMouse(CPoint where, long button, bool held) {
    settle();
    const auto deadline = std::chrono::steady_clock::now() + kInputDeadline;
    // A scene that cannot tell its mouse state ends the loop at once, leaving only the settling
    // above. Passing the deadline is no failure either: the step simply goes on.
    for (auto seen = scene_.lastMouse(); seen && std::chrono::steady_clock::now() < deadline;
         seen = scene_.lastMouse()) {
      if (seen->where == where && ((seen->buttons & button) != 0) == held) break;
      tick();
    }
  }
  // The pointer moves first so that the button goes down at the right place, and the modifiers go
  // down before the button so that the press carries them.
  void press(CPoint where, long buttons) override {
    x11_.moveMouse(origin_.x + where.x, origin_.y + where.y);
    modifiers(buttons, true);
    x11_.button(buttonOf(buttons), true);
    settleMouse(where, buttons & kMouseButtons, true);
  }
  void release(CPoint where, long buttons) override {
    x11_.moveMouse(origin_.x + where.x, origin_.y + where.y);
    // The reverse of press: the button comes up while the modifiers are still down, so the release
    // carries them too.
    x11_.button(buttonOf(buttons), false);
    modifiers(buttons, false);
    settleMouse(where, buttons & kMouseButtons, false);
  }
  void move(CPoint where, long buttons) override {
    x11_.moveMouse(origin_.x + where.x, origin_.y + where.y);
    // With no button held the mask is 0 and held is false, so the button test is met by itself and
    // only the position is waited for.
    settleMouse(where, buttons & kMouseButtons, (buttons & kMouseButtons) != 0);
  }
  void wheel(CPoint where, float distance) override {
    x11_.moveMouse(origin_.x + where.x, origin_.y + where.y);
    // X has no wheel distance: button 4 is a notch up and button 5 a notch down. The distance is
    // rounded to whole notches, so -2.4 clicks button 5 twice and 0.3 clicks nothing.
    const int button = distance > 0 ? 4 : 5;
    for (long i = 0; i < std::lround(std::fabs(distance)); ++i) {
      x11_.button(button, true);
      x11_.button(button, false);
    }
    settle();
  }
  void key(const VstKeyCode& key, const std::string& keysymName) override {
    const bool ctrl = (key.modifier & kModifierControl) != 0;
    const bool shift = x11_.needsShift(keysymName);
    if (ctrl) x11_.key("Control_L", true);
    if (shift) x11_.key("Shift_L", true);
    const bool typed = x11_.key(keysymName, true);
    x11_.key(keysymName, false);
    if (shift) x11_.key("Shift_L", false);
    if (ctrl) x11_.key("Control_L", false);
    // Thrown only after the modifiers are released, so that a failed key does not leave Shift or
    // Control held on the display.
    if (!typed) throw StepFailure("the display has no key " + keysymName);
    settle();
  }
  void idle(int milliseconds) override {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // The time is checked after a tick, so there is at least one and the last may overrun: 50 ms
    // takes two ticks, about 66 ms.
    do {
      tick();
    } while (std::chrono::steady_clock::now() < end);
  }
  juce::Image picture() override {
    // A picture taken here costs host idles, so the scene may have moved on a little after each
    // one.
    settle();
    const CRect bounds = scene_.bounds();
    const std::vector<uint8_t> rgb = x11_.grab(origin_.x, origin_.y, bounds.getWidth(), bounds.getHeight());
    if (rgb.empty()) throw ToolFailure("cannot read the window's pixels from the X server");
    juce::Image image(juce::Image::RGB, bounds.getWidth(), bounds.getHeight(), false);
    // The bytes come row by row, three to a pixel and without padding: in a picture 100 wide,
    // pixel 2,1 starts at byte 306.
    size_t i = 0;
    for (int y = 0; y < bounds.getHeight(); ++y) {
      for (int x = 0; x < bounds.getWidth(); ++x, i += 3) {
        image.setPixelAt(x, y, juce::Colour(rgb[i], rgb[i + 1], rgb[i + 2]));
      }
    }
    return image;
  }

 private:
  // X numbers the buttons 1 left, 2 middle, 3 right. Right wins over middle, and a value with
  // neither counts as left.
  static int buttonOf(long buttons) { return (buttons & kRButton) != 0 ? 3 : (buttons & kMButton) != 0 ? 2 : 1; }
  void modifiers(long buttons, bool down) {
    if ((buttons & kShift) != 0) x11_.key("Shift_L", down);
    if ((buttons & kControl) != 0) x11_.key("Control_L", down);
    if ((buttons & kAlt) != 0) x11_.key("Alt_L", down);
  }

  SnapshotScene& scene_;
  X11Session& x11_;
  CPoint origin_;
};

// The key record and X keysym of a key word: one character, or a named key.
std::pair<VstKeyCode, std::string> keyOf(const std::string& word) {
  static const std::map<std::string, std::pair<unsigned char, std::string>> named = {
      {"backspace", {kVirtBackspace, "BackSpace"}},
      {"delete", {kVirtDelete, "Delete"}},
      {"return", {kVirtReturn, "Return"}},
      {"escape", {kVirtEscape, "Escape"}},
  };
  if (const auto found = named.find(word); found != named.end()) {
    // A named key has character 0 and a virtual code; a typed character, further down, has the
    // reverse.
    return {VstKeyCode{0, found->second.first, 0}, found->second.second};
  }
  // The size is in bytes, so a character that UTF-8 writes in several bytes is refused here as
  // well.
  if (word.size() != 1) throw StepFailure("unknown key " + word + " (a character, backspace, delete, return, escape)");
  const char c = word[0];
  static const std::map<char, std::string> punctuation = {
      {' ', "space"}, {'-', "minus"}, {'_', "underscore"}, {'.', "period"}, {'(', "parenleft"},
      {')', "parenright"}, {'+', "plus"}, {'&', "ampersand"}, {'/', "slash"}, {',', "comma"}};
  // Letters and digits are their own keysym names; the punctuation in the table has a word
  // instead, such as minus for '-'.
  std::string keysym(1, c);
  if (const auto found = punctuation.find(c); found != punctuation.end()) keysym = found->second;
  return {VstKeyCode{static_cast<unsigned char>(c), 0, 0}, keysym};
}

// Indents two spaces per level. printMenu starts at depth 1, so top entries get two spaces and
// those of a submenu four.
void printMenuItems(std::ostream& out, const std::vector<UiService::MenuItem>& items, int depth) {
  for (const UiService::MenuItem& item : items) {
    out << std::string(static_cast<size_t>(2 * depth), ' ');
    if (item.separator) {
      out << "-\n";
      continue;
    }
    out << (item.checked ? "[x] " : "") << item.title << "\n";
    if (item.isSubmenu) printMenuItems(out, item.submenu, depth + 1);
  }
}

// A parameter id, or the name of a scene element that stands for one.
int parameterId(StepContext& context, const std::string& word) {
  // The scene's names come first; a word it does not know must be a whole number or the step
  // fails.
  if (const std::optional<int> named = context.scene().parameterOf(word)) return *named;
  return StepContext::integer(word);
}

std::string formatted(float value) {
  char text[32];
  // %g keeps six significant digits and drops trailing zeros: 0.5 prints as 0.5, 1 as 1 and
  // 0.1234567 as 0.123457.
  std::snprintf(text, sizeof(text), "%g", static_cast<double>(value));
  return text;
}

}  // namespace

void SnapshotRunner::printMenu(std::ostream& out, const UiService::Menu& menu) {
  out << "menu at " << menu.target.left << "," << menu.target.top << "\n";
  printMenuItems(out, menu.items, 1);
}

void SnapshotRunner::addCommonWords(StepWords& words) {
  // The count takes in the verb, and for print words the word print too. Handlers copy this lambda
  // because they are called after addCommonWords has returned.
  auto needs = [](const ScriptStep& step, size_t count, const char* form) {
    if (step.words.size() != count) throw StepFailure(std::string("write it ") + form);
  };

  words.addStep("set", [needs](StepContext& c, const ScriptStep& step) {
    needs(step, 3, "set ID VALUE");
    const int id = parameterId(c, step.words[1]);
    const float value = StepContext::number(step.words[2]);
    // The write comes from another thread, as a host's may. The join makes the captured references
    // last long enough, and parsing happens before the thread starts because an exception leaving
    // a thread would end the program.
    std::thread([&] { c.scene().writeParameter(id, value); }).join();
  });
  words.addStep("press", [](StepContext& c, const ScriptStep& step) {
    size_t index = 1;
    const CPoint at = c.point(step, index);
    // point has moved index past its own words, so the rest are modifiers: in press @knob0 shift,
    // index goes from 1 to 2. The result is kept for the drag and release steps that follow.
    c.heldButtons = c.buttons(step, index);
    c.ui().setMouseButtonsDown(true);
    c.input().press(at, c.heldButtons);
  });
  words.addStep("drag", [needs](StepContext& c, const ScriptStep& step) {
    size_t index = 1;
    const CPoint at = c.point(step, index);
    // A point takes one to three words, so the check is that it used them all rather than a fixed
    // count.
    if (index != step.words.size()) throw StepFailure("write it drag P");
    c.input().move(at, c.heldButtons);
  });
  words.addStep("release", [](StepContext& c, const ScriptStep& step) {
    size_t index = 1;
    const CPoint at = c.point(step, index);
    if (index != step.words.size()) throw StepFailure("write it release P");
    c.ui().setMouseButtonsDown(false);
    // Without an earlier press the left button is released. Otherwise the press's buttons and
    // modifiers are reused, so they are not written again.
    c.input().release(at, c.heldButtons != 0 ? c.heldButtons : kLButton);
    c.heldButtons = 0;
  });
  words.addStep("click", [](StepContext& c, const ScriptStep& step) {
    size_t index = 1;
    const CPoint at = c.point(step, index);
    const long buttons = c.buttons(step, index);
    c.ui().setMouseButtonsDown(true);
    c.input().press(at, buttons);
    c.ui().setMouseButtonsDown(false);
    c.input().release(at, buttons);
    // Forgets the buttons of an earlier press too, so a move after a click carries none.
    c.heldButtons = 0;
  });
  words.addStep("move", [](StepContext& c, const ScriptStep& step) {
    size_t index = 1;
    const CPoint at = c.point(step, index);
    if (index != step.words.size()) throw StepFailure("write it move P");
    c.input().move(at, c.heldButtons);
  });
  words.addStep("wheel", [](StepContext& c, const ScriptStep& step) {
    size_t index = 1;
    const CPoint at = c.point(step, index);
    // Exactly one word must follow the point: in wheel 50 60 -2, index is 3 and there are 4 words.
    if (index + 1 != step.words.size()) throw StepFailure("write it wheel P DISTANCE");
    c.input().wheel(at, StepContext::number(step.words[index]));
  });
  words.addStep("key", [](StepContext& c, const ScriptStep& step) {
    if (step.words.size() < 2 || step.words.size() > 3 || (step.words.size() == 3 && step.words[2] != "ctrl")) {
      throw StepFailure("write it key NAME [ctrl]");
    }
    auto [key, keysym] = keyOf(step.words[1]);
    if (step.words.size() == 3) key.modifier |= kModifierControl;
    c.input().key(key, keysym);
  });
  // Return ends the text, as a user finishing an edit.
  words.addStep("type", [needs](StepContext& c, const ScriptStep& step) {
    needs(step, 2, "type TEXT");
    // Keys go out one at a time, so a character that keyOf refuses fails the step with those
    // before it already typed and no return sent.
    for (char character : step.words[1]) {
      const auto [key, keysym] = keyOf(std::string(1, character));
      c.input().key(key, keysym);
    }
    const auto [key, keysym] = keyOf("return");
    c.input().key(key, keysym);
  });
  words.addStep("idle", [needs](StepContext& c, const ScriptStep& step) {
    needs(step, 2, "idle MS");
    const int ms = StepContext::integer(step.words[1]);
    if (ms < 0) throw StepFailure("idle takes milliseconds from 0 up");
    c.input().idle(ms);
  });
  words.addStep("menu", [needs](StepContext& c, const ScriptStep& step) {
    needs(step, 2, "menu PATH or menu cancel");
    if (step.raw[1] == "cancel") {
      c.ui().answerMenuCancel();
    } else {
      c.ui().answerMenu(splitPath(step.raw[1]));
    }
  });
  words.addStep("dialog", [](StepContext& c, const ScriptStep& step) {
    if (step.words.size() < 2 || step.words.size() > 3) throw StepFailure("write it dialog BUTTON [TEXT]");
    c.ui().answerDialog(step.words[1],
                        step.words.size() == 3 ? std::optional<std::string>(step.words[2]) : std::nullopt);
  });
  words.addStep("snap", [needs](StepContext& c, const ScriptStep& step) {
    needs(step, 2, "snap FILE.png");
    writePicture(c.input().picture(), step.words[1]);
  });

  words.addPrint("param", [needs](StepContext& c, const ScriptStep& step) {
    needs(step, 3, "print param ID");
    const int id = parameterId(c, step.words[2]);
    const std::optional<float> value = c.scene().parameter(id);
    // A KitScene knows just the parameters written to it, so there this fails until a set step has
    // named the id.
    if (!value) throw StepFailure("the scene has no parameter " + step.words[2]);
    c.out() << id << "=" << formatted(*value) << "\n";
  });
  words.addPrint("probe", [](StepContext& c, const ScriptStep& step) {
    // Arguments of print words start at index 2, after print and the word itself.
    size_t index = 2;
    const CPoint at = c.point(step, index);
    if (index != step.words.size()) throw StepFailure("write it print probe P");
    const juce::Image image = c.input().picture();
    // Outside the image getPixelAt gives transparent black, which would print as 0,0,0 like a true
    // black pixel.
    if (!image.getBounds().contains(at.x, at.y)) throw StepFailure("the point lies outside the picture");
    const juce::Colour pixel = image.getPixelAt(at.x, at.y);
    c.out() << at.x << "," << at.y << "=" << int(pixel.getRed()) << "," << int(pixel.getGreen()) << ","
            << int(pixel.getBlue()) << "\n";
  });
  words.addPrint("layout", [needs](StepContext& c, const ScriptStep& step) {
    needs(step, 2, "print layout");
    for (const auto& [name, rect] : c.scene().layout()) {
      // Prints edges, not sizes: an element 40 by 20 at 10,5 reads 10,5,50,25.
      c.out() << name << " " << rect.left << "," << rect.top << "," << rect.right << "," << rect.bottom << "\n";
    }
  });
  words.addPrint("menu", [needs](StepContext& c, const ScriptStep& step) {
    needs(step, 2, "print menu");
    const ScriptedUiService::Record* menu = c.ui().lastMenu();
    if (menu == nullptr) {
      c.out() << "menu none\n";
      return;
    }
    printMenu(c.out(), menu->menu);
  });
  words.addPrint("dialogs", [needs](StepContext& c, const ScriptStep& step) {
    needs(step, 2, "print dialogs");
    for (const ScriptedUiService::Record& record : c.ui().records()) {
      if (record.kind != "menu" && record.kind != "window") c.out() << ScriptedUiService::describe(record) << "\n";
    }
  });
  words.addPrint("events", [needs](StepContext& c, const ScriptStep& step) {
    needs(step, 2, "print events");
    // Reading does not empty a KitScene's list, so a second print repeats the earlier lines.
    for (const std::string& event : c.scene().events()) c.out() << event << "\n";
  });
}

int SnapshotRunner::run(const RunOptions& options, const std::vector<ScriptStep>& steps, std::ostream& out,
                        std::ostream& err) {
  const auto& scenes = SceneRegistry::scenes();
  const auto entry = scenes.find(options.scene);
  if (entry == scenes.end()) {
    err << "korvana-snapshot: unknown scene " << options.scene << " (--list-scenes shows them)\n";
    return kExitUsage;
  }

  std::unique_ptr<TemporaryFolder> freshData;
  if (options.dataFolder.empty()) freshData = std::make_unique<TemporaryFolder>();
  // Set before JUCE and the scene exist, so that whatever they look up finds the override. setenv
  // copies the text.
  setenv(DataFolder::kOverrideVariable, freshData != nullptr ? freshData->path().c_str() : options.dataFolder.c_str(),
         1);
  TemporaryFolder scratch;

  std::unique_ptr<X11Session> x11;
  unsigned long parentWindow = 0;
  if (options.window) {
    std::string error;
    x11 = X11Session::open(error);
    if (x11 == nullptr) throw ToolFailure(error);
  }

  juce::ScopedJuceInitialiser_GUI juce;
  ScriptedUiService ui;
  UiService::Installed installed(ui);
  std::unique_ptr<KitClock::Manual> testClock;
  // With a window no manual clock is made and time runs by itself; WindowInput then sleeps instead
  // of advancing a clock.
  if (!options.window) testClock = std::make_unique<KitClock::Manual>(kTestClockStart);

  std::unique_ptr<SnapshotScene> scene = entry->second.factory();
  // The question needs a scene object, but the scene is not yet open, so returning here leaves
  // nothing to close. Page 0 and skin 0 are real choices, while a height of 0 means none was
  // given.
  if (!scene->showsEditorWindow() && (options.page >= 0 || options.preferredHeight > 0 || options.skin >= 0)) {
    err << "korvana-snapshot: --page, --height and --skin need a scene of the plug-in's editor, not " << options.scene
        << "\n";
    return kExitUsage;
  }
  // Filled by position, so the order must follow SceneSession's fields; page, height and skin are
  // all ints, and a swap would compile unnoticed.
  SceneSession session{&ui, options.knobMode, scratch.path(), options.effectBuild, options.page,
                       options.preferredHeight, options.skin};
  std::unique_ptr<InputDriver> input;
  const auto opened = std::chrono::steady_clock::now();
  if (options.window) {
    const CRect bounds = scene->bounds();
    parentWindow = x11->createWindow(0, 0, bounds.getWidth(), bounds.getHeight(), "korvana-snapshot");
    scene->open(session, reinterpret_cast<void*>(parentWindow));
    // The origin matches the 0,0 given to createWindow. If one changes the other must, or clicks
    // and grabs miss the window.
    input = std::make_unique<WindowInput>(*scene, *x11, CPoint(0, 0));
  } else {
    scene->open(session, nullptr);
    input = std::make_unique<SceneInput>(*scene, *testClock);
  }
  // Whatever happens from here, the scene and JUCE's desktop side go before JUCE does.
  struct Closing {
    std::function<void()> close;
    ~Closing() { close(); }
  } closing{[&] {
    // The order matters: the scene closes while the input driver, JUCE and the parent window still
    // exist, and the X window its editor was opened in goes last. This also runs when a
    // ToolFailure leaves the function.
    if (scene != nullptr) scene->close();
    scene.reset();
    input.reset();
    GuiLayer::stopDesktop();
    if (x11 != nullptr && parentWindow != 0) x11->destroyWindow(parentWindow);
  }};
  // Without a window this is a single host idle with the clock unmoved, so the first step finds a
  // scene that has idled once.
  input->idle(options.window ? kWindowOpeningMs : 0);

  StepWords words;
  addCommonWords(words);
  scene->addWords(words);
  StepContext context(*scene, ui, *input, out);
  int status = kExitOk;
  for (const ScriptStep& step : steps) {
    try {
      words.run(context, step);
      // Failures that the UI service gathered during a step are turned into that step's failure
      // here. Only the first is reported.
      const std::vector<std::string> failures = ui.takeFailures();
      if (!failures.empty()) throw StepFailure(failures.front());
    } catch (const StepFailure& failure) {
      err << "korvana-snapshot: step " << step.number << " (" << step.text << "): " << failure.what() << "\n";
      status = kExitUsage;
      break;
    }
    // Printed words are out before the next step starts, whatever that step does.
    out.flush();
  }

  if (status == kExitOk && options.window) {
    // Counted from before the scene opened, so the steps use up part of it: with 5 seconds asked
    // and 3.2 gone, 1.8 remain. Steps that took longer add no idling.
    const auto end = opened + std::chrono::milliseconds(std::lround(options.seconds * 1000.0));
    const auto now = std::chrono::steady_clock::now();
    if (now < end) input->idle(static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(end - now).count()));
  }
  if (status == kExitOk && !options.screenshot.empty()) writePicture(input->picture(), options.screenshot);
  if (status == kExitOk && !options.out.empty()) {
    // With a window both files show what the X server had on screen, without one the scene's own
    // drawing. A failed step leaves both unwritten.
    writePicture(options.window ? input->picture() : scene->picture(), options.out);
  }
  return status;
}
