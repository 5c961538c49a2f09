#pragma once
// Zip and unzip jobs handed to the companion programs, their completion, memorized transactions,
// viewing zip entries from temporary copies and the install helper.
#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "jobs/job.h"
#include "platform/win32/handles.h"

namespace vp {

// What a viewed entry is: a document opened with its program, or a program run from the zip with
// the whole zip unpacked beside it or alone.
enum class ViewedAs { Document, ProgramWithItsZip, ProgramAlone };

// State of the one job the window tracks.
struct JobState {
  std::optional<jobs::JobKind> kind;  // the companion job started last; reset once it completed
  std::string zip_name;               // the zip it works on, for its messages
  char listing_style = 0;             // the zip is read with this style after the job
  jobs::FollowUp follow_up = jobs::FollowUp::Refresh;  // what its end leads to
  ProcessHandle process;              // the companion program, watched until it ends
  bool running = false;               // started; its end is still to be handled
  bool cancel_requested = false;      // Cancel came while the argument text was being built
  bool building = false;              // the argument text is being built (messages are pumped)
  // Viewing: the temp file opened and what it looked like then.
  bool view_opened = false;
  // The window was left after the file was opened: only coming back after that is the end of
  // the viewing (an activation while the viewer is still starting is not).
  bool view_left = false;
  std::string temp_file;
  ViewedAs viewed_as = ViewedAs::Document;
  std::string launch_template;  // "Run with": the command template the copy is started with
  std::string fingerprint;
  std::string view_zip;   // full path of the zip the entry came from
  std::string view_path;  // the temp file's path below the temporary unzip folder
  // Install helper.
  std::string install_program;
  std::string last_zip_asked;
  std::string saved_workdir;
};
JobState& Job();

// What other features do at the end of a job; the window wires them when it is built, so the
// job path knows none of them.
struct JobHooks {
  std::function<void(HWND)> split_zip;  // FollowUp::SplitZip: the zip just made is split
  std::function<void(HWND)> job_done;   // after every completed job (the sync's queue goes on)
  std::function<void()> job_dropped;    // a failed or forgotten job: work queued behind it is dropped
};
JobHooks& FollowUps();

// Centre buttons 206 and 207 in zip mode.
void OnZipModeCentreButton(HWND hwnd, int id);
// Command-table handlers: 162, 163, 166, 179, 203, 208, 250, 251, 275 and the Memory/Recent
// items 4000-4098.
void OnZipJobCommand(HWND hwnd, int id, int code);

// Zip of the selected working files into the zip shown; `confirm` asks first when CopyPrompt is on.
void StartZipCommand(HWND hwnd, bool confirm);
// Unzip of the selected entries (or all); `from_changed_items` adds "-o" when AutoOverwrite is set.
void StartUnzipCommand(HWND hwnd, bool from_changed_items);

// Adds `names` of `source_folder` (files and folders) to zip `zip_name` of `zip_folder`, into the
// open zip's current folder when `into_current_folder` (a drop onto the content list).
bool StartZipOfFiles(HWND hwnd, const std::string& zip_folder, const std::string& zip_name,
                     const std::string& source_folder, const std::vector<std::string>& names, bool into_current_folder);
// Unzips the selected entries of the content list into `destination` (a drag onto the file list).
void StartUnzipInto(HWND hwnd, const std::string& destination);
// The selected content rows as entry paths, folder rows expanded to every entry below them.
std::vector<std::string> SelectedContentEntries(HWND hwnd);
// The zip the jobs act on ("" when none is shown or selected).
std::string SelectedZipName(HWND hwnd);

// Extracts the entry at `entry` (its whole path in the zip) alone and opens it (with
// Job().launch_template when one is set).
void ViewEntryPath(HWND hwnd, const std::string& entry);
// The sync dialog's view button: extracts the named entry alone and opens it.
void ViewNamedEntry(HWND hwnd, const std::string& entry);

// Cancel: the started program keeps running, its end is no longer awaited.
void ForgetJob();

// Main window hooks: activation, the job timers (978, 979, 980, 987, 981), the content list's double
// click, a zip read into the content list, and the window's first build.
void OnJobActivation(HWND hwnd);
bool OnJobTimer(HWND hwnd, UINT_PTR id);
void OnContentDoubleClick(HWND hwnd);
void OnZipListed(HWND hwnd, const std::string& installer);
void InitJobsForWindow(HWND hwnd);

}  // namespace vp
