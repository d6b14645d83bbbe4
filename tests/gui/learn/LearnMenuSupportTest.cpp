#include "gui/learn/LearnMenuSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controlmaps/ControlMapClient.h"
#include "controlmaps/ControlMapName.h"
#include "controlmaps/ControlMapRepository.h"
#include "gui/learn/LearnMenuSupportListener.h"
#include "gui/toolkit/BitmapManager.h"
#include "platform/gui/CFrame.h"
#include "platform/gui/COnOffButton.h"
#include "platform/gui/COptionMenu.h"
#include "platform/gui/CViewContainer.h"
#include "platform/gui/KitInput.h"
#include "platform/os/DataFolder.h"
#include "tests/controlmaps/ControlMapFixtures.h"
#include "tests/support/KitFixture.h"

namespace learn_menu_support_test {

using Lines = std::vector<std::string>;

// What the toolbar does for the learn controls: hands their changes on, closes the window.
class ToolbarStandIn : public CControlListener, public LearnMenuSupportListener {
 public:
  void valueChanged(CControl* control) override { support->process(control, *client); }
  void closeLearnWindow() override { ++closes; }

  LearnMenuSupport* support = nullptr;
  ControlMapClient* client = nullptr;
  int closes = 0;
};

constexpr int kBoundParameter = 12;
const CRect kMenuRect(735, 0, 769, 24);
const CRect kButtonRect(769, 0, 781, 24);

class LearnMenuSupportTest : public KitFixture {
 public:
  LearnMenuSupportTest() {
    setenv(DataFolder::kOverrideVariable, data.path().c_str(), 1);
    EXPECT_TRUE(repository->init(juce::File((DataFolder::path() / "control").string())));
    BitmapManager::regist();
    addPicture(99100, plainImage(34, 24, juce::Colour(40, 30, 20)));
    addPicture(99101, plainImage(34, 24, juce::Colour(80, 60, 40)));
    addPicture(99102, plainImage(12, 48, juce::Colour(200, 0, 0)));
    editor = new CFrame(CRect(0, 0, 920, 527), nullptr, nullptr);
    toolbar = new CViewContainer(CRect(0, 0, 920, 27), editor);
    editor->addView(toolbar);
    toolbarStandIn.support = &support;
    useClient();
    toolbarStandIn.closes = 0;
  }
  ~LearnMenuSupportTest() override {
    support.destroy();
    editor->forget();
    BitmapManager::unregist();
    client.reset();
    unsetenv(DataFolder::kOverrideVariable);
  }

  // A new client (none selected yet) for the controls, as a fresh plug-in instance has.
  ControlMapClient& useClient() {
    support.destroy();
    client = std::make_unique<ControlMapClient>();
    toolbarStandIn.client = client.get();
    support.create(kMenuRect, kButtonRect, &toolbarStandIn, toolbar, *client);
    return *client;
  }
  // Starts again from no configuration at all, with a fresh client.
  void removeAllConfigurations() {
    useClient();
    while (client->getConfigCount() > 0) {
      client->load(client->getConfigNames()[0]);
      client->remove();
    }
  }
  // The configurations A, with controller 7 on the bound parameter, and B, with controller 10, B in
  // use.
  void makeAAndB() {
    client->create("A");
    client->assign(Type::cc, 7, kBoundParameter);
    client->create("B");
    client->assign(Type::cc, 10, kBoundParameter);
    support.updateLearnMenu(*client);
  }

  void click(const CRect& where) {
    CPoint point((where.left + where.right) / 2, (where.top + where.bottom) / 2);
    editor->onMouseDown(point, kLButton);
    editor->onMouseUp(point, kLButton);
  }
  // Picks an entry of the configuration menu as the user does, then answers the question it asks
  // with `button` (and the text `name`) when a button is given.
  void pick(const std::string& entry, const std::string& button = "",
            const std::optional<std::string>& name = std::nullopt) {
    ui_.answerMenu({entry});
    if (!button.empty()) ui_.answerDialog(button, name);
    click(kMenuRect);
  }
  // The menu as its popup shows it: "---" for a separator, " [x]" after a checked entry.
  Lines shownMenu() {
    ui_.answerMenuCancel();
    click(kMenuRect);
    Lines lines;
    for (const UiService::MenuItem& item : ui_.lastMenu()->menu.items)
      lines.push_back(item.separator ? "---" : item.title + (item.checked ? " [x]" : ""));
    return lines;
  }
  // The message boxes and dialogs asked so far, as korvana-snapshot prints them.
  Lines questions() const {
    Lines lines;
    for (size_t i = questionsSeen_; i < ui_.records().size(); ++i)
      if (ui_.records()[i].kind != "menu") lines.push_back(ScriptedUiService::describe(ui_.records()[i]));
    return lines;
  }
  void forgetQuestions() { questionsSeen_ = ui_.records().size(); }
  // The menu's configuration entries, after the commands and the separator.
  Lines shownConfigurations() {
    const Lines menu = shownMenu();
    return Lines(menu.begin() + LearnMenuSupport::kFirstConfigIndex, menu.end());
  }
  std::string current() const {
    const auto map = client->getCurrentMap();
    return map == nullptr ? "none" : map->getName().toStdString();
  }
  int boundControl(const char* name) const { return client->getControlMap(name)->getControlId(kBoundParameter); }

  TempFolder data;
  std::shared_ptr<ControlMapRepository> repository = ControlMapRepository::acquire();
  std::unique_ptr<ControlMapClient> client;
  ToolbarStandIn toolbarStandIn;
  LearnMenuSupport support{&toolbarStandIn};
  CFrame* editor = nullptr;
  CViewContainer* toolbar = nullptr;

 private:
  size_t questionsSeen_ = 0;
};

const std::string kNameDialog =
    "text \"New configuration name\" \"Please enter the name of the configuration being saved\" [\"Save\" \"Cancel\"]";
// The "Error" box with the refusal's text, closed when no answer is queued.
std::string errorBox(const char* message) {
  return ScriptedUiService::describe({"box", "Error", message, {"OK"}, "closed", {}});
}
const std::string kAlreadyExistsBox = errorBox(ControlMapRepository::kAlreadyExists);
const std::string kInvalidNameBox = errorBox(ControlMapName::kInvalidNameMessage);

TEST_F(LearnMenuSupportTest, TheMenuListsTheCommandsThenEveryConfigurationWithTheOneInUseChecked) {
  makeAAndB();
  const Lines commands = {"New Config", "Save Config As", "Delete Current Config", "---"};
  const struct {
    const char* what;
    std::function<void(ControlMapClient&)> select;
    Lines configurations;
  } cases[] = {
      {"B in use", [](ControlMapClient&) {}, {"A", "B [x]"}},
      {"A in use", [](ControlMapClient& c) { c.load("A"); }, {"A [x]", "B"}},
      // A stored state that named a map which is gone selects the empty map: nothing checked.
      {"a lost map", [](ControlMapClient& c) { c.load("gone"); }, {"A", "B"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.select(*client);
    support.updateLearnMenu(*client);
    Lines expected = commands;
    expected.insert(expected.end(), c.configurations.begin(), c.configurations.end());
    EXPECT_EQ(shownMenu(), expected);
  }

  COptionMenu* menu = support.getMenu();
  EXPECT_EQ(menu->getTag(), 99001);
  EXPECT_EQ(menu->getStyle(), 3073);
  EXPECT_EQ(menu->getTooltipText(), "MIDI assignment menu");
  EXPECT_TRUE(menu->getFontColor().sameRgb(MakeCColor(203, 188, 169)));
  EXPECT_EQ(support.getButton()->getTag(), 99000);
  EXPECT_EQ(support.getButton()->getTooltipText(), "Learn MIDI assignment");
}

TEST_F(LearnMenuSupportTest, TheButtonTogglesLearningAndClosesTheSetUpWindowWhenItGoesOff) {
  makeAAndB();
  // The button starts off whatever the client's learn mode.
  client->setLearnMode(true);
  support.destroy();
  support.create(kMenuRect, kButtonRect, &toolbarStandIn, toolbar, *client);
  EXPECT_EQ(support.getButton()->getValue(), 0.0f);
  client->setLearnMode(false);
  toolbarStandIn.closes = 0;

  click(kButtonRect);
  EXPECT_TRUE(client->isLearnMode());
  EXPECT_EQ(support.getButton()->getValue(), 1.0f);
  EXPECT_EQ(toolbarStandIn.closes, 0);

  click(kButtonRect);
  EXPECT_FALSE(client->isLearnMode());
  EXPECT_EQ(support.getButton()->getValue(), 0.0f);
  EXPECT_EQ(toolbarStandIn.closes, 1);

  // Changes of other toolbar controls, and none at all, are not the learn menu's.
  COnOffButton* other = new COnOffButton(CRect(0, 0, 10, 10), &toolbarStandIn, 272, nullptr);
  other->setValue(1.0f);
  support.process(other, *client);
  support.process(nullptr, *client);
  other->forget();
  EXPECT_FALSE(client->isLearnMode());
  EXPECT_TRUE(questions().empty());

  support.destroy();
  EXPECT_EQ(toolbarStandIn.closes, 2);
  EXPECT_EQ(toolbar->getNbViews(), 0);
  EXPECT_EQ(support.getMenu(), nullptr);
}

TEST_F(LearnMenuSupportTest, PickingAConfigurationSelectsItAndSwitchesLearningOff) {
  makeAAndB();
  click(kButtonRect);
  ASSERT_TRUE(client->isLearnMode());

  pick("A");
  EXPECT_EQ(current(), "A");
  EXPECT_FALSE(client->isLearnMode());
  EXPECT_EQ(shownMenu().back(), "B");
  // The button keeps its look until it is clicked, and that click turns learning on again.
  EXPECT_EQ(support.getButton()->getValue(), 1.0f);
  click(kButtonRect);
  EXPECT_TRUE(client->isLearnMode());
  EXPECT_EQ(support.getButton()->getValue(), 1.0f);
  EXPECT_EQ(toolbarStandIn.closes, 0);
}

TEST_F(LearnMenuSupportTest, NewConfigAndSaveConfigAsAskForANameAndRefuseTakenOrInvalidOnes) {
  const struct {
    const char* entry;
    const char* button;
    std::optional<std::string> name;
    Lines configurations;  // the menu's configuration entries afterwards
    int bindingOfTheNewOne;  // controller on the bound parameter in the configuration in use
    std::string box;
  } cases[] = {
      {"New Config", "Save", "C", {"A", "B", "C [x]"}, -1, ""},
      // Saved without typing: the field's initial text.
      {"New Config", "Save", std::nullopt, {"A", "B", "New Config [x]"}, -1, ""},
      {"Save Config As", "Save", "C", {"A", "B", "C [x]"}, 10, ""},
      {"New Config", "Cancel", "C", {"A", "B [x]"}, 10, ""},
      {"Save Config As", "Cancel", "C", {"A", "B [x]"}, 10, ""},
      {"New Config", "Save", "A", {"A", "B [x]"}, 10, kAlreadyExistsBox},
      {"Save Config As", "Save", "A", {"A", "B [x]"}, 10, kAlreadyExistsBox},
      {"New Config", "Save", "a/b", {"A", "B [x]"}, 10, kInvalidNameBox},
      {"Save Config As", "Save", "", {"A", "B [x]"}, 10, kInvalidNameBox},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.entry) + " " + c.button + " " + c.name.value_or("(as offered)"));
    removeAllConfigurations();
    makeAAndB();
    forgetQuestions();
    toolbarStandIn.closes = 0;
    pick(c.entry, c.button, c.name);

    Lines expected = {kNameDialog + " -> " + c.button + " \"" + c.name.value_or("New Config") + "\""};
    if (!c.box.empty()) expected.push_back(c.box);
    EXPECT_EQ(questions(), expected);
    EXPECT_EQ(shownConfigurations(), c.configurations);
    EXPECT_EQ(client->getControlId(kBoundParameter), c.bindingOfTheNewOne);
    // A refused or cancelled name leaves the others as they were.
    EXPECT_EQ(boundControl("A"), 7);
    EXPECT_EQ(boundControl("B"), 10);
    EXPECT_EQ(toolbarStandIn.closes, 1);
    EXPECT_TRUE(ui_.takeFailures().empty());
  }
}

TEST_F(LearnMenuSupportTest, DeleteCurrentConfigAsksBeforeRemovingAndKeepsTheLastOne) {
  const struct {
    const char* what;
    Lines configurations;
    const char* selected;  // "" none selected, "gone" a lost map
    const char* answer;    // "" no answer queued
    Lines afterwards;
    std::string inUse;
    Lines asked;
  } cases[] = {
      {"yes", {"A", "B"}, "B", "Yes", {"A [x]"}, "A",
       {"box \"Remove B?\" \"Are you sure you want to remove B?\" [\"Yes\" \"No\"] -> Yes"}},
      {"no", {"A", "B"}, "B", "No", {"A", "B [x]"}, "B",
       {"box \"Remove B?\" \"Are you sure you want to remove B?\" [\"Yes\" \"No\"] -> No"}},
      {"the last one", {"A"}, "A", "", {"A [x]"}, "A",
       {"box \"Cannot remove the last configuration\" \"There must be one configuration at least\" [\"OK\"] -> "
        "closed"}},
      {"none at all", {}, "", "", {}, "none", {}},
      {"none selected", {"A", "B"}, "", "", {"A", "B"}, "none", {}},
      // The empty map is not listed: removing it is refused by the repository and nothing changes.
      {"a lost map", {"A", "B"}, "gone", "Yes", {"A", "B"}, "",
       {"box \"Remove ?\" \"Are you sure you want to remove ?\" [\"Yes\" \"No\"] -> Yes"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    removeAllConfigurations();
    for (const std::string& name : c.configurations) client->create(name);
    if (!c.configurations.empty()) repository->setDefault(c.configurations.front());
    useClient();
    if (*c.selected != '\0') client->load(c.selected);
    support.updateLearnMenu(*client);
    forgetQuestions();
    pick("Delete Current Config", c.answer);
    EXPECT_EQ(questions(), c.asked);
    EXPECT_EQ(shownConfigurations(), c.afterwards);
    EXPECT_EQ(current(), c.inUse);
    EXPECT_TRUE(ui_.takeFailures().empty());
  }
}

}  // namespace learn_menu_support_test
