#pragma once
// The rules of starting a file with the program its type names: expanding a command template of
// the file-type registry, splitting it into program and parameters, the texts of the launch
// messages, which verbs the "Run with" menu offers, and the redirect page that opens a web
// address in the browser.
#include <optional>
#include <string>
#include <string_view>

namespace vp {

// The extension the type lookup uses: from the last '.', when it has at most 8 characters (dot
// included); "" otherwise.
std::string LaunchExtension(std::string_view path);

// "%SystemRoot%" (any of its three spellings) and "%ProgramFiles%" (when known) put in; "%1" and
// "%L" become the path; "%2"-"%4" and "%*" go.  A template without "%1" or "%L" gets a blank and
// the path in double quotes appended.
std::string ExpandTemplate(std::string_view command, std::string_view path, std::string_view windows_folder,
                           const std::optional<std::string>& program_files);

struct LaunchCommand {
  std::string program;
  std::string parameters;
};
// A command that starts with a double quote names its program up to the next one; otherwise the
// program ends after the first ".exe" (or ".EXE") followed by a blank or a double quote.  The
// parameters are the rest, leading blanks skipped; without an end the whole text is the program.
LaunchCommand SplitCommand(std::string_view command);

// "UNABLE TO RUN FILE: [...]" with the class name when one was found, ending in the Open With question.
std::string NoAssociationText(std::string_view path, std::string_view class_name);
// The text of a program that did not start.
std::string LaunchErrorText(std::string_view extension, std::string_view program, std::string_view parameters,
                            std::string_view folder);

// Verbs the "Run with" menu never offers.
bool SkippedVerb(std::string_view verb);
inline constexpr int kRunWithMax = 20;

// Only these addresses are opened: http, https and ftp.
bool WebAddressAllowed(std::string_view address);
// The page that sends the browser to `address` after 2 seconds; the address is written with every
// character that means something in HTML escaped.
std::string RedirectPage(std::string_view address);
// Text with &, <, >, " and ' written as character references.
std::string HtmlEscaped(std::string_view text);

}  // namespace vp
