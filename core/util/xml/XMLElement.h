#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/xml/XMLAttributes.h"
#include "core/util/xml/XMLList.h"
#include "core/util/xml/XMLString.h"

#include <new>
#include <string>

class XMLElement;

struct XMLElementChild {
    XMLString first;
    IntrusivePtr<XMLElement> second;
};

// One element of a parsed document. Its name is kept in the parent's entry, not in the element.
class XMLElement : public Object {
    // First, so that it shares the counter's word; 0 for an element outside any document.
    uint32_t m_arenaSlot { 0 };

public:
    using Child = XMLElementChild;

    XMLElement() noexcept = default;
    XMLElement(const XMLElement& other);
    // A copy is an element of its own, outside the document of what it copies.
    XMLElement& operator=(const XMLElement& other);
    ~XMLElement() override;

    // A parsed element lives in its document's arena and gives its memory back with the whole document.
    static void* operator new(size_t size) { return ::operator new(size); }
    static void* operator new(size_t, void* place) noexcept { return place; }
    static void operator delete(XMLElement* element, std::destroying_delete_t);
    // Only for a construction that fails.
    static void operator delete(void* pointer) { ::operator delete(pointer); }

    IntrusivePtr<XMLElement> FindChild(const std::string& name) const;
    IntrusivePtr<XMLElement> FindPath(const std::string& path) const;
    std::string GetAttribute(const std::string& name) const;
    void AddChild(std::string name, const IntrusivePtr<XMLElement>& child);

    XMLList<Child> children;
    XMLAttributes attributes;
    XMLString text;
    XMLElement* parent { nullptr };

private:
    friend class XMLTreeBuilder;
};
