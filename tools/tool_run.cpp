/*
 * Hands a companion program's items to the zip or unzip job. An empty item list gets the usage
 * text, and a lone "--version" gets the version line. It also holds the console password question
 * shared by both platform entries. That question asks once for an existing password or twice for a
 * new one, and wipes every answer it does not return. The tool name, usage and version texts round
 * it out.
 */
#include "tools/tool_run.h"

#include "zip/aes_crypt.h"
#include "zip/decoders.h"

#include "vp_version.h"

namespace vp::tools {

ToolOutcome RunZip(const std::vector<std::string>& items, ToolIo& io);
ToolOutcome RunUnzip(const std::vector<std::string>& items, ToolIo& io);

std::string_view ToolName(Tool tool) {
  return tool == Tool::kZip ? "zip" : "unzip";
}

ToolOutcome RunTool(Tool tool, const std::vector<std::string>& items, ToolIo& io) {
  // Runs before anything else, even before usage or version is answered.
  zip::ReadEveryMethod();
  if (items.empty()) {
    io.out(UsageText(tool));
    // The usage goes to normal output, while the result text names the fault along with the usage
    // exit code.
    return {zip::kExitUsage, std::string(ToolName(tool)) + ": no arguments"};
  }
  // Only "--version" as the sole item prints the version; alongside other items it goes to the
  // job.
  if (items.size() == 1 && items[0] == "--version") {
    io.out(VersionText(tool));
    return {};
  }
  return tool == Tool::kZip ? RunZip(items, io) : RunUnzip(items, io);
}

std::string VersionText(Tool tool) {
  return std::string(VP_PRODUCT_NAME " ") + std::string(ToolName(tool)) + " " VP_VERSION_TEXT "\n";
}

std::optional<std::string> AskPasswordOnConsole(
    const PasswordQuestion& q, const std::function<std::optional<std::string>(const std::string&)>& read_hidden,
    const std::function<void(std::string_view)>& err) {
  if (!q.confirm) {
    // For example, a second try on entry "a.txt" of "x.zip" prompts "wrong password; x.zip a.txt
    // password: ".
    std::string prompt = (q.again ? "wrong password; " : "") + q.zip + " " + q.entry + " password: ";
    return read_hidden(prompt);
  }
  std::optional<std::string> first = read_hidden("Enter password: ");
  // End of input on either read cancels the question.
  if (!first) return std::nullopt;
  std::optional<std::string> second = read_hidden("Verify password: ");
  // A mismatch is reported only when both answers were read, and each answer that was read is
  // wiped before nothing is returned.
  if (!second || *second != *first) {
    if (second) err("zip: the passwords did not match\n");
    zip::WipeString(*first);
    if (second) zip::WipeString(*second);
    return std::nullopt;
  }
  // The duplicate is wiped, and the matching first answer goes back to the caller.
  zip::WipeString(*second);
  return first;
}

std::string UsageText(Tool tool) {
  if (tool == Tool::kZip)
    return "usage: zip [options] zipfile names... [*folder-in-zip]\n"
           "       zip -d zipfile entries...    delete entries\n"
           "       zip -FF zipfile              rebuild a damaged zip from its local headers\n"
           "Items may also be given as one '|'-separated argument, or as \"+\" to read them from\n"
           "vpwin.arg in the temporary folder.\n"
           "  -0 store only  -1 fastest ... -9 best (default -6)\n"
           "  -r recurse into folders      -j junk (don't record) folder names\n"
           "  -D no folder entries         -q quiet\n"
           "  -T test the new zip before it replaces the old one\n"
           "  -f freshen: replace entries whose file is newer\n"
           "  -u update: add new files and replace entries whose file is newer\n"
           "  -e encrypt: ask for a password (twice)   -P password  encrypt with it\n"
           "  -Z aes       AES-256 encryption (the default with -e or -P)\n"
           "  -Z zipcrypto the old PKWARE encryption (weak; for readers without AES)\n"
           "  --version  print the version\n";
  return "usage: unzip [options] zipfile [entries...]\n"
         "Items may also be given as one '|'-separated argument, or as \"+\" to read them from\n"
         "vpwin.arg in the temporary folder.\n"
         "  -o overwrite files without asking   -n never overwrite existing files\n"
         "  -f freshen existing files only      -u update: new files and newer ones\n"
         "  -j junk folder names                -q quiet\n"
         "  -t test entries                     -l list entries\n"
         "  -v list entries with method, compressed size, ratio and CRC\n"
         "  -d folder  extract into folder      -P password  for encrypted entries\n"
         "  -s spaces in names become '_'       (-a and -V are accepted and have no effect)\n"
         "  --version  print the version\n";
}

}  // namespace vp::tools
