// The requested selection comes back whole, whatever the signs and sizes of its three indices.
#include "plugin/RequestedSelection.h"

#include <gtest/gtest.h>

namespace requested_selection_test {

TEST(RequestedSelectionTest, TheThreeIndicesComeBackAsStored) {
  const RequestedSelection::Indices cases[] = {
      {0, 0, 0}, {3, 1, 2}, {-1, 0, 5}, {7, -1, -1}, {1000000, 999999, 1048575}, {-1048576, 2, 3},
  };
  RequestedSelection selection;
  for (const auto& stored : cases) {
    selection.store(stored);
    const RequestedSelection::Indices read = selection.load();
    EXPECT_EQ(read.file, stored.file);
    EXPECT_EQ(read.subBank, stored.subBank);
    EXPECT_EQ(read.preset, stored.preset);
  }
}

}  // namespace requested_selection_test
