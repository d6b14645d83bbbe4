/*
 * Checks a popup menu's entries and how a pick travels from the popup to a listener. Each test
 * first scripts the answer in ui_, as a path of titles or a cancel, then opens the popup with a
 * click or by giving the menu the focus. The pick sets the value of the menu that directly holds
 * the entry, and that menu's listener hears of it. Two listeners, one for the main menu and one
 * for the lists of outputs, show which menu spoke. The last tests remove or rebuild menus while
 * they are in use.
 */
#include "platform/gui/COptionMenu.h"

#include <gtest/gtest.h>

#include "platform/gui/CFrame.h"
#include "tests/support/KitFixture.h"

namespace c_option_menu_test {

struct Listener : CControlListener {
  void valueChanged(CControl* control) override {
    heard.push_back(std::to_string(control->getTag()) + "=" + std::to_string(static_cast<int>(control->getValue())));
    // Runs last, after the tag and value are recorded, because it may remove the control; nothing
    // here touches the control afterwards.
    if (then) then(control);
  }
  std::vector<std::string> heard;
  std::function<void(CControl*)> then;
};

using Heard = std::vector<std::string>;

class COptionMenuTest : public KitFixture {
 protected:
  COptionMenuTest() : frame(new CFrame(CRect(0, 0, 200, 150), nullptr, nullptr)) {}
  ~COptionMenuTest() override { frame->forget(); }

  // A menu at (30, 40), 30 × 10: "Connect" (a submenu of categories, each a submenu of outputs), "-",
  // "Remove connection", "Bypass".
  COptionMenu* connectionMenu(long style = 0) {
    auto* menu = new COptionMenu(CRect(30, 40, 60, 50), &mainListener, -999, nullptr, nullptr, style);
    auto* connect = new COptionMenu(CRect(), nullptr, -1);
    for (const auto& [category, outputs] :
         std::vector<std::pair<std::string, std::vector<std::string>>>{{"Noise", {"White", "Pink"}},
                                                                       {"OSC1", {"Saw", "Square"}}}) {
      // Both lists share one tag and one listener, so what is heard tells the entry's index but
      // not its category. The menu between has no listener.
      auto* list = new COptionMenu(CRect(), &categoryListener, -997);
      for (const std::string& output : outputs) list->addEntry(output.c_str());
      connect->addEntry(list, category.c_str());
    }
    menu->addEntry(connect, "Connect");
    menu->addEntry("-");
    menu->addEntry("Remove connection");
    menu->addEntry("Bypass");
    frame->addView(menu);
    return menu;
  }
  void click(int x, int y) {
    CPoint p(x, y);
    frame->onMouseDown(p, kLButton);
    frame->onMouseUp(p, kLButton);
  }
  // Valid only once a popup has been shown, since lastMenu() is null before that.
  const std::vector<UiService::MenuItem>& shownItems() const { return ui_.lastMenu()->menu.items; }

  CFrame* frame;
  Listener mainListener;
  Listener categoryListener;
};

TEST_F(COptionMenuTest, EntriesSeparatorsChecksAndValuesLimitedToTheEntries) {
  COptionMenu* menu = connectionMenu();
  EXPECT_EQ(menu->getNbEntries(), 4);
  EXPECT_TRUE(menu->isSeparator(1));
  EXPECT_EQ(menu->getEntry(2), "Remove connection");
  EXPECT_EQ(menu->getEntry(9), "");
  ASSERT_NE(menu->getSubMenu(0), nullptr);
  EXPECT_EQ(menu->getSubMenu(0)->getSubMenu(1)->getEntry(0), "Saw");

  // A value is cut to a whole index and held to the four entries: 1.7 gives 1, -3 gives 0 and 99
  // gives the last, 3.
  const std::vector<std::pair<float, long>> values = {{-3.0f, 0}, {1.7f, 1}, {3.0f, 3}, {99.0f, 3}};
  for (const auto& [value, index] : values) {
    menu->setValue(value);
    EXPECT_EQ(menu->getCurrentIndex(), index) << value;
  }
  menu->setValue(2);
  // Index 2 has one separator before it, at 1, so it counts as 1 here.
  EXPECT_EQ(menu->getCurrentIndex(false), 1);  // the separator not counted

  menu->checkEntry(2, true);
  menu->checkEntry(3, true);
  EXPECT_TRUE(menu->isCheckEntry(2));
  menu->checkEntryAlone(3);
  EXPECT_FALSE(menu->isCheckEntry(2));
  EXPECT_TRUE(menu->isCheckEntry(3));
  EXPECT_FALSE(menu->checkEntry(7, true));
}

TEST_F(COptionMenuTest, StyleWordsDecideWhichEntriesShowChecks) {
  struct Case {
    long style;
    std::vector<bool> checks;  // of entries 0, 2, 3 as shown
  };
  // Value 2; entry 3 checked by its own flag.
  const std::vector<Case> cases = {
      {0, {false, false, false}}, {1, {false, true, false}}, {1025, {false, false, true}},
      {2048, {false, false, false}}, {3073, {false, false, true}}};
  // With style 1 the check follows the value, entry 2; with 1025 and 3073 it follows the entry's
  // own flag, entry 3; with 0 and 2048 no check shows, though both are set.
  for (const Case& test : cases) {
    SCOPED_TRACE(test.style);
    COptionMenu* menu = connectionMenu(test.style);
    menu->setValue(2);
    menu->checkEntry(3, true);
    menu->setNbItemsPerColumn(24);
    ui_.answerMenuCancel();
    click(30, 40);
    ASSERT_NE(ui_.lastMenu(), nullptr);
    EXPECT_EQ(ui_.lastMenu()->menu.itemsPerColumn, 24);
    const auto& items = shownItems();
    EXPECT_TRUE(items[1].separator);
    EXPECT_EQ((std::vector<bool>{items[0].checked, items[2].checked, items[3].checked}), test.checks);
    // Each round builds its menu at the same place, so the old one must go before the next click.
    frame->removeView(menu);
  }
}

TEST_F(COptionMenuTest, APickReachesTheMenuHoldingTheEntryWithItsValueSet) {
  COptionMenu* menu = connectionMenu();
  // Set beforehand to show that a pick in a submenu leaves the main menu's own value alone.
  menu->setValue(3);
  ui_.answerMenu({"Connect", "OSC1", "Square"});
  frame->setFocusView(menu);  // how an editor shows a menu it has just added
  // "Square" is the second output of its list, hence 1.
  EXPECT_EQ(categoryListener.heard, (Heard{"-997=1"}));
  EXPECT_TRUE(mainListener.heard.empty());
  EXPECT_EQ(menu->getCurrentIndex(), 3);
  EXPECT_EQ(ui_.lastMenu()->menu.target, CRect(30, 40, 60, 50));
  ASSERT_EQ(shownItems()[0].submenu.size(), 2u);
  EXPECT_EQ(shownItems()[0].submenu[1].submenu[0].title, "Saw");

  ui_.answerMenu({"Remove connection"});
  click(30, 40);
  // The separator counts in the value: "Remove connection" is 2, not 1.
  EXPECT_EQ(mainListener.heard, (Heard{"-999=2"}));
  ui_.answerMenuCancel();
  click(30, 40);
  EXPECT_EQ(mainListener.heard.size(), 1u);
  EXPECT_EQ(categoryListener.heard.size(), 1u);
}

TEST_F(COptionMenuTest, AListenerMayLetGoOfTheMenuItWasToldAbout) {
  COptionMenu* menu = connectionMenu();
  // The menu is removed from inside its own notification, so it has to outlast the call that is
  // still running.
  mainListener.then = [this](CControl* control) { frame->removeView(control); };
  ui_.answerMenu({"Bypass"});
  click(30, 40);
  EXPECT_EQ(mainListener.heard, (Heard{"-999=3"}));
  EXPECT_EQ(frame->getNbViews(), 0);

  // The same from a submenu, whose parent goes with it.
  menu = connectionMenu();
  // The argument, the list that was picked from, is ignored: the main menu is removed, and with it
  // the submenus it holds.
  categoryListener.then = [this, menu](CControl*) { frame->removeView(menu); };
  ui_.answerMenu({"Connect", "Noise", "Pink"});
  click(30, 40);
  EXPECT_EQ(categoryListener.heard, (Heard{"-997=1"}));
  EXPECT_EQ(frame->getNbViews(), 0);
}

TEST_F(COptionMenuTest, AMenuRebuiltWhileItsPopupIsOpenIsNeverDeletedUnderIt) {
  COptionMenu* menu = connectionMenu();
  ui_.setWhileShown([menu] {
    menu->removeAllEntry();  // the submenus the popup shows are let go
    menu->addEntry("Connect");
    menu->addEntry("Other");
  });
  // The answer names entries of the menu as it was when the popup opened. Their submenus have been
  // let go by the time it arrives, so neither listener may hear of the pick, and the two new
  // entries stay.
  ui_.answerMenu({"Connect", "OSC1", "Saw"});
  click(30, 40);
  EXPECT_TRUE(categoryListener.heard.empty());
  EXPECT_TRUE(mainListener.heard.empty());
  EXPECT_EQ(menu->getNbEntries(), 2);
}

}  // namespace c_option_menu_test
