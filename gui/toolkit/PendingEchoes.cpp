/*
 * Carries parameter values from other threads to the GUI thread through one slot and one mark bit
 * per id. A writer stores the value and then sets the bit; delivery clears the bits and then reads
 * the values, and that opposite order keeps the latest write from being missed.
 */
#include "gui/toolkit/PendingEchoes.h"

#include <bit>

#include "gui/toolkit/GuiInterface.h"

namespace {
// Rounds up: with 64 bits a word, 64 ids take one word, 65 take two and 0 take none.
int wordCount(int idCount, int bitsPerWord) { return (idCount + bitsPerWord - 1) / bitsPerWord; }
}  // namespace

// A negative count becomes 0, which makes post refuse every id.
PendingEchoes::PendingEchoes(int idCount)
    : idCount_(idCount < 0 ? 0 : idCount),
      values_(std::make_unique<std::atomic<float>[]>(static_cast<size_t>(idCount_))),
      marks_(std::make_unique<std::atomic<uint64_t>[]>(static_cast<size_t>(wordCount(idCount_, kBitsPerWord)))),
      guiThread_(std::this_thread::get_id()) {
  static_assert(std::atomic<float>::is_always_lock_free && std::atomic<uint64_t>::is_always_lock_free);
}

PendingEchoes::~PendingEchoes() = default;

void PendingEchoes::setGuiThread() { guiThread_.store(std::this_thread::get_id(), std::memory_order_relaxed); }

bool PendingEchoes::onGuiThread() const {
  return guiThread_.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

void PendingEchoes::echo(GuiInterface& gui, int id, float value) {
  if (onGuiThread()) {
    gui.setParameter(id, value);
  } else {
    post(id, value);
  }
}

bool PendingEchoes::post(int id, float value) {
  if (id < 0 || id >= idCount_) return false;
  values_[static_cast<size_t>(id)].store(value, std::memory_order_relaxed);
  // Release: whoever sees the mark sees the value stored before it.
  marks_[static_cast<size_t>(id / kBitsPerWord)].fetch_or(uint64_t{1} << (id % kBitsPerWord),
                                                          std::memory_order_release);
  return true;
}

void PendingEchoes::deliver(GuiInterface& gui) {
  const int words = wordCount(idCount_, kBitsPerWord);
  for (int word = 0; word < words; ++word) {
    // Takes and clears the whole word in one step, so a mark set afterwards survives for the next
    // delivery.
    uint64_t marked = marks_[static_cast<size_t>(word)].exchange(0, std::memory_order_acquire);
    while (marked != 0) {
      const int bit = std::countr_zero(marked);
      // Drops the lowest set bit, so ids go out in ascending order, not in the order of the
      // echoes. Bit 3 of word 1 is id 67.
      marked &= marked - 1;
      const int id = word * kBitsPerWord + bit;
      gui.fanOut(id, values_[static_cast<size_t>(id)].load(std::memory_order_relaxed));
    }
  }
}
