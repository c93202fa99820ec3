/*
 * Writes the text into a memory file and rewinds it, so reading starts at the first byte.
 */
#include "support/TextStream.h"

#include "core/util/file/memoryfile/MemoryFile.h"

IntrusivePtr<BaseFile> MakeTextStream(const std::string& text)
{
    auto stream = MakeCounted<MemoryFile>();
    stream->Open();
    stream->Write(text.data(), static_cast<int32_t>(text.size()));
    stream->Seek(0, BaseFile::kSeekBegin);
    return IntrusivePtr<BaseFile>(stream);
}
