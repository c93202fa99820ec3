/*
 * Reads unit face elements from XML files into a map keyed by id and answers lookups on it. The
 * constructor reads just the layer order; the elements wait until Preload or a lookup finds the
 * map empty and calls Load. Load takes the file names from the folder's list, LoadFile opens each
 * one and Store adds what it parses. The map is ordered by id, so scans run in ascending id order.
 */
#include "rules/UnitFaceRepository.h"

#include "core/log/LogLine.h"
#include "core/util/xml/XMLLoader.h"
#include "gui/NodeTemplateCache.h"
#include "rules/ResourceList.h"

UnitFaceRepository::UnitFaceRepository()
{
    LoadLayerZOrder(kLayerOrderPath, m_layerOrder);
}

void UnitFaceRepository::Load(const std::string& folder)
{
    m_elements.clear();
    // Counts successful stores, not distinct ids: two elements with id 5 raise it by 2 but leave
    // one entry in the map.
    m_loadCount = 0;
    std::vector<std::string> files;
    LoadResourceList(folder + "filelist.xml", files);
    for (const std::string& name : files)
        LoadFile(folder, name);
    LogLine(LogLevelInfo) << "UnitFaceRepository: element loaded: " << m_loadCount;
}

void UnitFaceRepository::LoadFile(const std::string& folder, const std::string& name)
{
    IntrusivePtr<MemoryFile> stream = NodeTemplateCache::Instance()->ReadResource(folder + name);
    if (!stream) {
        LogLine(LogLevelWarning) << "FaceElement file not found: " << name;
        return;
    }
    XMLLoader loader { IntrusivePtr<BaseFile>(stream) };
    IntrusivePtr<XMLElement> root = loader.Execute();
    if (!root || root->children.empty()) {
        LogLine(LogLevelWarning) << "Empty UnitFaceElement file: " << name;
        return;
    }
    // Just the first child of the root is looked at: either a single element or a group whose
    // children are elements.
    const auto& [topName, top] = root->children.front();
    if (topName == "unitfaceelement") {
        if (!Store(*top))
            LogLine(LogLevelWarning) << "UnitFaceRepository: invalid face element: " << name;
        return;
    }
    if (topName != "group")
        return;
    for (const auto& [childName, child] : top->children) {
        if (childName != "unitfaceelement")
            continue;
        if (!Store(*child))
            LogLine(LogLevelWarning) << "UnitFaceRepository: invalid face element in file: " << name;
    }
}

bool UnitFaceRepository::Store(const XMLElement& element)
{
    auto face = MakeCounted<UnitFaceElement>(&element);
    // Id 0 stands for no element in FindElement, so an element with it could not be looked up and
    // is refused.
    if (face->id == 0)
        return false;
    m_elements[face->id] = face;
    ++m_loadCount;
    return true;
}

void UnitFaceRepository::LoadWhenEmpty()
{
    if (m_elements.empty())
        Load(kOutfitFolder);
}

void UnitFaceRepository::Preload()
{
    LoadWhenEmpty();
}

IntrusivePtr<UnitFaceElement> UnitFaceRepository::FindElement(uint16_t id)
{
    if (id == 0)
        return nullptr;
    LoadWhenEmpty();
    auto found = m_elements.find(id);
    return found == m_elements.end() ? nullptr : found->second;
}

IntrusivePtr<UnitFaceElement> UnitFaceRepository::FindFirstMatching(int32_t group, int32_t color)
{
    LoadWhenEmpty();
    for (const auto& [id, element] : m_elements) {
        if ((group == 0 || element->group == group) && (color == 0 || element->color == color))
            return element;
    }
    return nullptr;
}

std::vector<uint16_t> UnitFaceRepository::FindAllMatching(int32_t category, int32_t gender)
{
    LoadWhenEmpty();
    std::vector<uint16_t> ids;
    for (const auto& [id, element] : m_elements) {
        // An element for both genders fits whatever gender is asked for.
        bool genderFits = element->forgender == UnitFaceElement::kGenderBoth || element->forgender == gender;
        if (element->category == category && element->isDefault && genderFits)
            ids.push_back(id);
    }
    return ids;
}

void UnitFaceRepository::ListGroupColors(uint16_t id, std::set<uint8_t>& colors)
{
    IntrusivePtr<UnitFaceElement> face = FindElement(id);
    // Group 0 means the element belongs to no group, so no colours are added.
    if (!face || face->group == 0)
        return;
    // FindElement has already filled the map. The element itself matches too, so its own colour is
    // included; colours already in the set stay.
    for (const auto& [otherId, other] : m_elements) {
        if (other->category == face->category && other->forgender == face->forgender && other->group == face->group)
            colors.insert(other->color);
    }
}
