// A question that a menu's entry asks opens over the built instrument's editor, hosted as a host
// hosts it (a plain window, idles 30 times a second on the host's thread, which then runs the
// question's modal loop) and clicked through the X server: the closed menu leaves no picture of
// itself behind while the question is up.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/WindowWaits.h"
#include "tools/common/X11Session.h"
#include "tools/support/TemporaryDataFolder.h"
#include "tools/vsthost/PluginModule.h"

namespace menu_question_x11_test {

constexpr int kWidth = 920;
constexpr int kHeight = 527;
// The toolbar's learn menu.
constexpr int kLearnMenuX = 752;
constexpr int kLearnMenuY = 12;
constexpr auto kMenuDeafTime = std::chrono::milliseconds(300);

struct Area {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool operator==(const Area&) const = default;
};

// The window's pixels as red, green, blue bytes, row by row.
using Picture = std::vector<uint8_t>;

bool samePixel(const Picture& a, const Picture& b, int x, int y) {
  const size_t i = (static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 3;
  return a[i] == b[i] && a[i + 1] == b[i + 1] && a[i + 2] == b[i + 2];
}

// Whether the pictures differ within `area`.
bool differIn(const Picture& a, const Picture& b, const Area& area) {
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      if (!samePixel(a, b, x, y)) return true;
    }
  }
  return false;
}

bool contains(const Area& area, int x, int y) {
  return x >= area.left && x < area.right && y >= area.top && y < area.bottom;
}

// The pixels of the menu's area, outside the question's, that still show the menu where it looked
// unlike the editor. The editor's own pixels may differ a little from before the menu (it is drawn
// again whole once the menu closes): only the menu's picture counts.
int menuLeftovers(const Picture& editor, const Picture& withMenu, const Picture& now, const Area& menu,
                  const Area& question) {
  int count = 0;
  for (int y = menu.top; y < menu.bottom; ++y) {
    for (int x = menu.left; x < menu.right; ++x) {
      if (contains(question, x, y) || samePixel(editor, withMenu, x, y)) continue;
      count += samePixel(withMenu, now, x, y) ? 1 : 0;
    }
  }
  return count;
}

// The host's GUI thread: loads the instrument, opens its editor in `window` and idles it 30 times
// a second until told to stop; an idle that runs a modal loop returns when the loop ends. A test
// that fails midway may leave a menu or a question open: once told to stop, the thread is released
// with `release` (Escape) until it ends.
class HostThread {
 public:
  HostThread(unsigned long window, std::function<void()> release) : window_(window), release_(std::move(release)) {
    thread_ = std::thread([this] { run(); });
  }
  ~HostThread() {
    stop_ = true;
    waitUntil([&] {
      if (!ended_) release_();
      return ended_.load();
    });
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
    runEditor();
    ended_ = true;
  }

  void runEditor() {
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
  const std::function<void()> release_;
  std::string error_;
  std::atomic<State> state_{State::Loading};
  std::atomic<bool> stop_{false};
  std::atomic<bool> ended_{false};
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
  void escape() {
    x11_->key("Escape", true);
    x11_->key("Escape", false);
    x11_->sync();
  }
  // The windows open over the editor's (a menu, a question), within the picture.
  std::vector<Area> windowsOver(unsigned long window) {
    std::vector<Area> areas;
    for (const X11Session::Area& shown : x11_->windowsAbove(window)) {
      areas.push_back({std::max(0, shown.at.x), std::max(0, shown.at.y),
                       std::min(kWidth, shown.at.x + shown.size.width),
                       std::min(kHeight, shown.at.y + shown.size.height)});
    }
    return areas;
  }
  // A picture of the window once it has stopped changing over a few of the host's idles (cables
  // come to rest after the opening, and a busy machine may hold the idles back).
  Picture stillPicture(const HostThread& host) {
    constexpr int kStillIdles = 10;
    Picture last = picture();
    int idlesAtLastChange = host.idles();
    waitUntil([&] {
      Picture now = picture();
      if (now == last) return host.idles() >= idlesAtLastChange + kStillIdles;
      last = std::move(now);
      idlesAtLastChange = host.idles();
      return false;
    });
    return last;
  }
  // A picture once the area has been drawn: unlike the editor's picture there, and the same twice.
  Picture drawnIn(const Area& area, const Picture& editor) {
    Picture last = picture();
    waitUntil([&] {
      Picture now = picture();
      const bool drawn = differIn(editor, now, area) && !differIn(last, now, area);
      last = std::move(now);
      return drawn;
    });
    return last;
  }

  TemporaryDataFolder data_;
  std::unique_ptr<X11Session> x11_;
};

TEST_F(MenuQuestionX11, TheLearnMenuLeavesNoPictureUnderTheNameQuestion) {
  const unsigned long window = x11_->createWindow(0, 0, kWidth, kHeight, "learn menu question");
  {
    HostThread host(window, [&] {
      if (!windowsOver(window).empty()) escape();
    });
    ASSERT_TRUE(waitUntil([&] { return host.failed() || (host.opened() && x11_->hasViewableChild(window)); }))
        << "the editor's window never showed";
    ASSERT_FALSE(host.failed()) << host.error();
    x11_->moveMouse(kWidth + 100, kHeight + 100);
    const Picture editor = stillPicture(host);

    // The menu drops below its control, over the panel: the one window over the editor's.
    click(kLearnMenuX, kLearnMenuY);
    std::vector<Area> over;
    ASSERT_TRUE(waitUntil([&] { return (over = windowsOver(window)).size() == 1; })) << "the learn menu did not open";
    const Area menu = over.front();
    const Picture withMenu = drawnIn(menu, editor);
    // JUCE's menus take no click in their first quarter of a second.
    std::this_thread::sleep_for(kMenuDeafTime);

    // Its first entry, "New Config", asks for the new configuration's name, centred over the editor.
    // By the time the question's window shows, the menu's picture has gone from what it covered
    // (but what the question covers in turn).
    ASSERT_TRUE(repeatUntil([&] { click(menu.left + 20, menu.top + 10); },
                            [&] {
                              over = windowsOver(window);
                              return std::find(over.begin(), over.end(), menu) == over.end();
                            }))
        << "the menu did not close";
    ASSERT_TRUE(waitUntil([&] { return (over = windowsOver(window)).size() == 1; })) << "no question opened";
    const Area question = over.front();
    EXPECT_EQ(menuLeftovers(editor, withMenu, picture(), menu, question), 0)
        << "pixels of the closed menu still shown, of its " << (menu.right - menu.left) << " x "
        << (menu.bottom - menu.top);

    // Escape cancels the question, and the host's idle comes back.
    const int idles = host.idles();
    EXPECT_TRUE(repeatUntil([&] { escape(); }, [&] { return windowsOver(window).empty(); }))
        << "the question did not close";
    EXPECT_TRUE(waitUntil([&] { return host.idles() > idles + 1; })) << "the host's idle did not come back";
  }
  x11_->destroyWindow(window);
}

}  // namespace menu_question_x11_test
