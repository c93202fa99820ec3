#include "DispatchFuzzSupport.h"

#include "battle/world/GameContainer.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

IntrusivePtr<MemoryFile> Written(const GameContainer& container)
{
    IntrusivePtr<MemoryFile> stream = MakeCounted<MemoryFile>();
    container.Write(*stream);
    return stream;
}

}

// The bytes as a container's stream form; a container that reads writes itself back unchanged.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartHeadlessClient();
    IntrusivePtr<MemoryFile> input = MakeCounted<MemoryFile>();
    input->Write(data, static_cast<int32_t>(size));
    input->Seek(0, BaseFile::kSeekBegin);
    GameContainer container(0, 0);
    if (!container.Read(*input))
        return 0;
    IntrusivePtr<MemoryFile> first = Written(container);
    first->Seek(0, BaseFile::kSeekBegin);
    GameContainer copy(0, 0);
    if (!copy.Read(*first))
        __builtin_trap();
    IntrusivePtr<MemoryFile> second = Written(copy);
    if (first->GetSize() != second->GetSize()
        || std::memcmp(first->GetData(), second->GetData(), static_cast<size_t>(first->GetSize())) != 0)
        __builtin_trap();
    return 0;
}
