#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/object/Singleton.h"
#include "core/util/file/memoryfile/MemoryFile.h"
#include "core/util/xml/XMLElement.h"

#include <map>
#include <string>

// Resources read through the scene graph's loader, and the XML documents parsed from them, kept for the process.
class XmlDocumentCache {
public:
    static XmlDocumentCache* Instance() { return Singleton<XmlDocumentCache>::Instance(); }

    // The whole resource, positioned at its start; null when it cannot be read.
    static IntrusivePtr<MemoryFile> ReadResource(const std::string& path);
    // The same, with a log line when it cannot be read.
    static IntrusivePtr<MemoryFile> LoadDataFile(const std::string& path);
    // The document element of a parsed stream and its name; null when there is none.
    static IntrusivePtr<XMLElement> ParseDocument(const IntrusivePtr<MemoryFile>& stream, std::string& name);

    // The document element, parsed once per lower-cased path unless reload is set.
    IntrusivePtr<XMLElement> LoadXml(const std::string& path, bool reload);

private:
    std::map<std::string, IntrusivePtr<XMLElement>> m_documents;
};
