/*
 * Holds decoded pixels in two stores: images decoded by this process, and a file of images read
 * whole into memory. Both are searched by a hash of the encoded bytes, then confirmed by comparing
 * the bytes themselves. KeepFile and LoadFile fill the stores and afterwards set the texture
 * decoder, which serves held pixels and falls back to the real decoder. WriteFile produces such a
 * file without touching either store. The stores have no lock, so filling them must not overlap
 * with lookups on other threads.
 */
#include "support/DecodedImageCache.h"

#include "platform/ImageDecoder.h"
#include "support/Fnv1a.h"
#include "support/LargePageMemory.h"

#include <SDL_image.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace {

using platform::DecodedImage;

constexpr size_t kChunkSize = size_t { 8 } << 20;

// The tga flag changes the starting value, so the same bytes hash differently when read as another
// format. The hash only narrows the search; Find still compares everything.
uint64_t HashBytes(const uint8_t* bytes, size_t length, bool tga)
{
    return Fnv1a(bytes, length, kFnv1aBasis ^ (tga ? 1u : 0u)) ^ length;
}

// Both pointers lead into KeptMemory, which never gives blocks back, so they stay valid for the
// life of the process. The encoded bytes are kept for the comparison in Find.
struct Kept {
    const uint8_t* bytes { nullptr };
    size_t length { 0 };
    bool tga { false };
    int width { 0 };
    int height { 0 };
    const uint32_t* pixels { nullptr };
};

// Blocks mapped apart from the heap: the leak checker has no need to scan pixels.
class KeptMemory {
public:
    // Hands out blocks from the current chunk, rounded up to 16 bytes so that the next one stays
    // aligned: 20 bytes take 32. A request above the chunk size gets its own mapping and leaves
    // the chunk in use. When a block doesn't fit, the rest of the old chunk is given up. Null
    // means that the mapping failed.
    void* Take(size_t size)
    {
        size = (size + 15) / 16 * 16;
        if (size > kChunkSize)
            return Map(size);
        if (!m_chunk || m_used + size > kChunkSize) {
            m_chunk = static_cast<uint8_t*>(Map(kChunkSize));
            m_used = 0;
            if (!m_chunk)
                return nullptr;
        }
        void* block = m_chunk + m_used;
        m_used += size;
        return block;
    }

private:
    static void* Map(size_t size)
    {
        void* block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        return block == MAP_FAILED ? nullptr : block;
    }

    uint8_t* m_chunk { nullptr };
    size_t m_used { 0 };
};

// The file of WriteFile: this header, each image's bytes and pixels, then a table of the images by hash.
constexpr char kFileMagic[8] = { 'T', 'V', 'X', 'I', 'M', 'G', 'S', '1' };
constexpr size_t kFileAlignment = 64;

// Written and read as raw memory, so the layout is part of the file format. The size field holds
// the length of the whole file and exposes a truncated one.
struct FileHeader {
    char magic[8];
    uint64_t key;
    uint64_t count;
    uint64_t tableOffset;
    uint64_t size;
};

// Offsets count from the start of the file. The unused field fills what would otherwise be
// padding, so every byte written has a defined value.
struct FileEntry {
    uint64_t hash;
    uint64_t bytesOffset;
    uint64_t length;
    uint64_t pixelsOffset;
    int32_t width;
    int32_t height;
    uint32_t tga;
    uint32_t unused;
};

// The table points into the block at start and is valid only as long as that block.
struct LoadedFile {
    uint8_t* start { nullptr };
    size_t size { 0 };
    const FileEntry* table { nullptr };
    size_t count { 0 };
};

// A multimap, because different images may share a hash.
struct Cache {
    KeptMemory memory;
    std::unordered_multimap<uint64_t, Kept> images;
    LoadedFile loaded;
};

// The writer's key, with the decoder's version: pixels that another version decoded are not taken.
uint64_t FileKey(uint64_t key)
{
    const SDL_version* version = IMG_Linked_Version();
    // The version goes into the upper half of the key: 1.2.3 is mixed in as 0x0001020300000000.
    return key ^ (uint64_t(version->major) << 48 | uint64_t(version->minor) << 40 | uint64_t(version->patch) << 32);
}

bool EntryFits(const FileEntry& entry, size_t size)
{
    // Two positive 32-bit sides times 4 still fit in 64 bits, so the product can't wrap. The
    // checks below compare lengths with the space left after an offset, since adding offset and
    // length could overflow.
    const uint64_t pixels = uint64_t(uint32_t(entry.width)) * uint64_t(uint32_t(entry.height)) * 4;
    return entry.width > 0 && entry.height > 0 && entry.bytesOffset <= size && entry.length <= size - entry.bytesOffset
        && entry.pixelsOffset % 4 == 0 && entry.pixelsOffset <= size && pixels <= size - entry.pixelsOffset;
}

bool WriteAll(int fd, const void* data, size_t length)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (length > 0) {
        // A write may take only part of the data, so the loop goes on with the rest.
        ssize_t written = write(fd, bytes, length);
        if (written <= 0)
            return false;
        bytes += written;
        length -= static_cast<size_t>(written);
    }
    return true;
}

// Appends the block at the next aligned offset; offset becomes its end.
bool AppendAligned(int fd, const void* data, size_t length, uint64_t& offset, uint64_t& at)
{
    static const uint8_t zeros[kFileAlignment] = {};
    // After the 40-byte header the padding is 24 and the block starts at 64. If it is 100 bytes
    // long, offset becomes 164 and the next block starts at 192.
    const uint64_t padding = (kFileAlignment - offset % kFileAlignment) % kFileAlignment;
    if (!WriteAll(fd, zeros, padding))
        return false;
    at = offset + padding;
    offset = at + length;
    return WriteAll(fd, data, length);
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

Cache& TheCache()
{
    // Never destroyed: children that exit still find it whole.
    static Cache* cache = new Cache();
    return *cache;
}

// Reads the file of WriteFile into loaded, in place of what it held; nothing is kept of a file that is not whole.
bool ReadFileOfImages(const std::string& path, uint64_t key, LoadedFile& loaded)
{
    // The old file goes before the new one is tried, so a failed load leaves this store empty.
    // Views that Find gave out from the old file must no longer be used.
    UnmapLargePages(loaded.start, loaded.size);
    loaded = LoadedFile {};
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status {};
    uint8_t* start = nullptr;
    size_t size = 0;
    if (fstat(fd, &status) == 0 && static_cast<size_t>(status.st_size) >= sizeof(FileHeader)) {
        size = static_cast<size_t>(status.st_size);
        start = static_cast<uint8_t*>(MapLargePages(size));
    }
    bool complete = start != nullptr;
    for (size_t done = 0; complete && done < size;) {
        const ssize_t got = read(fd, start + done, size - done);
        // A read of zero means that the file became shorter after fstat, which counts as
        // incomplete.
        complete = got > 0;
        done += complete ? static_cast<size_t>(got) : 0;
    }
    close(fd);
    FileHeader header {};
    if (complete)
        std::memcpy(&header, start, sizeof header);
    // The count is compared by division because multiplying a damaged count by the entry size
    // could overflow. The table offset must be aligned for the entries to be read in place.
    const bool whole = complete && std::memcmp(header.magic, kFileMagic, sizeof header.magic) == 0
        && header.key == FileKey(key) && header.size == size && header.tableOffset % alignof(FileEntry) == 0
        && header.tableOffset <= size && header.count <= (size - header.tableOffset) / sizeof(FileEntry);
    const auto* table = reinterpret_cast<const FileEntry*>(start + (whole ? header.tableOffset : 0));
    bool fits = whole;
    for (uint64_t i = 0; fits && i < header.count; ++i)
        fits = EntryFits(table[i], size) && (i == 0 || table[i - 1].hash <= table[i].hash);
    if (!fits) {
        UnmapLargePages(start, size);
        return false;
    }
    // From here on a stray write through a view faults instead of silently changing the pixels.
    mprotect(start, size, PROT_READ);
    loaded = LoadedFile { start, size, table, static_cast<size_t>(header.count) };
    return true;
}

// The engine's decoder while the cache holds images: the held pixels of known bytes, the decoder's for others.
bool DecodeHeldOrNew(const uint8_t* bytes, size_t length, bool tga, const std::string& name, DecodedImage& image,
    std::string& error)
{
    DecodedImageCache::View held;
    if (!DecodedImageCache::Find(bytes, length, tga, held))
        return platform::DecodeImage(bytes, length, tga, name, image, error);
    image.width = held.width;
    image.height = held.height;
    image.pixels.assign(held.pixels, held.pixels + static_cast<size_t>(held.width) * static_cast<size_t>(held.height));
    return true;
}

void OfferToTextures()
{
    const Cache& cache = TheCache();
    // With both stores empty the hook is set to null, so this must run after each change to them.
    platform::SetTextureDecoder(cache.images.empty() && cache.loaded.count == 0 ? nullptr : &DecodeHeldOrNew);
}

}

bool DecodedImageCache::KeepFile(const std::string& path)
{
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes))
        return false;
    const bool tga = platform::IsTgaName(path);
    View found;
    // Bytes already held in either store count as success and are not decoded again, even under
    // another path.
    if (Find(bytes.data(), bytes.size(), tga, found))
        return true;
    DecodedImage image;
    std::string error;
    if (!platform::DecodeImage(bytes.data(), bytes.size(), tga, path, image, error))
        return false;
    Cache& cache = TheCache();
    auto* keptBytes = static_cast<uint8_t*>(cache.memory.Take(bytes.size()));
    auto* keptPixels = static_cast<uint32_t*>(cache.memory.Take(image.pixels.size() * sizeof(uint32_t)));
    if (!keptBytes || !keptPixels)
        return false;
    std::memcpy(keptBytes, bytes.data(), bytes.size());
    std::memcpy(keptPixels, image.pixels.data(), image.pixels.size() * sizeof(uint32_t));
    cache.images.emplace(HashBytes(bytes.data(), bytes.size(), tga),
        Kept { keptBytes, bytes.size(), tga, image.width, image.height, keptPixels });
    OfferToTextures();
    return true;
}

bool DecodedImageCache::WriteFile(const std::vector<std::string>& paths, const std::string& path, uint64_t key)
{
    // The process id keeps parallel writers apart. The name extends the target path, so the rename
    // stays within one folder and replaces the target in one step.
    const std::string temporary = path + ".part" + std::to_string(getpid());
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    FileHeader header {};
    std::memcpy(header.magic, kFileMagic, sizeof header.magic);
    header.key = FileKey(key);
    // Reserves the header's place with count, table offset and size still zero; the final values
    // are known only after the table is written.
    bool written = WriteAll(fd, &header, sizeof header);
    uint64_t offset = sizeof header;
    std::vector<FileEntry> table;
    for (size_t i = 0; written && i < paths.size(); ++i) {
        std::vector<uint8_t> bytes;
        DecodedImage image;
        std::string error;
        const bool tga = platform::IsTgaName(paths[i]);
        if (!ReadWholeFile(paths[i], bytes)
            || !platform::DecodeImage(bytes.data(), bytes.size(), tga, paths[i], image, error))
            continue;
        FileEntry entry { HashBytes(bytes.data(), bytes.size(), tga), 0, bytes.size(), 0, image.width, image.height,
            tga ? 1u : 0u, 0 };
        written = AppendAligned(fd, bytes.data(), bytes.size(), offset, entry.bytesOffset)
            && AppendAligned(fd, image.pixels.data(), image.pixels.size() * sizeof(uint32_t), offset,
                entry.pixelsOffset);
        table.push_back(entry);
    }
    std::sort(table.begin(), table.end(), [](const FileEntry& a, const FileEntry& b) { return a.hash < b.hash; });
    header.count = table.size();
    written = written && AppendAligned(fd, table.data(), table.size() * sizeof(FileEntry), offset, header.tableOffset);
    header.size = offset;
    written = written && pwrite(fd, &header, sizeof header, 0) == static_cast<ssize_t>(sizeof header);
    // close comes first in the chain so that it runs even after a failed write, and because it can
    // report a late write error. The rename happens only if everything before it succeeded.
    written = close(fd) == 0 && written && std::rename(temporary.c_str(), path.c_str()) == 0;
    if (!written)
        unlink(temporary.c_str());
    return written;
}

bool DecodedImageCache::LoadFile(const std::string& path, uint64_t key)
{
    const bool read = ReadFileOfImages(path, key, TheCache().loaded);
    // Needed after a failed load too, since the earlier file is gone by then.
    OfferToTextures();
    return read;
}

bool DecodedImageCache::Find(const uint8_t* bytes, size_t length, bool tga, View& view)
{
    Cache& cache = TheCache();
    const uint64_t hash = HashBytes(bytes, length, tga);
    const LoadedFile& loaded = cache.loaded;
    const FileEntry* end = loaded.table + loaded.count;
    // Starts at the first entry with this hash and walks over its equals, as a collision may put
    // another image first. Without a loaded file the range is empty.
    for (const FileEntry* entry = std::lower_bound(loaded.table, end, hash,
             [](const FileEntry& e, uint64_t h) { return e.hash < h; });
         entry != end && entry->hash == hash; ++entry) {
        if (entry->tga == (tga ? 1u : 0u) && entry->length == length
            && std::memcmp(loaded.start + entry->bytesOffset, bytes, length) == 0) {
            view = View { entry->width, entry->height,
                reinterpret_cast<const uint32_t*>(loaded.start + entry->pixelsOffset) };
            return true;
        }
    }
    if (cache.images.empty())
        return false;
    auto [first, last] = cache.images.equal_range(hash);
    for (auto it = first; it != last; ++it) {
        const Kept& kept = it->second;
        if (kept.tga == tga && kept.length == length && std::memcmp(kept.bytes, bytes, length) == 0) {
            view = View { kept.width, kept.height, kept.pixels };
            return true;
        }
    }
    return false;
}

size_t DecodedImageCache::Count()
{
    // Counts the images from KeepFile only, not those of a loaded file.
    return TheCache().images.size();
}
