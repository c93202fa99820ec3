/*
 * Implements the element tree: counted references lead down through children, and a plain pointer
 * leads back up to the parent. Lookups compare names held in the child entries. Destruction takes
 * the subtree apart in a loop, and the delete operator then returns the memory to the heap or
 * gives up one use of the arena.
 */
#include "core/util/xml/XMLElement.h"

#include "core/log/LogLine.h"

#include <vector>

// The slot is not copied and stays 0, so the copy is freed to the heap. The child list is new, but
// its entries refer to the same child elements.
XMLElement::XMLElement(const XMLElement& other)
    : Object(other)
    , children(other.children)
    , attributes(other.attributes)
    , text(other.text)
    , parent(other.parent)
{
}

XMLElement& XMLElement::operator=(const XMLElement& other)
{
    if (this == &other)
        return *this;
    children = other.children;
    attributes = other.attributes;
    text = other.text;
    parent = other.parent;
    return *this;
}

void XMLElement::operator delete(XMLElement* element, std::destroying_delete_t)
{
    // Read before the destructor ends the element's life. Release comes last because it may free
    // the arena, and this element's memory with it.
    uint32_t slot = element->m_arenaSlot;
    element->~XMLElement();
    if (slot != 0)
        XMLArena::AtSlot(slot)->Release();
    else
        ::operator delete(element);
}

// With 8-byte pointers the four public members take 32 bytes, which leaves 16 for the base and the
// slot.
static_assert(sizeof(XMLElement) == 48, "the arena slot shares the counter's word");

XMLElement::~XMLElement()
{
    if (children.empty())
        return;
    // Releases the subtree level by level: a deeply nested document must not take a stack frame per level.
    std::vector<IntrusivePtr<XMLElement>> pending;
    for (Child& child : children)
        pending.push_back(std::move(child.second));
    children.clear();
    while (!pending.empty()) {
        IntrusivePtr<XMLElement> element = std::move(pending.back());
        pending.pop_back();
        // A count of 1 means only this loop holds the element, so its children can be taken over.
        // An element held elsewhere keeps its children.
        if (element && element->GetRefCount() == 1) {
            for (Child& child : element->children)
                pending.push_back(std::move(child.second));
            element->children.clear();
        }
    }
}

IntrusivePtr<XMLElement> XMLElement::FindChild(const std::string& name) const
{
    for (const Child& child : children) {
        if (child.first == name)
            return child.second;
    }
    return nullptr;
}

IntrusivePtr<XMLElement> XMLElement::FindPath(const std::string& path) const
{
    const XMLElement* element = this;
    size_t start = 0;
    while (true) {
        size_t dot = path.find('.', start);
        if (dot == std::string::npos)
            return element->FindChild(path.substr(start));
        std::string step = path.substr(start, dot - start);
        IntrusivePtr<XMLElement> next = element->FindChild(step);
        if (!next) {
            LogLine(LogLevelError) << "Resource path " << step << " not found.";
            return nullptr;
        }
        // The plain pointer outlives next because the parent's child list still holds the element.
        // For "a.b" the first round finds "a" and sets start to 2; the second finds no dot and
        // looks up "b".
        element = next.Get();
        start = dot + 1;
    }
}

std::string XMLElement::GetAttribute(const std::string& name) const
{
    auto found = attributes.find(name);
    return found == attributes.end() ? std::string() : found->second;
}

void XMLElement::AddChild(std::string name, const IntrusivePtr<XMLElement>& child)
{
    children.emplace_back(XMLString(name), child);
    if (child)
        child->parent = this;
}
