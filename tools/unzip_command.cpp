/*
 * Runs the unzip command. Parse turns the option items into extraction settings and flags, taking
 * the first plain item as the zip path and the remaining plain items as patterns. RunUnzip then
 * lists, tests or extracts, sending output, warnings, progress, cancellation and password
 * questions through the ToolIo callbacks. Warnings are also gathered into the result text, and a
 * password held in the options is wiped when the run ends.
 */
#include "tools/options.h"
#include "tools/tool_run.h"
#include "zip/extract_job.h"
#include "zip/update_job.h"

namespace vp::tools {
namespace {

struct UnzipCommand {
  zip::ExtractOptions x;
  bool quiet = false;
  bool test = false;
  bool list = false;
  bool verbose = false;
};

bool Parse(const std::vector<std::string>& in, UnzipCommand& c, std::string& err) {
  std::vector<std::string> items = ExpandOptionItems(in);
  std::vector<std::string> rest;
  for (size_t i = 0; i < items.size(); ++i) {
    const std::string& it = items[i];
    // A lone "-" or any item without a leading dash is a name, not an option.
    if (it.size() < 2 || it[0] != '-') {
      rest.push_back(it);
      continue;
    }
    if (it == "-h" || it == "--help") {
      err = "help";
      return false;
    }
    // Letters combine, as in "-oq". A later letter overrides an earlier one: "-on" ends with
    // kNever.
    for (size_t k = 1; k < it.size(); ++k) {
      char ch = it[k];
      switch (ch) {
        case 'o':
          c.x.overwrite = zip::OverwriteMode::kAlways;
          break;
        case 'n':
          c.x.overwrite = zip::OverwriteMode::kNever;
          break;
        case 'f':
          c.x.freshen = true;
          break;
        case 'u':
          c.x.update = true;
          break;
        case 'j':
          c.x.junk_paths = true;
          break;
        case 'q':
          c.quiet = true;
          break;
        case 't':
          c.test = true;
          break;
        case 'l':
          c.list = true;
          break;
        case 'v':
          // -v lists with details, so it also turns on listing.
          c.list = c.verbose = true;
          break;
        case 's':
          c.x.spaces_to_underscores = true;
          break;
        case 'a':  // text conversion: entries are written as stored
        case 'V':  // version suffixes are never added
          break;
        case 'd':
        case 'P': {
          // The value is either the rest of the item ("-dout") or the next item ("-d out"). k =
          // it.size() then ends the letter scan, so "-qPsecret" sets quiet and takes "secret" as
          // the password.
          std::string value = it.substr(k + 1);
          if (value.empty()) {
            if (i + 1 >= items.size()) {
              err = std::string("option -") + ch + " needs a value";
              return false;
            }
            value = items[++i];
          }
          if (ch == 'd')
            c.x.dest_dir = value;
          else
            c.x.password = value;
          k = it.size();
          break;
        }
        default:
          // Only up to the bad letter: the rest may be a password given with -P.
          err = "unknown option -" + std::string(1, ch) + " (in " + it.substr(0, k + 1) + ")";
          return false;
      }
    }
  }
  if (rest.empty()) {
    err = "no zip file given";
    return false;
  }
  // The first name is the archive, and the rest are patterns, possibly none.
  c.x.zip_path = rest[0];
  c.x.patterns.assign(rest.begin() + 1, rest.end());
  return true;
}

}  // namespace

ToolOutcome RunUnzip(const std::vector<std::string>& items, ToolIo& io) {
  UnzipCommand c;
  std::string err;
  if (!Parse(items, c, err)) {
    // "help" is a marker set by Parse, not an error.
    if (err == "help") {
      io.out(UsageText(Tool::kUnzip));
      return {};
    }
    std::string msg = "unzip: " + err + " (unzip -h lists the options)";
    io.err(msg + "\n");
    return {zip::kExitUsage, msg};
  }
  ToolOutcome out;
  if (c.list) {
    std::string text;
    zip::JobResult r = zip::ListArchive(c.x.zip_path, c.x.patterns, text, c.verbose);
    // The listing is printed even when some patterns matched nothing.
    if (r.code == zip::kExitOk || r.code == zip::kExitNoMatch) io.out(text);
    if (r.code != zip::kExitOk) {
      std::string msg = r.message.empty() ? "some names were not matched" : r.message;
      io.err("unzip: " + msg + "\n");
      out = {r.code, "unzip: " + msg};
    }
    return out;
  }
  zip::JobEvents ev;
  if (!c.quiet) ev.info = [&](const std::string& s) { io.out(s + "\n"); };
  std::string warnings;
  ev.warning = [&](const std::string& s) {
    io.err("unzip: " + s + "\n");
    // Warnings are joined with "; ". New ones stop being added once the text reaches 1000
    // characters, although the last one added can push it past that.
    if (warnings.size() < 1000) warnings += (warnings.empty() ? "" : "; ") + s;
  };
  ev.progress = io.progress;
  ev.cancel = io.cancel;
  if (!c.quiet) io.out("Archive:  " + c.x.zip_path + "\n");
  zip::JobResult r;
  if (c.test) {
    r = zip::TestArchive(c.x.zip_path, ev, c.x.password ? &*c.x.password : nullptr, c.x.patterns);
    if (r.code == zip::kExitOk && !c.quiet) io.out(r.message + "\n");
  } else {
    c.x.ask = io.ask;
    // The callback is set only when the host can ask and no -P was given. It captures c by
    // reference, so it is valid only during ExtractArchive.
    if (io.ask_password && !c.x.password)
      c.x.ask_password = [&](const std::string& entry, bool again) {
        return io.ask_password({Tool::kUnzip, c.x.zip_path, entry, again, false});
      };
    r = zip::ExtractArchive(c.x, ev);
  }
  out.code = r.code;
  if (r.code != zip::kExitOk) {
    std::string text = r.message;
    // The result text is the job's message, followed by ": " and the gathered warnings.
    if (!warnings.empty()) text = text.empty() ? warnings : text + ": " + warnings;
    if (!r.message.empty()) io.err("unzip: " + r.message + "\n");
    out.result_text = "unzip: " + text;
  }
  if (c.x.password) zip::WipeString(*c.x.password);
  return out;
}

}  // namespace vp::tools
