#pragma once
// The clone wizard's decisions, without windows: the user's special folders from registry values,
// which clone files to make and what to record for them, the status lines, the user clone file
// of a chosen folder, and the two helpers offered during a sync of clone files (mail folder
// selection and address book naming).
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vp::clone {

// Keys under HKEY_CURRENT_USER that hold the special folders.
inline constexpr const char* kShellFoldersKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
inline constexpr const char* kIdentitiesKey = "Identities";
inline constexpr const char* kAddressBookKey = "Software\\Microsoft\\WAB\\WAB4\\Wab File Name";

// Reads a string value of a key under HKEY_CURRENT_USER ("" for the key's default value); nullopt
// when the key cannot be opened, "" when the value is missing or not text.
using RegistryRead = std::function<std::optional<std::string>(const std::string& key, const std::string& value)>;

// The folders read once from the registry; an entry is "" when its key or value is missing.
struct SpecialFolders {
  std::string desktop;
  std::string documents;
  std::string favorites;
  std::string app_data;
  std::string all_users;     // the documents folder's parent's parent, when longer than 3 characters
  std::string user_profile;  // the parent of the application data folder
  std::string identity;      // the mail identity in use
  std::string mail_store;    // the mail store of that identity, %UserProfile% replaced
  std::string address_book;  // the address book file
  std::string address_book_folder;
};
SpecialFolders ReadSpecialFolders(const RegistryRead& read);

// A path read from outside that may be recorded as a partner folder: a full path (drive letter
// and '\', or a "\\server\share" name) without control characters, no longer than 2047
// characters.  Anything else is treated as not set up.
bool UsablePartnerPath(std::string_view path);

// The four clone files of the special folders, in the order of their check boxes.
enum class Item { Favorites, MailFolders, AddressBook, MailUsers };
struct ItemInfo {
  Item item;
  const char* file;     // clone file in the zip folder
  unsigned bit;         // wizard check bit (box 81, 80, 79, 78)
  const char* word;     // the name in the status line ("favorites", ...)
  const char* place;    // what it is associated with
  const char* missing;  // said when this computer has no such folder
};
const std::vector<ItemInfo>& Items();
const ItemInfo& InfoOf(Item item);

// The partner folder of an item: "" when this computer has none.
std::string PartnerOf(Item item, const SpecialFolders& folders, const std::string& zip_folder);

// What the "clone checked items" button does for each ticked item.
struct PlanEntry {
  Item item;
  std::string file;     // full path of the clone file
  std::string partner;  // "" when the folder does not exist here: nothing is made or recorded
};
// `exists` tells whether a folder exists on this computer.
std::vector<PlanEntry> PlanClones(unsigned bits, const SpecialFolders& folders, const std::string& zip_folder,
                                  const std::function<bool(const std::string&)>& exists);
// True when any of the three mail items is ticked.
bool AnyMailItem(unsigned bits);

// "The favorites clone file has been created and associated with ..." (without " created and"
// when the file was there already).
std::string StatusLine(Item item, bool created);

// The user clone file of a folder chosen on the user-folders page: its last component + ".zip";
// nullopt for a drive root (3 characters or fewer) or a name that cannot be a file name.
std::optional<std::string> UserCloneName(std::string_view folder);

// Mail folder selection: which rows to select.  `rows` are the file list's rows, `selected` whether
// each is selected now.
struct MailSelection {
  std::vector<size_t> to_select;  // indexes of rows to select now
  int already = 0;                // rows that were selected before
};
MailSelection SelectMailFolders(const std::vector<std::string>& rows, const std::vector<bool>& selected);
std::string MailSelectionReport(int already, int added);

// Address book naming: the name expected for the user, and what to do with it.
std::string ExpectedAddressBook(std::string_view user);
enum class BookStep {
  SelectOffered,  // the expected name is offered in the sync dialog's right list: select it
  AlreadyListed,  // it is in the file list but not offered
  NotFound,       // ask whether to rename the first address book found
};
BookStep AddressBookStep(std::string_view expected, const std::vector<std::string>& offered,
                         const std::vector<std::string>& file_rows);
// The first of the first 20 rows that ends in ".wab" (rows that are no file are ""); nullopt when
// none.
std::optional<std::string> FirstAddressBook(const std::vector<std::string>& file_rows);
// The name with its extension changed to ".wa~" (the backup the address book program leaves).
std::string BackupName(std::string_view name);

}  // namespace vp::clone
