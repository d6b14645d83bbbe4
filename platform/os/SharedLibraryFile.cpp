#include "platform/os/SharedLibraryFile.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/os/Utf8Bytes.h"

// This program's own ELF header, which the linker places at the start of its image: the class,
// byte order and machine a module must share to be loaded here.
extern "C" const ElfW(Ehdr) __ehdr_start;

namespace {

using Header = ElfW(Ehdr);
using Segment = ElfW(Phdr);
using Section = ElfW(Shdr);
using Dynamic = ElfW(Dyn);
using Check = SharedLibraryFile::Check;
using Verdict = SharedLibraryFile::Verdict;

// Whether [start, start + length) lies within [0, limit), without overflow.
bool within(std::uint64_t start, std::uint64_t length, std::uint64_t limit) {
  return start <= limit && length <= limit - start;
}

Check damaged(std::string problem) { return {Verdict::Damaged, std::move(problem)}; }

Check cutShort(const std::string& what, std::uint64_t end, std::uint64_t size) {
  return damaged(what + " ends at byte " + std::to_string(end) + ", past the end of the file (" + std::to_string(size) +
                 " bytes): it was cut short or its headers are damaged");
}

class ModuleReader {
 public:
  explicit ModuleReader(const std::string& path)
      : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)) {
    struct stat info {};
    if (fd_ < 0 || ::fstat(fd_, &info) != 0) error_ = errno;
    regular_ = error_ == 0 && S_ISREG(info.st_mode);
    if (regular_) size_ = static_cast<std::uint64_t>(info.st_size);
  }
  ~ModuleReader() {
    if (fd_ >= 0) ::close(fd_);
  }
  ModuleReader(const ModuleReader&) = delete;
  ModuleReader& operator=(const ModuleReader&) = delete;

  int error() const { return error_; }
  bool regular() const { return regular_; }
  std::uint64_t size() const { return size_; }
  // `count` records of `T` from `offset`; false when the file does not hold them all.
  template <class T>
  bool read(std::uint64_t offset, std::size_t count, std::vector<T>& records) const {
    records.clear();
    if (!within(offset, count * sizeof(T), size_)) return false;
    records.resize(count);
    auto* into = reinterpret_cast<char*>(records.data());
    std::size_t done = 0;
    while (done < count * sizeof(T)) {
      const ssize_t got = ::pread(fd_, into + done, count * sizeof(T) - done, static_cast<off_t>(offset + done));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return false;
      done += static_cast<std::size_t>(got);
    }
    return true;
  }

 private:
  int fd_;
  std::uint64_t size_ = 0;
  int error_ = 0;
  bool regular_ = false;
};

// The loaded image as the segments the loader maps make it.
class LoadedImage {
 public:
  explicit LoadedImage(const std::vector<Segment>& segments) {
    for (const Segment& segment : segments) {
      if (segment.p_type == PT_LOAD) loads_.push_back(&segment);
    }
  }
  bool empty() const { return loads_.empty(); }
  // Whether [address, address + length) lies within one mapped segment.
  bool holds(std::uint64_t address, std::uint64_t length) const {
    for (const Segment* load : loads_) {
      if (address >= load->p_vaddr && within(address - load->p_vaddr, length, load->p_memsz)) return true;
    }
    return false;
  }
  // From the first mapped byte to the last (the segments come in order of their addresses).
  std::uint64_t span() const {
    return loads_.empty() ? 0 : loads_.back()->p_vaddr + loads_.back()->p_memsz - loads_.front()->p_vaddr;
  }

 private:
  std::vector<const Segment*> loads_;
};

Check checkSegments(const ModuleReader& file, const std::vector<Segment>& segments, const LoadedImage& image) {
  if (image.empty()) return damaged("no segment of it is to be loaded");
  const Segment* previous = nullptr;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const Segment& segment = segments[i];
    const std::string name = "segment " + std::to_string(i);
    if (!within(segment.p_offset, segment.p_filesz, file.size())) {
      return cutShort(name, segment.p_offset + segment.p_filesz, file.size());
    }
    if (segment.p_filesz > segment.p_memsz) return damaged(name + " is larger in the file than in memory");
    if ((segment.p_align & (segment.p_align - 1)) != 0) return damaged(name + " has an alignment no power of two");
    if (segment.p_type == PT_LOAD) {
      if (segment.p_align > 1 && (segment.p_vaddr - segment.p_offset) % segment.p_align != 0) {
        return damaged(name + " lies at an address its place in the file cannot be mapped to");
      }
      // The loader maps them one after the other: one over another would overwrite it.
      if (previous != nullptr &&
          (segment.p_vaddr < previous->p_vaddr || segment.p_vaddr - previous->p_vaddr < previous->p_memsz)) {
        return damaged(name + " overlaps the segment loaded before it");
      }
      previous = &segment;
    }
    // The loader reads the other segments' contents (the dynamic table, notes, the thread-local
    // data's first image) where the loaded image holds them; every thread gets a copy of the
    // thread-local data, which the image holds too.
    if (segment.p_type != PT_LOAD && segment.p_filesz > 0 && !image.holds(segment.p_vaddr, segment.p_filesz)) {
      return damaged(name + " lies outside what is loaded");
    }
    if (segment.p_type == PT_TLS && segment.p_memsz > image.span()) {
      return damaged(name + " gives each thread more data than the module holds");
    }
  }
  return {};
}

// The sections, read into `sections`: none for a module stripped of its section headers.
Check checkSections(const ModuleReader& file, const Header& header, const std::vector<Segment>& segments,
                    std::vector<Section>& sections) {
  if (header.e_shoff == 0) return {};
  if (header.e_shentsize != sizeof(Section)) return damaged("its ELF header gives section headers of a wrong size");
  // The count of a file with very many sections is kept in the first section header.
  std::uint64_t count = header.e_shnum;
  if (count == 0) {
    if (!file.read(header.e_shoff, 1, sections)) {
      return cutShort("its section headers' table", header.e_shoff + sizeof(Section), file.size());
    }
    count = sections[0].sh_size;
  }
  if (count > file.size() / sizeof(Section) || !file.read(header.e_shoff, count, sections)) {
    return cutShort("its section headers' table", header.e_shoff + count * sizeof(Section), file.size());
  }
  const auto threadData =
      std::find_if(segments.begin(), segments.end(), [](const Segment& s) { return s.p_type == PT_TLS; });
  for (std::size_t i = 0; i < sections.size(); ++i) {
    const Section& section = sections[i];
    const std::string name = "section " + std::to_string(i);
    if (section.sh_size == 0) continue;
    // Each thread's copy of the thread-local data is as large as its segment says.
    if ((section.sh_flags & SHF_TLS) != 0 &&
        (threadData == segments.end() || section.sh_addr < threadData->p_vaddr ||
         !within(section.sh_addr - threadData->p_vaddr, section.sh_size, threadData->p_memsz))) {
      return damaged(name + " holds thread-local data that its segment does not set up");
    }
    // Memory the loader fills with zeros, not with what follows in the file.
    if (section.sh_type == SHT_NOBITS && (section.sh_flags & (SHF_ALLOC | SHF_TLS)) == SHF_ALLOC) {
      for (const Segment& segment : segments) {
        if (segment.p_type == PT_LOAD && section.sh_addr >= segment.p_vaddr &&
            section.sh_addr - segment.p_vaddr < segment.p_filesz) {
          return damaged(name + ", zero-filled, would be loaded from the file");
        }
      }
    }
    if (section.sh_type == SHT_NOBITS) continue;
    if (!within(section.sh_offset, section.sh_size, file.size())) {
      return cutShort(name, section.sh_offset + section.sh_size, file.size());
    }
    // What is loaded of it must come from where the section lies in the file.
    if ((section.sh_flags & SHF_ALLOC) == 0) continue;
    bool placed = false;
    for (const Segment& segment : segments) {
      if (segment.p_type == PT_LOAD && section.sh_addr >= segment.p_vaddr &&
          within(section.sh_addr - segment.p_vaddr, section.sh_size, segment.p_filesz)) {
        placed = segment.p_offset + (section.sh_addr - segment.p_vaddr) == section.sh_offset;
        break;
      }
    }
    if (!placed) return damaged(name + " is not where its segment would load it from");
  }
  return {};
}

// The dynamic table: each table it names, with its size where a tag gives one, lies within what is
// loaded, and a table and its size come together; the arrays of start-up and end functions are
// their sections. A tag or size damaged leaves functions never run, whose work is then left to
// the end of the process, after the module is gone.
Check checkDynamic(const ModuleReader& file, const std::vector<Segment>& segments, const LoadedImage& image,
                   const std::vector<Section>& sections) {
  std::vector<Dynamic> entries;
  for (const Segment& segment : segments) {
    if (segment.p_type == PT_DYNAMIC) file.read(segment.p_offset, segment.p_filesz / sizeof(Dynamic), entries);
  }
  // The table ends at its first DT_NULL; linkers pad it with more, and only with more.
  const auto end =
      std::find_if(entries.begin(), entries.end(), [](const Dynamic& entry) { return entry.d_tag == DT_NULL; });
  if (std::any_of(end, entries.end(), [](const Dynamic& entry) { return entry.d_tag != DT_NULL; })) {
    return damaged("its dynamic table ends before its last entry");
  }
  const auto find = [&entries](ElfW(Sxword) tag) -> const Dynamic* {
    for (const Dynamic& entry : entries) {
      if (entry.d_tag == DT_NULL) break;
      if (entry.d_tag == tag) return &entry;
    }
    return nullptr;
  };
  struct Table {
    ElfW(Sxword) tag;
    ElfW(Sxword) sizeTag;  // DT_NULL: none
    ElfW(Word) section;    // SHT_NULL: none
  };
  const Table tables[] = {{DT_STRTAB, DT_STRSZ, SHT_NULL},
                          {DT_RELA, DT_RELASZ, SHT_NULL},
                          {DT_REL, DT_RELSZ, SHT_NULL},
                          {DT_RELR, DT_RELRSZ, SHT_NULL},
                          {DT_JMPREL, DT_PLTRELSZ, SHT_NULL},
                          {DT_INIT_ARRAY, DT_INIT_ARRAYSZ, SHT_INIT_ARRAY},
                          {DT_FINI_ARRAY, DT_FINI_ARRAYSZ, SHT_FINI_ARRAY},
                          {DT_PREINIT_ARRAY, DT_PREINIT_ARRAYSZ, SHT_PREINIT_ARRAY},
                          {DT_SYMTAB, DT_NULL, SHT_NULL},
                          {DT_HASH, DT_NULL, SHT_NULL},
                          {DT_GNU_HASH, DT_NULL, SHT_NULL},
                          {DT_VERSYM, DT_NULL, SHT_NULL},
                          {DT_VERDEF, DT_NULL, SHT_NULL},
                          {DT_VERNEED, DT_NULL, SHT_NULL},
                          {DT_PLTGOT, DT_NULL, SHT_NULL},
                          {DT_INIT, DT_NULL, SHT_NULL},
                          {DT_FINI, DT_NULL, SHT_NULL}};
  for (const Table& wanted : tables) {
    const std::string name = "its dynamic table's tag " + std::to_string(wanted.tag);
    const Dynamic* table = find(wanted.tag);
    const Dynamic* size = wanted.sizeTag != DT_NULL ? find(wanted.sizeTag) : nullptr;
    if (wanted.sizeTag != DT_NULL && (table == nullptr) != (size == nullptr)) {
      return damaged(name + " and its size do not come together");
    }
    if (table != nullptr && !image.holds(table->d_un.d_ptr, size != nullptr ? size->d_un.d_val : 1)) {
      return damaged(name + " names a place outside what is loaded");
    }
    for (const Section& section : sections) {
      if (wanted.section == SHT_NULL || section.sh_type != wanted.section) continue;
      if (table == nullptr || table->d_un.d_ptr != section.sh_addr || size->d_un.d_val != section.sh_size) {
        return damaged(name + " does not give its section's place and size");
      }
    }
  }
  return {};
}

}  // namespace

SharedLibraryFile::Check SharedLibraryFile::check(const std::string& path) {
  const ModuleReader file(path);
  if (file.error() != 0) return {Verdict::Unreadable, std::strerror(file.error())};
  std::vector<unsigned char> ident;
  if (!file.regular() || !file.read(0, SELFMAG, ident) || std::memcmp(ident.data(), ELFMAG, SELFMAG) != 0) {
    return {Verdict::OtherKind, {}};
  }
  std::vector<Header> headers;
  if (!file.read(0, 1, headers)) return cutShort("its ELF header", sizeof(Header), file.size());
  const Header& header = headers[0];
  const Header& own = __ehdr_start;
  if (header.e_ident[EI_CLASS] != own.e_ident[EI_CLASS] || header.e_ident[EI_DATA] != own.e_ident[EI_DATA] ||
      header.e_type != ET_DYN || header.e_machine != own.e_machine) {
    return {Verdict::OtherKind, {}};
  }
  if (header.e_ident[EI_VERSION] != EV_CURRENT || header.e_version != EV_CURRENT || header.e_ehsize != sizeof(Header) ||
      header.e_phentsize != sizeof(Segment) || header.e_phnum == 0 || header.e_phnum == PN_XNUM) {
    return damaged("its ELF header is damaged");
  }
  std::vector<Segment> segments;
  if (!file.read(header.e_phoff, header.e_phnum, segments)) {
    return cutShort("its program headers' table", header.e_phoff + header.e_phnum * sizeof(Segment), file.size());
  }
  const LoadedImage image(segments);
  std::vector<Section> sections;
  Check found = checkSegments(file, segments, image);
  if (found.verdict == Verdict::Loadable) found = checkSections(file, header, segments, sections);
  if (found.verdict == Verdict::Loadable) found = checkDynamic(file, segments, image, sections);
  return found;
}

SharedLibraryFile::Check SharedLibraryFile::tryLoad(const std::string& name, std::chrono::seconds limit) {
  using Clock = std::chrono::steady_clock;
  // The child's ends: loaded and unloaded, or refused by the loader with a reason dlopen gives.
  constexpr int kUnloaded = 0;
  constexpr int kRefused = 3;
  constexpr std::size_t kKeptWords = 4096;
  constexpr int kPollMs = 20;
  int words[2];
  // Nothing can be told without a child: the caller's own load goes ahead.
  if (::pipe2(words, O_CLOEXEC) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    // What the loader and the module's start-up say goes to the parent, for its message.
    ::dup2(words[1], STDOUT_FILENO);
    ::dup2(words[1], STDERR_FILENO);
    void* module = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    ::_exit(module == nullptr || ::dlclose(module) != 0 ? kRefused : kUnloaded);
  }
  ::close(words[1]);
  if (child < 0) {
    ::close(words[0]);
    return {};
  }
  std::string said;
  // Reads what the child said, waiting up to `ms` for it; false when nothing came.
  const auto listen = [&said, fd = words[0]](int ms) {
    pollfd source{fd, POLLIN, 0};
    char buffer[512];
    const ssize_t got = ::poll(&source, 1, ms) > 0 ? ::read(fd, buffer, sizeof buffer) : 0;
    if (got > 0 && said.size() < kKeptWords) said.append(buffer, static_cast<std::size_t>(got));
    return got > 0;
  };
  int status = 0;
  bool ended = false;
  const Clock::time_point deadline = Clock::now() + limit;
  while (!ended && Clock::now() < deadline) {
    // Its output is read as it comes, so that a child that says much never waits for room.
    listen(kPollMs);
    ended = ::waitpid(child, &status, WNOHANG) == child;
  }
  // What it said just before it ended; a child of its own that keeps the pipe open and talks for
  // ever is not waited for.
  while (ended && said.size() < kKeptWords && listen(0)) {
  }
  ::close(words[0]);
  if (!ended) {
    ::kill(child, SIGKILL);
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return damaged("loading it did not end within " + std::to_string(limit.count()) +
                   " s (its start-up runs for ever)");
  }
  if (WIFEXITED(status) && (WEXITSTATUS(status) == kUnloaded || WEXITSTATUS(status) == kRefused)) return {};
  const std::string line = Utf8Bytes::printable(said.substr(0, said.find('\n')));
  const std::string told = line.empty() ? std::string() : ": " + line;
  if (WIFSIGNALED(status)) {
    const char* signal = ::sigabbrev_np(WTERMSIG(status));
    return damaged("a trial load ended with SIG" + std::string(signal != nullptr ? signal : "NAL") + told);
  }
  return damaged("the system's loader stopped on it" + told);
}
