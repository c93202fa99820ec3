#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/file/BaseFile.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// One kind of goods: an item prototype, a face element or an ability, by section.
class ShopItem : public Object {
public:
    // Only the face section carries the days.
    void Read(BaseFile& stream, bool withDays);

    uint16_t id { 0 };
    int32_t price { 0 };
    int32_t state { 0 };
    int16_t days { 0 };
};

// A colour of face elements.
class ShopColorItem : public Object {
public:
    void Read(BaseFile& stream);

    uint8_t color { 0 };
    uint32_t argb { 0 };
    int32_t price { 0 };
    int32_t state { 0 };
};

// A group of face elements.
class ShopGroupItem : public Object {
public:
    void Read(BaseFile& stream);

    uint16_t group { 0 };
    int32_t price { 0 };
    int32_t state { 0 };
};

// A category of a section, with its goods ids and subcategories.
class ShopGroup : public Object {
public:
    // Deeper trees are refused: the wire sets no limit.
    static constexpr int32_t kMaxDepth = 16;

    // False for a cut stream and for a tree deeper than kMaxDepth; depth 1 is the section's root.
    bool Read(BaseFile& stream, int32_t depth = 1);

    std::string name;
    int32_t number { 0 };
    std::vector<uint16_t> itemIds;
    std::vector<IntrusivePtr<ShopGroup>> subgroups;
};

// One section of the shop: its goods and its category tree.
class ShopPart : public Object {
public:
    bool Read(BaseFile& stream, bool withDays);

    IntrusivePtr<ShopGroup> root;
    std::vector<IntrusivePtr<ShopItem>> items;
    std::vector<IntrusivePtr<ShopColorItem>> colorItems;
    std::vector<IntrusivePtr<ShopGroupItem>> groupItems;
};

// The shop's assortment: the sections "stuff", "face" and "ability"; a section not sent is null.
class ShopAssortment : public Object {
public:
    static constexpr size_t kPartCount = 3;
    static constexpr size_t kFacePart = 1;

    // Reads the first three sections; the rest of the body stays unread. False for a cut or too deep body.
    bool Read(BaseFile& stream);

    std::string name;
    std::array<IntrusivePtr<ShopPart>, kPartCount> parts;
};
