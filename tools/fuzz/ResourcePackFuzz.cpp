// Resource packages (zip): attached, and every entry named in the bytes read from them.
#include "FuzzSupport.h"

#include "platform/HGE.h"

#include <cstring>
#include <set>

namespace {

constexpr uint32_t kLocalHeader = 0x04034b50;
constexpr uint32_t kCentralHeader = 0x02014b50;
constexpr size_t kLocalNameLength = 26;
constexpr size_t kLocalName = 30;
constexpr size_t kCentralNameLength = 28;
constexpr size_t kCentralName = 46;
constexpr size_t kMaxNames = 16;

// Little-endian: the bytes 50 4b 03 04 give 0x04034b50. The top byte is cast before the shift
// because a value of 0x80 or more would not fit a signed int.
uint32_t Read32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t Read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Adds the name of the header that starts at offset at. The fixed part must fit before the length
// is read from it, and the name must fit before it is copied; a header cut short adds nothing. A
// local header at 0 with a name of 5 bytes needs 35 bytes.
void AddName(std::set<std::string>& names, const uint8_t* data, size_t size, size_t at, size_t lengthAt, size_t nameAt)
{
    if (at + nameAt > size)
        return;
    size_t length = Read16(data + at + lengthAt);
    if (at + nameAt + length <= size)
        names.emplace(reinterpret_cast<const char*>(data + at + nameAt), length);
}

// The entry names of the local and central headers found in the bytes.
std::set<std::string> EntryNames(const uint8_t* data, size_t size)
{
    std::set<std::string> names;
    // Moves one byte at a time, so headers are found even where the archive's structure is broken.
    // The limit counts distinct names, as the set drops repeats.
    for (size_t at = 0; at + 4 <= size && names.size() < kMaxNames; ++at) {
        uint32_t signature = Read32(data + at);
        if (signature == kLocalHeader)
            AddName(names, data, size, at, kLocalNameLength, kLocalName);
        else if (signature == kCentralHeader)
            AddName(names, data, size, at, kCentralNameLength, kCentralName);
    }
    return names;
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string path = WriteFuzzFile("pack.zip", data, size);
    HGE* hge = hgeCreate(HGE_VERSION);
    if (hge->Resource_AttachPack(path, "")) {
        for (const std::string& name : EntryNames(data, size)) {
            uint32_t length = 0;
            if (void* resource = hge->Resource_Load(name, &length))
                hge->Resource_Free(resource);
        }
        // Detached before the next input writes to the same path.
        hge->Resource_RemovePack(path);
    }
    hge->Release();
    return 0;
}
