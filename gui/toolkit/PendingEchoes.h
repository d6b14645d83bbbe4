#pragma once
// Parameter echoes on their way to the GUI thread.
//
// The plug-in echoes every parameter change to the editor on the thread that made it: the audio
// thread for automation and mapped controllers, the preset loader for program changes, any thread
// the host uses. Receptors are called on the GUI thread only, and no echo is ever lost:
//
// - an echo made on the GUI thread fans out at once (GuiInterface::setParameter);
// - an echo made on any other thread only stores its value in the id's slot and marks the id
//   (one atomic value and one bit per id: lock-free, no allocation, no receptor call; the last
//   writer wins);
// - every idle of the GUI thread delivers each marked id once, with the value in its slot.
//
// The object outlives the editor's windows: echoes that arrive while no window is open are
// delivered to the next one.

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

class GuiInterface;

class PendingEchoes {
 public:
  // Ids 0 .. idCount − 1 can wait here. The constructing thread is the GUI thread until
  // setGuiThread says otherwise.
  explicit PendingEchoes(int idCount);
  PendingEchoes(const PendingEchoes&) = delete;
  PendingEchoes& operator=(const PendingEchoes&) = delete;
  ~PendingEchoes();

  // Makes the calling thread the GUI thread (the thread that opens the editor window).
  void setGuiThread();
  bool onGuiThread() const;

  // Routes one echo: at once to `gui` on the GUI thread, else into the slot of its id.
  void echo(GuiInterface& gui, int id, float value);
  // Any thread: keeps the value as the id's latest and marks the id. False for an id outside
  // 0 .. idCount − 1, which is dropped.
  bool post(int id, float value);
  // GUI thread: fans out every marked id with the value in its slot to the receptors only
  // (GuiInterface::fanOut), clearing its mark first (a write made meanwhile marks the id again for
  // the next delivery).
  void deliver(GuiInterface& gui);

 private:
  static constexpr int kBitsPerWord = 64;

  int idCount_;
  std::unique_ptr<std::atomic<float>[]> values_;
  std::unique_ptr<std::atomic<uint64_t>[]> marks_;
  std::atomic<std::thread::id> guiThread_;
};
