#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/file/BaseFile.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The price to pay at a price factor: prices of 0 and 1 and factors above 0.99 leave it; else rounded, at least 1.
int32_t GetDiscountedPrice(int32_t price, float factor);

// One kind of goods: an item prototype, a face element or an ability, by section.
class ShopItem : public Object {
public:
    // Only the face section carries the days.
    void Read(BaseFile& stream, bool withDays);
    int32_t GetPrice(float factor) const { return GetDiscountedPrice(price, factor); }

    uint16_t id { 0 };
    int32_t price { 0 };
    int32_t state { 0 };
    int16_t days { 0 };
};

// A colour of face elements.
class ShopColorItem : public Object {
public:
    void Read(BaseFile& stream);
    int32_t GetPrice(float factor) const { return GetDiscountedPrice(price, factor); }

    uint8_t color { 0 };
    uint32_t argb { 0 };
    int32_t price { 0 };
    int32_t state { 0 };
};

// A group of face elements.
class ShopGroupItem : public Object {
public:
    void Read(BaseFile& stream);
    int32_t GetPrice(float factor) const { return GetDiscountedPrice(price, factor); }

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
    // The category's hint text, keyed by its number in two digits at least.
    std::string GetHint() const;

    std::string name;
    int32_t number { 0 };
    std::vector<uint16_t> itemIds;
    std::vector<IntrusivePtr<ShopGroup>> subgroups;
};

// One section of the shop: its goods and its category tree.
class ShopPart : public Object {
public:
    bool Read(BaseFile& stream, bool withDays);

    // The first entry of the id, colour or group; null with a Warning line when there is none.
    IntrusivePtr<ShopItem> FindItem(uint16_t id) const;
    IntrusivePtr<ShopColorItem> FindColorItem(uint8_t color) const;
    IntrusivePtr<ShopGroupItem> FindGroupItem(int32_t group) const;

    IntrusivePtr<ShopGroup> root;
    std::vector<IntrusivePtr<ShopItem>> items;
    std::vector<IntrusivePtr<ShopColorItem>> colorItems;
    std::vector<IntrusivePtr<ShopGroupItem>> groupItems;
};

// The shop's assortment: the sections "stuff", "face" and "ability"; a section not sent is null.
class ShopAssortment : public Object {
public:
    static constexpr size_t kPartCount = 3;
    static constexpr size_t kStuffPart = 0;
    static constexpr size_t kFacePart = 1;
    static constexpr size_t kAbilityPart = 2;
    // States that put goods on their section's hot page.
    static constexpr int32_t kStateNew = 3;
    static constexpr int32_t kStateHot = 5;

    // Reads the first three sections; the rest of the body stays unread. False for a cut or too deep body.
    bool Read(BaseFile& stream);

    // The section, or null with a Warning line for one not sent or out of range.
    IntrusivePtr<ShopPart> GetPart(size_t index) const;
    // The section's entry of the id; null with a Warning line.
    IntrusivePtr<ShopItem> FindItem(size_t index, uint16_t id) const;
    // The section's new and hot goods, state descending, then price and id ascending, under a root named like the
    // section's; null for a section that is not there.
    IntrusivePtr<ShopPart> BuildHotPart(size_t index) const;

    std::string name;
    std::array<IntrusivePtr<ShopPart>, kPartCount> parts;
};
