#pragma once

#include "core/object/IntrusivePtr.h"
#include "media/PackedNodeSet.h"

#include <cstdint>
#include <map>
#include <string>

// Packed node sets by source path and colour balance; balance 0 is the source as it was read.
class PackedNodeRepository : public Object {
public:
    // One source in every balance asked for.
    class Item : public Object {
    public:
        // Derived from the balance-0 set on first use: its texture is tinted with the balance's RGB bits.
        IntrusivePtr<PackedNodeSet> GetSet(uint32_t balance);

    private:
        friend class PackedNodeRepository;

        std::map<uint32_t, IntrusivePtr<PackedNodeSet>> m_sets;
    };

    // Null when the source cannot be read.
    IntrusivePtr<PackedNodeSet> GetSet(const std::string& path, uint32_t balance);
    // Created on first use; null for an empty path or a source that cannot be read.
    IntrusivePtr<Item> GetItem(const std::string& path);

private:
    std::map<std::string, IntrusivePtr<Item>> m_items;
};
