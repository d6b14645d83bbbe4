// The guard in front of JUCE's XML parser: it must count depth as the parser will read the text
// (comments that open with "<!-->", processing instructions, CDATA, quoted values, closing tags
// that close whatever is open), and refuse what the two could read differently.
#include "controlmaps/SafeXmlReader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace safe_xml_reader_test {

std::string repeat(const std::string& text, int count) {
  std::string all;
  for (int i = 0; i < count; ++i) all += text;
  return all;
}

// A lone root counts as 1, the same scale as the guard, which accepts kMaxDepth nested tags and
// refuses one more.
int depthOf(const juce::XmlElement& element) {
  int deepest = 0;
  for (const auto* child : element.getChildIterator()) deepest = std::max(deepest, depthOf(*child));
  return deepest + 1;
}

TEST(SafeXmlReaderTest, DepthIsCountedAsTheParserReadsTheText) {
  struct Case {
    const char* what;
    std::string text;
    const char* problem;  // null: accepted
  };
  // With a limit of 32 this is 40. The decoy cases put 40 closing tags where the parser does not
  // see tags, then open 40 real ones inside r. A guard that counted the decoys would fall below
  // the true depth of 41 and could accept the text.
  const int deep = SafeXmlReader::kMaxDepth + 8;
  // Several texts leave their tags open and still expect the depth message, so depth has to be
  // reported ahead of the missing closing tags. In the siblings case 4000 elements never go deeper
  // than 2, and tags after the closed root are not counted, since the parser stops there.
  const std::vector<Case> cases = {
      {"a map", "<?xml version=\"1.0\"?><map name=\"m\" id=\"1\"><map name=\"map\"/></map>", nullptr},
      {"32 levels", repeat("<a>", SafeXmlReader::kMaxDepth) + repeat("</a>", SafeXmlReader::kMaxDepth), nullptr},
      {"33 levels", repeat("<a>", SafeXmlReader::kMaxDepth + 1), "nested too deeply"},
      {"<!--> opens a comment that runs to the next -->",
       "<r><!-->" + repeat("</x>", deep) + "-->" + repeat("<a>", deep), "nested too deeply"},
      {"<?> opens an instruction that runs to the next ?>",
       "<r><?>" + repeat("</x>", deep) + "?>" + repeat("<a>", deep), "nested too deeply"},
      {"closing tags inside CDATA close nothing",
       "<r><![CDATA[" + repeat("</x>", deep) + "]]>" + repeat("<a>", deep), "nested too deeply"},
      {"closing tags inside a quoted value close nothing",
       "<r v=\"" + repeat("</x>", deep) + "\">" + repeat("<a>", deep), "nested too deeply"},
      {"a comment between attributes", "<r <!-- </r> --> a=\"1\"><b/></r>", nullptr},
      {"a closing tag closes whatever is open", "<r><a></b><c/></r>", nullptr},
      {"many siblings are no depth", "<r>" + repeat("<a/><b></b>", 2000) + "</r>", nullptr},
      {"text after the root is not read", "<r/>" + repeat("<a>", deep), nullptr},
      {"predefined entities and references", "<r v=\"&amp;&LT;&#60;&#x3C;\">&quot;&apos;&gt;</r>", nullptr},
      {"a stray ampersand", "<r v=\"a & b\"/>", "holds an unknown or malformed entity"},
      {"an entity the parser would look up", "<r>&x;</r>", "holds an unknown or malformed entity"},
      {"a broken reference would skip a byte", "<r>&#x3c<a></a></r>", "holds an unknown or malformed entity"},
      {"a reference beyond Unicode", "<r>&#x110000;</r>", "holds an unknown or malformed entity"},
      {"a document type", "<!DOCTYPE r [<!ENTITY x \"y\">]><r>&x;</r>", "holds a declaration"},
      {"non-ASCII where the parser asks the locale", "<r\xe3\x80\x80v=\"1\"/>", "holds non-ASCII text inside a tag"},
      {"non-ASCII in values and text", "<r v=\"\xc3\xa9\">\xe3\x80\x80\xc3\xa9</r>", nullptr},
      {"not UTF-8", "<r v=\"\xff\"/>", "not valid UTF-8"},
      {"control characters", "<r>\x01</r>", "holds control characters"},
      {"an unterminated comment", "<r><!-- </r>", "not well-formed XML"},
      {"unterminated markup", "<r><a", "not well-formed XML"},
      {"no root", "  text", "not well-formed XML"},
  };
  for (const Case& c : cases) {
    // Adds the case name to each failure in this pass, since the assertions below print only
    // values.
    SCOPED_TRACE(c.what);
    const char* problem = SafeXmlReader::problemWith(c.text);
    if (c.problem == nullptr) {
      // ASSERT leaves the whole test, so the first wrongly refused text also skips the later
      // cases. The message is streamed only on failure, when it is not null.
      ASSERT_EQ(problem, nullptr) << problem;
      // What the guard lets through, the parser reads, no deeper than the guard counted.
      juce::XmlDocument document(juce::String::fromUTF8(c.text.data(), static_cast<int>(c.text.size())));
      // Null when JUCE cannot parse the text, which would mean that the guard accepted something
      // malformed; the depth check below needs a root.
      const auto root = document.getDocumentElement();
      ASSERT_NE(root, nullptr) << document.getLastParseError();
      EXPECT_LE(depthOf(*root), SafeXmlReader::kMaxDepth);
    } else {
      ASSERT_NE(problem, nullptr);
      // The wording is compared too, so a text refused for the wrong reason fails.
      EXPECT_STREQ(problem, c.problem);
    }
  }
}

}  // namespace safe_xml_reader_test
