// The instrument's editor at rest in a host's window on the X display, idled 30 times a second,
// makes no round trip to the X server: the pointer's place comes with the pointer's own events,
// nothing asks the server for it at every idle.
// With the X headers: the test counts the round trips of JUCE's connection and of the editor
// windows' own.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <chrono>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include "platform/gui/FrameDisplay.h"
#include "tests/plugin/CKorvanavTestHost.h"
#include "tools/common/X11Session.h"

namespace editor_idle_x11_test {

// The connections whose round trips are counted, and their count.
std::atomic<::Display*> watchedDisplays[2] = {nullptr, nullptr};
std::atomic<int> roundTrips{0};

}  // namespace editor_idle_x11_test

// Xlib reads every reply in _XReply, which libX11's own calls reach through its procedure linkage
// table: this program's definition, exported (tests/plugin/CMakeLists.txt), stands in front of
// libX11's and counts the replies the watched connections wait for.
extern "C" int _XReply(::Display* display, void* reply, int extra, int discard) {
  using Real = int (*)(::Display*, void*, int, int);
  static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "_XReply"));
  for (const std::atomic<::Display*>& watched : editor_idle_x11_test::watchedDisplays) {
    if (display == watched.load()) ++editor_idle_x11_test::roundTrips;
  }
  return real(display, reply, extra, discard);
}

namespace editor_idle_x11_test {

constexpr int kWidth = 920;
constexpr int kHeight = 527;
constexpr int kFirstInput = 178;
constexpr int kLastInput = 252;
constexpr int kVcaSwitches[] = {207, 208};  // ids among the inputs that are switches
constexpr auto kIdlePeriod = std::chrono::milliseconds(33);
constexpr int kIdlesPerSecond = 30;
constexpr int kMostIdlesUntilShown = 10 * kIdlesPerSecond;

class EditorIdleX11 : public CKorvanavFixture {
 protected:
  VstIntPtr dispatch(EffectOpcode opcode, void* ptr = nullptr) {
    AEffect* effect = plugin->getAeffect();
    return effect->dispatcher(effect, static_cast<VstInt32>(opcode), 0, 0, ptr, 0.0f);
  }
  // Host idles 30 a second; the round trips the watched connections made meanwhile.
  int roundTripsOver(int idles) {
    const int before = roundTrips;
    for (int i = 0; i < idles; ++i) {
      std::this_thread::sleep_for(kIdlePeriod);
      dispatch(EffectOpcode::EditIdle);
    }
    return roundTrips - before;
  }
};

TEST_F(EditorIdleX11, AnEditorAtRestMakesNoRoundTripToTheXServer) {
  std::string error;
  const std::unique_ptr<X11Session> x11 = X11Session::open(error);
  if (x11 == nullptr) GTEST_SKIP() << error;
  create();
  // No cable: nothing swings, the panel is drawn once.
  for (int input = kFirstInput; input <= kLastInput; ++input) {
    if (input != kVcaSwitches[0] && input != kVcaSwitches[1]) plugin->setParameter(input, -1.0f);
  }
  const unsigned long window = x11->createWindow(0, 0, kWidth, kHeight, "an editor at rest");
  ASSERT_EQ(dispatch(EffectOpcode::EditOpen, reinterpret_cast<void*>(window)), 1);
  ::Display* const displays[] = {juce::XWindowSystem::getInstance()->getDisplay(),
                                 korvana::kit::FrameDisplay::current()};
  ASSERT_NE(displays[1], nullptr) << "the editor's window has a connection of its own";
  for (size_t i = 0; i < std::size(displays); ++i) watchedDisplays[i] = displays[i];
  for (int idles = 0; !x11->hasViewableChild(window); ++idles) {
    ASSERT_LT(idles, kMostIdlesUntilShown) << "the editor's window never showed";
    roundTripsOver(1);
  }
  const X11Session::Point at = x11->screenPosition(window);

  // The pointer beside the window, then on the panel's background, away from every control; half
  // a second for what its coming in asks for.
  const struct {
    const char* where;
    int x;
    int y;
  } cases[] = {{"beside the window", kWidth + 40, 300}, {"on the panel", 900, 470}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    x11->moveMouse(at.x + c.x, at.y + c.y);
    x11->sync();
    roundTripsOver(kIdlesPerSecond / 2);
    EXPECT_EQ(roundTripsOver(kIdlesPerSecond), 0);
  }

  // The count sees the replies libX11 reads for its own calls, on either connection.
  const int before = roundTrips;
  {
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    for (::Display* display : displays) XSync(display, False);
  }
  EXPECT_EQ(roundTrips - before, 2);

  for (std::atomic<::Display*>& watched : watchedDisplays) watched = nullptr;
  dispatch(EffectOpcode::EditClose);
  x11->destroyWindow(window);
}

}  // namespace editor_idle_x11_test
