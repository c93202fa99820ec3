#pragma once

#include "core/util/file/BaseFile.h"
#include "core/util/xml/XMLElement.h"
#include "core/util/xml/XMLTreeBuilder.h"

#include <cstdint>
#include <string>

// Parses an XML stream with expat and merges the document into a root element.
class XMLLoader : public Object {
public:
    static constexpr int32_t kChunkSize = 32767;

    explicit XMLLoader(const std::string& fileName, const IntrusivePtr<XMLElement>& root = nullptr);
    explicit XMLLoader(const IntrusivePtr<BaseFile>& stream, const IntrusivePtr<XMLElement>& root = nullptr);

    // The root, or null when the parse failed. Replace empties the root first; otherwise a parsed
    // element replaces the root's last child of its name. Text inside "hierarchy" goes to the code page.
    virtual IntrusivePtr<XMLElement> Execute(bool replace = true, bool keepOnError = false, uint32_t codePage = 0);

    const IntrusivePtr<XMLElement>& GetRoot() const { return m_root; }

private:
    struct ParseState {
        ParseState(uint32_t page, size_t expectedBytes)
            : codePage(page)
            , temporaryRoot(MakeCounted<XMLElement>())
            , tree(*temporaryRoot, expectedBytes)
        {
        }

        uint32_t codePage { 0 };
        bool insideHierarchy { false };
        bool done { false };
        IntrusivePtr<XMLElement> temporaryRoot;
        // Holds the current element.
        XMLTreeBuilder tree;
    };

    static void OnStartElement(void* userData, const char* name, const char** attributes);
    static void OnEndElement(void* userData, const char* name);
    static void OnCharacterData(void* userData, const char* text, int length);

    void Merge(XMLElement& parsed, bool replace);
    std::string StreamName() const;

    IntrusivePtr<BaseFile> m_stream;
    IntrusivePtr<XMLElement> m_root;
};
