/*
 * Keeps each record database as a function-local static, built on first use and shared for the
 * whole run; InitRecordFiles gives both their file paths.
 */
#include "store/profile_folder.h"
#include "store/record_files.h"

namespace vp {

StringDatabase& SyncBase() {
  static StringDatabase db;
  return db;
}

StringDatabase& FolderPairs() {
  static StringDatabase db;
  return db;
}

void InitRecordFiles() {
  SetSectionNameLowerCase(true);
  SyncBase().Init(RecordFilePath("vpwbase.ini"));
  FolderPairs().Init(RecordFilePath("vpwdirs.ini"));
}

void UpgradeSyncBaseSectionNames() {
  SyncBase().LowerCaseSectionNames();
}

}  // namespace vp
