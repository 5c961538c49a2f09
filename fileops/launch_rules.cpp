/*
 * Builds the command that opens a file with its registered program and the texts shown around a
 * launch. LaunchExtension picks the extension for the type lookup, ExpandTemplate fills the
 * registry's command template with the path, and SplitCommand cuts the result into program and
 * parameters. The message texts, the verb filter, the address check and the redirect page are
 * separate helpers with no shared state.
 */
#include "fileops/launch_rules.h"

#include <cctype>

#include "core/text.h"

namespace vp {
namespace {

void ReplaceAll(std::string& s, std::string_view from, std::string_view to) {
  if (from.empty()) return;
  // The search resumes after the inserted text, so a replacement that contains `from` is not
  // replaced again and cannot loop.
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
}

}  // namespace

std::string LaunchExtension(std::string_view path) {
  // The name starts after the last backslash or slash, so a dot in a folder name is never taken:
  // "C:\a.b\file" has no extension.
  std::string_view name = path.substr(path.find_last_of("\\/") == std::string_view::npos ? 0 : path.find_last_of("\\/") + 1);
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return {};
  std::string_view ext = name.substr(dot);
  // "x.tar.gz" gives ".gz"; ".longextension" is longer than 8 characters and gives "".
  return ext.size() <= 8 ? std::string(ext) : std::string();
}

std::string ExpandTemplate(std::string_view command, std::string_view path, std::string_view windows_folder,
                           const std::optional<std::string>& program_files) {
  std::string s(command);
  for (std::string_view spelling : {"%SystemRoot%", "%Systemroot%", "%systemroot%"}) ReplaceAll(s, spelling, windows_folder);
  if (program_files) ReplaceAll(s, "%ProgramFiles%", *program_files);
  // Measured before any replacement, so it reflects only the template's own placeholders.
  const bool has_path = s.find("%1") != std::string::npos || s.find("%L") != std::string::npos;
  // The path goes in last, so a '%' in it is never taken for a placeholder.
  for (std::string_view gone : {"%2", "%3", "%4", "%*"}) ReplaceAll(s, gone, "");
  std::string out;
  out.reserve(s.size() + path.size());
  // One forward pass copies the path into `out` without scanning it again, so a "%1" inside the
  // path stays as it is.
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 1 < s.size() && (s[i + 1] == '1' || s[i + 1] == 'L')) {
      out += path;
      ++i;
    } else {
      out += s[i];
    }
  }
  // Templates with no placeholder still receive the file, quoted so blanks in the path survive.
  if (!has_path) {
    out += " \"";
    out += path;
    out += '"';
  }
  return out;
}

LaunchCommand SplitCommand(std::string_view command) {
  LaunchCommand c;
  size_t rest = std::string_view::npos;
  if (!command.empty() && command.front() == '"') {
    size_t close = command.find('"', 1);
    // With no closing quote, everything after the opening quote is the program and there are no
    // parameters.
    if (close == std::string_view::npos) {
      c.program = std::string(command.substr(1));
      return c;
    }
    c.program = std::string(command.substr(1, close - 1));
    rest = close + 1;
  } else {
    for (size_t i = 0; i + 4 <= command.size(); ++i) {
      std::string_view four = command.substr(i, 4);
      if (four != ".exe" && four != ".EXE") continue;
      // ".exe" at the very end, or followed by any other character, does not end the program; the
      // search goes on to later matches.
      if (i + 4 < command.size() && (command[i + 4] == ' ' || command[i + 4] == '"')) {
        rest = i + 4;
        break;
      }
    }
    if (rest == std::string_view::npos) {
      c.program = std::string(command);
      return c;
    }
    // For `C:\Prog\app.exe /x "%1"` the program is C:\Prog\app.exe and the parameters, after the
    // blank is dropped, are /x "%1".
    c.program = std::string(command.substr(0, rest));
  }
  std::string_view params = command.substr(rest);
  while (!params.empty() && params.front() == ' ') params.remove_prefix(1);
  c.parameters = std::string(params);
  return c;
}

std::string NoAssociationText(std::string_view path, std::string_view class_name) {
  std::string text = "UNABLE TO RUN FILE: [" + std::string(path) + "]\n";
  if (!class_name.empty()) text += "(application ID appears to be: " + std::string(class_name) + "\n";
  text += "\n\nDo you want to try the Windows 'Open With' dialog?";
  return text;
}

std::string LaunchErrorText(std::string_view extension, std::string_view program, std::string_view parameters,
                            std::string_view folder) {
  return "The file type which caused this error was [" + std::string(extension) +
         "]\n\nAttempted to run the following application or right-click menu command:\n\n" + std::string(program) +
         "\n\nbut got an error.  Maybe the app has been removed or needs re-installing?\nAttempt was made using the "
         "following commandline parameters:\n\n" +
         std::string(parameters) + "\n\nand in the following working folder:\n\n" + std::string(folder) +
         "\n\nClick OK to run OpenWith..., Cancel to exit.";
}

bool SkippedVerb(std::string_view verb) {
  // Compared without regard to case.
  for (std::string_view skipped : {"printto", "new", "warden", "Add/remove...", "openas"})
    if (EqualsNoCase(verb, skipped)) return true;
  return false;
}

bool WebAddressAllowed(std::string_view address) {
  for (std::string_view scheme : {"http://", "https://", "ftp://"})
    if (StartsWithNoCase(address, scheme) && address.size() > scheme.size()) return true;
  return false;
}

std::string HtmlEscaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string RedirectPage(std::string_view address) {
  const std::string escaped = HtmlEscaped(address);
  std::string_view shown = address;
  // The link text is cut at the last '?', so "a.html?q=1" shows as a.html while the refresh and
  // the link still use the whole address.
  size_t question = shown.rfind('?');
  if (question != std::string_view::npos) shown = shown.substr(0, question);
  return "<CODE><META HTTP-EQUIV=\"Refresh\" CONTENT=\"2; URL=" + escaped +
         "\"></CODE><BODY>&nbsp;<P><b><blockquote>Loading <a href='" + escaped + "'>" + HtmlEscaped(shown) +
         "</a>, one moment . . .<br><small></b>If you are not connected to the internet, do so now and click the "
         "link above.</BODY>\r\n";
}

}  // namespace vp
