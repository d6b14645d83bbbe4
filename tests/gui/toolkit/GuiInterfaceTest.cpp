/*
 * Checks how parameter changes fan out to registered receptors and how a style table fills itself
 * and hands out records. Receptors append to one shared log, so a single comparison covers who was
 * called, with what and in which order. The table tests compare record addresses and count the
 * fills, since callers keep the pointers they are given.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/toolkit/AParameterReceptor.h"
#include "gui/toolkit/GuiInterface.h"
#include "gui/toolkit/StyleTable.h"

namespace gui_interface_test {

using Log = std::vector<std::string>;

// Keeps a reference to the log, which must outlive it. Integer and highlight lines leave out the
// id, and highlight lines the value too.
class Receptor : public AParameterReceptor {
 public:
  Receptor(std::string name, Log& log) : name_(std::move(name)), log_(log) {}
  void setParameter(int id, float value) override {
    char line[64];
    std::snprintf(line, sizeof line, "%s %d=%g", name_.c_str(), id, value);
    log_.push_back(line);
    // Runs after the line is logged, so a receptor's own entry precedes whatever its callback sets
    // off. Calling an empty std::function would throw, hence the test.
    if (onSet) onSet();
  }
  void setIntParameter(int id, int value) override { log_.push_back(name_ + " int " + std::to_string(value)); }
  void setHighlight(float value) override { log_.push_back(name_ + " highlight"); }
  std::function<void()> onSet;

 private:
  std::string name_;
  Log& log_;
};

TEST(GuiInterfaceRegistry, FansOutToTheReceptorsOfTheIdInRegistrationOrder) {
  Log log;
  GuiInterface gui;
  Receptor first("first", log), second("second", log), both("both", log);
  gui.addParameterListener(12, &first);
  gui.addParameterListener(13, &both);
  gui.addParameterListener(12, &both);
  gui.addParameterListener(12, &second);

  gui.setParameter(12, 0.5f);
  gui.setParameter(13, 0.25f);
  // Nobody is registered for 14, so this adds no line to the log.
  gui.setParameter(14, 1.0f);
  gui.setIntParameter(13, 3);
  gui.setHighlight(13, 2.0f);
  EXPECT_EQ(log, (Log{"first 12=0.5", "both 12=0.5", "second 12=0.5", "both 13=0.25", "both int 3",
                      "both highlight"}));
}

TEST(GuiInterfaceRegistry, RemovesOnlyTheFirstRegistrationOfAPair) {
  Log log;
  GuiInterface gui;
  Receptor twice("twice", log), other("other", log);
  gui.addParameterListener(5, &twice);
  gui.addParameterListener(5, &twice);
  // Neither removal matches a registered pair: the first has the wrong receptor, the second the
  // wrong id. Both entries of `twice` stay, so one change is logged twice.
  gui.removeParameterListener(5, &other);
  gui.removeParameterListener(6, &twice);
  gui.setParameter(5, 1.0f);
  EXPECT_EQ(log.size(), 2u);

  log.clear();
  gui.removeParameterListener(5, &twice);
  gui.setParameter(5, 1.0f);
  EXPECT_EQ(log, (Log{"twice 5=1"}));
}

TEST(GuiInterfaceRegistry, AReceptorMayRegisterAndRemoveOthersDuringTheFanOut) {
  Log log;
  GuiInterface gui;
  Receptor opener("opener", log), doomed("doomed", log), newcomer("newcomer", log), elsewhere("elsewhere", log);
  gui.addParameterListener(7, &opener);
  gui.addParameterListener(7, &doomed);
  bool opened = false;
  opener.onSet = [&] {
    // Without this guard another call to `opener` would register the two newcomers again.
    if (opened) return;
    opened = true;
    gui.removeParameterListener(7, &doomed);
    gui.addParameterListener(7, &newcomer);
    gui.addParameterListener(8, &elsewhere);
  };
  gui.setParameter(7, 0.5f);
  gui.setParameter(8, 0.75f);
  // The fan-out must follow the live list: looping over a copy would still call `doomed` and would
  // miss `newcomer`, which joined while the loop was running.
  EXPECT_EQ(log, (Log{"opener 7=0.5", "newcomer 7=0.5", "elsewhere 8=0.75"}));
}

// A record that owns memory and must never be copied or moved once in its table.
struct OwningStyle {
  explicit OwningStyle(int frameCount) : frames(frameCount), labels(std::make_unique<std::string[]>(3)) {}
  // Declaring the copy constructor deleted also leaves the type without a move constructor, so a
  // container that relocates its elements could not hold it.
  OwningStyle(const OwningStyle&) = delete;
  OwningStyle& operator=(const OwningStyle&) = delete;
  int frames;
  bool reversed = false;
  std::unique_ptr<std::string[]> labels;
};

TEST(StyleTable, IsFilledAtTheFirstLookupAndKeepsItsRecordsWhereTheyWere) {
  StyleTable<OwningStyle> table;
  int fills = 0;
  auto fill = [&] {
    ++fills;
    // A record's index is its place in the order of `emplace` calls. Only record 5 is marked,
    // which shows that the lookup found the right one.
    for (int i = 0; i < 100; ++i) table.emplace(i).reversed = (i == 5);
  };
  OwningStyle* fifth = table.lookup(5, fill);
  ASSERT_NE(fifth, nullptr);
  EXPECT_EQ(fifth->frames, 5);
  EXPECT_TRUE(fifth->reversed);
  EXPECT_EQ(table.lookup(99, fill)->frames, 99);
  EXPECT_EQ(table.lookup(5, fill), fifth);
  // Three lookups share one fill; another fill would have appended 100 more records.
  EXPECT_EQ(fills, 1);

  // Records added later never move the ones already handed out.
  for (int i = 0; i < 1000; ++i) table.emplace(i);
  EXPECT_EQ(table.lookup(5, fill), fifth);
  EXPECT_EQ(fifth->frames, 5);
}

TEST(StyleTable, AnIndexOutsideTheTableGivesNoRecord) {
  StyleTable<OwningStyle> table;
  auto fill = [&] { table.emplace(1); };
  // The table holds one record, so index 1 is the first past its end and 0 is the only valid one.
  EXPECT_EQ(table.lookup(1, fill), nullptr);
  EXPECT_EQ(table.lookup(-1, fill), nullptr);
  EXPECT_NE(table.lookup(0, fill), nullptr);

  // The base GUI interface fills no table.
  GuiInterface gui;
  // Callers must therefore expect null from a style getter, even for index 0.
  EXPECT_EQ(gui.GetKnobStyle(0), nullptr);
  EXPECT_EQ(gui.GetChoiceStyle(3), nullptr);
}

}  // namespace gui_interface_test
