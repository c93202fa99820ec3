/*
 * Loads XML documents from memory streams and files and checks the tree that results, the log
 * lines and the memory behind it. Most tests go through Parse, which wraps a text in a stream,
 * runs a loader on it and returns the root, or null on failure. That root has no name of its own;
 * the document element is its child, so paths begin with the document element's name. Passing an
 * existing root lets several documents meet in one tree, with the replace and keepOnError flags
 * deciding what stays. Later tests hold elements past their document, or load very large and very
 * deep ones.
 */
#include "core/util/file/memoryfile/MemoryFile.h"
#include "core/util/xml/XMLLoader.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

// A memory stream that records the size of every read the loader makes.
class RecordingStream : public MemoryFile {
public:
    int32_t Read(void* buffer, int32_t count) override
    {
        // The number recorded is what was delivered, not what was asked for, so a short last read
        // shows up as such.
        int32_t got = MemoryFile::Read(buffer, count);
        reads.push_back(got);
        return got;
    }

    std::vector<int32_t> reads;
};

IntrusivePtr<MemoryFile> StreamOf(const std::string& text)
{
    IntrusivePtr<MemoryFile> stream = MakeCounted<MemoryFile>();
    stream->Write(text.data(), static_cast<int32_t>(text.size()));
    // Writing leaves the position at the end, where a reader would find nothing.
    stream->Seek(0, BaseFile::kSeekBegin);
    return stream;
}

IntrusivePtr<XMLElement> Parse(const std::string& text, const IntrusivePtr<XMLElement>& root = nullptr,
    bool replace = true, bool keepOnError = false, uint32_t codePage = 0)
{
    // The loader dies on return, so the returned pointer is what keeps a newly made root alive. A
    // null root makes the loader create one.
    XMLLoader loader(IntrusivePtr<BaseFile>(StreamOf(text)), root);
    return loader.Execute(replace, keepOnError, codePage);
}

// Names come in child order with duplicates kept, so the result shows both order and repetition.
std::vector<std::string> ChildNames(const XMLElement& element)
{
    std::vector<std::string> names;
    for (const XMLElement::Child& child : element.children)
        names.push_back(child.first);
    return names;
}

TEST(XMLLoader, BuildsTheTreeUnderAnUnnamedRoot)
{
    IntrusivePtr<XMLElement> root = Parse("<?xml version=\"1.0\"?>\n"
                                          "<layout w=\"800\" h=\"600\">\n"
                                          "  <item id=\"b\" id2=\"a\">first</item>\n"
                                          "  <panel/>\n"
                                          "  <item>x &amp; y</item>\n"
                                          "</layout>\n");
    ASSERT_TRUE(root);
    EXPECT_EQ(ChildNames(*root), std::vector<std::string> { "layout" });
    EXPECT_TRUE(root->text.empty()); // text outside the document element is dropped
    IntrusivePtr<XMLElement> layout = root->FindChild("layout");
    EXPECT_EQ(layout->parent, root.Get());
    EXPECT_EQ(ChildNames(*layout), (std::vector<std::string> { "item", "panel", "item" }));
    // An element's own text is joined from the pieces between its children: three times a line
    // feed with two spaces, then the line feed before the closing tag.
    EXPECT_EQ(layout->text, "\n  \n  \n  \n");
    EXPECT_EQ(layout->GetAttribute("w"), "800");
    EXPECT_EQ(layout->GetAttribute("missing"), "");

    // Two children are called "item"; FindChild returns the first, and the second is reached by
    // its index below.
    IntrusivePtr<XMLElement> first = layout->FindChild("item");
    EXPECT_EQ(first->text, "first");
    EXPECT_EQ(first->parent, layout.Get());
    EXPECT_EQ(first->attributes, (std::map<std::string, std::string> { { "id", "b" }, { "id2", "a" } }));
    EXPECT_EQ(layout->children[2].second->text, "x & y");
}

TEST(XMLLoader, FindPathLogsOnlyAMissingInnerStep)
{
    IntrusivePtr<XMLElement> root = Parse("<hierarchy><msg><exit_secondclient>bye</exit_secondclient></msg><a><b/></a></hierarchy>");
    ASSERT_TRUE(root);
    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();

    ASSERT_TRUE(root->FindPath("hierarchy.msg.exit_secondclient"));
    EXPECT_EQ(root->FindPath("hierarchy.msg.exit_secondclient")->text, "bye");
    EXPECT_EQ(root->FindPath("hierarchy"), root->FindChild("hierarchy"));
    // A missing last step is an ordinary "not there" and stays silent. The path ending in a dot
    // has an empty last step, so it falls under the same rule.
    EXPECT_FALSE(root->FindPath("hierarchy.msg.y"));
    EXPECT_FALSE(root->FindPath("hierarchy.a."));
    EXPECT_TRUE(capture->GetEntries().empty());

    EXPECT_FALSE(root->FindPath("hierarchy.x.y"));
    ASSERT_EQ(capture->GetEntries().size(), 2u); // section header and the line
    EXPECT_TRUE(capture->ContainsAtLevel("Resource path x not found.", LogLevelError.value));
    capture->Clear();
    // The empty name between the two dots is an inner step, so it is logged, with nothing between
    // the two spaces of the message.
    EXPECT_FALSE(root->FindPath("hierarchy..b"));
    EXPECT_TRUE(capture->ContainsAtLevel("Resource path  not found.", LogLevelError.value));
}

TEST(XMLLoader, MergeRules)
{
    IntrusivePtr<XMLElement> root = MakeCounted<XMLElement>();
    ASSERT_TRUE(Parse("<strings><a>1</a></strings>", root, false));
    ASSERT_TRUE(Parse("<other/>", root, false));
    // Without replace, a document element takes the place of the child of the same name as a
    // whole: "a" is gone, not merged with "b". The new one goes to the end, so "strings" now
    // follows "other".
    ASSERT_TRUE(Parse("<strings><b>2</b></strings>", root, false));
    EXPECT_EQ(ChildNames(*root), (std::vector<std::string> { "other", "strings" }));
    EXPECT_TRUE(root->FindPath("strings.b"));
    EXPECT_FALSE(root->FindPath("strings.a"));

    IntrusivePtr<XMLElement> other = root->FindChild("other");
    ASSERT_TRUE(Parse("<config/>", root, true));
    EXPECT_EQ(ChildNames(*root), std::vector<std::string> { "config" });
    // An element taken out of the tree but still held must not keep pointing at its former parent.
    EXPECT_EQ(other->parent, nullptr);
}

TEST(XMLLoader, MalformedDocumentFailsWithTheParserMessage)
{
    IntrusivePtr<XMLElement> root = MakeCounted<XMLElement>();
    ASSERT_TRUE(Parse("<old/>", root));
    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
    const std::string broken = "<doc>\n<kept/>\n<open></doc>\n";

    EXPECT_FALSE(Parse(broken, root));
    EXPECT_TRUE(capture->ContainsAtLevel("Failed parsing \"\": mismatched tag at line 3", LogLevelError.value))
        << capture->AllText();
    EXPECT_EQ(ChildNames(*root), std::vector<std::string> { "old" });

    // With keepOnError the call still returns null, but what was built before the error replaces
    // the root's content. Without it, as above, the root keeps its old children.
    EXPECT_FALSE(Parse(broken, root, true, true));
    EXPECT_EQ(ChildNames(*root), std::vector<std::string> { "doc" });
    EXPECT_TRUE(root->FindPath("doc.kept"));

    // In turn: no element, an unfinished tag, a wrong closing tag, bytes without a document, a
    // repeated attribute, an undefined entity and a second document element.
    for (const char* bad : { "", "<a", "<a></b>", "\xff\xfe", "<a x='1' x='2'/>", "<a>&undefined;</a>", "<a/><b/>" })
        EXPECT_FALSE(Parse(bad)) << bad;
}

TEST(XMLLoader, MissingFileFailsWithNoElementFound)
{
    TempFolder folder;
    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
    XMLLoader loader(folder / "absent.xml");
    EXPECT_FALSE(loader.Execute());
    EXPECT_TRUE(capture->Contains("Failed to open file")) << capture->AllText();
    EXPECT_TRUE(capture->Contains("Failed parsing \"" + folder / "absent.xml" + "\": no element found at line 1"))
        << capture->AllText();
}

TEST(XMLLoader, ReadsAFileByName)
{
    TempFolder folder;
    folder.WriteFile("data.xml", "<proto><name>Knife</name></proto>");
    XMLLoader loader(folder / "data.xml");
    IntrusivePtr<XMLElement> root = loader.Execute();
    ASSERT_TRUE(root);
    EXPECT_EQ(root, loader.GetRoot());
    EXPECT_EQ(root->FindPath("proto.name")->text, "Knife");
}

TEST(XMLLoader, FeedsTheParserInChunks)
{
    std::string document = "<data>";
    size_t items = 0;
    // An item takes 9 bytes and the closing tag 7. Items are added while they fit into 69993
    // bytes, and spaces fill the rest so that the total is exactly 70000.
    for (; document.size() + 9 <= 70000 - 7; ++items)
        document += "<a>x</a>\n";
    document.resize(70000 - 7, ' ');
    document += "</data>";
    ASSERT_EQ(document.size(), 70000u);

    IntrusivePtr<RecordingStream> stream = MakeCounted<RecordingStream>();
    stream->Write(document.data(), static_cast<int32_t>(document.size()));
    stream->Seek(0, BaseFile::kSeekBegin);
    XMLLoader loader { IntrusivePtr<BaseFile>(stream) };
    ASSERT_TRUE(loader.Execute());
    // 2 * 32767 + 4466 = 70000, and the short third read ends the loop without a fourth. The first
    // chunk ends right after the "<" of an item, so the item count below also shows that markup
    // cut between chunks is put together again.
    EXPECT_EQ(stream->reads, (std::vector<int32_t> { 32767, 32767, 4466 }));
    EXPECT_EQ(loader.GetRoot()->FindChild("data")->children.size(), items);
}

TEST(XMLLoader, HierarchyEndsTheParse)
{
    // Whatever follows the closing element in later chunks is never parsed.
    std::string document = "<hierarchy><a>1</a></hierarchy>";
    // A whole chunk of spaces pushes the broken markup beyond the first read. If the loader went
    // on, it would read more than once and fail on the tail.
    document += std::string(XMLLoader::kChunkSize, ' ');
    document += "<not xml at all";
    IntrusivePtr<RecordingStream> stream = MakeCounted<RecordingStream>();
    stream->Write(document.data(), static_cast<int32_t>(document.size()));
    stream->Seek(0, BaseFile::kSeekBegin);
    XMLLoader loader { IntrusivePtr<BaseFile>(stream) };
    ASSERT_TRUE(loader.Execute());
    EXPECT_EQ(stream->reads.size(), 1u);
    EXPECT_EQ(loader.GetRoot()->FindPath("hierarchy.a")->text, "1");
}

TEST(XMLLoader, CodePageConvertsTextInsideHierarchyOnly)
{
    struct Case {
        uint32_t codePage;
        std::string utf8;
        std::string converted;
    };
    // The expected bytes are those of the code page: 0xD0 0x9F is U+041F, which is 0xCF in 1251. A
    // character the page lacks becomes a question mark.
    const Case cases[] = {
        { 1251, "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", "\xCF\xF0\xE8\xE2\xE5\xF2" }, // Привет
        { 1251, "\xD0\x81\xD1\x91 \xE2\x84\x96", "\xA8\xB8 \xB9" },                           // Ёё №
        { 1252, "\xE2\x82\xAC \xE2\x80\x9C\xC3\xA9\xE2\x80\x9D", "\x80 \x93\xE9\x94" },       // € “é”
        { 1252, "\xE4\xB8\xAD", "?" },                                                        // not in the code page
        { 1250, "\xC5\x99", "\xF8" },                                                         // ř
    };
    for (const Case& test : cases) {
        std::string document = "<hierarchy k=\"" + test.utf8 + "\"><msg>" + test.utf8 + "</msg></hierarchy>";
        IntrusivePtr<XMLElement> root = Parse(document, nullptr, false, false, test.codePage);
        ASSERT_TRUE(root);
        EXPECT_EQ(root->FindPath("hierarchy.msg")->text, test.converted) << test.codePage;
        // Attributes keep their UTF-8 even where the element text is converted.
        EXPECT_EQ(root->FindChild("hierarchy")->GetAttribute("k"), test.utf8);
    }

    // The same page has no effect under another document element.
    IntrusivePtr<XMLElement> root = Parse("<strings><msg>\xD0\x9F</msg></strings>", nullptr, true, false, 1251);
    EXPECT_EQ(root->FindPath("strings.msg")->text, "\xD0\x9F");
}

TEST(XMLLoader, UnknownCodePageEmptiesTheTextAndLogs)
{
    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
    IntrusivePtr<XMLElement> root = Parse("<hierarchy><msg>text</msg></hierarchy>", nullptr, true, false, 99999);
    ASSERT_TRUE(root);
    // A failed conversion costs the text, not the load: the tree is still returned, with the
    // element in place but empty.
    EXPECT_EQ(root->FindPath("hierarchy.msg")->text, "");
    EXPECT_TRUE(capture->ContainsAtLevel("Code page 99999 conversion error", LogLevelError.value));
}

TEST(XMLLoader, KeptElementOutlivesItsDocument)
{
    IntrusivePtr<XMLElement> kept;
    {
        IntrusivePtr<XMLElement> root = Parse("<a><b x=\"1\">keep</b><c/></a>");
        ASSERT_TRUE(root);
        // This pointer is the one thing held from the document once the block ends and the root
        // goes.
        kept = root->FindPath("a.b");
    }
    std::string big = "<z>";
    for (int i = 0; i < 5000; ++i)
        big += "<b x=\"2\">other</b>";
    big += "</z>";
    // Dropped at once, these documents give the allocator reason to reuse freed memory. Had the
    // kept element's memory been released, "other" and "2" could show up in it.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Parse(big));
    EXPECT_EQ(kept->text, "keep");
    EXPECT_EQ(kept->GetAttribute("x"), "1");
}

TEST(XMLLoader, ParsedTreeChangesAndCopiesOutliveTheDocument)
{
    XMLElement copy;
    std::string name;
    IntrusivePtr<XMLElement> list;
    {
        IntrusivePtr<XMLElement> root = Parse("<list b=\"2\" a=\"1\"><item>one</item><item>two</item></list>");
        ASSERT_TRUE(root);
        list = root->FindChild("list");
        // AddChild also sets the new child's parent, checked further down. Children and attributes
        // made by hand have to live beside those the parser made.
        list->AddChild("added", MakeCounted<XMLElement>());
        list->attributes["c"] = "3";
        list->attributes["a"] = "changed";
        list->children.front().second->text += " more";
        // The copy and the name are read after the root is gone, so they need strings of their
        // own.
        copy = *list->children[1].second;
        name = list->children[1].first;
        // The document element is the first in line to go; its siblings stay with the list.
        ASSERT_TRUE(Parse("<other/>", root));
    }
    EXPECT_EQ(ChildNames(*list), (std::vector<std::string> { "item", "item", "added" }));
    EXPECT_EQ(list->attributes, (std::map<std::string, std::string> { { "a", "changed" }, { "b", "2" }, { "c", "3" } }));
    EXPECT_EQ(list->children[0].second->text, "one more");
    EXPECT_EQ(list->children[2].second->parent, list.Get());
    EXPECT_EQ(copy.text, "two");
    EXPECT_EQ(name, "item");
}

// Big enough that its tree takes the largest arena blocks.
std::string BigDocument(const std::string& word, int items)
{
    std::string document = "<list>";
    for (int i = 0; i < items; ++i)
        document += "<item n=\"" + std::to_string(i) + "\"><w>" + word + "</w></item>";
    return document + "</list>";
}

// Fatal assertions need a void function and leave only this helper, so a failed document does not
// stop the caller from checking the next one. The running number in "n" shows a lost or swapped
// item.
void ExpectBigDocument(const XMLElement& root, const std::string& word, int items)
{
    IntrusivePtr<XMLElement> list = root.FindChild("list");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->children.size(), static_cast<size_t>(items));
    for (int i = 0; i < items; ++i) {
        const XMLElement& item = *list->children[static_cast<size_t>(i)].second;
        ASSERT_EQ(item.GetAttribute("n"), std::to_string(i));
        ASSERT_EQ(item.FindChild("w")->text, word);
        ASSERT_EQ(item.parent, list.Get());
    }
}

TEST(XMLLoader, DocumentsAfterADroppedOneKeepTheirOwnMemory)
{
    constexpr int kItems = 200000;
    IntrusivePtr<XMLElement> first = Parse(BigDocument("first", kItems));
    ASSERT_TRUE(first);
    // This tree is dropped at the end of the statement, while the first is still held. The next
    // two may take over its memory, and the three are compared only after the last is built, when
    // any overlap would have done its damage.
    ASSERT_TRUE(Parse(BigDocument("dropped", kItems)));
    IntrusivePtr<XMLElement> second = Parse(BigDocument("second", kItems));
    IntrusivePtr<XMLElement> third = Parse(BigDocument("third", kItems));
    ASSERT_TRUE(second && third);
    ExpectBigDocument(*first, "first", kItems);
    ExpectBigDocument(*second, "second", kItems);
    ExpectBigDocument(*third, "third", kItems);
}

TEST(XMLLoader, DeepNestingLoadsAndDrops)
{
    // With one nested element per level, loading or dropping by one recursive call per level could
    // exhaust the stack. The drop happens when the root goes at the end of the test, after the
    // last check, so a failure there would be a crash.
    constexpr int kDepth = 200000;
    std::string document;
    for (int i = 0; i < kDepth; ++i)
        document += "<n>";
    for (int i = 0; i < kDepth; ++i)
        document += "</n>";
    IntrusivePtr<XMLElement> root = Parse(document);
    ASSERT_TRUE(root);
    int depth = 0;
    // Each step down counts one element; the unnamed root is only the start and is not counted, so
    // the result equals the number of tags.
    for (XMLElement* element = root.Get(); !element->children.empty(); element = element->children[0].second.Get())
        ++depth;
    EXPECT_EQ(depth, kDepth);
}

}
