/*
 * Feeds a stream to expat in chunks, and the three static handlers turn its events into calls on
 * the tree builder, with ParseState as their shared state. The document grows under a temporary
 * root, so the real root stays untouched until the outcome is known. Execute then finishes the
 * tree and lets Merge move the top-level elements over. The first closing "hierarchy" tag ends the
 * collecting early.
 */
#include "core/util/xml/XMLLoader.h"

#include "core/log/LogLine.h"
#include "core/util/file/File.h"
#include "core/util/xml/TextHelpers.h"

#include <algorithm>
#include <cstring>
#include <expat.h>
#include <memory>

namespace {

constexpr const char* kHierarchy = "hierarchy";

bool IsHierarchy(const char* name)
{
    // The first letter spares the string comparison for names that start differently.
    return name[0] == 'h' && std::strcmp(name, kHierarchy) == 0;
}

}

XMLLoader::XMLLoader(const std::string& fileName, const IntrusivePtr<XMLElement>& root)
    : XMLLoader(IntrusivePtr<BaseFile>(MakeCounted<File>(fileName, File::kModeRead)), root)
{
}

XMLLoader::XMLLoader(const IntrusivePtr<BaseFile>& stream, const IntrusivePtr<XMLElement>& root)
    : m_stream(stream)
    , m_root(root ? root : MakeCounted<XMLElement>())
{
}

IntrusivePtr<XMLElement> XMLLoader::Execute(bool replace, bool keepOnError, uint32_t codePage)
{
    // The bytes left in the stream size the arena's first block. The state is declared before the
    // parser and so outlives it, as expat keeps a pointer to it.
    ParseState state(codePage, m_stream ? static_cast<size_t>(std::max(m_stream->GetSize() - m_stream->GetPosition(), 0)) : 0);

    std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(XML_ParserCreate(nullptr), &XML_ParserFree);
    if (!parser) {
        LogLine(LogLevelError) << "Failed parsing \"" << StreamName() << "\": out of memory";
        return nullptr;
    }
    XML_SetUserData(parser.get(), &state);
    XML_SetElementHandler(parser.get(), &XMLLoader::OnStartElement, &XMLLoader::OnEndElement);
    XML_SetCharacterDataHandler(parser.get(), &XMLLoader::OnCharacterData);

    bool parsed = true;
    auto buffer = std::make_unique_for_overwrite<char[]>(kChunkSize + 1);
    while (true) {
        int32_t wanted = 0;
        int32_t got = 0;
        if (m_stream) {
            wanted = std::clamp(m_stream->GetSize() - m_stream->GetPosition(), 0, kChunkSize);
            got = m_stream->Read(buffer.get(), wanted);
        }
        // A short read marks the end. 40000 bytes arrive as 32767 and 7233, the second one final;
        // exactly 32767 bytes need another round with an empty final chunk. Without a stream,
        // expat gets an empty document and reports an error.
        bool final = got < kChunkSize;
        if (XML_Parse(parser.get(), buffer.get(), got, final) == XML_STATUS_ERROR) {
            LogLine(LogLevelError) << "Failed parsing \"" << StreamName() << "\": "
                                   << XML_ErrorString(XML_GetErrorCode(parser.get())) << " at line "
                                   << static_cast<uint64_t>(XML_GetCurrentLineNumber(parser.get()));
            parsed = false;
            break;
        }
        // Once "hierarchy" has closed, later chunks are not read, so the rest of the stream need
        // not be well formed.
        if (state.done || final)
            break;
    }
    parser.reset();
    // An error or an early stop leaves elements open. Their children and text reach them only on
    // closing, so this must come before Merge.
    state.tree.Finish();

    if (!parsed && !keepOnError)
        return nullptr;
    // With keepOnError the part read before an error is merged too, yet the result is still null;
    // GetRoot gives access to it.
    Merge(*state.temporaryRoot, replace);
    return parsed ? m_root : nullptr;
}

std::string XMLLoader::StreamName() const
{
    return m_stream ? m_stream->GetFileName() : std::string();
}

void XMLLoader::Merge(XMLElement& parsed, bool replace)
{
    if (replace) {
        // Other holders may keep these elements alive, so they must not go on pointing to a parent
        // they have left.
        for (XMLElement::Child& child : m_root->children)
            child.second->parent = nullptr;
        m_root->children.clear();
    }
    for (XMLElement::Child& child : parsed.children) {
        if (!replace) {
            auto& siblings = m_root->children;
            auto last = std::find_if(siblings.rbegin(), siblings.rend(),
                [&](const XMLElement::Child& sibling) { return sibling.first == child.first; });
            if (last != siblings.rend()) {
                last->second->parent = nullptr;
                // A reverse iterator's base is one entry further on, hence the extra step. For a
                // match on b in a, b, c, last.base() is c and next(last).base() is b.
                siblings.erase(std::next(last).base());
            }
        }
        // AddChild also points the parent at the real root instead of the temporary one.
        m_root->AddChild(std::move(child.first), child.second);
    }
    parsed.children.clear();
}

void XMLLoader::OnStartElement(void* userData, const char* name, const char** attributes)
{
    auto& state = *static_cast<ParseState*>(userData);
    if (state.done)
        return;
    // Set before the element opens and never reset, so its own text and that of its descendants is
    // converted.
    if (!state.insideHierarchy && IsHierarchy(name))
        state.insideHierarchy = true;
    state.tree.Open(name, attributes);
}

void XMLLoader::OnEndElement(void* userData, const char* name)
{
    auto& state = *static_cast<ParseState*>(userData);
    if (IsHierarchy(name))
        state.done = true;
    state.tree.Close();
}

void XMLLoader::OnCharacterData(void* userData, const char* text, int length)
{
    auto& state = *static_cast<ParseState*>(userData);
    if (state.done || state.tree.AtRoot())
        return;
    // Expat may deliver one run of text in several calls, so each piece is converted and appended
    // by itself. Code page 0 leaves the text as the parser gave it.
    if (state.codePage != 0 && state.insideHierarchy)
        state.tree.AppendText(ConvertCodePage(text, length, state.codePage));
    else
        state.tree.AppendText(std::string_view(text, static_cast<size_t>(length)));
}
