/*
 * Runs the repository against real folders and compares what it holds in memory with what ends up
 * on disk. Many tests write map files, bind a repository to the folder with init, change it and
 * let its scope end, then read the files or open a second repository. The inner braces therefore
 * matter: changes reach the folder in saveAll or, at the latest, when the repository is destroyed,
 * so checks on the files have to come after the closing brace.
 */
#include "controlmaps/ControlMapRepository.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <set>
#include <vector>

#include "controlmaps/ConfigurationsFile.h"
#include "controlmaps/ControlMapAlreadyExists.h"
#include "controlmaps/ControlMapInvalidName.h"
#include "controlmaps/ControlMapNotFound.h"
#include "controlmaps/ControlMapUnreadable.h"
#include "tests/controlmaps/ControlMapFixtures.h"

namespace control_map_repository_test {
namespace fs = std::filesystem;

// Builds the two-level format: the outer map carries name and id, and an inner map whose name is
// "map" holds the control elements. Name and bindings go in unescaped, so callers pass text that
// is already fit for XML.
std::string mapFile(const std::string& name, int id, const std::string& bindings = "") {
  return "<map name=\"" + name + "\" id=\"" + std::to_string(id) + "\"><map name=\"map\">" + bindings + "</map></map>";
}

class ControlMapRepositoryTest : public ::testing::Test {
 protected:
  // The fixture does not create this folder. It appears with the first writeMap, or through init
  // when a test writes nothing beforehand.
  fs::path control() const { return folder.path() / "control"; }
  void writeMap(const std::string& file, const std::string& text) { writeText(control() / file, text); }
  TempFolder folder;
};

TEST_F(ControlMapRepositoryTest, SavedMapAndDefaultAreReadByASecondRepository) {
  {
    // Nothing here calls saveAll, so the files read after this scope are the work of the
    // destructor.
    ControlMapRepository repository;
    ASSERT_TRUE(repository.init(folder.file("control")));  // made when missing
    // In an empty repository the ids start at 0, so Strings gets 0 and Bass, added later, gets 1.
    // The second repository must find the same ids in the files.
    ControlMap map(repository.takeAvailableId(), "Strings");
    map.addEntry(Type::cc, 74, 30);
    map.setMin(Type::cc, 74, 30, 0.1f);
    map.setMax(Type::cc, 74, 30, 0.9f);
    repository.add("Strings", map);
    repository.add("Bass", ControlMap(repository.takeAvailableId(), "Bass"));
    repository.setDefault("Strings");
  }
  const std::string text = readText(control() / "Strings.xml");
  // Nine significant digits are enough to restore a float exactly, so 0.1f is written as
  // 0.100000001 and 0.9f as 0.899999976.
  EXPECT_NE(text.find("<entry param=\"30\" min=\"0.100000001\" max=\"0.899999976\"/>"), std::string::npos) << text;
  EXPECT_EQ(ConfigurationsFile::readDefault(folder.file("control/configurations.props")), "Strings");

  ControlMapRepository second;
  ASSERT_TRUE(second.init(folder.file("control")));
  EXPECT_EQ(second.getConfigNames(), juce::StringArray({"Bass", "Strings"}));
  ASSERT_NE(second.getDefault(), nullptr);
  EXPECT_EQ(second.getDefault()->getName(), "Strings");
  EXPECT_EQ(second.getDefault()->getId(), 0);
  EXPECT_FLOAT_EQ(second.get("Strings")->getMax(Type::cc, 74, 30), 0.9f);
  EXPECT_EQ(second.getConfigName(1), "Bass");
  // An id that no map carries gives an empty name, while an empty name, as below, gives the shared
  // empty map and not null.
  EXPECT_EQ(second.getConfigName(7), "");
  EXPECT_EQ(second.get(""), ControlMapRepository::getEmptyMap());
}

TEST_F(ControlMapRepositoryTest, SettingsFileKeepsOtherKeys) {
  // The repository is opened and closed without a change. The unrelated colour entry must still be
  // there afterwards, beside the default.
  writeMap("A.xml", mapFile("A", 0));
  writeText(control() / "configurations.props",
            "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"colour\" val=\"red\"/><VALUE name=\"DEFAULT\" val=\"A\"/>"
            "</PROPERTIES>");
  { ControlMapRepository repository; ASSERT_TRUE(repository.init(folder.file("control"))); }
  const std::string text = readText(control() / "configurations.props");
  EXPECT_NE(text.find("name=\"colour\" val=\"red\""), std::string::npos) << text;
  EXPECT_EQ(ConfigurationsFile::readDefault(folder.file("control/configurations.props")), "A");
}

TEST_F(ControlMapRepositoryTest, IdsAreHandedOutFromTheSmallestFree) {
  writeMap("A.xml", mapFile("A", 0));
  writeMap("B.xml", mapFile("B", 1));
  writeMap("C.xml", mapFile("C", 3));
  ControlMapRepository repository;
  ASSERT_TRUE(repository.init(folder.file("control")));
  // Ids 0, 1 and 3 are in use, so the gap at 2 is filled first. A taken id stays reserved even
  // though no map was added under it, so the next call skips 2 and 3 and gives 4.
  EXPECT_EQ(repository.takeAvailableId(), 2);
  EXPECT_EQ(repository.takeAvailableId(), 4);
}

TEST_F(ControlMapRepositoryTest, ClashingIdsAndFileNamesWinOverContents) {
  writeMap("A.xml", mapFile("A", 5));
  writeMap("B.xml", mapFile("Elsewhere", 5));
  ControlMapRepository repository;
  ASSERT_TRUE(repository.init(folder.file("control")));
  const int idA = repository.get("A")->getId();
  const int idB = repository.get("B")->getId();
  // Both files claim id 5. The inequality holds when exactly one map kept it, whichever that is;
  // the other one must have moved to the smallest free id, 0.
  EXPECT_TRUE((idA == 5) != (idB == 5)) << idA << " " << idB;
  EXPECT_EQ(std::min(idA, idB), 0);
  // B.xml calls itself "Elsewhere" inside, but the map is listed and named after its file.
  EXPECT_EQ(repository.get("B")->getName(), "B");
  EXPECT_FALSE(repository.exists("Elsewhere"));
  // No settings file: the first by name is the default.
  EXPECT_EQ(repository.getDefault()->getName(), "A");
}

// Another process (ctlmap, another host) changes the folder while this one runs: at the end this
// one writes only what it changed, made in the files as they are then, binding by binding.
TEST_F(ControlMapRepositoryTest, OnlyChangesMadeHereAreWrittenIntoTheFolderAsItIsNow) {
  // Map A is edited on both sides: "elsewhere" adds parameter 2 and sets the maximum of 4, while
  // "here" adds 3 and removes 1. B, C and D each cover a change made on one side or a removal that
  // meets a change.
  writeMap("A.xml", mapFile("A", 0,
                            "<control type=\"cc\" id=\"1\"><entry param=\"1\"/></control>"
                            "<control type=\"cc\" id=\"4\"><entry param=\"4\"/></control>"));
  writeMap("B.xml", mapFile("B", 1, "<control type=\"cc\" id=\"5\"><entry param=\"5\"/></control>"));
  writeMap("C.xml", mapFile("C", 2));
  writeMap("D.xml", mapFile("D", 3));
  ConfigurationsFile::writeDefault(folder.file("control/configurations.props"), "A");
  {
    ControlMapRepository here;
    ASSERT_TRUE(here.init(folder.file("control")));
    {
      // Opened after "here" has loaded, so both start from the same files. Its saveAll changes the
      // folder while "here" still holds the older contents.
      ControlMapRepository elsewhere;
      ASSERT_TRUE(elsewhere.init(folder.file("control")));
      elsewhere.get("A")->addEntry(Type::cc, 2, 2);
      elsewhere.get("A")->setMax(Type::cc, 4, 4, 0.5f);
      elsewhere.remove("B");
      elsewhere.get("C")->addEntry(Type::cc, 6, 6);
      elsewhere.remove("D");
      elsewhere.setDefault("C");
      ASSERT_TRUE(elsewhere.saveAll());
      elsewhere.forgetFolder();
    }
    here.get("A")->addEntry(Type::cc, 3, 3);
    here.get("A")->removeParameter(1);
    // D.xml is already gone from the folder, but "here" loaded D before that and can still change
    // its copy.
    here.get("D")->addEntry(Type::nrpn, 200, 7);
  }
  ControlMapRepository reread;
  ASSERT_TRUE(reread.init(folder.file("control")));
  const auto a = reread.get("A");
  // Starting from 1 and 4, parameter 2 comes from the other repository, 3 was added here, 4 was
  // left in place by both and 1 was removed here. Writing the whole map from memory would lose 2.
  EXPECT_EQ(a->getMappedParameters(), (std::vector<int>{2, 3, 4}));
  EXPECT_TRUE(a->hasEntry(Type::cc, 3, 3));
  // This maximum was set elsewhere. It survives although "here" wrote into the same file, because
  // "here" did not touch that binding.
  EXPECT_FLOAT_EQ(a->getMax(Type::cc, 4, 4), 0.5f);
  // B was loaded here but not changed, so its removal elsewhere stands and the copy in memory is
  // not written back.
  EXPECT_FALSE(reread.exists("B"));
  EXPECT_TRUE(reread.get("C")->hasEntry(Type::cc, 6, 6));
  // Removed elsewhere but changed here: the change is not lost.
  ASSERT_TRUE(reread.exists("D"));
  EXPECT_TRUE(reread.get("D")->hasEntry(Type::nrpn, 200, 7));
  // "here" did not call setDefault, so the default chosen elsewhere is kept.
  EXPECT_EQ(reread.getDefault()->getName(), "C");
}

// A repository that changed nothing writes nothing, whatever others did meanwhile; one that
// fell back on a default because the settings name none keeps that default.
TEST_F(ControlMapRepositoryTest, NothingChangedHereMeansNothingWritten) {
  writeMap("A.xml", mapFile("A", 0));
  writeMap("B.xml", mapFile("B", 1));
  {
    ControlMapRepository here;
    ASSERT_TRUE(here.init(folder.file("control")));
    EXPECT_EQ(here.getDefault()->getName(), "A");
    // This text is not a map, so any rewrite from memory would show up as a difference. The
    // removed B and the new default Z likewise reveal a write of stale state.
    writeMap("A.xml", "changed elsewhere");
    fs::remove(control() / "B.xml");
    writeMap("Z.xml", mapFile("Z", 5));
    ConfigurationsFile::writeDefault(folder.file("control/configurations.props"), "Z");
  }
  EXPECT_EQ(readText(control() / "A.xml"), "changed elsewhere");
  EXPECT_FALSE(fs::exists(control() / "B.xml"));
  EXPECT_EQ(ConfigurationsFile::readDefault(folder.file("control/configurations.props")), "Z");

  // Without a settings file the default falls back to the first name. A.xml holds no readable map
  // by now, but it is still listed and so still comes first, before Z.
  fs::remove(control() / "configurations.props");
  { ControlMapRepository fellBack; ASSERT_TRUE(fellBack.init(folder.file("control"))); }
  EXPECT_EQ(ConfigurationsFile::readDefault(folder.file("control/configurations.props")), "A");
}

// Hidden files of writers killed in mid-write go when the folder is next opened; a writer's that
// may still be at work stays, and so do the user's hidden files, however they are named.
TEST_F(ControlMapRepositoryTest, LeftoversOfKilledWritersGoWhenTheFolderIsOpened) {
  // Sets the modification time back by an hour, since age is what tells an abandoned file from one
  // that a writer may still be filling.
  const auto writeOld = [&](const std::string& name) {
    writeMap(name, "<map");
    fs::last_write_time(control() / name, fs::file_time_type::clock::now() - std::chrono::hours(1));
  };
  // The two names have the same shape and differ in age: the first is an hour old and must go, the
  // second was written just now and must stay.
  writeOld(".write-Ab12Cd");
  writeMap(".write-Fr3sh1", "<map");
  const std::vector<std::string> users = {".notes_temp2023.txt", ".A_tempbeef", ".configurations_temp1.props"};
  // These are as old as the leftover that is deleted, so it is their names alone that must protect
  // them.
  for (const std::string& name : users) writeOld(name);
  ControlMapRepository repository;
  ASSERT_TRUE(repository.init(folder.file("control")));
  EXPECT_FALSE(fs::exists(control() / ".write-Ab12Cd"));
  EXPECT_TRUE(fs::exists(control() / ".write-Fr3sh1"));
  for (const std::string& name : users) EXPECT_TRUE(fs::exists(control() / name)) << name;
  EXPECT_EQ(repository.getConfigCount(), 0);
}

TEST_F(ControlMapRepositoryTest, RemovingTheDefaultMovesIt) {
  struct Case {
    std::vector<std::string> names;
    std::string removed;
    std::string next;
  };
  // The default passes to the next name, so removing B from A, B, C gives C. After the last name
  // it goes back to the one before, so removing C from A, C gives A. With no map left getDefault
  // returns null, written here as an empty string.
  const Case cases[] = {{{"A", "B", "C"}, "B", "C"}, {{"A", "C"}, "C", "A"}, {{"A"}, "A", ""}};
  for (const auto& c : cases) {
    // Without init the repository is bound to no folder, so these cases run purely in memory.
    ControlMapRepository repository;
    for (const auto& name : c.names) repository.add(name, ControlMap(repository.takeAvailableId(), name));
    repository.setDefault(c.removed);
    repository.remove(c.removed);
    const auto fallback = repository.getDefault();
    EXPECT_EQ(fallback == nullptr ? "" : fallback->getName().toStdString(), c.next) << c.removed;
  }
}

TEST_F(ControlMapRepositoryTest, RefusalsReportThroughExceptions) {
  ControlMapRepository repository;
  repository.add("A", ControlMap(repository.takeAvailableId(), "A"));
  // This id is 1, as A holds 0. The add below is refused because of the name, and it must give the
  // id back: the next call returns 1 again and not 2.
  const int id = repository.takeAvailableId();
  EXPECT_THROW(repository.add("A", ControlMap(id, "A")), ControlMapAlreadyExists);
  EXPECT_EQ(repository.takeAvailableId(), id);  // released again
  // A try block is used instead of EXPECT_THROW because the exact message is checked as well. FAIL
  // is reached only if nothing was thrown.
  try {
    repository.update("Z", ControlMap(9, "Z"));
    FAIL();
  } catch (const ControlMapNotFound& error) {
    EXPECT_STREQ(error.what(), "could not save configuration, does not exists");
  }
  try {
    repository.remove("Z");
    FAIL();
  } catch (const ControlMapNotFound& error) {
    EXPECT_STREQ(error.what(), "could not remove configuration, does not exists");
  }
}

TEST_F(ControlMapRepositoryTest, NamesThatAreNotPlainFileNamesAreRefused) {
  writeText(folder.path() / "x.xml", "outside");
  // Common file systems allow 255 bytes in a file name. With the four characters of ".xml", 252
  // makes 256 and is one too long, while 251 makes exactly 255 and has to work.
  const std::string tooLong(252, 'n');
  const std::string longest(251, 'n');
  // The call to c_str gives the last element the same type as the literals, which the braced list
  // needs for its element type to be deduced.
  for (const std::string name : {"", "../x", "a/b", "a\\b", "/tmp/abs", tooLong.c_str()}) {
    ControlMapRepository repository;
    ASSERT_TRUE(repository.init(folder.file("control")));
    EXPECT_THROW(repository.add(juce::String::fromUTF8(name.c_str()), ControlMap(0, "x")), ControlMapInvalidName)
        << name;
    // Removing such a name reports that it was not found, not that it is invalid, since no map can
    // be listed under it.
    EXPECT_THROW(repository.remove(juce::String::fromUTF8(name.c_str())), ControlMapNotFound) << name;
  }
  {
    ControlMapRepository repository;
    ASSERT_TRUE(repository.init(folder.file("control")));
    repository.add(juce::String(longest), ControlMap(0, juce::String(longest)));
    // JUCE reads a path that starts with a tilde as one below the home directory. The check after
    // this scope makes sure that the file lands in the control folder.
    repository.add("~x", ControlMap(1, "~x"));
  }
  // From the control folder, "../x" with its extension would lead to this file, so its text must
  // be unchanged.
  EXPECT_EQ(readText(folder.path() / "x.xml"), "outside");
  EXPECT_TRUE(fs::exists(control() / (longest + ".xml")));
  EXPECT_TRUE(fs::exists(control() / "~x.xml"));
}

TEST_F(ControlMapRepositoryTest, RemovedAndRecreatedConfigurationEndsWithItsNewFile) {
  writeMap("A.xml", mapFile("A", 0, "<control type=\"cc\" id=\"1\"><entry param=\"1\"/></control>"));
  writeMap("B.xml", mapFile("B", 1));
  {
    ControlMapRepository repository;
    ASSERT_TRUE(repository.init(folder.file("control")));
    // B is only removed, while A is removed and then added again. The deletion noted for A must
    // not outlive the new map, or the file would go on a later save.
    repository.remove("B");
    repository.remove("A");
    ControlMap fresh(repository.takeAvailableId(), "A");
    fresh.addEntry(Type::cc, 2, 2);
    repository.add("A", fresh);
    // Saving twice must not delete what the first save wrote.
    EXPECT_TRUE(repository.saveAll());
  }
  EXPECT_FALSE(fs::exists(control() / "B.xml"));
  ControlMapRepository reread;
  ASSERT_TRUE(reread.init(folder.file("control")));
  EXPECT_TRUE(reread.get("A")->hasEntry(Type::cc, 2, 2));
  // Parameter 1 was bound only in the old file. Its absence shows that the recreated map replaces
  // the old contents and is not merged with them.
  EXPECT_FALSE(reread.get("A")->isMapped(1));
}

TEST_F(ControlMapRepositoryTest, UnboundRepositoryWritesNothing) {
  // A plain file stands where a folder is expected, so init fails. The repository still accepts
  // maps in memory, but saveAll has to report that nothing was stored.
  writeText(folder.path() / "file", "not a folder");
  ControlMapRepository repository;
  EXPECT_FALSE(repository.init(folder.file("file")));
  repository.add("A", ControlMap(0, "A"));
  EXPECT_FALSE(repository.saveAll());
  // Adding a map does not make it the default.
  EXPECT_EQ(repository.getDefault(), nullptr);
}

// Files anyone could have dropped into the folder: each is listed under its file name, keeps
// only bindings a live control can reach, and a file that cannot be read stays as it was.
TEST_F(ControlMapRepositoryTest, HostileMapFilesLoadSafely) {
  // Outside the folder: a fragment an entity could pull in, and a whole map a link could reach.
  const std::string secret = (folder.path() / "secret.txt").string();
  // The fragment is a valid binding of parameter 5. If it were pulled into a map, the check for
  // empty parameters below would fail.
  const std::string secretText = "<control type=\"cc\" id=\"5\"><entry param=\"5\"/></control>";
  writeText(secret, secretText);
  const std::string secretMap = (folder.path() / "secret.xml").string();
  writeText(secretMap, mapFile("secret", 50, secretText));
  const std::string validEntry = "<control type=\"cc\" id=\"7\"><entry param=\"1\" min=\"0\" max=\"1\"/></control>";
  std::string deep;
  // The elements are opened but not closed, so a parser that recurses for each level would need
  // 100000 nested calls.
  for (int i = 0; i < 100000; ++i) deep += "<control>";
  struct Case {
    std::string file;
    std::string text;
    // True for files that cannot be read: their map must be listed without bindings, and the bytes
    // on disk must be the same after the repository has ended.
    bool keptAsIs;
  };
  // The nested entities grow tenfold at each level: a has 10 characters, b 100 and c 1000. The
  // lowercase doctype is not well-formed XML, and utf8.xml holds bytes that cannot occur in UTF-8
  // around an otherwise valid entry.
  const std::vector<Case> cases = {
      {"external.xml",
       "<!DOCTYPE map [<!ENTITY x SYSTEM \"file://" + secret + "\">]><map name=\"m\"><map name=\"map\">&x;</map></map>",
       true},
      {"lowercase.xml", "<!doctype map SYSTEM \"" + secret + "\"><map name=\"m\"/>", true},
      {"nested.xml",
       "<!DOCTYPE m [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
       "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]><map name=\"&c;\"/>",
       true},
      {"deep.xml", "<map name=\"m\"><map name=\"map\">" + deep, true},
      {"utf8.xml", "<map name=\"m\xff\xfe\"><map name=\"map\">" + validEntry + "</map></map>", true},
      {"truncated.xml", "<map name=\"m\" id=\"1\"><map name=\"map\"><control type=\"cc\" id=\"7\"><entry par", true},
      {"ranges.xml",
       mapFile("m", 40,
               "<control type=\"cc\" id=\"128\"><entry param=\"1\"/></control>"
               "<control type=\"cc\" id=\"-1\"><entry param=\"2\"/></control>"
               "<control type=\"nrpn\" id=\"127\"><entry param=\"3\"/></control>"
               "<control type=\"nrpn\" id=\"16512\"><entry param=\"4\"/></control>"
               "<control type=\"CC\" id=\"8\"><entry param=\"5\"/></control>"
               "<control type=\"cc\" id=\"9\"><entry param=\"265\"/><entry param=\"-1\"/>"
               "<entry param=\"6\" min=\"nan\"/><entry param=\"7\" max=\"1e300\"/></control>"
               "<control type=\"nrpn\" id=\"16511\"><entry param=\"264\" min=\"0.25\" max=\"0.5\"/></control>" +
                   validEntry),
       false},
  };
  for (const auto& c : cases) writeMap(c.file, c.text);
  // The comma expression first writes a small valid map and then yields its path. resize_file
  // extends it with zero bytes to 50 MiB, so the file starts like a good map.
  fs::resize_file((writeText(control() / "huge.xml", mapFile("m", 41, validEntry)), control() / "huge.xml"),
                  50u * 1024 * 1024);
  // The target is a complete, valid map, so following the link would show as a binding of
  // parameter 5.
  fs::create_symlink(secretMap, control() / "link.xml");
  ::mkfifo((control() / "pipe.xml").c_str(), 0600);
  {
    ControlMapRepository repository;
    ASSERT_TRUE(repository.init(folder.file("control")));
    for (const auto& c : cases) {
      const auto name = juce::String(fs::path(c.file).stem().string());
      ASSERT_TRUE(repository.exists(name)) << c.file;
      const auto map = repository.get(name);
      EXPECT_EQ(map->getName(), name) << c.file;
      if (c.keptAsIs) {
        EXPECT_TRUE(map->getMappedParameters().empty()) << c.file;
      }
    }
    // Opening a pipe for reading normally blocks until someone opens it for writing, and nobody
    // does here. Getting this far shows that init did not wait on it.
    for (const char* name : {"huge", "link", "pipe"}) {
      ASSERT_TRUE(repository.exists(name)) << name;
      EXPECT_TRUE(repository.get(name)->getMappedParameters().empty()) << name;
    }
    const auto ranges = repository.get("ranges");
    // Controls cc 128 and -1 and nrpn 127 and 16512 are out of range, and the type "CC" does not
    // match in capitals. Under cc 9, parameters 265 and -1 are out of range, while 6 and 7 fall to
    // a minimum of nan and a maximum of 1e300. That leaves parameter 1 on cc 7 and 264 on nrpn
    // 16511, the highest values accepted for both.
    EXPECT_EQ(ranges->getMappedParameters(), (std::vector<int>{1, 264}));
    EXPECT_TRUE(ranges->hasEntry(Type::cc, 7, 1));
    EXPECT_FLOAT_EQ(ranges->getMax(Type::nrpn, 16511, 264), 0.5f);
  }
  for (const auto& c : cases) {
    if (c.keptAsIs) {
      EXPECT_EQ(readText(control() / c.file), c.text) << c.file;
    }
  }
  EXPECT_EQ(fs::file_size(control() / "huge.xml"), 50u * 1024 * 1024);
  // Saving must not replace the link with a regular file, nor create a file named after its target
  // in the folder.
  EXPECT_TRUE(fs::is_symlink(control() / "link.xml"));
  EXPECT_EQ(readText(secret), secretText);
  EXPECT_FALSE(fs::exists(control() / "secret.xml"));
}

// A map whose file cannot be read is listed with the reason, under an id that no readable map
// carries; it refuses to be saved and its file stays as it was, whatever was bound in memory.
TEST_F(ControlMapRepositoryTest, UnreadableFileStaysAsItIsAndRefusesWrites) {
  writeMap("broken.xml", "<map");
  // The bare ampersand makes this file unreadable. The id 0 in its text therefore does not count,
  // and good.xml keeps 0 without a clash.
  writeMap("amp.xml", "<map name=\"a & b\" id=\"0\"><map name=\"map\"/></map>");
  writeMap("good.xml", mapFile("good", 0));
  {
    ControlMapRepository repository;
    ASSERT_TRUE(repository.init(folder.file("control")));
    EXPECT_EQ(repository.unreadableReason("broken"), "not well-formed XML");
    EXPECT_EQ(repository.unreadableReason("amp"), "holds an unknown or malformed entity");
    EXPECT_TRUE(repository.unreadableReason("good").isEmpty());
    EXPECT_EQ(repository.get("good")->getId(), 0);
    // Three different values mean that both unreadable maps got an id of their own, apart from the
    // 0 of the good map. The next check rules out -1 as a shared placeholder.
    const std::set<int> ids{repository.get("broken")->getId(), repository.get("amp")->getId(), 0};
    EXPECT_EQ(ids.size(), 3u);
    EXPECT_EQ(ids.count(-1), 0u);
    // Binding in memory is allowed; it is update and checkWritable that throw, and the end of the
    // scope must leave the file alone as well.
    repository.get("broken")->addEntry(Type::cc, 3, 3);
    EXPECT_THROW(repository.update("broken", *repository.get("broken")), ControlMapUnreadable);
    EXPECT_THROW(repository.checkWritable("amp"), ControlMapUnreadable);
  }
  EXPECT_EQ(readText(control() / "broken.xml"), "<map");
  ControlMapRepository reread;
  ASSERT_TRUE(reread.init(folder.file("control")));
  EXPECT_FALSE(reread.get("broken")->hasEntry(Type::cc, 3, 3));
  EXPECT_FALSE(reread.unreadableReason("broken").isEmpty());
}
}  // namespace control_map_repository_test
