/*
 * Decodes image files to ARGB pixels and keeps chosen ones for the life of the process.
 * DecodeImage checks the declared size, lets SDL_image decode and copies the result into a
 * DecodedImage. KeepFile stores such a result together with the file's bytes in one process-wide
 * cache, and Find returns it for identical bytes. Files have to be kept before a fork for the
 * children to find them.
 */
#include "platform/DecodedImages.h"

#include "platform/AsciiCase.h"
#include "platform/ImageHeader.h"

#include <SDL_image.h>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sys/mman.h>
#include <unordered_map>

namespace platform {

namespace {

// Beyond these an image is refused before it is decoded: 16000x16000 alone takes gigabytes.
constexpr int64_t kMaxTextureSide = 16384;
// Stricter than the side limit: 16384x4096 just fits, 16384x8192 does not. At four bytes a pixel
// the most is 256 MB.
constexpr int64_t kMaxTexturePixels = int64_t { 8192 } * 8192;

constexpr size_t kChunkSize = size_t { 8 } << 20;

// Only narrows the search, as Find compares the bytes themselves. The tga flag is mixed in because
// it is part of the key.
uint64_t HashBytes(const uint8_t* bytes, size_t length, bool tga)
{
    uint64_t hash = 14695981039346656037ull ^ (tga ? 1u : 0u);
    for (size_t i = 0; i < length; ++i)
        hash = (hash ^ bytes[i]) * 1099511628211ull;
    return hash ^ length;
}

// The pointers lead into KeptMemory, which gives nothing back, so an entry and the views made from
// it stay valid.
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
    // Hands out pieces of the current 8 MB chunk, in steps of 16 bytes to keep them aligned: 20
    // becomes 32. A request larger than a chunk gets its own mapping. When a piece doesn't fit, a
    // new chunk starts and the rest of the old one stays unused. Null means mmap failed.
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
        // After a fork, private pages are shared until one side writes to them, so children can
        // read the pixels without copying them.
        void* block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        return block == MAP_FAILED ? nullptr : block;
    }

    uint8_t* m_chunk { nullptr };
    size_t m_used { 0 };
};

struct Cache {
    KeptMemory memory;
    std::unordered_multimap<uint64_t, Kept> images;
};

Cache& TheCache()
{
    // Never destroyed: children that exit still find it whole.
    static Cache* cache = new Cache();
    return *cache;
}

}

bool IsTgaName(const std::string& name)
{
    return name.size() >= 4 && AsciiToLower(name.substr(name.size() - 4)) == ".tga";
}

bool DecodeImage(const uint8_t* bytes, size_t length, bool tga, const std::string& name, DecodedImage& image,
    std::string& error)
{
    ImageHeader header;
    if (!ReadImageHeader(bytes, length, tga, header)) {
        error = "Can't load texture " + name + ": not an image of a known format";
        return false;
    }
    // The sides are tested first, so the product is formed only for sides of at most 16384 and
    // stays at or below 268435456.
    if (header.width <= 0 || header.height <= 0 || header.width > kMaxTextureSide || header.height > kMaxTextureSide
        || header.width * header.height > kMaxTexturePixels) {
        error = "Can't load texture " + name + ": its size " + std::to_string(header.width) + "x"
            + std::to_string(header.height) + " is beyond what a texture may hold";
        return false;
    }
    // SDL takes the size as an int, so a longer input gets no stream and fails below.
    SDL_RWops* stream = length <= static_cast<size_t>(INT32_MAX) ? SDL_RWFromConstMem(bytes, static_cast<int>(length)) : nullptr;
    // The 1 makes SDL_image close the stream, also on failure.
    SDL_Surface* decoded = stream ? IMG_LoadTyped_RW(stream, 1, header.type) : nullptr;
    if (!decoded) {
        error = "Can't load texture " + name + ": " + IMG_GetError();
        return false;
    }
    // The decoder has the last word on the size.
    if (decoded->w > kMaxTextureSide || decoded->h > kMaxTextureSide
        || int64_t { decoded->w } * decoded->h > kMaxTexturePixels) {
        SDL_FreeSurface(decoded);
        error = "Can't load texture " + name + ": it is larger than declared";
        return false;
    }
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(decoded);
    if (!argb) {
        error = std::string("Can't convert texture: ") + SDL_GetError();
        return false;
    }
    // The output is written only once no failure return is left, so false leaves image as it was.
    image.width = argb->w;
    image.height = argb->h;
    image.pixels.resize(static_cast<size_t>(argb->w) * static_cast<size_t>(argb->h));
    SDL_LockSurface(argb);
    // Copied row by row because pitch may include padding: at width 3 a row holds 12 bytes of
    // pixels, whatever the pitch is.
    for (int y = 0; y < argb->h; ++y)
        std::memcpy(&image.pixels[static_cast<size_t>(y) * argb->w],
            static_cast<const char*>(argb->pixels) + static_cast<size_t>(y) * argb->pitch,
            static_cast<size_t>(argb->w) * 4);
    SDL_UnlockSurface(argb);
    SDL_FreeSurface(argb);
    return true;
}

bool DecodedImageCache::KeepFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const bool tga = IsTgaName(path);
    View found;
    // Files with the same bytes and flag share one entry, and keeping one again costs no decoding.
    if (Find(bytes.data(), bytes.size(), tga, found))
        return true;
    DecodedImage image;
    std::string error;
    if (!DecodeImage(bytes.data(), bytes.size(), tga, path, image, error))
        return false;
    Cache& cache = TheCache();
    auto* keptBytes = static_cast<uint8_t*>(cache.memory.Take(bytes.size()));
    auto* keptPixels = static_cast<uint32_t*>(cache.memory.Take(image.pixels.size() * sizeof(uint32_t)));
    if (!keptBytes || !keptPixels)
        return false;
    // Find needs the file's bytes later to tell equal hashes apart.
    std::memcpy(keptBytes, bytes.data(), bytes.size());
    std::memcpy(keptPixels, image.pixels.data(), image.pixels.size() * sizeof(uint32_t));
    cache.images.emplace(HashBytes(bytes.data(), bytes.size(), tga),
        Kept { keptBytes, bytes.size(), tga, image.width, image.height, keptPixels });
    return true;
}

bool DecodedImageCache::Find(const uint8_t* bytes, size_t length, bool tga, View& view)
{
    Cache& cache = TheCache();
    if (cache.images.empty())
        return false;
    auto [first, last] = cache.images.equal_range(HashBytes(bytes, length, tga));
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
    return TheCache().images.size();
}

}
