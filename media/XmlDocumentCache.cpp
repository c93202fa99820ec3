/*
 * Reads resources into memory streams, parses them as XML and keeps the resulting document
 * elements by path. LoadXml looks in the map first, then goes through LoadDataFile and
 * ParseDocument. Only a successful parse reaches the map, so a failed load is tried again on the
 * next call.
 */
#include "media/XmlDocumentCache.h"

#include "core/app/ResourcePath.h"
#include "core/log/LogLine.h"
#include "core/util/TextCase.h"
#include "core/util/xml/XMLLoader.h"
#include "media/SceneGraph.h"

IntrusivePtr<MemoryFile> XmlDocumentCache::ReadResource(const std::string& path)
{
    SceneGraph* graph = SceneGraph::Instance();
    uint32_t size = 0;
    void* data = graph->LoadResource(path, &size);
    if (!data)
        return nullptr;
    auto stream = MakeCounted<MemoryFile>(static_cast<int32_t>(size));
    stream->Open();
    stream->SetFileName(MakeResourcePath(path));
    stream->Write(data, static_cast<int32_t>(size));
    // Writing leaves the position at the end; without the rewind a reader would find no data.
    stream->Seek(0, BaseFile::kSeekBegin);
    graph->FreeResource(data);
    return stream;
}

IntrusivePtr<MemoryFile> XmlDocumentCache::LoadDataFile(const std::string& path)
{
    IntrusivePtr<MemoryFile> stream = ReadResource(path);
    if (!stream)
        LogLine(LogLevelError) << "Unable to load data from file " << path;
    return stream;
}

IntrusivePtr<XMLElement> XmlDocumentCache::ParseDocument(const IntrusivePtr<MemoryFile>& stream, std::string& name)
{
    XMLLoader loader { IntrusivePtr<BaseFile>(stream) };
    IntrusivePtr<XMLElement> root = loader.Execute();
    // The loader's root is a wrapper: the document element is its first child. On failure the name
    // is left as it was.
    if (!root || root->children.empty())
        return nullptr;
    name = root->children.front().first;
    return root->children.front().second;
}

IntrusivePtr<XMLElement> XmlDocumentCache::LoadXml(const std::string& path, bool reload)
{
    // Lower case is for the key only; the file is loaded by the path as given.
    std::string key = ToLowerCodePage(path);
    if (!reload) {
        auto found = m_documents.find(key);
        if (found != m_documents.end())
            return found->second;
    }
    IntrusivePtr<MemoryFile> stream = LoadDataFile(path);
    if (!stream) {
        LogLine(LogLevelError) << "Unable to load XML data from file " << path;
        return nullptr;
    }
    std::string name;
    IntrusivePtr<XMLElement> document = ParseDocument(stream, name);
    if (!document) {
        LogLine(LogLevelError) << path << ": root tag not found";
        return nullptr;
    }
    // A reload replaces the entry only here, so a failed one leaves the earlier document in place.
    m_documents[key] = document;
    LogLine(LogLevelInfo) << "* xml loaded: " << path;
    return document;
}
