/*
 * Works out which clone archives to build and which local folders they pair with, from registry
 * values read through a caller-supplied RegistryRead callback. ReadSpecialFolders derives the
 * shell folders, the user profile, the mail store and the address-book location. PlanClones then
 * walks the fixed item table, keeps the items whose bit is set in the caller's mask, and pairs
 * each zip path with a partner folder. A partner is kept only when UsablePartnerPath accepts it
 * and the exists callback confirms it. The remaining functions build status and report text and
 * choose mail-folder and address-book rows from the lists they are given.
 */
#include "sync/clone_rules.h"

#include "core/text.h"

namespace vp::clone {
namespace {

// A missing value reads as an empty string, so callers cannot tell a missing value from an empty
// one.
std::string Value(const RegistryRead& read, const std::string& key, const std::string& name) {
  std::optional<std::string> v = read(key, name);
  return v ? *v : std::string();
}

// The folder above `path` ("" when there is none).
std::string Parent(const std::string& path) {
  // "C:\a\b" gives "C:\a", "C:\a" gives "C:", and a path with no backslash gives "".
  size_t cut = path.find_last_of('\\');
  return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

// At least three characters are kept so "C:\" keeps its backslash; "C:\a\\" becomes "C:\a".
std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 3 && path.back() == '\\') path.pop_back();
  return path;
}

// Every "%UserProfile%" (in any case, as the system reads variable names) becomes `profile`.
std::string ReplaceUserProfile(const std::string& text, const std::string& profile) {
  static constexpr std::string_view kVar = "%UserProfile%";
  std::string out;
  size_t i = 0;
  // The match ignores case; for example, "%USERPROFILE%\Mail" with profile "C:\P" becomes
  // "C:\P\Mail".
  while (i < text.size()) {
    if (text.size() - i >= kVar.size() && EqualsNoCase(std::string_view(text).substr(i, kVar.size()), kVar)) {
      out += profile;
      i += kVar.size();
    } else {
      out += text[i++];
    }
  }
  return out;
}

}  // namespace

SpecialFolders ReadSpecialFolders(const RegistryRead& read) {
  SpecialFolders s;
  // When Desktop is absent, all the shell-folder fields stay empty and the values derived from
  // them come out empty.
  if (read(kShellFoldersKey, "Desktop")) {
    s.desktop = Value(read, kShellFoldersKey, "Desktop");
    s.documents = Value(read, kShellFoldersKey, "Personal");
    s.favorites = Value(read, kShellFoldersKey, "Favorites");
    s.app_data = Value(read, kShellFoldersKey, "App Data");
    if (s.app_data.empty()) s.app_data = Value(read, kShellFoldersKey, "AppData");
  }
  // This goes two levels above documents. "C:\x\y" yields "C:", which is rejected by the length
  // test, so all_users is not set to a bare drive.
  std::string up = Parent(Parent(s.documents));
  if (up.size() > 3) s.all_users = up;
  // For example, "C:\P\Application Data\" loses its trailing slash and gives "C:\P".
  s.user_profile = Parent(WithoutTrailingSlash(s.app_data));

  s.identity = Value(read, kIdentitiesKey, "Last User ID");
  if (s.identity.empty()) s.identity = Value(read, kIdentitiesKey, "Last Username");
  // An identity that could step out of the Identities key is no identity.
  if (s.identity.find('\\') != std::string::npos || s.identity.find('/') != std::string::npos) s.identity.clear();
  if (!s.identity.empty()) {
    std::string key = std::string(kIdentitiesKey) + "\\" + s.identity + "\\Software\\Microsoft\\Outlook Express\\5.0";
    // Store Root may contain %UserProfile%, which is replaced by the profile folder derived above.
    s.mail_store = ReplaceUserProfile(Value(read, key, "Store Root"), s.user_profile);
  }
  // The value is read with an empty value name.
  s.address_book = Value(read, kAddressBookKey, "");
  if (!s.address_book.empty()) s.address_book_folder = FolderOf(s.address_book);
  return s;
}

bool UsablePartnerPath(std::string_view path) {
  if (path.empty() || path.size() > kMaxText) return false;
  // Any control character, including DEL, makes the path unusable.
  for (unsigned char c : path)
    if (c < 0x20 || c == 0x7f) return false;
  // OR-ing with 0x20 folds an upper-case letter to lower case, so both "D:\x" and "d:\x" pass.
  const bool drive =
      path.size() >= 3 && ((path[0] | 0x20) >= 'a' && (path[0] | 0x20) <= 'z') && path[1] == ':' && path[2] == '\\';
  // A UNC path needs a server character after the two backslashes, so a third backslash and the
  // "\\?\" and "\\.\" prefixes are refused.
  const bool unc =
      path.size() > 2 && path[0] == '\\' && path[1] == '\\' && path[2] != '\\' && path[2] != '?' && path[2] != '.';
  return drive || unc;
}

const std::vector<ItemInfo>& Items() {
  // InfoOf indexes this table by the enum's numeric value, so the entries must stay in the enum's
  // order; each bit is the item's flag in the caller's mask.
  static const std::vector<ItemInfo> items = {
      {Item::Favorites, "clone_favorites.zip", 1, "favorites", "the Windows Favorites folder",
       "This computer has no Favorites folder, so no favorites clone file was made."},
      {Item::MailFolders, "clone_mailfolders.zip", 2, "mailfolders", "the Outlook Express folders",
       "This computer has no Outlook Express mail folders, so no mailfolders clone file was made."},
      {Item::AddressBook, "clone_addressbook.zip", 4, "addressbook", "the Windows Address Book folder",
       "This computer has no Windows Address Book, so no addressbook clone file was made."},
      {Item::MailUsers, "clone_mailusers.zip", 8, "mailusers", "the current zip folder",
       "The zip folder does not exist, so no mailusers clone file was made."},
  };
  return items;
}

const ItemInfo& InfoOf(Item item) {
  return Items()[static_cast<size_t>(item)];
}

std::string PartnerOf(Item item, const SpecialFolders& f, const std::string& zip_folder) {
  switch (item) {
    case Item::Favorites:
      return f.favorites;
    case Item::MailFolders:
      return f.mail_store;
    case Item::AddressBook:
      return f.address_book_folder;
    case Item::MailUsers:
      return zip_folder;
  }
  // This is reached only by a value outside the listed enumerators.
  return {};
}

std::vector<PlanEntry> PlanClones(unsigned bits, const SpecialFolders& folders, const std::string& zip_folder,
                                  const std::function<bool(const std::string&)>& exists) {
  std::vector<PlanEntry> plan;
  for (const ItemInfo& info : Items()) {
    // For example, bits 5 selects Favorites (1) and AddressBook (4).
    if (!(bits & info.bit)) continue;
    std::string partner = PartnerOf(info.item, folders, zip_folder);
    // An unusable partner is cleared rather than dropped, so the zip entry is still planned, just
    // with an empty partner.
    if (!UsablePartnerPath(partner) || !exists(partner)) partner.clear();
    plan.push_back({info.item, JoinPath(zip_folder, info.file), partner});
  }
  return plan;
}

bool AnyMailItem(unsigned bits) {
  // The mask covers the MailFolders, AddressBook and MailUsers bits.
  return (bits & (2u | 4u | 8u)) != 0;
}

std::string StatusLine(Item item, bool created) {
  const ItemInfo& info = InfoOf(item);
  // For example, Favorites with created true gives "The favorites clone file has been created and
  // associated with the Windows Favorites folder."
  return std::string("The ") + info.word + " clone file has been" + (created ? " created and" : "") +
         " associated with " + info.place + ".";
}

std::optional<std::string> UserCloneName(std::string_view folder) {
  std::string f = WithoutTrailingSlash(std::string(folder));
  // A bare drive such as "C:\" has no folder name to use.
  if (f.size() <= 3) return std::nullopt;
  std::string name = NameOf(f);
  if (name.empty() || name == "." || name == ".." || name.find(':') != std::string::npos) return std::nullopt;
  for (unsigned char c : name)
    if (IsUnsafeNameChar(c)) return std::nullopt;
  // For example, "D:\Mail\Store\" gives "Store.zip".
  return name + ".zip";
}

MailSelection SelectMailFolders(const std::vector<std::string>& rows, const std::vector<bool>& selected) {
  // Rows matching these names, in any case, are neither counted nor selected.
  static constexpr std::string_view kKept[] = {"Folders.dbx", "Deleted Items.dbx", "Sent Items.dbx",
                                               "Offline.dbx", "Pop3uidl.dbx",      "Outbox.dbx"};
  MailSelection m;
  for (size_t i = 0; i < rows.size(); ++i) {
    const std::string& row = rows[i];
    // The row must be longer than ".dbx" itself.
    if (row.size() <= 4 || !EndsWithNoCase(row, ".dbx")) continue;
    bool kept = false;
    for (std::string_view k : kKept) kept = kept || EqualsNoCase(row, k);
    if (kept) continue;
    // Rows beyond the end of selected count as unselected.
    if (i < selected.size() && selected[i])
      ++m.already;
    else
      m.to_select.push_back(i);
  }
  return m;
}

std::string MailSelectionReport(int already, int added) {
  return std::to_string(already) + " mail folders already in sync list.\n" + std::to_string(added) +
         " new recommended items have selected.\n\nDeleted items, Offline, Sent Items & Outbox were not "
         "selected.\n\nIf you wish to transfer ALL folders, click 'select all' and then DE-select Pop3uidl.dbx.    ";
}

std::string ExpectedAddressBook(std::string_view user) {
  return std::string(user) + ".wab";
}

BookStep AddressBookStep(std::string_view expected, const std::vector<std::string>& offered,
                         const std::vector<std::string>& file_rows) {
  // A case-insensitive match among the offered names takes precedence over one among the listed
  // file rows.
  for (const std::string& o : offered)
    if (EqualsNoCase(o, expected)) return BookStep::SelectOffered;
  for (const std::string& r : file_rows)
    if (EqualsNoCase(r, expected)) return BookStep::AlreadyListed;
  return BookStep::NotFound;
}

std::optional<std::string> FirstAddressBook(const std::vector<std::string>& file_rows) {
  // Only the first 20 rows are examined.
  for (size_t i = 0; i < file_rows.size() && i < 20; ++i) {
    const std::string& r = file_rows[i];
    if (EndsWithNoCase(r, ".wab")) return r;
  }
  return std::nullopt;
}

std::string BackupName(std::string_view name) {
  // Only the last extension is replaced: "a.b.wab" gives "a.b.wa~", and a name with no dot just
  // gets ".wa~" appended.
  size_t dot = name.find_last_of('.');
  std::string base(dot == std::string_view::npos ? name : name.substr(0, dot));
  return base + ".wa~";
}

}  // namespace vp::clone
