#include "controlmaps/SafeXmlReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {
// Moves position just past the terminator; false when it never comes.
bool skipPast(std::string_view text, std::size_t& position, std::string_view terminator) {
  const std::size_t found = text.find(terminator, position);
  if (found == std::string_view::npos) return false;
  position = found + terminator.size();
  return true;
}

// Moves position past a start tag's closing '>', honouring quoted attribute values; reports
// whether the tag closed itself.
bool skipStartTag(std::string_view text, std::size_t& position, bool& selfClosing) {
  char quote = 0;
  for (; position < text.size(); ++position) {
    const char c = text[position];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      selfClosing = text[position - 1] == '/';
      ++position;
      return true;
    }
  }
  return false;
}
}  // namespace

std::unique_ptr<juce::XmlElement> SafeXmlReader::read(const juce::File& file) {
  juce::MemoryBlock content;
  if (!readCapped(file, content)) return nullptr;
  const auto* bytes = static_cast<const char*>(content.getData());
  const std::string_view text(bytes, content.getSize());
  if (!juce::CharPointer_UTF8::isValidString(bytes, static_cast<int>(text.size()))) return nullptr;
  if (text.find('\0') != std::string_view::npos || !markupAcceptable(text)) return nullptr;
  juce::XmlDocument document(juce::String::fromUTF8(bytes, static_cast<int>(text.size())));
  return document.getDocumentElement();
}

bool SafeXmlReader::readCapped(const juce::File& file, juce::MemoryBlock& content) {
  // O_NOFOLLOW refuses a link as the last component; fstat then checks what was opened, and
  // O_NONBLOCK keeps a pipe put in the file's place from hanging the open.
  const int descriptor = ::open(file.getFullPathName().toRawUTF8(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return false;
  struct stat status {};
  bool ok = ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) &&
            static_cast<std::size_t>(status.st_size) <= kMaxFileBytes;
  std::size_t total = 0;
  if (ok) {
    // Room for one byte more than allowed tells a file that grew after the check.
    content.setSize(kMaxFileBytes + 1);
    while (total <= kMaxFileBytes) {
      const ssize_t got = ::read(descriptor, static_cast<char*>(content.getData()) + total, kMaxFileBytes + 1 - total);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        ok = got == 0;
        break;
      }
      total += static_cast<std::size_t>(got);
    }
    ok = ok && total <= kMaxFileBytes;
  }
  content.setSize(ok ? total : 0);
  ::close(descriptor);
  return ok;
}

// Comments, CDATA and processing instructions are skipped; any other "<!" declaration is
// refused. Unterminated markup is left for the parser to reject.
bool SafeXmlReader::markupAcceptable(std::string_view text) {
  int depth = 0;
  std::size_t position = 0;
  while ((position = text.find('<', position)) != std::string_view::npos) {
    const std::string_view ahead = text.substr(position);
    bool selfClosing = false;
    bool terminated = true;
    if (ahead.starts_with("<!--")) {
      terminated = skipPast(text, position, "-->");
    } else if (ahead.starts_with("<![CDATA[")) {
      terminated = skipPast(text, position, "]]>");
    } else if (ahead.starts_with("<!")) {
      return false;
    } else if (ahead.starts_with("<?")) {
      terminated = skipPast(text, position, "?>");
    } else if (ahead.starts_with("</")) {
      --depth;
      terminated = skipPast(text, position, ">");
    } else {
      ++position;
      terminated = skipStartTag(text, position, selfClosing);
      if (terminated && !selfClosing && ++depth > kMaxDepth) return false;
    }
    if (!terminated) return true;
  }
  return true;
}
