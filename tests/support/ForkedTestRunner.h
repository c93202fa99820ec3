#pragma once

#include <string>
#include <vector>

// Runs each selected test case in a child forked from this process, so that every case meets fresh singletons
// and its own working folder without paying for a new program start. A child's output is shown only when its
// case fails, times out or is skipped. The selection is gtest's filter and, where GTEST_TOTAL_SHARDS and
// GTEST_SHARD_INDEX are set, every n-th case of it.
// Call after testing::InitGoogleTest; returns the program's exit code.
int RunTestCasesInChildren();

// Whether the full name ("Suite.Case") passes a gtest filter ("A.*:B.*-A.Slow*").
bool MatchesTestFilter(const std::string& name, const std::string& filter);

// The selected cases' full names in their registered order, before sharding.
std::vector<std::string> SelectedTestCases();
