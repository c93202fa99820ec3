/*
 * Follows link text such as :nick|Bob from parsing, through the handler registered for its kind,
 * to a cached TextObject, and then out of the cache again. CountingHandler records what
 * LinkManager asks of it, so a cache hit shows as an unchanged count. Links are dropped by handler
 * id, either directly with DropLinks or through QueueDrop and the next CollectGarbage, which also
 * emits the id. The Links tests share LinkManager::Instance() and count from a manager without
 * handlers or links. Receiver is the listening end for the signal checks.
 */
#include "gui/LinkManager.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(LinkText, SplitsKindAndArguments)
{
    struct Case {
        const char* body;
        bool ok;
        const char* kind;
        std::vector<std::string> arguments;
    };
    // The text must begin with a colon, so the later colon in a|:b does not help, and a colon
    // alone names no kind. A closing brace is cut off the last argument. A bar at the very end
    // adds no argument, while two bars in a row keep an empty one: :x||y gives an empty argument
    // and y.
    const Case cases[] = {
        { ":www|page|Label}", true, "www", { "page", "Label" } },
        { ":nick|Bob", true, "nick", { "Bob" } },
        { ":nick|Bob|", true, "nick", { "Bob" } },
        { ":ip", true, "ip", {} },
        { ":x||y", true, "x", { "", "y" } },
        { "nick|Bob", false, "", {} },
        { "a|:b", false, "", {} },
        { ":", false, "", {} },
        { "", false, "", {} },
    };
    for (const Case& c : cases) {
        // Both outputs start with leftovers, which shows that SplitLinkText clears them on failure
        // too and does not append to earlier arguments.
        std::string kind = "old";
        std::vector<std::string> arguments { "old" };
        EXPECT_EQ(SplitLinkText(c.body, kind, arguments), c.ok) << c.body;
        EXPECT_EQ(kind, c.kind) << c.body;
        EXPECT_EQ(arguments, c.arguments) << c.body;
    }
}

// Makes a node-less link object per call and remembers what it was asked.
class CountingHandler : public LinkHandler {
public:
    explicit CountingHandler(int32_t id)
        : LinkHandler(id)
    {
    }

    IntrusivePtr<TextObject> CreateTextNode(const std::vector<std::string>& arguments, const TextRun&) override
    {
        // Counted ahead of the empty check, so a request that yields no object still raises made.
        ++made;
        if (arguments.empty())
            return nullptr;
        return MakeCounted<TextObject>(nullptr, arguments.front(), 0, Vector2());
    }

    bool Activate(const std::vector<std::string>& arguments, int32_t button) override
    {
        activated = arguments;
        lastButton = button;
        return true;
    }

    int made { 0 };
    std::vector<std::string> activated;
    int32_t lastButton { 0 };
};

class Links : public testing::Test {
protected:
    IntrusivePtr<LogCapture> log { LogCapture::AttachToMainLog() };
    LinkManager* links { LinkManager::Instance() };
    IntrusivePtr<CountingHandler> nick { MakeCounted<CountingHandler>(10) };
    IntrusivePtr<CountingHandler> www { MakeCounted<CountingHandler>(11) };
};

TEST_F(Links, HandlersAreRegisteredOnceWithOneCollector)
{
    // An empty kind or a null handler is turned away silently, and the collector does not appear
    // until a registration is accepted.
    links->RegisterHandler("", nick);
    links->RegisterHandler("nick", nullptr);
    EXPECT_FALSE(links->GetCollector());
    EXPECT_TRUE(log->GetEntries().empty());

    links->RegisterHandler("nick", www);
    IntrusivePtr<LinkManager::GCTask> collector = links->GetCollector();
    ASSERT_TRUE(collector);
    EXPECT_EQ(collector->name, "LinkManager");
    EXPECT_EQ(collector->GetPeriod(), 100);
    links->RegisterHandler("nick", nick);
    EXPECT_EQ(links->GetCollector(), collector);
    EXPECT_EQ(links->GetHandler("nick"), nick) << "the second handler replaces the first";
    EXPECT_FALSE(links->GetHandler("www"));
    EXPECT_TRUE(log->ContainsAtLevel(" * LinkManager: handler registered: \"nick\"", LogLevelInfo.value));
}

TEST_F(Links, MadeLinksAreCachedByStyle)
{
    links->RegisterHandler("nick", nick);
    links->RegisterHandler("www", www);
    IntrusivePtr<TextObject> white = links->GetLink(TextRun(":nick|Bob", nullptr, 0xFFFFFFFF, 0));
    ASSERT_TRUE(white);
    // CreateTextNode does not pass its id to the object, so the 10 has to be set on the way
    // through GetLink.
    EXPECT_EQ(white->handlerId, 10);
    EXPECT_EQ(links->GetLink(TextRun(":nick|Bob", nullptr, 0xFFFFFFFF, 0)), white);
    IntrusivePtr<TextObject> red = links->GetLink(TextRun(":nick|Bob", nullptr, 0xFFFF0000, 0));
    EXPECT_NE(red, white);
    EXPECT_EQ(nick->made, 2);
    EXPECT_TRUE(links->GetLink(TextRun(":www|site", nullptr, 0xFFFFFFFF, 0)));

    EXPECT_FALSE(links->GetLink(TextRun(":nick", nullptr, 0xFFFFFFFF, 0))) << "no object, nothing cached";
    EXPECT_FALSE(links->GetLink(TextRun(":ip|1.2.3.4", nullptr, 0xFFFFFFFF, 0)));
    EXPECT_FALSE(links->GetLink(TextRun("nick|Bob", nullptr, 0xFFFFFFFF, 0)));
    EXPECT_EQ(links->GetCacheSize(), 3u);

    links->DropLinks(11);
    EXPECT_EQ(links->GetCacheSize(), 2u);
    links->DropLinks(LinkManager::kDropAll);
    EXPECT_EQ(links->GetCacheSize(), 0u);
    links->GetLink(TextRun(":nick|Bob", nullptr, 0xFFFFFFFF, 0));
    // The four calls are white, red, the bare :nick that returned null, and this new Bob.
    EXPECT_EQ(nick->made, 4) << "a dropped link is made again";
}

TEST_F(Links, ActivationGoesToTheHandlerOfTheKind)
{
    links->RegisterHandler("nick", nick);
    EXPECT_TRUE(links->Activate(":nick|Bob|x}", 2));
    EXPECT_EQ(nick->activated, (std::vector<std::string> { "Bob", "x" }));
    EXPECT_EQ(nick->lastButton, 2);
    EXPECT_FALSE(links->Activate(":www|page", 1));
    EXPECT_FALSE(links->Activate("nick|Bob", 1));
}

class Receiver : public sigslot::has_slots {
public:
    void OnDropped(long id) { received.push_back(id); }
    // Deletes another receiver from inside a slot, so other has to come from new. It is cleared
    // afterwards because later emissions reach this slot again, and deleting null does nothing.
    void DropOther(long id)
    {
        received.push_back(id);
        delete other;
        other = nullptr;
    }

    std::vector<long> received;
    Receiver* other { nullptr };
};

TEST_F(Links, CollectionDropsPendingLinksAndTellsTheReceivers)
{
    links->RegisterHandler("nick", nick);
    links->RegisterHandler("www", www);
    links->GetLink(TextRun(":nick|Bob", nullptr, 0xFFFFFFFF, 0));
    links->GetLink(TextRun(":www|site", nullptr, 0xFFFFFFFF, 0));
    Receiver list;
    links->signal.Connect(&list, &Receiver::OnDropped);

    links->CollectGarbage();
    EXPECT_TRUE(list.received.empty());
    // The next CollectGarbage acts on the queued id: the www link goes, the receiver is told 11,
    // and the nick link stays.
    links->QueueDrop(11);
    links->CollectGarbage();
    EXPECT_EQ(list.received, (std::vector<long> { 11 }));
    EXPECT_EQ(links->GetCacheSize(), 1u);
    links->CollectGarbage();
    EXPECT_EQ(list.received.size(), 1u) << "the pending list was emptied";
}

TEST_F(Links, ACollectionOfAGrownCacheDropsTheLinksNothingElseHolds)
{
    links->RegisterHandler("nick", nick);
    IntrusivePtr<TextObject> held = links->GetLink(TextRun(":nick|Held", nullptr, 0xFFFFFFFF, 0));
    // Together with the held link this makes kFirstSweep - 1 entries. If kFirstSweep were 10, few
    // would be 8 and the cache would hold 9; the second loop would add 16 more for a total of 25,
    // well past the threshold.
    const auto few = static_cast<int>(LinkManager::kFirstSweep) - 2;
    for (int i = 0; i < few; ++i)
        links->GetLink(TextRun(":nick|Gone" + std::to_string(i), nullptr, 0xFFFFFFFF, 0));
    links->CollectGarbage();
    EXPECT_EQ(links->GetCacheSize(), static_cast<size_t>(few) + 1) << "a small cache is kept whole";

    for (int i = few; i < 3 * few; ++i)
        links->GetLink(TextRun(":nick|Gone" + std::to_string(i), nullptr, 0xFFFFFFFF, 0));
    links->CollectGarbage();
    EXPECT_EQ(links->GetCacheSize(), 1u) << "only the held link stays";
    EXPECT_EQ(links->GetLink(TextRun(":nick|Held", nullptr, 0xFFFFFFFF, 0)), held);
}

TEST(Signals, GoneReceiversAreNeverCalledAgain)
{
    sigslot::signal1 signal;
    Receiver first;
    // On the heap because first deletes it through DropOther. first is connected ahead of it, so
    // in connection order second is gone before its own turn comes.
    auto* second = new Receiver;
    first.other = second;
    signal.Connect(&first, &Receiver::DropOther);
    signal.Connect(second, &Receiver::OnDropped);
    signal.Emit(1);
    EXPECT_EQ(first.received, (std::vector<long> { 1 }));
    EXPECT_EQ(signal.GetConnectionCount(), 1u) << "the destroyed receiver was disconnected during the emission";

    Receiver third;
    signal.Connect(&third, &Receiver::OnDropped);
    Receiver copy(third);
    // first is still connected and receives this as well, but its other is null by now.
    signal.Emit(2);
    EXPECT_EQ(third.received, (std::vector<long> { 2 }));
    EXPECT_EQ(copy.received, (std::vector<long> { 2 })) << "a copied receiver is connected like its original";
    third.DisconnectAll();
    signal.Emit(3);
    EXPECT_EQ(third.received.size(), 1u);
    EXPECT_EQ(copy.received.size(), 2u);

    {
        sigslot::signal1 shortLived;
        shortLived.Connect(&copy, &Receiver::OnDropped);
    }
    // Destroying shortLived must take away its own connection to copy and leave the one from
    // signal, so copy now holds 2, 3 and 4.
    signal.Emit(4);
    EXPECT_EQ(copy.received.size(), 3u) << "a destroyed signal leaves its receivers connected elsewhere";
}

}
