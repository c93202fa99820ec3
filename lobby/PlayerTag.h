#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/file/BaseFile.h"

#include <string>
#include <vector>

// The short public record of a player.
class PlayerTag : public Object {
public:
    PlayerTag() = default;
    explicit PlayerTag(const std::string& tagNick) : nick(tagNick) { }

    // The wire form; the short form ends after the flags.
    void Read(BaseFile& stream, bool shortForm);

    std::string nick;
};

// A list of player tags.
class PlayerTagBlock : public Object {
public:
    std::vector<IntrusivePtr<PlayerTag>> tags;
};

// Player tags kept sorted by nick.
class PlayerTagSortedBlock : public Object {
public:
    // Removes a tag of the same nick first.
    void Insert(const IntrusivePtr<PlayerTag>& tag);
    // Compares the nicks with ASCII capitals lowered; null when there is none.
    IntrusivePtr<PlayerTag> FindByNick(const std::string& nick) const;

    const std::vector<IntrusivePtr<PlayerTag>>& GetTags() const { return m_tags; }

private:
    std::vector<IntrusivePtr<PlayerTag>> m_tags;
};
