#pragma once
// The two record files the program holds open as string databases for its whole run:
// vpwbase.ini (sync base records) and vpwdirs.ini (recorded folder pairs).
#include "store/string_database.h"

namespace vp {

StringDatabase& SyncBase();     // vpwbase.ini
StringDatabase& FolderPairs();  // vpwdirs.ini

// Switches on lower-case section names and initialises both databases from their record-file paths.
void InitRecordFiles();
// Lower-cases every section name of vpwbase.ini and saves it (files from before version 4.95).
void UpgradeSyncBaseSectionNames();

}  // namespace vp
