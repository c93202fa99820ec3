#pragma once

#include <string>

// The storage folder's place under the user's data folder.
inline constexpr const char* kStorageSubfolder = "kelvad/tarvex";

// The logs in the storage folder: this run's, the run's before (each start moves the last log there) and the
// engine's, which each start of the engine empties.
inline constexpr const char* kLogFileName = "log.txt";
inline constexpr const char* kOldLogFileName = "log_old.txt";
inline constexpr const char* kEngineLogFileName = "hgelog.txt";

// The first writable of the user's data folder with the subfolder and the data folder; shows a
// message and returns an empty text (the working folder) when none is writable.
std::string ChooseStorageFolder(const std::string& subfolder);

// The user's data folder followed by the subfolder and a final "/", each level created;
// registered as a native folder. Empty when the system names no data folder.
std::string GetSpecialFolder(const std::string& subfolder);

// Creates, writes and deletes a small file in the folder.
bool IsFolderWritable(const std::string& folder);
