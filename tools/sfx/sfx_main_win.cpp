// UZSFX32.EXE: a zip self-extractor.  The zip follows the program's own image unchanged; a first
// part named "<base>.001.exe" gathers the rest of the zip from the parts beside it first.
#include <windows.h>
// After windows.h, which they need.
#include <objbase.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "core/messages.h"
#include "platform/win32/message_box.h"
#include "platform/win32/text.h"
#include "tools/sfx/sfx_win.h"
#include "zip/directory.h"
#include "zip/job.h"

namespace vp::sfx {
namespace {

constexpr const char* kUsage =
    "Options:\n"
    "  -d <folder>   extract into <folder>\n"
    "  -o            overwrite existing files\n"
    "  -y  (or -s)   extract at once, without the dialog\n"
    "  -q            with -y: no messages; the exit code tells how it went";

std::string ModulePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
    if (n < path.size()) {
      path.resize(n);
      return Utf8(path);
    }
    path.resize(path.size() * 2);
  }
}

std::vector<std::string> Arguments() {
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(Utf8(argv[i]));
  LocalFree(argv);
  return args;
}

std::string FileName(const std::string& path) {
  return path.substr(path.find_last_of("\\/") + 1);
}

// Where the zip is: the program itself, or the zip joined from the parts.  nullopt with `code` set
// when there is none (the user has been told).
std::optional<std::string> FindZip(const Session& s, int& code) {
  auto self = zip::FileSource::Open(s.program);
  std::optional<uint64_t> image_end = self ? ProgramImageEnd(*self) : std::nullopt;
  if (!image_end) {
    Tell(s, "This program cannot read its own file.", MB_ICONSTOP);
    code = zip::kExitIo;
    return std::nullopt;
  }
  const bool appended = self->Size() > *image_end;
  zip::ReadStatus status = zip::ReadStatus::kNoDirectory;
  std::string problem;
  if (appended) {
    zip::DirectoryIndex index = zip::ReadDirectoryIndex(*self);
    status = index.status;
    problem = index.message;
  }
  if (status == zip::ReadStatus::kOk) return s.program;
  if (AssemblerBase(FileName(s.program))) return AssembleParts(s, *image_end, code);
  code = zip::kExitBadArchive;
  if (!appended || status == zip::ReadStatus::kNoDirectory)
    Tell(s, "This program holds no zip archive.", MB_ICONSTOP);
  else
    Tell(s, "The zip archive in this program is damaged: " + problem, MB_ICONSTOP);
  return std::nullopt;
}

int Run() {
  Session s;
  std::string error;
  s.options = ParseOptions(Arguments(), error);
  s.program = ModulePath();
  if (!error.empty()) {
    Tell(s, error + "\n\n" + kUsage, MB_ICONSTOP);
    return zip::kExitUsage;
  }
  int code = zip::kExitOk;
  std::optional<std::string> zip_path = FindZip(s, code);
  if (!zip_path) return code;

  zip::ReadResult read = zip::ReadArchive(*zip_path);
  if (read.status != zip::ReadStatus::kOk) {
    Tell(s, *zip_path + ": " + read.message, MB_ICONSTOP);
    return zip::kExitBadArchive;
  }
  uint64_t files = 0, bytes = 0;
  for (const zip::Entry& e : read.archive.entries)
    if (!e.IsFolder()) {
      ++files;
      bytes += e.size;
    }

  DialogFields fields;
  fields.folder = s.options.folder.empty() ? DefaultExtractFolder(*zip_path) : s.options.folder;
  fields.overwrite = s.options.overwrite;
  if (s.options.at_once) {
    if (!MakeFolder(s, fields.folder)) return zip::kExitIo;
  } else {
    fields.contents = FileName(*zip_path) + ": " + DescribeContents(files, bytes);
    if (!RunExtractDialog(fields)) return zip::kExitCancelled;
  }
  return ExtractWithProgress(s, *zip_path, fields.folder, fields.overwrite, files);
}

}  // namespace

int Tell(const Session& s, std::string_view text, unsigned flags, int quiet_answer) {
  if (s.options.at_once && s.options.quiet) return quiet_answer;
  return ShowMessage(text, "Self-Extracting Zip", flags);
}

}  // namespace vp::sfx

int main() {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  vp::InstallMessageBoxSink();
  int code = vp::sfx::Run();
  CoUninitialize();
  return code;
}
