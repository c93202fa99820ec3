#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/xml/XMLElement.h"
#include "media/SceneNode.h"

#include <cstdint>
#include <string>
#include <vector>

// One visual piece of a face element: the layer it draws into and the packed node set it takes.
struct UnitFacePart {
    int32_t type { -1 };
    int32_t swaptype { -1 };
    bool locked { false };
    std::string visual;
};

// An appearance piece of a unit, filling one slot of its face set.
class UnitFaceElement : public Object {
public:
    static constexpr int32_t kLayerCount = 27;
    static constexpr int32_t kGenderBoth = 0;
    static constexpr int32_t kGenderMale = 1;

    explicit UnitFaceElement(const XMLElement* element = nullptr);

    // False for a missing or empty element; the fields keep their defaults.
    bool Load(const XMLElement* element);
    // The name, and the expiry for a time-limited element with 0 < days < 10000.
    std::string BuildHint(int32_t days) const;
    // A stand-alone look of the element for the lists and offers.
    IntrusivePtr<SceneNode> CreatePreview() const;

    uint16_t id { 0 };
    int32_t forgender { kGenderBoth };
    int32_t category { -1 };
    bool isDefault { false };
    bool permanent { false };
    bool vip { false };
    int32_t group { 0 };
    uint8_t color { 0 };
    int32_t analogid { 0 };
    bool remover { false };
    std::vector<UnitFacePart> parts;

private:
    void ReadPart(const XMLElement& element);
};
