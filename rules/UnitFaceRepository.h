#pragma once

#include "core/object/Singleton.h"
#include "gui/PackedNodeRepository.h"
#include "rules/LoadLayerZOrder.h"
#include "rules/UnitFaceElement.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

// The unit face elements of the outfit folder, the layer order of unit figures and the packed node store of
// their pictures. The elements load on the first lookup, again while none loaded.
class UnitFaceRepository {
public:
    static constexpr const char* kOutfitFolder = "data/prototype/-outfit/";
    static constexpr const char* kLayerOrderPath = "data/preset/unitlayerorder.xml";

    UnitFaceRepository();
    virtual ~UnitFaceRepository() = default;

    static UnitFaceRepository* Instance() { return Singleton<UnitFaceRepository>::Instance(); }

    // Every element listed in the folder's "filelist.xml"; a later file's id replaces an earlier one.
    void Load(const std::string& folder);
    // Loads from the outfit folder when nothing is loaded.
    void Preload();
    bool IsLoaded() const { return !m_elements.empty(); }

    // Null for id 0 and an unknown id.
    IntrusivePtr<UnitFaceElement> FindElement(uint16_t id);
    // The lowest id of the group and colour; 0 for either matches any.
    IntrusivePtr<UnitFaceElement> FindFirstMatching(int32_t group, int32_t color);
    // Default elements of the category for the gender or for both, ascending.
    std::vector<uint16_t> FindAllMatching(int32_t category, int32_t gender);
    // The colours of the element's group among elements of its category and gender.
    void ListGroupColors(uint16_t id, std::set<uint8_t>& colors);

    const LayerOrderTable& GetLayerOrder() const { return m_layerOrder; }
    PackedNodeRepository& GetNodes() { return *m_nodes; }

private:
    void LoadFile(const std::string& folder, const std::string& name);
    bool Store(const XMLElement& element);
    void LoadWhenEmpty();

    IntrusivePtr<PackedNodeRepository> m_nodes { MakeCounted<PackedNodeRepository>() };
    LayerOrderTable m_layerOrder;
    std::map<uint16_t, IntrusivePtr<UnitFaceElement>> m_elements;
    int32_t m_loadCount { 0 };
};
