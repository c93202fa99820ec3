// The word filter on a chat-like text with no banned word, against the shipped list (road), beside one plain
// substring search of the text per list entry (baseline); the road should take at most three times as long,
// and its time per character should grow by at most 1.3 times from 10^4 to 10^5 characters. Each run takes
// the next slice of one long text, so that the branch predictor cannot learn a short text by heart.
#include "core/app/ResourcePath.h"
#include "model/lobby/ChatWordFilter.h"
#include "support/SourceTree.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr std::array<const char*, 44> kWords = {
    "hello", "team", "ready", "go", "left", "flank", "sniper", "nice", "shot", "gg", "who", "wants", "trade",
    "medkit", "armor", "for", "sale", "anyone", "clan", "war", "tonight", "thanks", "see", "you", "later", "map",
    "reload", "2", "15", "100",
    "\xEF\xF0\xE8\xE2\xE5\xF2", "\xEA\xF2\xEE", "\xE8\xE4\xE5\xF2", "\xE2", "\xE1\xEE\xE9", "\xE4\xE0\xE2\xE0\xE9",
    "\xF1\xED\xE0\xE9\xEF\xE5\xF0", "\xE0\xEF\xF2\xE5\xF7\xEA\xE0", "\xEF\xF0\xEE\xE4\xE0\xEC", "\xE1\xF0\xEE\xED\xFF",
    "\xEA\xEB\xE0\xED", "\xF1\xEF\xE0\xF1\xE8\xE1\xEE", "\xEF\xEE\xEA\xE0", "\xF2\xF3\xF0\xED\xE8\xF0",
};
constexpr std::array<const char*, 6> kSeparators = { " ", " ", ", ", "! ", "? ", ". " };
constexpr size_t kPoolLength = 1000000;

// The same text on every run: words and separators picked by a fixed linear congruential sequence.
std::string ChatText(size_t length)
{
    std::string text;
    uint32_t seed = 12345;
    while (text.size() < length) {
        seed = seed * 1103515245u + 12345u;
        text += kWords[(seed >> 16) % kWords.size()];
        text += kSeparators[(seed >> 8) % kSeparators.size()];
    }
    text.resize(length);
    return text;
}

// The shipped list's entries as read, before the first test folds them.
const std::vector<std::string>& ShippedEntries()
{
    static const std::vector<std::string> entries = [] {
        RegisterNativeFolder(ProjectDataFolder());
        BannedWordList::Instance()->Load(std::string(ProjectDataFolder()) + "/chat/bannedwords.txt");
        return BannedWordList::Instance()->GetEntries();
    }();
    return entries;
}

// Consecutive slices of the given length of the one long text.
std::vector<std::string> Slices(size_t length)
{
    static const std::string pool = ChatText(kPoolLength);
    std::vector<std::string> slices;
    for (size_t at = 0; at + length <= pool.size(); at += length)
        slices.push_back(pool.substr(at, length));
    return slices;
}

void BM_ChatWordFilter_Road(benchmark::State& state)
{
    ShippedEntries();
    const std::vector<std::string> slices = Slices(static_cast<size_t>(state.range(0)));
    for (const std::string& slice : slices) {
        if (ContainsBannedWord(slice)) {
            state.SkipWithError("the text holds a banned word");
            return;
        }
    }
    size_t next = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(ContainsBannedWord(slices[next++ % slices.size()]));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ChatWordFilter_Road)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_ChatWordFilter_Baseline(benchmark::State& state)
{
    std::vector<std::string> cores = ShippedEntries();
    for (std::string& core : cores)
        core.erase(std::remove(core.begin(), core.end(), '*'), core.end());
    const std::vector<std::string> slices = Slices(static_cast<size_t>(state.range(0)));
    size_t next = 0;
    for (auto _ : state) {
        const std::string& text = slices[next++ % slices.size()];
        size_t found = 0;
        for (const std::string& core : cores)
            found += text.find(core) != std::string::npos;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ChatWordFilter_Baseline)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
}
