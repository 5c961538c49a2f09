// Every bitmap the program loads by name is drawn (resources/art.py), listed in the resource
// script and is a real picture: 4 bits per pixel, light grey as the transparent colour, and more
// than a flat square.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "app/model/shell_model.h"

namespace vp {
namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

uint32_t U32(const std::string& s, size_t at) {
  return uint8_t(s[at]) | uint8_t(s[at + 1]) << 8 | uint8_t(s[at + 2]) << 16 | uint32_t(uint8_t(s[at + 3])) << 24;
}

std::vector<std::string> AllBitmapNames() {
  std::vector<std::string> names;
  for (int n = 1; BitmapName(n); ++n) names.push_back(BitmapName(n));
  // The list icons the listing draws.
  for (const char* name : {"folder",     "opnfolder",  "upfolder",  "docfolder", "desktop",   "find",      "trash",
                           "foldercopy", "folderclip", "docucopy",  "docuclip",  "floppy",    "remote",    "cdrom",
                           "harddrive",  "USB",        "program",   "zfile",     "shortcut",  "foldercut", "netcut",
                           "docutext",   "docuweb",    "docuimage", "docuvideo", "docugears", "docusound", "document"})
    names.push_back(name);
  return names;
}

TEST(BitmapResources, EveryNamedBitmapIsAListedLegiblePicture) {
  const std::string dir = std::string(VP_SOURCE_DIR) + "/resources/gen/";
  const std::string rc = ReadAll(dir + "bitmaps.rc");
  for (const std::string& name : AllBitmapNames()) {
    SCOPED_TRACE(name);
    EXPECT_NE(rc.find(name + " "), std::string::npos);
    std::string bmp = ReadAll(dir + name + ".bmp");
    ASSERT_GT(bmp.size(), 118u);
    ASSERT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(uint8_t(bmp[28]), 4);  // bits per pixel
    uint32_t offset = U32(bmp, 10);
    int width = int(U32(bmp, 18)), height = int(U32(bmp, 22));
    int stride = ((width + 1) / 2 + 3) / 4 * 4;
    // Palette entry 7 is light grey (192,192,192), the transparent colour.
    std::set<int> colours;
    int drawn = 0, left = width, right = -1, top = height, bottom = -1;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        uint8_t byte = uint8_t(bmp[offset + size_t(y) * stride + x / 2]);
        int index = x % 2 ? byte & 0x0f : byte >> 4;
        if (index == 7) continue;
        colours.insert(index);
        ++drawn;
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
      }
    EXPECT_GT(drawn, 0) << "empty";
    EXPECT_LT(drawn, width * height) << "no transparent background";
    // A single-colour filled rectangle would be a placeholder, not a picture.
    bool flat = colours.size() == 1 && drawn == (right - left + 1) * (bottom - top + 1);
    EXPECT_FALSE(flat);
  }
  EXPECT_EQ(uint8_t(ReadAll(dir + "b_zip.bmp")[54 + 7 * 4]), 192);
}

}  // namespace
}  // namespace vp
