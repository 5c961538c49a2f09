#pragma once
// Mime mode: the attachments of the selected mail or news file in the content list, and their
// decoding into a folder.
#include <windows.h>

#include <string>

namespace vp {

// Lists the attachments of `mail_name` of the zip folder in the content list; false after the
// message when the file cannot be read.
bool ListAttachments(HWND hwnd, const std::string& mail_name);
// The info line for attachment row `row`.
void ShowAttachmentInfo(HWND hwnd, int row);
// Decodes the selected attachments (all of them when none is selected) into `folder`, asking
// before a file is replaced and stopping at the first failure (after its message).
bool DecodeAttachments(HWND hwnd, const std::string& folder);
// Decodes attachment row `row` into the temporary folder and opens it.
void ViewAttachment(HWND hwnd, int row);

}  // namespace vp
