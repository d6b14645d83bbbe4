#include "controlmaps/SafeXmlReader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <string>

#include "platform/os/RegularFile.h"
#include "platform/os/Utf8Bytes.h"

namespace {

constexpr const char* kNotUtf8 = "not valid UTF-8";
constexpr const char* kControlBytes = "holds control characters";
constexpr const char* kDeclaration = "holds a declaration";
constexpr const char* kTooDeep = "nested too deeply";
constexpr const char* kAmbiguous = "holds non-ASCII text inside a tag";
constexpr const char* kBadEntity = "holds an unknown or malformed entity";
constexpr const char* kMalformed = "not well-formed XML";

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Follows JUCE's XmlDocument step by step over the bytes (its decisions are all on ASCII
// characters), counting element depth instead of recursing. Wherever the parser would fail, or
// read past the end, the scan refuses: the parser would return nothing either way.
class ParserView {
 public:
  explicit ParserView(std::string_view text) : m_text(text) {}

  const char* check() {
    if (!skipSpace()) return kMalformed;
    if (startsWith(m_at, "<!DOCTYPE")) return kDeclaration;
    if (byte(m_at) != '<') return kMalformed;
    int depth = 0;
    for (;;) {  // at the '<' of an element
      bool opened = false;
      if (const char* problem = startTag(opened)) return problem;
      if (opened && ++depth > SafeXmlReader::kMaxDepth) return kTooDeep;
      if (depth == 0) return nullptr;  // the parser reads nothing after the root element
      const char* problem = children(depth);
      if (problem != nullptr || depth == 0) return problem;
    }
  }

 private:
  char byte(std::size_t at) const { return at < m_text.size() ? m_text[at] : '\0'; }
  bool atEnd() const { return m_at >= m_text.size(); }
  bool startsWith(std::size_t at, std::string_view prefix) const {
    return at <= m_text.size() && m_text.substr(at).starts_with(prefix);
  }
  static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
  static bool isNonAscii(char c) { return (static_cast<unsigned char>(c) & 0x80) != 0; }
  // The parser's identifier characters below 128: letters, digits, '_', '-', ':', '.'.
  static bool isIdentifier(char c) {
    const auto b = static_cast<unsigned char>(c);
    return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '_' || b == '-' ||
           b == ':' || b == '.';
  }
  bool skipPast(std::size_t from, std::string_view terminator) {
    const std::size_t found = m_text.find(terminator, from);
    if (found == std::string_view::npos) return false;
    m_at = found + terminator.size();
    return true;
  }

  // skipNextWhiteSpace: blanks, then any comment ("<!--" to the next "-->") or processing
  // instruction ("<?" to the next "?>"), again and again. False when the data runs out.
  bool skipSpace() {
    for (;;) {
      while (isSpace(byte(m_at))) ++m_at;
      if (atEnd()) return false;
      if (startsWith(m_at, "<!--")) {
        if (!skipPast(m_at + 4, "-->")) return false;
      } else if (startsWith(m_at, "<?")) {
        if (!skipPast(m_at + 2, "?>")) return false;
      } else {
        return true;
      }
    }
  }

  // readNextElement's tag, from its '<' to past its '>' (opened) or "/>".
  const char* startTag(bool& opened) {
    ++m_at;
    if (!isIdentifier(byte(m_at))) {
      if (!skipSpace()) return kMalformed;
      if (isNonAscii(byte(m_at))) return kAmbiguous;
      if (!isIdentifier(byte(m_at))) return kMalformed;
    }
    while (isIdentifier(byte(m_at))) ++m_at;
    for (;;) {
      if (!skipSpace()) return kMalformed;
      const char c = byte(m_at);
      if (c == '/' && byte(m_at + 1) == '>') {
        m_at += 2;
        return nullptr;
      }
      if (c == '>') {
        ++m_at;
        opened = true;
        return nullptr;
      }
      if (isNonAscii(c)) return kAmbiguous;
      if (!isIdentifier(c)) return kMalformed;
      while (isIdentifier(byte(m_at))) ++m_at;
      if (!skipSpace() || byte(m_at) != '=') return kMalformed;
      ++m_at;
      if (!skipSpace()) return kMalformed;
      const char quote = byte(m_at);
      if (quote != '"' && quote != '\'') return kMalformed;
      ++m_at;
      if (const char* problem = quoted(quote)) return problem;
    }
  }

  // readQuotedString after the opening quote.
  const char* quoted(char quote) {
    for (;;) {
      if (atEnd()) return kMalformed;
      const char c = byte(m_at);
      if (c == quote) {
        ++m_at;
        return nullptr;
      }
      if (c == '&') {
        if (const char* problem = entity()) return problem;
      } else {
        ++m_at;
      }
    }
  }

  // readChildElements of the element at depth: returns at the '<' of a child element, or after
  // a closing tag (which closes whatever element is open: the parser does not compare names).
  const char* children(int& depth) {
    for (;;) {
      const std::size_t beforeSpace = m_at;
      if (!skipSpace()) return kMalformed;
      if (byte(m_at) == '<') {
        if (byte(m_at + 1) == '/') {
          if (!skipPast(m_at, ">")) return kMalformed;
          if (--depth == 0) return nullptr;
        } else if (startsWith(m_at + 1, "![CDATA[")) {
          if (!skipPast(m_at + 9, "]]>")) return kMalformed;
        } else {
          return nullptr;
        }
      } else {
        m_at = beforeSpace;
        if (const char* problem = text()) return problem;
      }
    }
  }

  // A character block, up to a '<' that does not open a comment.
  const char* text() {
    for (;;) {
      if (atEnd()) return kMalformed;
      const char c = byte(m_at);
      if (c == '<') {
        if (!startsWith(m_at, "<!--")) return nullptr;
        if (!skipPast(m_at + 4, "-->")) return kMalformed;
      } else if (c == '&') {
        if (const char* problem = entity()) return problem;
      } else {
        ++m_at;
      }
    }
  }

  // readEntity: only the five predefined entities and well-formed character references. The
  // parser would skip to the next ';' for any other name, and past one stray byte of a broken
  // reference, so those are refused.
  const char* entity() {
    ++m_at;
    static constexpr std::array<std::string_view, 5> kNamed{"amp;", "quot;", "apos;", "lt;", "gt;"};
    for (const std::string_view name : kNamed) {
      if (equalsIgnoringCase(m_text.substr(std::min(m_at, m_text.size()), name.size()), name)) {
        m_at += name.size();
        return nullptr;
      }
    }
    if (byte(m_at) != '#') return kBadEntity;
    ++m_at;
    const bool hex = byte(m_at) == 'x' || byte(m_at) == 'X';
    if (hex) ++m_at;
    const std::size_t maxDigits = hex ? 8 : 12;
    uint64_t code = 0;
    std::size_t digits = 0;
    for (; byte(m_at) != ';'; ++m_at, ++digits) {
      const int value = juce::CharacterFunctions::getHexDigitValue(static_cast<juce::juce_wchar>(byte(m_at)));
      if (value < 0 || (!hex && value > 9) || digits == maxDigits) return kBadEntity;
      code = code * (hex ? 16 : 10) + static_cast<uint64_t>(value);
    }
    ++m_at;
    if (digits == 0 || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return kBadEntity;
    return nullptr;
  }

  std::string_view m_text;
  std::size_t m_at = 0;
};

bool hasControlBytes(std::string_view text) {
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 && c != '\t' && c != '\n' && c != '\r') return true;
  }
  return false;
}

}  // namespace

const char* SafeXmlReader::problemWith(std::string_view text) {
  if (!Utf8Bytes::isValid(text)) return kNotUtf8;
  if (hasControlBytes(text)) return kControlBytes;
  return ParserView(text).check();
}

std::unique_ptr<juce::XmlElement> SafeXmlReader::read(const juce::File& file, juce::String* problem) {
  std::string content;
  const RegularFile::Status status = RegularFile::read(file.getFullPathName().toStdString(), kMaxFileBytes, content,
                                                       RegularFile::Links::Refuse);
  const char* refused = status == RegularFile::Status::Ok ? problemWith(content) : RegularFile::describe(status);
  std::unique_ptr<juce::XmlElement> root;
  if (refused == nullptr) {
    juce::XmlDocument document(juce::String::fromUTF8(content.data(), static_cast<int>(content.size())));
    root = document.getDocumentElement();
    if (root == nullptr) refused = kMalformed;
  }
  if (problem != nullptr) *problem = refused != nullptr ? juce::String(refused) : juce::String();
  return root;
}
