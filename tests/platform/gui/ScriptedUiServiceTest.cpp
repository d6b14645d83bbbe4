/*
 * Drives a user interface service that answers questions from a script instead of showing windows.
 * Each test queues answers, asks questions through the ordinary service calls, then checks the
 * return values, the records kept and the list of failures. Answers are taken in the order they
 * were queued, so the order of the calls in a test matters. A question that finds the queue empty
 * is simply closed, whereas an answer that does not fit its question is reported as a failure.
 */
#include "platform/gui/ScriptedUiService.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

namespace scripted_ui_service_test {

using Item = UiService::MenuItem;

Item item(const std::string& title, bool enabled = true) {
  Item entry;
  entry.title = title;
  entry.enabled = enabled;
  return entry;
}

Item separator() {
  Item entry = item("-");
  entry.separator = true;
  return entry;
}

// Sets the flag as well as the entries. An answer reaches a nested entry through the titles of the
// submenus above it.
Item submenu(const std::string& title, std::vector<Item> entries) {
  Item entry = item(title);
  entry.isSubmenu = true;
  entry.submenu = std::move(entries);
  return entry;
}

UiService::TextQuestion configNameQuestion() {
  UiService::TextQuestion question;
  question.icon = UiService::Icon::Question;
  question.title = "New configuration name";
  question.message = "Please enter the name of the configuration being saved";
  question.fieldName = "configName";
  question.fieldLabel = "Configuration name:";
  question.initialText = "New Config";
  // The number beside each title is the result that askText returns for that button: 1 for Save, 0
  // for Cancel.
  question.buttons = {{"Save", 1, UiService::Key::Return}, {"Cancel", 0, UiService::Key::Escape}};
  return question;
}

TEST(ScriptedUiService, AnswersBoxesQuestionsAndTextFromItsQueueAndRecordsThem) {
  ScriptedUiService ui;
  ui.answerDialog("OK");
  // A number picks a button by position, counted from 0: "1" is "No" in the question below, so
  // askTwoButtons returns false.
  ui.answerDialog("1");
  ui.answerDialog("Save", "Live set");
  ui.answerDialog("Cancel");

  ui.showMessage(UiService::Icon::Warning, "Unable to rename", "This name contains invalid characters");
  EXPECT_FALSE(ui.askTwoButtons(UiService::Icon::Info, "Remove A?", "Are you sure you want to remove A?", "Yes", "No"));
  const UiService::TextAnswer saved = ui.askText(configNameQuestion());
  EXPECT_EQ(saved.result, 1);
  EXPECT_EQ(saved.text, "Live set");
  const UiService::TextAnswer cancelled = ui.askText(configNameQuestion());
  EXPECT_EQ(cancelled.result, 0);
  // Cancelling hands back the question's initial text, so a caller must look at the result before
  // using the text.
  EXPECT_EQ(cancelled.text, "New Config");
  // Nothing left: the box is closed without a button.
  EXPECT_EQ(ui.showMessageBox({UiService::Icon::None, "Not Enough Snapshots", "Take two", {"OK"}}), -1);

  // Five questions for four answers: the box that was closed without a button is recorded too, and
  // it adds no failure.
  ASSERT_EQ(ui.records().size(), 5u);
  EXPECT_EQ(ui.records()[0].title, "Unable to rename");
  EXPECT_EQ(ui.records()[1].message, "Are you sure you want to remove A?");
  EXPECT_EQ(ScriptedUiService::describe(ui.records()[0]),
            "box \"Unable to rename\" \"This name contains invalid characters\" [\"OK\"] -> OK");
  EXPECT_EQ(ScriptedUiService::describe(ui.records()[2]),
            "text \"New configuration name\" \"Please enter the name of the configuration being saved\" "
            "[\"Save\" \"Cancel\"] -> Save \"Live set\"");
  // The 28 characters end at the quote that opens the message, so the rest of the line is left
  // unchecked.
  EXPECT_EQ(ScriptedUiService::describe(ui.records()[4]).substr(0, 28), "box \"Not Enough Snapshots\" \"");
  EXPECT_TRUE(ui.takeFailures().empty());
  EXPECT_EQ(ui.modalRuns(), 5);
}

TEST(ScriptedUiService, AnswersThatDoNotFitAreFailures) {
  ScriptedUiService ui;
  // Three ways not to fit: a button the box does not have, a menu path whose last entry is
  // missing, and a dialog answer when a menu asks. A misfit yields what a closed question yields,
  // -1 or an empty path.
  ui.answerDialog("Maybe");
  ui.answerMenu({"Sub", "Third"});
  ui.answerDialog("OK");
  EXPECT_EQ(ui.showMessageBox({UiService::Icon::None, "Q", "", {"Yes", "No"}}), -1);
  UiService::Menu menu;
  menu.items = {item("First"), submenu("Sub", {item("Second")})};
  EXPECT_TRUE(ui.showMenu(menu).empty());
  EXPECT_TRUE(ui.showMenu(menu).empty());  // the next answer is a dialog's
  const std::vector<std::string> failures = ui.takeFailures();
  ASSERT_EQ(failures.size(), 3u);
  EXPECT_NE(failures[0].find("Maybe"), std::string::npos);
  EXPECT_NE(failures[1].find("Sub/Third"), std::string::npos);
  // Taking the failures also empties the list, so each one is reported once.
  EXPECT_TRUE(ui.takeFailures().empty());
}

TEST(ScriptedUiService, MenusAreAnsweredByPathSkippingSeparators) {
  ScriptedUiService ui;
  UiService::Menu menu;
  menu.target = CRect(10, 20, 10, 20);
  // The returned path holds positions in these lists, and the separator takes up one: "Remove
  // connection" is 2, not 1. Connect, OSC1, Square gives 0, 0, 1.
  menu.items = {submenu("Connect", {submenu("OSC1", {item("Saw"), item("Square")})}), separator(),
                item("Remove connection"), item("Off", false)};
  ui.answerMenu({"Connect", "OSC1", "Square"});
  ui.answerMenu({"Remove connection"});
  ui.answerMenuCancel();
  ui.answerMenu({"Off"});
  EXPECT_EQ(ui.showMenu(menu), (std::vector<int>{0, 0, 1}));
  EXPECT_EQ(ui.showMenu(menu), (std::vector<int>{2}));
  EXPECT_TRUE(ui.showMenu(menu).empty());
  EXPECT_TRUE(ui.showMenu(menu).empty());  // a disabled entry cannot be picked
  // The scripted cancel and the disabled entry both return an empty path, but only the disabled
  // entry counts as a failure.
  EXPECT_EQ(ui.takeFailures().size(), 1u);
  EXPECT_EQ(ScriptedUiService::describe(*ui.lastMenu()), "menu at 10,20 -> cancelled");
}

TEST(ScriptedUiService, ProgressWorkersRunToTheEndOrStopWhenCancelled) {
  ScriptedUiService ui;
  // Atomic, so that the count holds even if the task runs on another thread.
  std::atomic<int> steps{0};
  UiService::ProgressTask task{"busy...", "Cancel", [&](UiService::Progress& progress) {
                                 for (int step = 0; step < 4; ++step) {
                                   // The status is set before the stop is checked, which is why
                                   // the cancelled run below records "step 0" although it counts
                                   // no step.
                                   progress.setStatus("step " + std::to_string(step));
                                   if (progress.shouldStop()) return;
                                   ++steps;
                                 }
                               }};
  ui.answerDialog("OK");  // for a later question: the window lets it be
  EXPECT_TRUE(ui.runWithProgress(task));
  EXPECT_EQ(steps, 4);
  EXPECT_TRUE(ui.hasAnswersLeft());
  // Uses up the waiting "OK", so that the "Cancel" queued next is at the front when the second
  // progress window asks.
  ui.showMessage(UiService::Icon::None, "Rebuild complete", "");

  steps = 0;
  ui.answerDialog("Cancel");
  EXPECT_FALSE(ui.runWithProgress(task));
  EXPECT_EQ(steps, 0);
  EXPECT_EQ(ScriptedUiService::describe(ui.records().back()), "progress \"busy...\" [\"step 0\"] -> cancelled");
}

TEST(ScriptedUiService, FileChoosersTakeDialogAnswersOrTheFileDialogsQueue) {
  ScriptedUiService ui;
  // The text of a dialog answer serves as the chosen path. The save takes this one, the first open
  // falls back to the file dialogs' queue, and the second open finds both empty and returns
  // nothing.
  ui.answerDialog("Save", "/tmp/bank.korbank2");
  ui.files().answerFile("/tmp/other.korbank2");
  EXPECT_EQ(ui.chooseFileToSave("Export", "*.korbank2"), "/tmp/bank.korbank2");
  EXPECT_EQ(ui.chooseFileToOpen("Import", "*.korbank2;*.korbank"), "/tmp/other.korbank2");
  EXPECT_EQ(ui.chooseFileToOpen("Import", "*.korbank2"), std::nullopt);
  ui.answerDialog("Replace");
  EXPECT_TRUE(ui.confirmReplace("Replace?", "The file exists"));
  EXPECT_EQ(ScriptedUiService::describe(ui.records()[1]),
            "file-open \"Import\" \"*.korbank2;*.korbank\" -> /tmp/other.korbank2");
  EXPECT_EQ(ui.files().questions().size(), 2u);
}

// Each question records the window that asked: the one named last while it is named, the one named
// before once that naming ends, none outside every naming.
TEST(ScriptedUiService, QuestionsRecordTheWindowThatAsked) {
  ScriptedUiService ui;
  // The records keep plain pointers to these components, so the owners are compared while both
  // still exist.
  juce::Component editor;
  juce::Component browser;
  ui.showMessage(UiService::Icon::None, "none", "");
  {
    // The naming lasts as long as this object, so the blocks here decide which window each
    // question records. No answers are queued; an unanswered question is recorded all the same.
    const UiService::AskingWindow outer(&editor);
    ui.showMessage(UiService::Icon::None, "editor", "");
    {
      const UiService::AskingWindow inner(&browser);
      ui.askTwoButtons(UiService::Icon::None, "browser", "", "OK", "Cancel");
    }
    ui.showWarning("editor again", "");
  }
  ui.showMessage(UiService::Icon::None, "none again", "");
  std::vector<juce::Component*> owners;
  for (const ScriptedUiService::Record& record : ui.records()) owners.push_back(record.owner);
  EXPECT_EQ(owners, (std::vector<juce::Component*>{nullptr, &editor, &browser, &editor, nullptr}));
  EXPECT_EQ(UiService::askingWindow(), nullptr);
}

}  // namespace scripted_ui_service_test
