// A question that a menu's entry asks opens over the built instrument's editor, hosted as a host
// hosts it (a plain window, idles 30 times a second on the host's thread, which then runs the
// question's modal loop) and clicked through the X server: the closed menu leaves no picture of
// itself behind while the question is up.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tools/common/X11Session.h"
#include "tools/support/TemporaryDataFolder.h"
#include "tools/vsthost/PluginModule.h"

namespace menu_question_x11_test {

using Clock = std::chrono::steady_clock;
constexpr auto kDeadline = std::chrono::seconds(20);
constexpr int kWidth = 920;
constexpr int kHeight = 527;
// The toolbar's learn menu, and the rows of the strip its control lies in.
constexpr int kLearnMenuX = 752;
constexpr int kLearnMenuY = 12;
constexpr int kStripHeight = 27;

struct Area {
  int left = kWidth;
  int top = kHeight;
  int right = 0;
  int bottom = 0;
  bool empty() const { return right <= left || bottom <= top; }
};

// The window's pixels as red, green, blue bytes, row by row.
using Picture = std::vector<uint8_t>;

bool samePixel(const Picture& a, const Picture& b, int x, int y) {
  const size_t i = (static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 3;
  return a[i] == b[i] && a[i + 1] == b[i + 1] && a[i + 2] == b[i + 2];
}

// The bounds of what differs between the pictures within `limits`.
Area changedIn(const Picture& before, const Picture& now, const Area& limits) {
  Area area;
  for (int y = limits.top; y < limits.bottom; ++y) {
    for (int x = limits.left; x < limits.right; ++x) {
      if (samePixel(before, now, x, y)) continue;
      area.left = std::min(area.left, x);
      area.top = std::min(area.top, y);
      area.right = std::max(area.right, x + 1);
      area.bottom = std::max(area.bottom, y + 1);
    }
  }
  return area;
}

// Below the toolbar strip: its controls show their own states.
Area changedBelowStrip(const Picture& before, const Picture& now) {
  return changedIn(before, now, {0, kStripHeight, kWidth, kHeight});
}

int differingPixels(const Picture& before, const Picture& now, const Area& area) {
  int count = 0;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) count += samePixel(before, now, x, y) ? 0 : 1;
  }
  return count;
}

template <typename Done>
bool waitUntil(Done done) {
  const auto deadline = Clock::now() + kDeadline;
  while (!done()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// The host's GUI thread: loads the instrument, opens its editor in `window` and idles it 30 times
// a second until told to stop; an idle that runs a modal loop returns when the loop ends.
class HostThread {
 public:
  explicit HostThread(unsigned long window) : window_(window) {
    thread_ = std::thread([this] { run(); });
  }
  ~HostThread() {
    stop_ = true;
    thread_.join();
  }
  HostThread(const HostThread&) = delete;
  HostThread& operator=(const HostThread&) = delete;

  bool opened() const { return state_ == State::Open; }
  bool failed() const { return state_ == State::Failed; }
  const std::string& error() const { return error_; }
  // Idle calls that have returned so far.
  int idles() const { return idles_; }

 private:
  enum class State { Loading, Open, Failed };

  void run() {
    std::unique_ptr<PluginModule> plugin =
        PluginModule::load(std::string(KORVANA_BINARY_DIR) + "/lib/Korvanav2.so", error_);
    if (plugin == nullptr || plugin->dispatch(EffectOpcode::EditOpen, 0, 0, reinterpret_cast<void*>(window_)) != 1) {
      state_ = State::Failed;
      return;
    }
    state_ = State::Open;
    while (!stop_) {
      plugin->dispatch(EffectOpcode::EditIdle);
      ++idles_;
      std::this_thread::sleep_for(std::chrono::milliseconds(33));
    }
    plugin->dispatch(EffectOpcode::EditClose);
  }

  const unsigned long window_;
  std::string error_;
  std::atomic<State> state_{State::Loading};
  std::atomic<bool> stop_{false};
  std::atomic<int> idles_{0};
  std::thread thread_;
};

class MenuQuestionX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') GTEST_SKIP() << "no X display (run under xvfb-run -a)";
    std::string error;
    x11_ = X11Session::open(error);
    ASSERT_NE(x11_, nullptr) << error;
  }

  Picture picture() { return x11_->grab(0, 0, kWidth, kHeight); }
  void click(int x, int y) {
    x11_->moveMouse(x, y);
    x11_->button(1, true);
    x11_->button(1, false);
    x11_->sync();
  }
  // A picture of the window once it has stopped changing (cables come to rest after the opening).
  Picture stillPicture() {
    Picture last = picture();
    waitUntil([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      Picture now = picture();
      const bool still = now == last;
      last = std::move(now);
      return still;
    });
    return last;
  }

  TemporaryDataFolder data_;
  std::unique_ptr<X11Session> x11_;
};

TEST_F(MenuQuestionX11, TheLearnMenuLeavesNoPictureUnderTheNameQuestion) {
  const unsigned long window = x11_->createWindow(0, 0, kWidth, kHeight, "learn menu question");
  {
    HostThread host(window);
    ASSERT_TRUE(waitUntil([&] { return host.failed() || (host.opened() && x11_->hasViewableChild(window)); }))
        << "the editor's window never showed";
    ASSERT_FALSE(host.failed()) << host.error();
    x11_->moveMouse(kWidth + 100, kHeight + 100);
    const Picture editor = stillPicture();

    // The menu drops below its control, over the panel.
    click(kLearnMenuX, kLearnMenuY);
    Area menu;
    ASSERT_TRUE(waitUntil([&] { return !(menu = changedBelowStrip(editor, picture())).empty(); }))
        << "the learn menu did not open";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    menu = changedBelowStrip(editor, picture());

    // Its first entry, "New Config", asks for the new configuration's name, centred over the editor:
    // over part of where the menu was, and further down. By the time the question shows, the rest of
    // the menu's picture has gone: what it covered is the editor's own. The question's width is
    // read below the menu, where nothing else changed.
    click(menu.left + 20, menu.top + 10);
    Area question;
    Picture asked;
    ASSERT_TRUE(waitUntil([&] {
      asked = picture();
      question = changedIn(editor, asked, {0, menu.bottom, kWidth, kHeight});
      return !question.empty();
    })) << "no question opened";
    const Area covered{std::max(menu.left, question.right), menu.top, menu.right, menu.bottom};
    EXPECT_EQ(differingPixels(editor, asked, covered), 0)
        << "of the menu's " << (menu.right - menu.left) << " x " << (menu.bottom - menu.top) << " pixels";

    // Escape cancels the question, and the host's idle comes back.
    const int idles = host.idles();
    x11_->key("Escape", true);
    x11_->key("Escape", false);
    x11_->sync();
    EXPECT_TRUE(waitUntil([&] { return host.idles() > idles + 1; })) << "the question did not close";
  }
  x11_->destroyWindow(window);
}

}  // namespace menu_question_x11_test
