#pragma once

// A file whose name ends with this, left by the loader in the program's folder, replaces the
// file of the same name without it.
inline constexpr const char* kSelfUpdateSuffix = "-";
inline constexpr const char* kLoaderExecutableName = "tarvex.exe";
inline constexpr int kSelfUpdateWaitMs = 3000;

enum class SelfUpdateResult {
    Done,
    LoaderReplaced, // the loader's own executable was among the files
    Failed,         // a file could not be put in place; the message has been shown
};

// Installs the files that the loader downloaded for itself into the program's folder.
SelfUpdateResult LoaderSelfUpdate();
