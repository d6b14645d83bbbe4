// Parameter echoes from two other threads while the GUI thread idles, registers and removes
// receptors and paints: no receptor is ever called off the GUI thread, and after the final idle
// every receptor shows the last value written to its id.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "gui/toolkit/APanel.h"
#include "gui/toolkit/AParameterReceptor.h"
#include "gui/toolkit/DrawingHelpers.h"
#include "gui/toolkit/GuiInterface.h"
#include "gui/toolkit/PendingEchoes.h"
#include "platform/gui/CDrawContext.h"
#include "platform/gui/COffscreenContext.h"
#include "tools/support/FakeInstrumentInterface.h"
#include "tools/support/FakeVstInstrument.h"

namespace echo_thread_test {

// Must stay a multiple of kIdsPerThread, because the final check takes each id's last write from
// the last full round of ids.
constexpr int kWritesPerThread = 30000;
// Writer 0 owns ids 0 to 7 and writer 1 ids 8 to 15. With no id shared, its last value does not
// depend on how the threads interleave.
constexpr int kIdsPerThread = 8;

// Is registered for exactly as long as it lives, so creating or destroying one changes the
// registry. Both happen on the GUI thread here, and `gui` must outlive it.
class Gauge : public AComponent, public AParameterReceptor {
 public:
  Gauge(GuiInterface& gui, int id, std::thread::id guiThread, std::atomic<int>& offThread)
      : gui_(gui), id_(id), guiThread_(guiThread), offThread_(offThread) {
    setBounds(id * 10 % 200, id * 10 / 200 * 10, 10, 10);
    gui_.addParameterListener(id_, this);
  }
  ~Gauge() override { gui_.removeParameterListener(id_, this); }

  void setParameter(int id, float value) override {
    // Counts instead of asserting; the atomic keeps the count correct even when the call comes
    // from a writer thread.
    if (std::this_thread::get_id() != guiThread_) offThread_.fetch_add(1);
    value_ = value;
    repaint();
  }
  void setHighlight(float) override {}
  void paint(CDrawContext* context, int x, int y) override {
    context->setFillColor(MakeCColor(static_cast<uint8_t>(value_ * 255), 0, 0));
    context->fillRect(CRect(x, y, x + width_, y + height_));
  }
  int id() const { return id_; }
  float value() const { return value_; }

 private:
  GuiInterface& gui_;
  int id_;
  std::thread::id guiThread_;
  std::atomic<int>& offThread_;
  // No write produces −1, so a gauge that was never called fails the final comparison.
  float value_ = -1.0f;
};

// Gives each write its own value: 0 to 0.29999 for writer 0 and 0.3 to 0.59999 for writer 1.
// Successive writes to one id differ by 0.00008, enough for a stale value to be noticed.
float valueOf(int writer, int write) { return static_cast<float>(writer * kWritesPerThread + write) / 100000.0f; }

TEST(EchoThreads, EveryReceptorEndsWithTheLastValueAndIsOnlyCalledOnTheGuiThread) {
  const std::thread::id guiThread = std::this_thread::get_id();
  std::atomic<int> offThread{0};
  FakeVstInstrument plugin;
  FakeInstrumentInterface instrument(&plugin);
  GuiInterface gui;
  PendingEchoes echoes(FakeVstInstrument::kIdCount);
  // Runs on whichever thread writes the parameter, so it only leaves the value in `echoes`; the
  // GUI thread hands it on with `deliver`.
  plugin.setEchoTarget([&](int id, float value) { echoes.echo(gui, id, value); });

  APanel panel(&instrument, &gui);
  panel.setBounds(0, 0, 200, 200);
  std::vector<Gauge*> steady;
  for (int id = 0; id < 2 * kIdsPerThread; ++id) {
    steady.push_back(new Gauge(gui, id, guiThread, offThread));
    panel.addComponent(steady.back());
  }
  COffscreenContext context(200, 200);

  std::atomic<int> running{2};
  auto writer = [&](int index) {
    for (int write = 0; write < kWritesPerThread; ++write) {
      plugin.setParameterAutomated(index * kIdsPerThread + write % kIdsPerThread, valueOf(index, write));
    }
    running.fetch_sub(1);
  };
  std::thread first(writer, 0);
  std::thread second(writer, 1);

  // The GUI thread's idles: deliver, let receptors come and go, paint.
  std::vector<std::unique_ptr<Gauge>> passing;
  for (int pass = 0; running.load() > 0; ++pass) {
    echoes.deliver(gui);
    // Every third pass registers another gauge, and the next line keeps four at most, so the
    // registry keeps changing between deliveries while echoes arrive.
    if (pass % 3 == 0) passing.push_back(std::make_unique<Gauge>(gui, pass % (2 * kIdsPerThread), guiThread, offThread));
    if (passing.size() > 4) passing.erase(passing.begin());
    panel.idle();
    CRect painted = kEmptyRect;
    panel.update(&context, 0, 0, painted);
  }
  first.join();
  second.join();
  // Writes can land after the loop's last delivery, so without this one some gauges would keep an
  // older value.
  echoes.deliver(gui);

  EXPECT_EQ(offThread.load(), 0);
  for (const Gauge* gauge : steady) {
    const int writerIndex = gauge->id() / kIdsPerThread;
    // For id 11 this is 30000 − 8 + 3 = 29995 by writer 1, hence the value 0.59995.
    const int lastWrite = kWritesPerThread - kIdsPerThread + gauge->id() % kIdsPerThread;
    EXPECT_FLOAT_EQ(gauge->value(), valueOf(writerIndex, lastWrite)) << gauge->id();
  }
}

}  // namespace echo_thread_test
