/*
 * Gives the art tests their view of the generated artwork: it decodes pictures to RGBA bytes,
 * measures brightness and contrast, parses the generator's report, makes temporary folders and
 * runs shell commands. An unreadable picture, a missing report or a folder that cannot be made
 * comes back as an empty result, so callers check valid() or empty() before going on.
 */
#include "ArtFiles.h"

#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/ChildRun.h"

namespace ArtFiles {

double luminance(int r, int g, int b) {
  auto linear = [](int c) {
    const double v = c / 255.0;
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

// Takes relative luminances from 0 to 1 in either order; black against white gives 1.05 / 0.05 =
// 21.
double contrast(double l1, double l2) {
  const double hi = std::max(l1, l2), lo = std::min(l1, l2);
  return (hi + 0.05) / (lo + 0.05);
}

double Pixels::luminance(int x, int y) const {
  const auto* p = at(x, y);
  return ArtFiles::luminance(p[0], p[1], p[2]);
}

double Pixels::luma(int x, int y) const {
  const auto* p = at(x, y);
  return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
}

Pixels read(const std::string& path) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  Pixels out;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return out;
  // Whatever the file's own format, libpng converts it to four bytes a pixel, the stride that
  // Pixels::at() counts on.
  image.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> bytes(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) {
    png_image_free(&image);
    return out;
  }
  // The size is set after decoding has succeeded, so a picture with valid() true also has its
  // bytes.
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.rgba = std::move(bytes);
  return out;
}

std::vector<ReportLine> readReport(const std::string& path) {
  std::vector<ReportLine> lines;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    ReportLine r;
    s >> r.kind >> r.picture >> r.x >> r.y >> r.w >> r.h;
    if (r.kind == "text" || r.kind == "icon") {
      std::string hex;
      s >> hex;
      // The first character is dropped and the rest read as hex: "#ff8000" gives 255, 128, 0. Text
      // and icon lines must carry a colour, since substr and stoul throw without one.
      const unsigned v = static_cast<unsigned>(std::stoul(hex.substr(1), nullptr, 16));
      r.ink[0] = (v >> 16) & 255, r.ink[1] = (v >> 8) & 255, r.ink[2] = v & 255;
    }
    if (r.kind == "text" || r.kind == "socket" || r.kind == "control") s >> r.role;
    // Takes the rest of the line, so names may contain spaces.
    std::getline(s >> std::ws, r.text);
    // Text comes wrapped in one character on each side, which is cut off here; other kinds are
    // kept as they stand.
    if (r.kind == "text" && r.text.size() >= 2) r.text = r.text.substr(1, r.text.size() - 2);
    lines.push_back(r);
  }
  return lines;
}

std::string artworkDir() { return KORVANA_ARTWORK_DIR; }

std::string temporaryDir(const std::string& stem) {
  const char* base = std::getenv("TMPDIR");
  std::string templ = std::string(base && *base ? base : "/tmp") + "/" + stem + "-XXXXXX";
  // mkdtemp writes the final name over the X's, so it needs a writable buffer ending in a null.
  std::vector<char> buffer(templ.begin(), templ.end());
  buffer.push_back('\0');
  const char* made = mkdtemp(buffer.data());
  return made ? std::string(made) : std::string();
}

int run(const std::string& command, std::string* output) {
  const ToolRun result = runShell(command);
  if (output) *output = result.out;
  return result.exit;
}

}  // namespace ArtFiles
