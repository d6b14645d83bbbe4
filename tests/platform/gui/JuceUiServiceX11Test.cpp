// With JUCE's view of its X connection, which one test looks into.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "platform/gui/JuceUiService.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "platform/gui/GuiLayer.h"
#include "tests/platform/gui/KitEditorHarness.h"
#include "tools/common/X11Session.h"

namespace juce_ui_service_x11_test {

constexpr auto kDeadline = std::chrono::seconds(10);

void pause(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

// A person at the screen, on a thread of its own: it acts while the GUI thread is in a modal loop.
// Should its actions leave a menu open, the menus are closed after a while all the same, so that
// the test ends (and fails), and `neededHelp` says so.
class Person {
 public:
  explicit Person(std::function<void(X11Session&)> actions) {
    thread_ = std::thread([this, actions = std::move(actions)] {
      std::string error;
      if (auto x11 = X11Session::open(error)) actions(*x11);
      for (int waited = 0; waited < 3000 && !done_; waited += 10) pause(10);
      if (!done_) {
        neededHelp = true;
        juce::MessageManager::callAsync([] { juce::PopupMenu::dismissAllActiveMenus(); });
      }
    });
  }
  ~Person() { finish(); }
  // The GUI thread is back from the modal loop.
  void finish() {
    done_ = true;
    if (thread_.joinable()) thread_.join();
  }

  std::atomic<bool> neededHelp{false};

 private:
  std::atomic<bool> done_{false};
  std::thread thread_;
};

// A click held long enough for a menu that watches the mouse to see it.
void clickAt(X11Session& x11, int x, int y) {
  x11.moveMouse(x, y);
  x11.button(1, true);
  x11.sync();
  pause(300);
  x11.button(1, false);
  x11.sync();
}

UiService::Menu twoItemMenu() {
  UiService::Menu menu;
  menu.items.resize(2);
  menu.items[0].title = "First";
  menu.items[1].title = "Second";
  menu.target = CRect(400, 300, 401, 301);
  return menu;
}

class JuceUiServiceX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    x11 = X11Session::open(error);
    if (x11 == nullptr) GTEST_SKIP() << error;
  }
  void TearDown() override { GuiLayer::stopDesktop(); }

  std::unique_ptr<X11Session> x11;
  juce::ScopedJuceInitialiser_GUI juce;
};

// Calls `check` on the GUI thread every few milliseconds, inside whatever modal loop runs, until it
// returns true or the deadline passes.
class Poll : public juce::Timer {
 public:
  explicit Poll(std::function<bool()> check) : check_(std::move(check)) { startTimer(10); }
  ~Poll() override { stopTimer(); }
  void timerCallback() override {
    met = check_();
    if (met || std::chrono::steady_clock::now() > deadline_) stopTimer();
  }
  // Runs the message loop until the poll ends.
  void await() {
    while (isTimerRunning()) juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
  }
  std::atomic<bool> met{false};

 private:
  std::function<bool()> check_;
  const std::chrono::steady_clock::time_point deadline_ = std::chrono::steady_clock::now() + kDeadline;
};

// The requests to draw a window again (Expose) that JUCE's connection to the X server has read
// and not handled yet.
int unhandledRedraws() {
  ::Display* display = juce::XWindowSystem::getInstance()->getDisplay();
  int redraws = 0;
  XEvent event;
  const juce::XWindowSystemUtilities::ScopedXLock lock;
  // The predicate sees every queued event and takes none.
  XCheckIfEvent(display, &event,
                [](::Display*, XEvent* queued, XPointer count) {
                  if (queued->type == Expose) ++*reinterpret_cast<int*>(count);
                  return False;
                },
                reinterpret_cast<XPointer>(&redraws));
  return redraws;
}

TEST_F(JuceUiServiceX11, AClickBesideAMenuCancelsIt) {
  const UiService::Menu menu = twoItemMenu();
  Person person([](X11Session& screen) {
    pause(800);
    clickAt(screen, 20, 20);
  });
  EXPECT_TRUE(JuceUiService::shared().showMenu(menu).empty());
  person.finish();
  EXPECT_FALSE(person.neededHelp);
}

// The press that opened a menu is released while the menu is up: JUCE's modal loop takes the
// release, and the frame hands it to the pressed view once the menu is gone.
TEST_F(JuceUiServiceX11, AReleaseSwallowedByAMenusModalLoopReachesThePressedView) {
  const unsigned long parent = x11->createWindow(0, 0, 80, 60, "kit test");
  EXPECT_FALSE(x11->hasViewableChild(parent)) << "a bare host window has no editor in it";
  {
    ProbeEffect effect;
    ASSERT_EQ(effect.dispatch(EffectOpcode::EditOpen, 0, 0, reinterpret_cast<void*>(parent)), 1);
    ProbeView& view = *effect.editor().view;
    view.onDown = [] { JuceUiService::shared().showMenu(twoItemMenu()); };
    // The press must find the editor's window on the server, which on a busy machine takes a while.
    const auto shownBy = std::chrono::steady_clock::now() + kDeadline;
    while (!x11->hasViewableChild(parent) && std::chrono::steady_clock::now() < shownBy) {
      effect.dispatch(EffectOpcode::EditIdle);
      pause(10);
    }
    ASSERT_TRUE(x11->hasViewableChild(parent)) << "the editor's window never showed";
    // Press, let go while the menu is up, then the menu goes (as any choice would end it).
    Person person([](X11Session& screen) {
      screen.moveMouse(20, 20);
      screen.button(1, true);
      screen.sync();
      pause(800);
      screen.button(1, false);
      screen.sync();
      pause(400);
      juce::MessageManager::callAsync([] { juce::PopupMenu::dismissAllActiveMenus(); });
    });
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    auto released = [&] {
      for (const std::string& event : view.log) {
        if (event.rfind("up", 0) == 0) return true;
      }
      return false;
    };
    while (!released() && std::chrono::steady_clock::now() < deadline) {
      effect.dispatch(EffectOpcode::EditIdle);
      pause(10);
    }
    person.finish();
    std::vector<std::string> pressed;
    for (const std::string& event : view.log) {
      if (event.rfind("hover", 0) != 0) pressed.push_back(event.substr(0, event.find(' ')));
    }
    EXPECT_EQ(pressed, (std::vector<std::string>{"down", "up"})) << ::testing::PrintToString(view.log);
    effect.dispatch(EffectOpcode::EditClose);
  }
  x11->destroyWindow(parent);
}

// JUCE's tooltip window asks the X server where the pointer is many times a second: it lives only
// while a window placed on the desktop, a JUCE window with tooltips, is visible.
TEST_F(JuceUiServiceX11, TheTooltipWindowLivesWhileAPlacedWindowIsVisible) {
  GuiLayer::startDesktop();
  EXPECT_FALSE(GuiLayer::hasTooltipWindow());
  auto window = std::make_unique<juce::Component>("placed");
  window->setSize(120, 80);
  JuceUiService& ui = JuceUiService::shared();
  ui.placeWindow(*window, 10, 10);
  EXPECT_TRUE(GuiLayer::hasTooltipWindow());
  window->setVisible(false);
  EXPECT_FALSE(GuiLayer::hasTooltipWindow());
  window->setVisible(true);
  EXPECT_TRUE(GuiLayer::hasTooltipWindow());
  ui.removeWindow(*window);
  EXPECT_FALSE(GuiLayer::hasTooltipWindow());

  ui.placeWindow(*window, 10, 10);
  EXPECT_TRUE(GuiLayer::hasTooltipWindow());
  window.reset();
  EXPECT_FALSE(GuiLayer::hasTooltipWindow());
}

// When a progress window goes, the windows it covered are asked to draw themselves again. Deleting
// the window makes Xlib read those requests from the server; they must be handled then, not when
// some later input happens to wake JUCE's loop, or the progress window's picture stays on the screen
// behind whatever box follows.
TEST_F(JuceUiServiceX11, AProgressWindowHasTheWindowsItCoveredDrawnWhenItGoes) {
  GuiLayer::startDesktop();
  juce::Component ground;
  ground.setOpaque(true);
  ground.addToDesktop(0);
  ground.setBounds(juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea);
  ground.setVisible(true);
  Poll groundShown([&] { return ground.isShowing(); });
  groundShown.await();
  ASSERT_TRUE(groundShown.met);

  // The job lasts until its window is on the desktop, found by its title.
  Poll progressShown([] {
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i) {
      const juce::Component* window = juce::Desktop::getInstance().getComponent(i);
      if (window->getName() == "busy..." && window->isShowing()) return true;
    }
    return false;
  });
  UiService::ProgressTask task;
  task.title = "busy...";
  task.cancelButton = "Cancel";
  task.work = [&](UiService::Progress&) {
    while (progressShown.isTimerRunning()) pause(10);
  };
  EXPECT_TRUE(JuceUiService::shared().runWithProgress(task));
  ASSERT_TRUE(progressShown.met) << "the progress window never showed";
  EXPECT_EQ(unhandledRedraws(), 0);
}

// Every box, dialog and progress window that a view asks for while the frame hands on an event of
// its window opens centred over that window, wherever the host put it.
TEST_F(JuceUiServiceX11, BoxesAndDialogsOpenCentredOverTheEditorThatAskedForThem) {
  // The host's window away from the screen's edges, so that nothing is pushed back onto the screen.
  const unsigned long parent = x11->createWindow(500, 400, 80, 60, "kit test");
  ProbeEffect effect;
  ASSERT_EQ(effect.dispatch(EffectOpcode::EditOpen, 0, 0, reinterpret_cast<void*>(parent)), 1);
  const auto shownBy = std::chrono::steady_clock::now() + kDeadline;
  while (!x11->hasViewableChild(parent) && std::chrono::steady_clock::now() < shownBy) {
    effect.dispatch(EffectOpcode::EditIdle);
    pause(10);
  }
  ASSERT_TRUE(x11->hasViewableChild(parent)) << "the editor's window never showed";
  const juce::Point<int> editorCentre(500 + 40, 400 + 30);

  std::atomic<bool> workerMayEnd{false};
  juce::Label dialogContent;
  dialogContent.setSize(200, 100);
  const struct {
    const char* name;
    std::function<void()> ask;
  } cases[] = {
      {"message box", [] { JuceUiService::shared().showMessage(UiService::Icon::Warning, "Box", "Over the editor"); }},
      {"text question",
       [] {
         UiService::TextQuestion question;
         question.title = "Name";
         question.fieldName = "name";
         question.buttons = {{"OK", 1, UiService::Key::Return}};
         JuceUiService::shared().askText(question);
       }},
      {"dialog",
       [&] {
         UiService::Dialog dialog;
         dialog.title = "Dialog";
         dialog.content = &dialogContent;
         JuceUiService::shared().runDialog(dialog);
       }},
      {"progress window",
       [&] {
         UiService::ProgressTask task;
         task.title = "Busy";
         task.work = [&](UiService::Progress&) {
           while (!workerMayEnd) pause(10);
         };
         JuceUiService::shared().runWithProgress(task);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    workerMayEnd = false;
    juce::Rectangle<int> opened;
    Poll placed([&] {
      juce::Component* modal = juce::Component::getCurrentlyModalComponent();
      if (modal == nullptr || !modal->isShowing()) return false;
      opened = modal->getScreenBounds();
      workerMayEnd = true;
      if (dynamic_cast<juce::AlertWindow*>(modal) == nullptr || c.name != std::string("progress window")) {
        modal->exitModalState(0);
      }
      return true;
    });
    effect.editor().view->onDown = c.ask;
    CPoint inside(20, 20);
    effect.editor().getFrame()->onMouseDown(inside, kLButton);
    effect.editor().getFrame()->onMouseUp(inside, kLButton);
    ASSERT_TRUE(placed.met) << "nothing opened";
    EXPECT_NEAR(opened.getCentreX(), editorCentre.x, 1) << opened.toString();
    EXPECT_NEAR(opened.getCentreY(), editorCentre.y, 1) << opened.toString();
  }
  effect.dispatch(EffectOpcode::EditClose);
  x11->destroyWindow(parent);
}

}  // namespace juce_ui_service_x11_test
