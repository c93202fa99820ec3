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
public:
    using Child = XMLElementChild;

    XMLElement() noexcept = default;
    XMLElement(const XMLElement& other);
    ~XMLElement() override;

    // A parsed element lives in its document's arena and gives its memory back with the whole document.
    static void* operator new(size_t size) { return ::operator new(size); }
    static void* operator new(size_t, void* place) noexcept { return place; }
    static void operator delete(XMLElement* element, std::destroying_delete_t);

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

    XMLArena* m_arena { nullptr };
};
