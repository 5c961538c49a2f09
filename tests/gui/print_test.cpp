// Printing the file list on a real printer of the Wine prefix: its PostScript driver writes the
// pages to a file named as the printer's port, and the test reads the texts back out of them: the
// pages of a full folder, an empty folder and one with a sub-folder, and the message when the
// profile names no printer.
#include <gtest/gtest.h>
#include <windows.h>
// winspool.h needs the types of windows.h.
#include <winspool.h>

#include <cstdio>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "resources/resource_ids.h"
#include "tests/gui/driver.h"

namespace vpt {
namespace {

constexpr const char* kPrinter = "Velopak Test Printer";
constexpr const char* kDriver = "Wine PostScript Driver";
constexpr const char* kWindowsKey = "Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows";

// A small description of a letter-size PostScript printer for the driver.
constexpr const char* kPpd =
    "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*LanguageLevel: \"2\"\n*ModelName: \"Velopak Test\"\n"
    "*NickName: \"Velopak Test\"\n*ColorDevice: False\n*DefaultResolution: 300dpi\n*DefaultPageSize: Letter\n"
    "*PageSize Letter: \"<</PageSize[612 792]>>setpagedevice\"\n*DefaultImageableArea: Letter\n"
    "*ImageableArea Letter: \"18 18 594 774\"\n*DefaultPaperDimension: Letter\n*PaperDimension Letter: \"612 792\"\n";

std::optional<std::string> RegistryText(const char* value) {
  char text[1024];
  DWORD size = sizeof text;
  if (RegGetValueA(HKEY_CURRENT_USER, kWindowsKey, value, RRF_RT_REG_SZ, nullptr, text, &size) != ERROR_SUCCESS)
    return std::nullopt;
  return std::string(text);
}

void SetDefaultDevice(const std::optional<std::string>& line) {
  HKEY key;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kWindowsKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return;
  if (line)
    RegSetValueExA(key, "Device", 0, REG_SZ, reinterpret_cast<const BYTE*>(line->c_str()), DWORD(line->size() + 1));
  else
    RegDeleteValueA(key, "Device");
  RegCloseKey(key);
}

void DeletePrinterNamed(const char* name) {
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSA access{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterA(const_cast<char*>(name), &printer, &access)) return;
  DeletePrinter(printer);
  ClosePrinter(printer);
}

// The prefix's PostScript driver as a printer whose port is a file, made the default printer of
// the profile ("device" of [windows], which Wine keeps in the registry) for the test's time.
class TestPrinter {
 public:
  explicit TestPrinter(const std::string& output) : output_(output), previous_(RegistryText("Device")) {
    char folder[MAX_PATH] = "";
    DWORD needed = 0;
    if (!GetPrinterDriverDirectoryA(nullptr, nullptr, 1, reinterpret_cast<BYTE*>(folder), sizeof folder, &needed))
      return;
    // The driver reads its description from the version-3 folder of the driver files.
    std::string files = std::string(folder) + "\\3";
    CreateDirectoryA(folder, nullptr);
    CreateDirectoryA(files.c_str(), nullptr);
    std::string ppd = files + "\\velopak_test.ppd";
    WriteBytes(ppd, kPpd);
    DRIVER_INFO_3A driver{};
    driver.cVersion = 3;
    driver.pName = const_cast<char*>(kDriver);
    driver.pDriverPath = const_cast<char*>("wineps.drv");
    driver.pDataFile = ppd.data();
    driver.pConfigFile = const_cast<char*>("wineps.drv");
    driver.pDefaultDataType = const_cast<char*>("RAW");
    if (!AddPrinterDriverExA(nullptr, 3, reinterpret_cast<BYTE*>(&driver), APD_COPY_NEW_FILES)) return;
    DeletePrinterNamed(kPrinter);
    PRINTER_INFO_2A info{};
    info.pPrinterName = const_cast<char*>(kPrinter);
    info.pPortName = output_.data();
    info.pDriverName = const_cast<char*>(kDriver);
    info.pPrintProcessor = const_cast<char*>("WinPrint");
    info.pDatatype = const_cast<char*>("RAW");
    HANDLE printer = AddPrinterA(nullptr, 2, reinterpret_cast<BYTE*>(&info));
    if (!printer) return;
    ClosePrinter(printer);
    SetDefaultDevice(DeviceLine());
    installed_ = true;
  }
  ~TestPrinter() {
    SetDefaultDevice(previous_);
    DeletePrinterNamed(kPrinter);
  }
  bool Installed() const { return installed_; }
  std::string DeviceLine() const { return std::string(kPrinter) + ",winspool," + output_; }
  // Width of "O" in the printer's default font, measured on a device context of our own.
  int CharWidth() const {
    HDC dc = CreateDCA("winspool", kPrinter, output_.c_str(), nullptr);
    if (!dc) return 0;
    SIZE size{};
    GetTextExtentPoint32A(dc, "O", 1, &size);
    DeleteDC(dc);
    return int(size.cx);
  }

 private:
  std::string output_;
  std::optional<std::string> previous_;
  bool installed_ = false;
};

// A text drawn on a page, read back from the PostScript.
struct PrintedText {
  int x = 0, y = 0;  // where the run starts (y of its base line)
  std::string text;
};
using Page = std::vector<PrintedText>;

// The driver draws each text as "x y moveto" followed by one "/<glyph name> glyphshow" per
// character (the font is downloaded glyph by glyph), so the characters come back from the
// glyph names; a "%%Page:" comment starts each page.
std::vector<Page> ReadPages(const std::string& postscript) {
  static const std::map<std::string, char> named = {
      {"space", ' '}, {"hyphen", '-'},  {"period", '.'},     {"colon", ':'},      {"slash", '/'},
      {"less", '<'},  {"greater", '>'}, {"backslash", '\\'}, {"underscore", '_'}, {"comma", ','},
      {"zero", '0'},  {"one", '1'},     {"two", '2'},        {"three", '3'},      {"four", '4'},
      {"five", '5'},  {"six", '6'},     {"seven", '7'},      {"eight", '8'},      {"nine", '9'}};
  static const std::regex moveto(R"(^(-?\d+) (-?\d+) moveto$)");
  static const std::regex glyph(R"(^/(\S+) glyphshow$)");
  std::vector<Page> pages;
  std::optional<PrintedText> run;
  auto finish = [&] {
    if (run && !run->text.empty() && !pages.empty()) pages.back().push_back(*run);
    run.reset();
  };
  std::istringstream in(postscript);
  std::string line;
  std::smatch m;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.starts_with("%%Page:")) {
      finish();
      pages.emplace_back();
    } else if (std::regex_match(line, m, moveto)) {
      finish();
      run = PrintedText{std::stoi(m[1]), std::stoi(m[2]), ""};
    } else if (run && std::regex_match(line, m, glyph)) {
      std::string name = m[1];
      auto at = named.find(name);
      run->text += name.size() == 1 ? name[0] : at != named.end() ? at->second : '?';
    }
  }
  finish();
  return pages;
}

std::string Lower(std::string s) {
  for (char& c : s) c = char(tolower(static_cast<unsigned char>(c)));
  return s;
}

class Printing : public ::testing::Test {
 protected:
  void SetUp() override {
    box_.MakeFolder("work\\sixty");
    for (int i = 0; i < 60; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "work\\sixty\\file%02d.txt", i);
      box_.WriteFile(name, "x");
    }
    box_.MakeFolder("work\\empty");
    box_.MakeFolder("work\\mixed");
    box_.MakeFolder("work\\mixed\\sub");
    box_.WriteFile("work\\mixed\\a-b.txt", "abc");
    box_.WriteFile("work\\mixed\\sub\\data.bin", std::string(5000, 'd'));
    box_.MakeFolder("zips");
    box_.MakeFolder("out");
  }
  std::string Output() const { return box_.Path("out\\pages.ps"); }
  // Prints and returns the pages once the driver has written the whole document.
  std::vector<Page> Print() {
    DeleteFileA(Output().c_str());
    app_->Command(IDC_PRINT);
    bool done = WaitFor([&] { return ReadWholeFile(Output()).find("%%EOF") != std::string::npos; }, 30s);
    EXPECT_TRUE(done) << "no document at " << Output();
    EXPECT_TRUE(DialogsOf(app_->Pid()).empty());
    return done ? ReadPages(ReadWholeFile(Output())) : std::vector<Page>();
  }
  // A program session with `folder` (under work) as its working folder.
  bool StartIn(const std::string& folder) {
    app_.reset();  // the session before ends here
    app_.emplace(box_);
    box_.RememberFolders(box_.Path("zips"), box_.Path("work\\" + folder));
    return app_->Start() && app_->WaitMainWindow();
  }

  Sandbox box_{"print"};
  std::optional<Velopak> app_;
};

TEST_F(Printing, PagesOfAFolderTheirHeaderAndColumns) {
  TestPrinter printer(Output());
  ASSERT_TRUE(printer.Installed());
  const int second_x = 320 + 32 * printer.CharWidth();
  ASSERT_GT(second_x, 320);
  ASSERT_TRUE(StartIn("sixty"));

  // Sixty files: title, header and 34 files on the first page, the other 26 on the second.
  std::vector<Page> pages = Print();
  ASSERT_EQ(pages.size(), 2u);
  ASSERT_EQ(pages[0].size(), 3u + 2 * 34);
  EXPECT_EQ(Lower(pages[0][0].text), Lower(box_.Path("work\\sixty")));
  EXPECT_EQ(pages[0][0].x, 320);
  EXPECT_EQ(pages[0][1].text, "-NAME-");
  EXPECT_EQ(pages[0][2].text, "hr:min:sec - mo/da/yr - size");
  EXPECT_EQ(pages[0][1].y, pages[0][2].y);
  EXPECT_EQ(pages[0][2].x, second_x);
  const std::regex detail(R"(\d\d:\d\d:\d\d - \d\d/\d\d/\d{4} - 1)");
  std::vector<std::string> names;
  for (size_t p = 0; p < pages.size(); ++p) {
    const Page& page = pages[p];
    size_t first = p == 0 ? 3 : 0;
    ASSERT_EQ((page.size() - first) % 2, 0u);
    int step = 0;
    for (size_t i = first; i < page.size(); i += 2) {
      const PrintedText &name = page[i], &second = page[i + 1];
      names.push_back(name.text);
      EXPECT_EQ(name.x, 320) << name.text;
      EXPECT_EQ(second.x, second_x) << name.text;
      EXPECT_EQ(second.y, name.y) << name.text;
      EXPECT_TRUE(std::regex_match(second.text, detail)) << name.text << ": " << second.text;
      if (i > first) {
        if (step == 0) step = name.y - page[i - 2].y;
        EXPECT_EQ(name.y - page[i - 2].y, step) << name.text;
      }
    }
    EXPECT_GT(step, 0);
  }
  // Page two starts at the top, where page one has its title.
  EXPECT_EQ(pages[1][0].y, pages[0][0].y);
  ASSERT_EQ(pages[1].size(), 2u * 26);
  std::vector<std::string> expected;
  for (int i = 0; i < 60; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "file%02d.txt", i);
    expected.push_back(name);
  }
  EXPECT_EQ(names, expected);

  // An empty folder: the title and the header only.
  ASSERT_TRUE(StartIn("empty"));
  pages = Print();
  ASSERT_EQ(pages.size(), 1u);
  ASSERT_EQ(pages[0].size(), 3u);
  EXPECT_EQ(Lower(pages[0][0].text), Lower(box_.Path("work\\empty")));
  EXPECT_EQ(pages[0][1].text, "-NAME-");
  EXPECT_EQ(pages[0][2].text, "hr:min:sec - mo/da/yr - size");

  // A sub-folder prints with the size the size view recorded for it; the parent row, the drives
  // and the special folders of the list are left out.
  ASSERT_TRUE(StartIn("mixed"));
  pages = Print();
  ASSERT_EQ(pages.size(), 1u);
  std::vector<std::string> printed, listed;
  std::map<std::string, std::string> second;
  for (size_t i = 3; i + 1 < pages[0].size(); i += 2) {
    printed.push_back(pages[0][i].text);
    second[pages[0][i].text] = pages[0][i + 1].text;
  }
  for (const std::string& row : app_->ListItems(IDC_FILELIST))
    if (row != "<..>" && !row.starts_with("<-")) listed.push_back(row);
  EXPECT_EQ(printed, listed);
  EXPECT_EQ(printed.size(), 2u);
  char kb[32] = "";
  GetPrivateProfileStringA("Sizes", "sub", "", kb, sizeof kb, (box_.Profile() + "\\vpwsizes.ini").c_str());
  EXPECT_STREQ(kb, "5");
  EXPECT_EQ(second["<sub>"], "<folder> -            - 5000");
  // The dash in the name does not cut the column short.
  EXPECT_TRUE(std::regex_match(second["a-b.txt"], std::regex(R"(\d\d:\d\d:\d\d - \d\d/\d\d/\d{4} - 3)")))
      << second["a-b.txt"];
}

TEST_F(Printing, NoDefaultPrinterIsReportedAndNothingPrinted) {
  TestPrinter printer(Output());
  ASSERT_TRUE(printer.Installed());
  // The profile names no printer, though one is installed.
  SetDefaultDevice(std::nullopt);
  ASSERT_TRUE(StartIn("sixty"));
  app_->Command(IDC_PRINT);
  auto msg = app_->WaitMessageBox();
  ASSERT_TRUE(msg);
  EXPECT_EQ(msg->text, "Unable to access printer");
  EXPECT_EQ(msg->caption, "Velopak");
  app_->PressButton(msg->hwnd, IDOK);
  ASSERT_TRUE(WaitFor([&] { return DialogsOf(app_->Pid()).empty(); }));
  EXPECT_EQ(app_->Text(IDC_INFO2), "");
  // A printer the profile names but the system does not have gives the same message.
  SetDefaultDevice(std::string("Nowhere Printer,winspool,") + Output());
  app_->Command(IDC_PRINT);
  msg = app_->WaitMessageBox();
  ASSERT_TRUE(msg);
  EXPECT_EQ(msg->text, "Unable to access printer");
  EXPECT_EQ(msg->caption, "Velopak");
  app_->PressButton(msg->hwnd, IDOK);
  ASSERT_TRUE(WaitFor([&] { return DialogsOf(app_->Pid()).empty(); }));
  EXPECT_FALSE(PathExists(Output()));
  EXPECT_TRUE(IsWindow(app_->Main()));
}

}  // namespace
}  // namespace vpt
