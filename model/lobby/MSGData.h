#pragma once

#include "core/object/BaseCounted.h"
#include "core/object/IntrusivePtr.h"
#include "media/Font.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One chat or system line; an empty sender makes it a system line.
class MSGData : public Object {
public:
    // A line without sender, channel, text or time.
    MSGData() = default;
    MSGData(std::string sender, std::string channel, std::string text);

    // Back to a line as made without arguments; the texts keep their storage for the next line.
    void Blank();

    bool IsSystem() const { return sender.empty(); }
    // The sender is the own player's nick, exactly.
    bool IsFromSelf() const;
    // Replaces the lines with the message as shown: wrapped at the width with the font (none: one line per line
    // feed), the nick and its colours in front; with time, a stamp of the local time of its making. A word of the
    // server's own line longer than systemWordLimit characters is cut (0: never).
    void Format(std::vector<std::string>& lines, float width, const IntrusivePtr<Font>& font, bool withTime,
        size_t systemWordLimit = 0) const;

    std::string sender;
    std::string channel;
    std::string text;
    // Local file time of its making; 0 shows no stamp.
    int64_t time { 0 };
    bool playSound { true };

private:
    void FormatSystem(std::vector<std::string>& lines, const std::string& stamp, float width,
        const IntrusivePtr<Font>& font, size_t wordLimit) const;
    void FormatPlayer(std::vector<std::string>& lines, const std::string& stamp, float width,
        const IntrusivePtr<Font>& font, bool withTime) const;
};
