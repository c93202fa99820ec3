#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/file/memoryfile/MemoryFile.h"

#include <cstddef>
#include <cstdint>
#include <string>

class SceneGraph;

// A fresh folder for the run, registered as a native folder and removed at exit; the working folder
// moves into it, so relative data paths ("data/language") land there too.
const std::string& FuzzFolder();

// Writes the bytes to the file under the fuzz folder and returns its full path.
std::string WriteFuzzFile(const std::string& name, const uint8_t* data, size_t size);
std::string WriteFuzzFile(const std::string& name, const std::string& content);

// Makes the project's data tree the fuzz folder's "data", through a link, for targets that need its fonts and texts.
void LinkProjectData();

// The scene graph on a headless engine, started once.
SceneGraph* StartHeadlessEngine();

// Parses the file into the shared document cache, replacing what was cached under its path;
// false when it is no XML document, so the readers would see the old one.
bool RefreshCachedDocument(const std::string& path);

// The bytes as a memory stream positioned at its start.
IntrusivePtr<MemoryFile> FuzzStream(const uint8_t* data, size_t size);

// The next part of the input up to the separator (which is skipped), or the rest; the position moves past it.
std::string NextPart(const std::string& input, size_t& position, char separator = '\0');
