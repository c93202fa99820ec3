#pragma once

#include "core/object/Singleton.h"

#include <cstdint>
#include <string>
#include <vector>

// The lines the player has sent from chat inputs, oldest first, with the cursor that the history keys of
// single-line edit boxes walk. One per process.
class InputHistory {
public:
    static InputHistory* Instance() { return Singleton<InputHistory>::Instance(); }

    // An empty text and a repeat of the last entry are not appended; the cursor goes to the last entry.
    void Add(const std::string& text);
    // The entry at the cursor, then the cursor steps back (not below the first entry); false when empty.
    bool Previous(std::string& text);
    // The cursor steps forward and gives that entry; false when empty or at the last entry.
    bool Next(std::string& text);

    int32_t GetCursor() const { return m_cursor; }
    const std::vector<std::string>& GetEntries() const { return m_entries; }

private:
    int32_t m_cursor { 0 };
    std::vector<std::string> m_entries;
};
