/*
 * Walks an absolute path one name at a time from "/", reading each entry with lstat so that links
 * are seen rather than followed by the system. The names still to come wait in a queue; a link
 * puts its target's names at the front, so they get the same checks as the names written in the
 * path. The walk stops at the first entry that breaks a rule and returns a message for it, and
 * returns an empty string only on reaching a regular file.
 */
#include "platform/os/TrustedPath.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <system_error>

namespace {

// The system's own limit of links in one path (ELOOP).
constexpr int kMaxLinks = 40;

bool ownedByRootOr(const struct stat& status, uid_t user) { return status.st_uid == 0 || status.st_uid == user; }
bool othersMayWrite(const struct stat& status) { return (status.st_mode & (S_IWGRP | S_IWOTH)) != 0; }
bool sticky(const struct stat& status) { return (status.st_mode & S_ISVTX) != 0; }

// The names of a path after its root, without the empty and "." ones.
void prependNames(const std::filesystem::path& path, std::deque<std::filesystem::path>& names) {
  // Collected apart first, so that the names go in front of the waiting ones in their own order.
  std::deque<std::filesystem::path> added;
  for (const std::filesystem::path& name : path.relative_path()) {
    if (!name.empty() && name != ".") added.push_back(name);
  }
  names.insert(names.begin(), added.begin(), added.end());
}

std::string systemProblem(const std::filesystem::path& path) { return path.string() + ": " + std::strerror(errno); }

}  // namespace

std::string TrustedPath::problem(const std::filesystem::path& file) { return problem(file, geteuid()); }

std::string TrustedPath::problem(const std::filesystem::path& file, uid_t user) {
  if (!file.is_absolute()) return file.string() + ": not an absolute path";
  std::deque<std::filesystem::path> names;
  prependNames(file, names);
  // `at` is the folder reached so far, without links; `holder` its status, checked on the way in.
  std::filesystem::path at = "/";
  // Describes `at` throughout: whatever moves `at` must refresh it, since the last name is judged
  // by its folder's write bits.
  struct stat holder {};
  if (::lstat("/", &holder) != 0) return systemProblem("/");
  if (!ownedByRootOr(holder, user)) return "/: belongs to another account";
  if (othersMayWrite(holder) && !sticky(holder)) return "/: other accounts may write in it";
  int links = 0;
  while (!names.empty()) {
    const std::filesystem::path name = names.front();
    names.pop_front();
    const bool last = names.empty();
    if (name == "..") {
      // The parent of "/" is "/" itself, so surplus ".." names stay at the root.
      at = at.parent_path();
      if (::lstat(at.c_str(), &holder) != 0) return systemProblem(at);
      if (last) return file.string() + ": not a file";
      continue;
    }
    const std::filesystem::path next = at / name;
    struct stat entry {};
    if (::lstat(next.c_str(), &entry) != 0) return systemProblem(next);
    if (!ownedByRootOr(entry, user)) return next.string() + ": belongs to another account";
    // Stricter than the check on the way in: /tmp with mode 1777 may be passed through, but
    // /tmp/file is refused here.
    if (last && othersMayWrite(holder)) return at.string() + ": other accounts may write in it";
    // Comes before the write checks, since Linux reports links with mode 0777 and they would all
    // be refused.
    if (S_ISLNK(entry.st_mode)) {
      if (++links > kMaxLinks) return next.string() + ": too many links";
      std::error_code error;
      const std::filesystem::path target = std::filesystem::read_symlink(next, error);
      if (error) return next.string() + ": " + error.message();
      // A relative target goes on from the link's folder: with /a/link/f and link -> ../b, the
      // queue becomes "..", "b", "f" and the walk reaches /b/f.
      prependNames(target, names);
      if (target.is_absolute()) {
        at = "/";
        if (::lstat("/", &holder) != 0) return systemProblem("/");
      }
      continue;
    }
    if (last) {
      if (!S_ISREG(entry.st_mode)) return next.string() + ": not a regular file";
      if (othersMayWrite(entry)) return next.string() + ": other accounts may write it";
      return {};
    }
    if (!S_ISDIR(entry.st_mode)) return next.string() + ": not a folder";
    if (othersMayWrite(entry) && !sticky(entry)) return next.string() + ": other accounts may write in it";
    at = next;
    holder = entry;
  }
  return file.string() + ": not a file";
}
