#pragma once

#include "core/util/xml/XMLElement.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Builds a parsed document under a root, in one arena. An open element gathers its children and text on
// shared stacks; when it closes they move into the arena at their exact size. Names are stored once.
class XMLTreeBuilder {
public:
    XMLTreeBuilder(XMLElement& root, size_t expectedBytes);
    ~XMLTreeBuilder();

    XMLTreeBuilder(const XMLTreeBuilder&) = delete;
    XMLTreeBuilder& operator=(const XMLTreeBuilder&) = delete;

    // Opens an element as the last child of the current one; attributes are the parser's name and value pairs.
    void Open(const char* name, const char** attributes);
    // Closes the current element; the root stays open.
    void Close();
    void AppendText(std::string_view text);
    // Closes every open element.
    void Finish();

    bool AtRoot() const { return m_open.empty(); }

private:
    struct OpenElement {
        XMLElement* element;
        size_t firstChild;
        size_t textStart;
    };
    struct PendingChild {
        const XMLString* name;
        XMLElement* element;
    };

    const XMLString& Intern(std::string_view name);
    void PlaceAttributes(XMLElement& element, const char** attributes);

    XMLElement& m_root;
    XMLArena* m_arena;
    std::vector<OpenElement> m_open;
    std::vector<PendingChild> m_children;
    std::string m_text;
    std::unordered_map<std::string_view, XMLString> m_names;
};
