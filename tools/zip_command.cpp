/*
 * Runs the zip command. Parse turns the option items into update settings: the first plain item is
 * the archive, and a trailing "*folder" may name a folder inside it. RunZip then repairs the
 * archive, deletes entries from it, or adds and updates entries. Before an update it gathers
 * descriptions and, for -e, asks the host for a password. Output, warnings, progress and
 * cancellation go through ToolIo, and the password is wiped after the update.
 */
#include <filesystem>

#include "tools/options.h"
#include "tools/tool_run.h"
#include "zip/repair.h"
#include "zip/source_files.h"
#include "zip/u8path.h"
#include "zip/update_job.h"
#include "zip/wildcard.h"

namespace vp::tools {
namespace {

struct ZipCommand {
  zip::UpdateOptions update;
  bool quiet = false;
  bool delete_mode = false;
  bool repair = false;
  bool ask_password = false;  // -e
};

// "*folder" as the last name puts the entries under that folder inside the zip, unless it is a
// wildcard that matches files.  A folder of the same name beside the files ("*docs" with a folder
// docs in the current folder) leaves it a marker: zipping into a zip's docs folder from a folder
// that holds its own docs is common.
bool IsFolderMarker(const std::string& item) {
  // Only the leading "*" may be a wildcard. The item is still probed as a pattern: "*docs" that
  // matches some file is taken as names, while "*docs" that matches only folders, or nothing at
  // all, is a marker.
  if (item.size() < 2 || item[0] != '*' || zip::HasWildcards(item.substr(1))) return false;
  std::vector<zip::SourceFile> probe;
  zip::SourceOptions so;
  if (!zip::CollectSources(item, so, probe)) return true;
  for (const zip::SourceFile& s : probe)
    if (!s.is_folder) return false;
  return true;
}

bool Parse(const std::vector<std::string>& items, ZipCommand& c, std::string& err) {
  std::vector<std::string> rest;
  const std::vector<std::string> expanded = ExpandOptionItems(items);
  for (size_t i = 0; i < expanded.size(); ++i) {
    const std::string& opt_item = expanded[i];
    if (opt_item.size() < 2 || opt_item[0] != '-') {
      rest.push_back(opt_item);
      continue;
    }
    std::string_view o = std::string_view(opt_item).substr(1);
    // -F and -FF are matched as whole items, so their letters never reach the letter loop.
    if (o == "FF" || o == "F") {
      c.repair = true;
      continue;
    }
    // o has its dash removed, so "--help" arrives here as "-help".
    if (o == "h" || o == "-help") {
      err = "help";
      return false;
    }
    for (size_t k = 0; k < o.size(); ++k) {
      const char ch = o[k];
      // After -P or -Z, break ends the letter scan, so "-rPpw" sets recursion and takes "pw" as
      // the password.
      if (ch == 'P' || ch == 'Z') {
        // -P password / -Z method: the value follows, joined or as the next item.
        std::string value(o.substr(k + 1));
        if (value.empty()) {
          if (i + 1 >= expanded.size()) {
            err = std::string("option -") + ch + " needs a value";
            return false;
          }
          value = expanded[++i];
        }
        if (ch == 'P') {
          if (value.empty()) {
            err = "the password given with -P is empty";
            return false;
          }
          c.update.password = value;
        } else if (value == "aes" || value == "aes256") {
          c.update.encryption = zip::Encryption::kAes256;
        } else if (value == "zipcrypto") {
          c.update.encryption = zip::Encryption::kZipCrypto;
        } else {
          err = "unknown encryption -Z " + value + " (aes or zipcrypto)";
          return false;
        }
        break;
      }
      // A digit sets the level, and the last digit wins: "-r19" recurses at level 9.
      if (ch >= '0' && ch <= '9') {
        c.update.level = ch - '0';
        continue;
      }
      switch (ch) {
        case 'r':
          c.update.recurse = true;
          break;
        case 'j':
          c.update.junk_paths = true;
          break;
        case 'D':
          c.update.no_folder_entries = true;
          break;
        case 'q':
          c.quiet = true;
          break;
        case 'T':
          c.update.test_after = true;
          break;
        case 'f':
          c.update.freshen = true;
          break;
        case 'u':
          c.update.update = true;
          break;
        case 'd':
          c.delete_mode = true;
          break;
        case 'e':
          c.ask_password = true;
          break;
        default:
          // Only up to the bad letter: the rest may be a password given with -P.
          err = "unknown option -" + std::string(1, ch) + " (in " + opt_item.substr(0, k + 2) + ")";
          return false;
      }
    }
  }
  if (rest.empty()) {
    err = "no zip file given";
    return false;
  }
  c.update.zip_path = rest[0];
  rest.erase(rest.begin());
  // At least two names must remain, so "zip a.zip *docs" still treats *docs as a file name.
  if (rest.size() >= 2 && IsFolderMarker(rest.back())) {
    c.update.folder_in_zip = rest.back().substr(1);
    rest.pop_back();
  }
  c.update.names = std::move(rest);
  // When both are given, -u wins over -f.
  if (c.update.freshen && c.update.update) c.update.freshen = false;
  return true;
}

}  // namespace

ToolOutcome RunZip(const std::vector<std::string>& items, ToolIo& io) {
  ZipCommand c;
  std::string err;
  if (!Parse(items, c, err)) {
    if (err == "help") {
      io.out(UsageText(Tool::kZip));
      return {};
    }
    std::string msg = "zip: " + err + " (zip -h lists the options)";
    io.err(msg + "\n");
    return {zip::kExitUsage, msg};
  }
  zip::JobEvents ev;
  if (!c.quiet) ev.info = [&](const std::string& s) { io.out(s + "\n"); };
  std::string warnings;
  ev.warning = [&](const std::string& s) {
    io.err("zip warning: " + s + "\n");
    if (warnings.size() < 1000) warnings += (warnings.empty() ? "" : "; ") + s;
  };
  ev.progress = io.progress;
  ev.cancel = io.cancel;
  zip::JobResult r;
  if (c.repair) {
    r = zip::RepairArchive(c.update.zip_path, ev);
  } else if (c.delete_mode) {
    r = zip::DeleteEntries(c.update.zip_path, c.update.names, ev);
  } else {
    zip::Descriptions desc;
    if (io.descriptions) desc = io.descriptions();
    // desc is local, and its address is passed only while UpdateArchive runs.
    if (!desc.empty()) c.update.descriptions = &desc;
    if (c.ask_password && !c.update.password) {
      std::optional<std::string> pw;
      if (io.ask_password) pw = io.ask_password({Tool::kZip, c.update.zip_path, "", false, true});
      // A missing callback, a cancelled question or an empty answer stops the run before the
      // archive is touched.
      if (!pw || pw->empty()) {
        std::string msg =
            io.ask_password ? "no password entered; nothing was zipped" : "-e cannot ask for a password here (use -P)";
        io.err("zip error: " + msg + "\n");
        return {zip::kExitBadPassword, "zip: " + msg};
      }
      c.update.password = std::move(pw);
    }
    r = zip::UpdateArchive(c.update, ev);
    if (c.update.password) zip::WipeString(*c.update.password);
  }
  ToolOutcome out;
  out.code = r.code;
  if (r.code != zip::kExitOk) {
    std::string text = r.message.empty() ? warnings : (warnings.empty() ? r.message : r.message + "; " + warnings);
    // A run that only warned, with no message of its own, reports the gathered warnings.
    if (r.code == zip::kExitWarning && r.message.empty()) text = "completed with warnings: " + warnings;
    io.err("zip error: " + (r.message.empty() ? text : r.message) + "\n");
    out.result_text = "zip: " + text;
  } else if (!r.message.empty() && !c.quiet) {
    io.out(r.message + "\n");
  }
  return out;
}

}  // namespace vp::tools
