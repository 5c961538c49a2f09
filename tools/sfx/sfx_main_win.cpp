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
#include "core/text.h"
#include "platform/win32/command_tail.h"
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

// Where the zip is: the program itself, or the zip joined from the parts.  nullopt with `code` set
// when there is none (the user has been told).
std::optional<std::string> FindZip(const Session& s, int& code) {
  // If the program cannot be opened or holds no PE image, there is no image end and the run ends
  // with the I/O code.
  auto self = zip::FileSource::Open(s.program);
  std::optional<uint64_t> image_end = self ? ProgramImageEnd(*self) : std::nullopt;
  if (!image_end) {
    Tell(s, "This program cannot read its own file.", MB_ICONSTOP);
    code = zip::kExitIo;
    return std::nullopt;
  }
  // An appended zip can only be in the bytes past the image; with none, no directory is looked
  // for.
  const bool appended = self->Size() > *image_end;
  zip::ReadStatus status = zip::ReadStatus::kNoDirectory;
  std::string problem;
  if (appended) {
    zip::DirectoryIndex index = zip::ReadDirectoryIndex(*self);
    status = index.status;
    problem = index.message;
  }
  // The program file itself serves as the zip, its entries read past the image.
  if (status == zip::ReadStatus::kOk) return s.program;
  // A first part is joined with its companions even when its appended bytes hold only a partial
  // zip, which reads as damaged.
  if (AssemblerBase(NameOf(s.program))) return AssembleParts(s, *image_end, code);
  code = zip::kExitBadArchive;
  // No appended bytes, or no directory, is reported as no zip. Any other failed read is reported
  // with the reader's message.
  if (!appended || status == zip::ReadStatus::kNoDirectory)
    Tell(s, "This program holds no zip archive.", MB_ICONSTOP);
  else
    Tell(s, "The zip archive in this program is damaged: " + problem, MB_ICONSTOP);
  return std::nullopt;
}

int Run() {
  Session s;
  std::string error;
  // The program path is set before any error is told, though Tell only looks at the options.
  s.options = ParseOptions(CommandArguments(), error);
  s.program = Utf8(ProgramPath());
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
  // Folder entries are left out of both the file count and the byte total shown in the dialog and
  // used for progress.
  for (const zip::Entry& e : read.archive.entries)
    if (!e.IsFolder()) {
      ++files;
      bytes += e.size;
    }

  DialogFields fields;
  // The default comes from the zip path, so an assembled "D:\get\pack.zip" offers "D:\get\pack",
  // the same as a single "pack.zip.exe".
  fields.folder = s.options.folder.empty() ? DefaultExtractFolder(*zip_path) : s.options.folder;
  fields.overwrite = s.options.overwrite;
  // Without the dialog nothing else creates the folder, so it is made here first.
  if (s.options.at_once) {
    if (!MakeFolder(s, fields.folder)) return zip::kExitIo;
  } else {
    fields.contents = NameOf(*zip_path) + ": " + DescribeContents(files, bytes);
    if (!RunExtractDialog(fields)) return zip::kExitCancelled;
  }
  return ExtractWithProgress(s, *zip_path, fields.folder, fields.overwrite, files);
}

}  // namespace

int Tell(const Session& s, std::string_view text, unsigned flags, int quiet_answer) {
  // With -y and -q nothing is shown, and the caller gets the answer it would expect, IDOK by
  // default.
  if (s.options.at_once && s.options.quiet) return quiet_answer;
  return ShowMessage(text, "Self-Extracting Zip", flags);
}

}  // namespace vp::sfx

int main() {
  // The folder browser opened from the dialog needs COM set up on this thread.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  vp::InstallMessageBoxSink();
  int code = vp::sfx::Run();
  CoUninitialize();
  return code;
}
