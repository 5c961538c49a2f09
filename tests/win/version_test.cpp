// Every program of the program folder carries a version resource (product, version, description,
// file name) and an icon, as the shell's properties page and the installed-programs list show.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vp_version.h"

namespace {

// Swaps each '/' for '\\' and puts "Z:" in front, so "/opt/vp/bin" becomes "Z:\\opt\\vp\\bin".
std::string WindowsPath(std::string p) {
  for (char& c : p)
    if (c == '/') c = '\\';
  return "Z:" + p;
}

// Reads one string from the single language-and-code-page block queried here. A missing value or
// an empty one (size 0) gives an empty string, so the comparisons fail instead of reading a null
// pointer.
std::string StringValue(const std::vector<char>& block, const char* name) {
  void* value = nullptr;
  UINT size = 0;
  const std::string query = std::string("\\StringFileInfo\\040904B0\\") + name;
  if (!VerQueryValueA(block.data(), query.c_str(), &value, &size) || size == 0) return {};
  // value points into `block`, so the text is copied into the returned string.
  return static_cast<const char*>(value);
}

// `count` carries the address of the caller's int. Each group-icon name found adds one, and TRUE
// keeps the enumeration going.
BOOL CALLBACK CountIcon(HMODULE, LPCSTR, LPSTR, LONG_PTR count) {
  ++*reinterpret_cast<int*>(count);
  return TRUE;
}

TEST(VersionResource, EveryProgramNamesProductVersionAndItself) {
  const char* const programs[] = {"velopak.exe", "zip.exe", "unzip.exe",   "compress.exe",
                                  "desc.exe",    "hex.exe", "UZSFX32.EXE", "UNC32.EXE"};
  for (const char* program : programs) {
    SCOPED_TRACE(program);
    const std::string path = WindowsPath(VP_PROGRAM_FOLDER) + "\\" + program;
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
    // An ASSERT leaves the whole test, so a program without a version resource stops the checks of
    // the programs after it.
    ASSERT_GT(size, 0u);
    std::vector<char> block(size);
    ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, block.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixed_size = 0;
    // The root query gives the fixed-size version. Version 2.5.1 would give dwFileVersionMS
    // 0x00020005, with the major in the high word and the minor in the low word, and the patch in
    // the high word of dwFileVersionLS.
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &fixed_size));
    EXPECT_EQ(HIWORD(fixed->dwFileVersionMS), VP_VERSION_MAJOR);
    EXPECT_EQ(LOWORD(fixed->dwFileVersionMS), VP_VERSION_MINOR);
    EXPECT_EQ(HIWORD(fixed->dwFileVersionLS), VP_VERSION_PATCH);
    EXPECT_EQ(StringValue(block, "ProductName"), "Velopak");
    EXPECT_EQ(StringValue(block, "ProductVersion"), VP_VERSION_TEXT);
    EXPECT_EQ(StringValue(block, "FileVersion"), VP_VERSION_TEXT);
    // Compared exactly, case included, so "UZSFX32.EXE" must carry its upper-case name.
    EXPECT_EQ(StringValue(block, "OriginalFilename"), program);
    EXPECT_NE(StringValue(block, "FileDescription").find("Velopak"), std::string::npos);

    // Loaded only for its resources, so none of the program's code runs while its icon groups are
    // enumerated.
    HMODULE image = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(image, nullptr);
    int icons = 0;
    EnumResourceNamesA(image, MAKEINTRESOURCEA(14) /* RT_GROUP_ICON */, CountIcon, reinterpret_cast<LONG_PTR>(&icons));
    EXPECT_GT(icons, 0);
    FreeLibrary(image);
  }
}

}  // namespace
