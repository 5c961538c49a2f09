/*
 * Tests the clone rules. A fake registry feeds ReadSpecialFolders, and its SpecialFolders result
 * then drives PlanClones. Other tests cover path checks, clone-file names, mail-folder selection
 * and the address-book steps. FakeRegistry hands out a reader that returns nullopt for a missing
 * key but an empty string for a missing value, which lets the tests tell a key that cannot be
 * opened from a value that is absent. FullRegistry builds the baseline that each test copies and
 * then changes, so no state is shared between tests.
 */
#include "sync/clone_rules.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace vp::clone {
namespace {

// A registry of keys and their values; a key that is not in the map cannot be opened.
struct FakeRegistry {
  // Key path to a map of value name to data; a key present with an empty inner map opens, but
  // every value in it reads as empty.
  std::map<std::string, std::map<std::string, std::string>> keys;
  // The lambda captures this, so the registry must outlive every call made through the returned
  // reader.
  RegistryRead Reader() const {
    return [this](const std::string& key, const std::string& value) -> std::optional<std::string> {
      auto k = keys.find(key);
      if (k == keys.end()) return std::nullopt;
      auto v = k->second.find(value);
      // A missing value inside an existing key gives an empty string, not nullopt, so only a
      // missing key reads as unopenable.
      return v == k->second.end() ? std::string() : v->second;
    };
  }
};

// The Outlook Express key for identity {ID-1}, the same identity that FullRegistry stores under
// "Last User ID"; the mail store is found only when the identity read leads to this exact key
// path.
const std::string kOeKey = "Identities\\{ID-1}\\Software\\Microsoft\\Outlook Express\\5.0";

FakeRegistry FullRegistry() {
  FakeRegistry r;
  r.keys[kShellFoldersKey] = {{"Desktop", "C:\\Users\\joe\\Desktop"},
                              {"Personal", "C:\\Users\\joe\\Documents"},
                              {"Favorites", "C:\\Users\\joe\\Favorites"},
                              {"AppData", "C:\\Users\\joe\\AppData"}};
  r.keys[kIdentitiesKey] = {{"Last User ID", "{ID-1}"}};
  // %UserProfile% appears twice in different case; both are expected to expand to the profile
  // derived from the app-data folder.
  r.keys[kOeKey] = {{"Store Root", "%UserProfile%\\Mail\\%USERPROFILE%"}};
  // The address book path sits in the key's default value, whose name is empty.
  r.keys[kAddressBookKey] = {{"", "C:\\Books\\joe.wab"}};
  return r;
}

TEST(CloneSpecialFolders, ReadFromTheRegistry) {
  FakeRegistry r = FullRegistry();
  SpecialFolders s = ReadSpecialFolders(r.Reader());
  EXPECT_EQ(s.desktop, "C:\\Users\\joe\\Desktop");
  EXPECT_EQ(s.documents, "C:\\Users\\joe\\Documents");
  EXPECT_EQ(s.favorites, "C:\\Users\\joe\\Favorites");
  EXPECT_EQ(s.app_data, "C:\\Users\\joe\\AppData");
  // all_users is two components above the documents folder: C:\Users\joe\Documents gives C:\Users.
  EXPECT_EQ(s.all_users, "C:\\Users");
  // user_profile is the parent of the app-data folder: C:\Users\joe\AppData gives C:\Users\joe.
  EXPECT_EQ(s.user_profile, "C:\\Users\\joe");
  EXPECT_EQ(s.identity, "{ID-1}");
  // Every occurrence is replaced, in any case.
  EXPECT_EQ(s.mail_store, "C:\\Users\\joe\\Mail\\C:\\Users\\joe");
  EXPECT_EQ(s.address_book, "C:\\Books\\joe.wab");
  // The folder is the address book path with its file name taken off.
  EXPECT_EQ(s.address_book_folder, "C:\\Books");
}

TEST(CloneSpecialFolders, FallbacksAndMissingKeys) {
  FakeRegistry r = FullRegistry();
  // "App Data" wins over "AppData"; an empty "App Data" does not.
  r.keys[kShellFoldersKey]["App Data"] = "D:\\Old\\joe\\Application Data";
  // The parent of the "App Data" value: D:\Old\joe\Application Data gives D:\Old\joe.
  EXPECT_EQ(ReadSpecialFolders(r.Reader()).user_profile, "D:\\Old\\joe");
  r.keys[kShellFoldersKey]["App Data"] = "";
  // An empty "App Data" counts as absent, so the profile comes from "AppData" again.
  EXPECT_EQ(ReadSpecialFolders(r.Reader()).user_profile, "C:\\Users\\joe");
  // The identity may come from "Last Username" only.
  r.keys[kIdentitiesKey] = {{"Last Username", "{ID-1}"}};
  // The mail store is the same as before, so an identity read through "Last Username" reaches the
  // same Outlook Express key.
  EXPECT_EQ(ReadSpecialFolders(r.Reader()).mail_store, "C:\\Users\\joe\\Mail\\C:\\Users\\joe");
  // A short documents path leaves the all-users folder empty.
  r.keys[kShellFoldersKey]["Personal"] = "C:\\Docs";
  // C:\Docs has only one component below the drive, so there is no second parent to take.
  EXPECT_EQ(ReadSpecialFolders(r.Reader()).all_users, "");

  // No keys at all: every read returns nullopt, and each field stays empty instead of failing.
  FakeRegistry none;
  SpecialFolders s = ReadSpecialFolders(none.Reader());
  EXPECT_EQ(s.desktop, "");
  EXPECT_EQ(s.favorites, "");
  EXPECT_EQ(s.mail_store, "");
  EXPECT_EQ(s.address_book_folder, "");
}

TEST(CloneSpecialFolders, IdentityCannotLeaveItsKey) {
  FakeRegistry r = FullRegistry();
  // An identity that climbs out of Identities with ".." is refused, even though the key it would
  // name exists with a Store Root.
  r.keys[kIdentitiesKey] = {{"Last User ID", "..\\..\\Software"}};
  r.keys["Identities\\..\\..\\Software\\Software\\Microsoft\\Outlook Express\\5.0"] = {{"Store Root", "C:\\x"}};
  SpecialFolders s = ReadSpecialFolders(r.Reader());
  // The refused identity leaves both the identity and the mail store empty.
  EXPECT_EQ(s.identity, "");
  EXPECT_EQ(s.mail_store, "");
}

TEST(ClonePartnerPath, OnlyPlainFullPaths) {
  struct Case {
    const char* path;
    bool usable;
  } cases[] = {
      {"C:\\Users\\joe\\Favorites", true},
      {"\\\\server\\share\\mail", true},
      {"", false},
      {"Favorites", false},
      {"C:Favorites", false},
      {"\\Favorites", false},
      {"\\\\?\\C:\\x", false},
      {"C:\\a\r\n[work_from_zip]\r\nx=C:\\b", false},
      {"C:\\a\tb", false},
  };
  // Streaming c.path labels any failing case with its path.
  for (const Case& c : cases) EXPECT_EQ(UsablePartnerPath(c.path), c.usable) << c.path;
  EXPECT_TRUE(UsablePartnerPath("C:\\a=b"));  // '=' in a value stays in the value
  // A 2103-character path is refused for its length alone.
  EXPECT_FALSE(UsablePartnerPath("C:\\" + std::string(2100, 'a')));
}

// PlanClones takes a bit mask of ticked items: 1 is the favorites and 4 the address book, and the
// four bits together give the four files in the order checked below.
TEST(ClonePlan, TickedItemsWithTheirPartners) {
  SpecialFolders f = ReadSpecialFolders(FullRegistry().Reader());
  std::set<std::string> existing = {"C:\\Users\\joe\\Favorites", "E:\\clones"};
  // exists answers from the set, so only the favorites folder and the clones folder count as
  // present.
  auto exists = [&](const std::string& p) { return existing.count(p) > 0; };

  // Each entry's file is the clones folder joined with a fixed clone_*.zip name; its partner is
  // the real folder, and it is recorded only when exists reports that folder.
  std::vector<PlanEntry> plan = PlanClones(1 | 2 | 4 | 8, f, "E:\\clones", exists);
  ASSERT_EQ(plan.size(), 4u);
  EXPECT_EQ(plan[0].file, "E:\\clones\\clone_favorites.zip");
  EXPECT_EQ(plan[0].partner, "C:\\Users\\joe\\Favorites");
  // The mail store and the address book folder do not exist here: nothing to record.
  EXPECT_EQ(plan[1].file, "E:\\clones\\clone_mailfolders.zip");
  EXPECT_EQ(plan[1].partner, "");
  EXPECT_EQ(plan[2].file, "E:\\clones\\clone_addressbook.zip");
  EXPECT_EQ(plan[2].partner, "");
  EXPECT_EQ(plan[3].file, "E:\\clones\\clone_mailusers.zip");
  // The mail-users partner is the clones folder itself, which the set holds.
  EXPECT_EQ(plan[3].partner, "E:\\clones");

  plan = PlanClones(4, f, "E:\\clones", [](const std::string&) { return true; });
  ASSERT_EQ(plan.size(), 1u);
  EXPECT_EQ(plan[0].item, Item::AddressBook);
  // With every path existing, the address book's partner is its folder, not the .wab file.
  EXPECT_EQ(plan[0].partner, "C:\\Books");
  // No ticked bits gives no entries.
  EXPECT_TRUE(PlanClones(0, f, "E:\\clones", exists).empty());

  // A registry value holding a line break is never recorded.
  f.favorites = "C:\\Fav\r\n[zip_from_work]";
  // Even with exists returning true for everything, the partner is dropped because the value holds
  // a line break.
  plan = PlanClones(1, f, "E:\\clones", [](const std::string&) { return true; });
  ASSERT_EQ(plan.size(), 1u);
  EXPECT_EQ(plan[0].partner, "");
}

TEST(ClonePlan, MailItemsAndStatusLines) {
  // Bit 1 alone names no mail item; bit 2 does, and so does a mask that contains 8.
  EXPECT_FALSE(AnyMailItem(1));
  EXPECT_TRUE(AnyMailItem(2));
  EXPECT_TRUE(AnyMailItem(1 | 8));
  // The text depends on the item and on whether the file was newly made, which adds "created and".
  EXPECT_EQ(StatusLine(Item::Favorites, true),
            "The favorites clone file has been created and associated with the Windows Favorites folder.");
  EXPECT_EQ(StatusLine(Item::Favorites, false),
            "The favorites clone file has been associated with the Windows Favorites folder.");
  EXPECT_EQ(StatusLine(Item::MailFolders, true),
            "The mailfolders clone file has been created and associated with the Outlook Express folders.");
  EXPECT_EQ(StatusLine(Item::AddressBook, false),
            "The addressbook clone file has been associated with the Windows Address Book folder.");
  EXPECT_EQ(StatusLine(Item::MailUsers, true),
            "The mailusers clone file has been created and associated with the current zip folder.");
}

TEST(CloneUserFile, NameOfTheChosenFolder) {
  // The name is the last path component plus .zip, and a trailing backslash is ignored.
  EXPECT_EQ(UserCloneName("D:\\Data"), "Data.zip");
  EXPECT_EQ(UserCloneName("D:\\Work\\My Data\\"), "My Data.zip");
  EXPECT_EQ(UserCloneName("\\\\server\\share\\Projects"), "Projects.zip");
  // A drive root, a bare drive, an empty string and a path ending in ".." give no name.
  EXPECT_EQ(UserCloneName("D:\\"), std::nullopt);
  EXPECT_EQ(UserCloneName("D:"), std::nullopt);
  EXPECT_EQ(UserCloneName(""), std::nullopt);
  EXPECT_EQ(UserCloneName("D:\\a\\.."), std::nullopt);
}

TEST(CloneMailSelection, DbxFilesButTheKeptOnes) {
  std::vector<std::string> rows = {"<..>",         "Inbox.dbx", "Folders.dbx", "Outbox.dbx",     "deleted items.DBX",
                                   "Work.dbx",     ".dbx",      "notes.txt",   "Sent Items.dbx", "Offline.dbx",
                                   "Pop3uidl.dbx", "Family.Dbx"};
  std::vector<bool> selected(rows.size(), false);
  selected[5] = true;  // Work.dbx
  // already counts the selected .dbx rows (Work.dbx). to_select holds the indexes of unselected
  // rows to add: Inbox (1) and Family.Dbx (11), so the extension matches in any case. Folders,
  // Outbox, deleted items, Sent Items, Offline, Pop3uidl, a bare ".dbx", the parent row and
  // non-.dbx files are left out.
  MailSelection m = SelectMailFolders(rows, selected);
  EXPECT_EQ(m.already, 1);
  EXPECT_EQ(m.to_select, (std::vector<size_t>{1, 11}));

  // Inbox, Folders and Outbox: only Inbox.
  m = SelectMailFolders({"Inbox.dbx", "Folders.dbx", "Outbox.dbx"}, {false, false, false});
  EXPECT_EQ(m.to_select, (std::vector<size_t>{0}));
  EXPECT_EQ(m.already, 0);

  // Both counts are filled into fixed text, and the trailing spaces are part of it.
  EXPECT_EQ(MailSelectionReport(1, 2),
            "1 mail folders already in sync list.\n2 new recommended items have selected.\n\nDeleted items, "
            "Offline, Sent Items & Outbox were not selected.\n\nIf you wish to transfer ALL folders, click "
            "'select all' and then DE-select Pop3uidl.dbx.    ");
}

TEST(CloneAddressBook, Steps) {
  // The expected book is the name plus .wab.
  EXPECT_EQ(ExpectedAddressBook("joe"), "joe.wab");
  // The second list is checked first: a match there, in any case, gives SelectOffered even though
  // the third list also holds the book.
  EXPECT_EQ(AddressBookStep("joe.wab", {"a.txt", "JOE.wab"}, {"joe.wab"}), BookStep::SelectOffered);
  // Found only in the third list, ignoring case, the book is AlreadyListed.
  EXPECT_EQ(AddressBookStep("joe.wab", {"a.txt"}, {"<..>", "Joe.WAB"}), BookStep::AlreadyListed);
  // A .wab file under another name is no match.
  EXPECT_EQ(AddressBookStep("joe.wab", {}, {"Main Identity.wab"}), BookStep::NotFound);
}

TEST(CloneAddressBook, FirstBookAndBackupName) {
  // Rows that are no file come as "".
  EXPECT_EQ(FirstAddressBook({"", "", "notes.txt", "Main Identity.wab", "b.wab"}), "Main Identity.wab");
  EXPECT_EQ(FirstAddressBook({"", "notes.txt"}), std::nullopt);
  // Only the first 20 rows are looked at.
  std::vector<std::string> rows(20, "x.txt");
  rows.push_back("late.wab");
  // late.wab sits at index 20, past the rows that are scanned.
  EXPECT_EQ(FirstAddressBook(rows), std::nullopt);
  rows[19] = "last.wab";
  // The same name at index 19, the last row scanned, is found.
  EXPECT_EQ(FirstAddressBook(rows), "last.wab");

  // A name ending in .wab gets '~' in place of its final 'b'; a name without it gets ".wa~" added.
  EXPECT_EQ(BackupName("Main Identity.wab"), "Main Identity.wa~");
  EXPECT_EQ(BackupName("book"), "book.wa~");
}

}  // namespace
}  // namespace vp::clone
