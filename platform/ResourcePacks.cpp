/*
 * Loads named resources into malloc buffers, looking first through the attached zip packages in
 * the order they were attached and then in the file system. Attaching a package opens its archive
 * and indexes its entries by folded name, so a load needs one lookup per package. The archives
 * stay open in the engine's shared state until they are removed. A returned buffer has a
 * terminating zero beyond its reported size and is given back through Resource_Free.
 */
#include "platform/HGEState.h"

#include "platform/AsciiCase.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Gives package entries and requests one spelling: ".\Data\A.PNG" and "data/a.png" both become
// "data/a.png". Only leading "./" parts are stripped; "../" or a "./" further in stays as written.
std::string FoldResourceName(const std::string& name)
{
    std::string folded = platform::AsciiToLower(name);
    std::replace(folded.begin(), folded.end(), '\\', '/');
    while (folded.compare(0, 2, "./") == 0)
        folded.erase(0, 2);
    return folded;
}

// 268435456 bytes. Sizes must stay strictly below it, which also lets a length fit the uint32_t
// reported to callers.
constexpr uint64_t kMaxResourceSize = uint64_t { 256 } << 20;

// A package entry's buffer grows by what really inflates, not by the size its header declares.
constexpr uint64_t kPackReadChunk = uint64_t { 1 } << 20;

// The entry's bytes in a buffer from malloc with a terminating zero; null past the resource size limit.
// At most declared + 1 bytes are read, so that a longer entry shows.
char* ReadPackEntry(zip_file_t* entry, uint64_t declared, uint64_t& length)
{
    // With 100 bytes declared, wanted is 101. An entry that inflates to exactly 100 bytes ends
    // with a zero read and is returned; a longer one fills all 101 and ends in null.
    uint64_t wanted = std::min(declared + 1, kMaxResourceSize);
    uint64_t capacity = std::min(wanted, kPackReadChunk);
    auto* buffer = static_cast<char*>(std::malloc(capacity + 1));
    length = 0;
    while (buffer) {
        if (length == capacity) {
            if (capacity == wanted)
                break;
            // Doubling stops at wanted: an entry declaring 3 MiB gets 1 MiB, then 2 MiB, then 3
            // MiB plus one byte. The terminator's byte is allocated on top of capacity.
            capacity = std::min(capacity * 2, wanted);
            auto* grown = static_cast<char*>(std::realloc(buffer, capacity + 1));
            // A failed realloc leaves the old buffer allocated, so it is freed after the loop.
            if (!grown)
                break;
            buffer = grown;
        }
        zip_int64_t read = zip_fread(entry, buffer + length, capacity - length);
        if (read < 0) {
            std::free(buffer);
            return nullptr;
        }
        if (read == 0) {
            buffer[length] = '\0';
            return buffer;
        }
        length += static_cast<uint64_t>(read);
    }
    std::free(buffer);
    return nullptr;
}

}

void* HGE::Resource_Load(const std::string& filename, uint32_t* size)
{
    State& s = *m_state;
    std::string folded = FoldResourceName(filename);
    for (State::Pack& pack : s.packs) {
        auto found = pack.entries.find(folded);
        if (found == pack.entries.end())
            continue;
        zip_stat_t info;
        // An entry that cannot be examined or opened is passed over, and the search goes on to the
        // next package; an oversized or unreadable one ends the search with an error.
        if (zip_stat_index(pack.archive, found->second, 0, &info) != 0 || !(info.valid & ZIP_STAT_SIZE))
            continue;
        if (info.size >= kMaxResourceSize) {
            s.SetError("Can't read resource " + filename + " from " + pack.name + ": it declares "
                + std::to_string(info.size) + " bytes");
            return nullptr;
        }
        zip_file_t* entry = zip_fopen_index(pack.archive, found->second, 0);
        if (!entry)
            continue;
        uint64_t length = 0;
        char* buffer = ReadPackEntry(entry, info.size, length);
        zip_fclose(entry);
        // A non-null buffer can still be shorter than declared, so the length is compared too.
        // Freeing null is harmless.
        if (!buffer || length != info.size) {
            std::free(buffer);
            s.SetError("Can't read resource " + filename + " from " + pack.name);
            return nullptr;
        }
        if (size)
            *size = static_cast<uint32_t>(length);
        return buffer;
    }
    // The file system gets the name as the caller wrote it, not the folded one, so letter case can
    // matter here although it does not in packages.
    int file = platform::OpenFile(filename, platform::FileOpenMode::Read);
    if (file == platform::kInvalidFile) {
        s.error = "Can't find resource: " + filename;
        return nullptr;
    }
    int64_t length = platform::GetFileSize(file);
    bool fits = length >= 0 && static_cast<uint64_t>(length) < kMaxResourceSize;
    auto* buffer = fits ? static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1)) : nullptr;
    int64_t read = buffer ? platform::ReadFile(file, buffer, length) : -1;
    platform::CloseFile(file);
    if (read != length) {
        std::free(buffer);
        s.error = "Can't read resource: " + filename;
        return nullptr;
    }
    buffer[length] = '\0';
    if (size)
        *size = static_cast<uint32_t>(length);
    return buffer;
}

void HGE::Resource_Free(void* resource)
{
    std::free(resource);
}

bool HGE::Resource_AttachPack(const std::string& filename, const std::string& password)
{
    State& s = *m_state;
    // Attaching the same name again succeeds without a second open, and the password given then is
    // not looked at.
    for (const State::Pack& pack : s.packs) {
        if (pack.name == filename)
            return true;
    }
    int code = 0;
    zip_t* archive = zip_open(platform::ToNativePath(filename).c_str(), ZIP_RDONLY, &code);
    if (!archive) {
        // zip_open reports only a code, so a temporary error object turns it into text. That text
        // must be copied before zip_error_fini.
        zip_error_t zipError;
        zip_error_init_with_code(&zipError, code);
        s.SetError("Can't open package " + filename + ": " + zip_error_strerror(&zipError));
        zip_error_fini(&zipError);
        return false;
    }
    // The password is not tested here; it comes into use when an encrypted entry is opened.
    if (!password.empty())
        zip_set_default_password(archive, password.c_str());
    State::Pack pack;
    pack.name = filename;
    pack.archive = archive;
    zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0);
        // Directory entries end in a slash and are left out. The test for an empty name must come
        // before the one that reads its last character.
        if (name && name[0] && name[std::strlen(name) - 1] != '/')
            pack.entries.emplace(FoldResourceName(name), static_cast<zip_uint64_t>(i));
    }
    s.packs.push_back(std::move(pack));
    return true;
}

void HGE::Resource_RemovePack(const std::string& filename)
{
    auto& packs = m_state->packs;
    for (auto it = packs.begin(); it != packs.end(); ++it) {
        if (it->name == filename) {
            // zip_discard closes the archive without writing anything back. The erase invalidates
            // the iterator, so the function returns at once.
            zip_discard(it->archive);
            packs.erase(it);
            return;
        }
    }
}

void HGE::Resource_RemoveAllPacks()
{
    for (State::Pack& pack : m_state->packs)
        zip_discard(pack.archive);
    m_state->packs.clear();
}
