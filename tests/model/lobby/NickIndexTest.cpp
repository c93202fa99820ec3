/*
 * Runs a nick index against a plain list of entries through a long random mix of adding and
 * erasing, and compares what both hold for each nick. The entries are iterators into a std::list,
 * which stay valid while others are added. The list is never shortened, so even an erased entry
 * can still be read.
 */
#include "model/lobby/NickIndex.h"

#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <random>
#include <set>

namespace {

struct ListedName {
    std::string nick;
};

using ListedItems = std::list<std::unique_ptr<ListedName>>;
using Entry = ListedItems::iterator;

// List iterators have no order of their own, so the address of the name they lead to is compared.
// The iterator must not be the end of the list.
struct EntryLess {
    bool operator()(const Entry& a, const Entry& b) const { return a->get() < b->get(); }
};

using EntrySet = std::set<Entry, EntryLess>;

EntrySet Found(const NickIndex<Entry>& index, const std::string& nick)
{
    EntrySet found;
    // A set would hide an entry visited twice, so each insertion must be a new one.
    index.ForEach(nick, [&found](Entry entry) { EXPECT_TRUE(found.insert(entry).second) << "visited twice"; });
    return found;
}

// Adds and erases at random, several entries of a nick among them, and each time finds every nick's entries as a
// plain list would: the table grows, runs wrap around its end, and erasing moves later entries back.
TEST(NickIndex, FindsEveryEntryOfANickThroughGrowthAndErasing)
{
    // A fixed seed gives the same steps in every run, so a failure can be repeated.
    std::mt19937 random(7);
    std::vector<std::string> nicks;
    // Gives 40 different nicks of 1 to 8 characters: 0 gives "Player0", 1 gives "nB", 7 gives "H".
    for (int i = 0; i < 40; ++i)
        nicks.push_back(i % 3 == 0 ? "Player" + std::to_string(i) : std::string(static_cast<size_t>(i % 7), 'n') + char('A' + i));
    ListedItems items;
    std::vector<Entry> held;
    NickIndex<Entry> index;
    for (int step = 0; step < 4000; ++step) {
        // About 70 of 100 steps add in the first half and 30 in the second, so the index grows to
        // hundreds of entries and then shrinks. With nothing held the step has to add.
        const bool add = held.empty() || random() % 100 < (step < 2000 ? 70 : 30);
        if (add) {
            items.push_back(std::make_unique<ListedName>(ListedName { nicks[random() % nicks.size()] }));
            held.push_back(std::prev(items.end()));
            index.Add(held.back());
        } else {
            const size_t at = random() % held.size();
            ASSERT_TRUE(index.Erase(held[at])) << step;
            // The same entry is no longer found a second time, though others with its nick may
            // remain.
            ASSERT_FALSE(index.Erase(held[at])) << step;
            held.erase(held.begin() + static_cast<std::ptrdiff_t>(at));
        }
        ASSERT_EQ(index.GetCount(), held.size());
        // Comparing all nicks is slow, so it is done at every fiftieth step, while the count is
        // checked at each one.
        if (step % 50 != 0)
            continue;
        for (const std::string& nick : nicks) {
            EntrySet expected;
            for (const Entry& entry : held) {
                if ((*entry)->nick == nick)
                    expected.insert(entry);
            }
            ASSERT_EQ(Found(index, nick), expected) << nick << " at step " << step;
        }
        EXPECT_TRUE(Found(index, "nobody").empty());
    }
    index.Clear();
    EXPECT_EQ(index.GetCount(), 0u);
    EXPECT_TRUE(Found(index, nicks[0]).empty());
    // The entry is still in the list, but the cleared index no longer knows it.
    EXPECT_FALSE(index.Erase(items.begin()));
}

}
