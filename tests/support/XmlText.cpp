#include "support/XmlText.h"

#include "core/util/file/memoryfile/MemoryFile.h"
#include "core/util/xml/XMLLoader.h"

IntrusivePtr<XMLElement> ParseXmlText(const std::string& text)
{
    auto stream = MakeCounted<MemoryFile>();
    stream->Open();
    stream->Write(text.data(), static_cast<int32_t>(text.size()));
    stream->Seek(0, BaseFile::kSeekBegin);
    XMLLoader loader { IntrusivePtr<BaseFile>(stream) };
    IntrusivePtr<XMLElement> root = loader.Execute();
    if (!root || root->children.empty())
        return nullptr;
    return root->children.front().second;
}
