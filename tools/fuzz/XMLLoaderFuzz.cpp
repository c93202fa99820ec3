// The XML loader over a memory stream, in the default and the Windows-1251 code page.
#include "core/util/xml/XMLLoader.h"
#include "core/util/file/memoryfile/MemoryFile.h"

namespace {

constexpr uint32_t kCyrillicCodePage = 1251;

void Parse(const uint8_t* data, size_t size, uint32_t codePage)
{
    auto stream = MakeCounted<MemoryFile>();
    stream->Open();
    stream->Write(data, static_cast<int32_t>(size));
    stream->Seek(0, BaseFile::kSeekBegin);
    XMLLoader loader { IntrusivePtr<BaseFile>(stream) };
    if (IntrusivePtr<XMLElement> root = loader.Execute(true, false, codePage))
        root->FindPath("a.b.c");
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Parse(data, size, 0);
    Parse(data, size, kCyrillicCodePage);
    return 0;
}
