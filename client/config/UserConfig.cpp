/*
 * Loads one nick's configuration from an XML file, holds it in memory and writes it back as text.
 * Load first resets everything to the defaults, so an element absent from the file keeps its
 * default, and ReadElements then sorts the elements by name. Format builds the text by hand with
 * those same names, and Save puts it under the file name that Load stored, so Load has to come
 * first. Shop favourites carry a time stamp, and their age is checked on reading, on writing and
 * on each query.
 */
#include "client/config/UserConfig.h"

#include "client/NameTables.h"
#include "core/app/Application.h"
#include "core/log/LogLine.h"
#include "core/util/FileTime.h"
#include "core/util/TextConversion.h"
#include "core/util/file/File.h"
#include "core/util/file/ReplaceFileContents.h"
#include "core/util/xml/XMLLoader.h"

#include <cstring>

namespace {

constexpr const char* kFileSuffix = ".cfg";
constexpr const char* kRootName = "userconfig";
constexpr const char* kHexDigits = "0123456789ABCDEF";
constexpr uint8_t kFirstUpperByte = 0x80;

// The stamps and the ages measured from them both use this clock; taking either from another one
// would shift the expiry.
int64_t LocalNow()
{
    return GetFileTimeNow(true);
}

// The comparison is strict, so an entry exactly seven days old is out. With now at 10000000000000
// the limit is 3952000000000: that date fails and 3952000000001 passes. A date in the future
// counts as recent.
bool IsRecent(int64_t boughtAt, int64_t now)
{
    return boughtAt > now - UserConfig::kFavouriteLifetime;
}

// Values outside the range move to the nearer bound: 200 within 40 to 120 gives 120. T is deduced
// from all three arguments, so the parsed value and both limits must have the same type.
template<class T>
T Clamp(T value, T low, T high)
{
    if (value < low)
        return low;
    return value > high ? high : value;
}

// "&", "<" and the code page's upper half as character references, so that the title parses again.
std::string EscapeText(const std::string& text)
{
    std::string escaped;
    escaped.reserve(text.size());
    // Each source byte is looked at once, so the "&" of a reference just added isn't escaped
    // again. Quotes can stay, because the title is written as element text and not as an
    // attribute.
    for (char c : text) {
        const auto byte = static_cast<uint8_t>(c);
        if (c == '&')
            escaped += "&amp;";
        else if (c == '<')
            escaped += "&lt;";
        else if (byte >= kFirstUpperByte)
            escaped += "&#" + std::to_string(byte) + ";";
        else
            escaped += c;
    }
    return escaped;
}

// The parser hands characters 128 to 255 over as two UTF-8 bytes; the title keeps them as one code-page byte.
std::string UnescapeUpperBytes(const std::string& text)
{
    std::string bytes;
    bytes.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto lead = static_cast<uint8_t>(text[i]);
        // Lead byte 0xC2 covers characters 128 to 191 and 0xC3 covers 192 to 255. The length test
        // comes before the look at the next byte, so a lead byte at the very end is copied as it
        // is.
        const bool pair = (lead == 0xC2 || lead == 0xC3) && i + 1 < text.size()
            && (static_cast<uint8_t>(text[i + 1]) & 0xC0) == 0x80;
        if (!pair) {
            bytes += text[i];
            continue;
        }
        // For 0xC3 0xA9 the lead gives 3 << 6 = 192 and the second byte gives 41, together 233:
        // the byte that EscapeText writes as "&#233;".
        bytes += static_cast<char>(((lead & 0x1F) << 6) | (static_cast<uint8_t>(text[i + 1]) & 0x3F));
        ++i;
    }
    return bytes;
}

template<size_t N>
void WriteFlags(std::string& text, const std::array<const char*, N>& keys, const std::array<bool, N>& flags)
{
    for (size_t i = 0; i < N; ++i)
        text += std::string("    <") + keys[i] + ">" + (flags[i] ? "1" : "0") + "</" + keys[i] + ">\n";
}

// Gives true only when the name belongs to this table, which lets ReadElements try one table after
// another. On false the flags are unchanged.
template<size_t N>
bool ReadFlag(const std::string& name, const std::string& text, const std::array<const char*, N>& keys,
    std::array<bool, N>& flags)
{
    for (size_t i = 0; i < N; ++i) {
        if (name == keys[i]) {
            flags[i] = ToBool(text);
            return true;
        }
    }
    return false;
}

// Bool settings turn into 1 or 0 through the int32_t parameter, the same form that WriteFlags
// uses.
std::string Tag(const char* name, int32_t value)
{
    return std::string("<") + name + ">" + std::to_string(value) + "</" + name + ">";
}

}

UserConfig::~UserConfig()
{
    // Save needs the Application for the storage path, and singletons may be destroyed in either
    // order. Once the Application is gone, changes made since the last Save are not written.
    if (!Singleton<Application>::IsDestroyed())
        Save();
}

std::string UserConfig::MakeFileName(const std::string& nick)
{
    std::string name;
    for (char c : nick) {
        // strchr also finds the terminating zero of its string, so without the first test a zero
        // byte would pass as a nick character.
        if (c != '\0' && std::strchr(kNickCharacters, c)) {
            name += c;
            continue;
        }
        // The unsigned byte keeps the shift from giving a negative index: an escaped 0xE9 splits
        // into 14 and 9 and becomes "%E9".
        const auto byte = static_cast<uint8_t>(c);
        name += '%';
        name += kHexDigits[byte >> 4];
        name += kHexDigits[byte & 0x0F];
    }
    return name + kFileSuffix;
}

bool UserConfig::Load(const std::string& fileName)
{
    if (fileName.find_first_of("/\\") != std::string::npos) {
        LogLine(LogLevelWarning) << "UserConfig: file name outside the storage folder refused: " << fileName;
        // With the name cleared, a later Save fails instead of writing to the file of the nick
        // loaded before.
        m_fileName.clear();
        return false;
    }
    // Stored before the file is opened, so a nick without a file still has a name to save under.
    // The resets below keep the previous nick's values from carrying over.
    m_fileName = fileName;
    settings = UserSettings();
    presets.Clear();
    m_shopFavourites.clear();

    auto file = MakeCounted<File>();
    // The bare name is the second choice. Save writes to the storage path alone, so a
    // configuration found by the second attempt is saved there.
    if (!file->Open(Application::Instance()->GetStoragePath() + fileName, File::kModeRead)
        && !file->Open(fileName, File::kModeRead))
        return false;
    XMLLoader loader { IntrusivePtr<BaseFile>(file) };
    IntrusivePtr<XMLElement> root = loader.Execute();
    if (!root || root->children.empty()) {
        LogLine(LogLevelWarning) << "Game configuration file is empty: default settings loaded";
        return false;
    }
    if (root->children.front().first != kRootName) {
        LogLine(LogLevelError) << "Configuration file is corrupt: root tag must be <userconfig>";
        return false;
    }
    ReadElements(*root->children.front().second);
    // Each limit was clamped on its own and the two may still cross: a minimum of 30 with a
    // maximum of 10 falls back to the full range, 1 to 50.
    if (settings.levelMin > settings.levelMax) {
        settings.levelMin = UserSettings::kLevelMin;
        settings.levelMax = UserSettings::kLevelMax;
    }
    return true;
}

// Elements may come in any order, and for a repeated one the last wins. A name found in no branch
// and no flag table is skipped, as the result of the last ReadFlag is dropped.
void UserConfig::ReadElements(const XMLElement& root)
{
    for (const XMLElement::Child& child : root.children) {
        const std::string& name = child.first;
        const std::string& text = child.second->text;
        if (name == "shopfavourite")
            ReadShopFavourites(*child.second);
        else if (name == "equipfavourite")
            presets.Read(*child.second);
        else if (name == "fastunitmovement")
            settings.fastUnitMovement = ToBool(text);
        else if (name == "notifynewgame")
            settings.notifyNewGame = ToBool(text);
        else if (name == "showmarkflag")
            settings.showMarkFlag = ToBool(text);
        else if (name == "gametitle")
            settings.gameTitle = UnescapeUpperBytes(text);
        else if (name == "gametype")
            settings.gameType = StringToInt(text);
        else if (name == "timeout")
            settings.timeout = Clamp(StringToShort(text), UserSettings::kTimeoutMin, UserSettings::kTimeoutMax);
        else if (name == "level_min")
            settings.levelMin = Clamp(StringToByte(text), UserSettings::kLevelMin, UserSettings::kLevelMax);
        else if (name == "level_max")
            settings.levelMax = Clamp(StringToByte(text), UserSettings::kLevelMin, UserSettings::kLevelMax);
        else if (!ReadFlag(name, text, UserSettings::IgnoreKeys, settings.ignore)
            && !ReadFlag(name, text, UserSettings::NoticeKeys, settings.notify))
            ReadFlag(name, text, UserSettings::DescriptionKeys, settings.descriptionShown);
    }
}

void UserConfig::ReadShopFavourites(const XMLElement& element)
{
    m_shopFavourites.clear();
    const int64_t now = LocalNow();
    for (const XMLElement::Child& child : element.children) {
        if (child.first != "proto")
            continue;
        const auto id = static_cast<uint16_t>(StringToShort(child.second->GetAttribute("id")));
        const int64_t date = StringToInt64(child.second->GetAttribute("date"));
        // Expired entries are left out of the map here, and so disappear from the file with the
        // next Save.
        if (IsRecent(date, now))
            m_shopFavourites[id] = date;
    }
}

// Entries that expired since loading are left out of the text but stay in the map, as the method
// is const.
std::string UserConfig::WriteShopFavourites() const
{
    std::string text = "    <shopfavourite>\n";
    const int64_t now = LocalNow();
    for (const auto& [id, date] : m_shopFavourites) {
        if (IsRecent(date, now))
            text += "      <proto id=\"" + std::to_string(id) + "\" date=\"" + std::to_string(date) + "\" />\n";
    }
    return text + "    </shopfavourite>\n";
}

// The names must match those in ReadElements, or a setting returns to its default on the next
// Load. The title is the one free text among the settings and so the one that is escaped.
std::string UserConfig::Format() const
{
    std::string text = "<userconfig>\n";
    text += "    " + Tag("fastunitmovement", settings.fastUnitMovement) + "\n";
    text += "    " + Tag("notifynewgame", settings.notifyNewGame) + "\n";
    text += "    " + Tag("showmarkflag", settings.showMarkFlag) + "\n";
    text += "    <gametitle>" + EscapeText(settings.gameTitle) + "</gametitle>\n";
    text += "    " + Tag("gametype", settings.gameType) + " " + Tag("timeout", settings.timeout) + " "
        + Tag("level_min", settings.levelMin) + " " + Tag("level_max", settings.levelMax) + "\n\n";
    WriteFlags(text, UserSettings::IgnoreKeys, settings.ignore);
    text += "\n";
    WriteFlags(text, UserSettings::NoticeKeys, settings.notify);
    text += "\n";
    WriteFlags(text, UserSettings::DescriptionKeys, settings.descriptionShown);
    text += "\n";
    text += WriteShopFavourites();
    text += "\n";
    text += presets.Write();
    return text + "</userconfig>\n";
}

bool UserConfig::Save()
{
    if (m_fileName.empty()) {
        LogLine(LogLevelWarning) << "UserConfig: unable to save data: invalid filename.";
        return false;
    }
    const std::string path = Application::Instance()->GetStoragePath() + m_fileName;
    if (!ReplaceFileContents(path, Format())) {
        LogLine(LogLevelError) << "UserConfig: unable to save data to " << path;
        return false;
    }
    LogLine(LogLevelInfo) << "* UserConfig saved to " << path;
    return true;
}

// Touching an id again replaces its stamp and restarts the seven days. Prototype 0 is not
// recorded.
void UserConfig::TouchShopFavourite(uint16_t protoId)
{
    if (protoId != 0)
        m_shopFavourites[protoId] = LocalNow();
}

std::vector<uint16_t> UserConfig::GetShopFavourites() const
{
    std::vector<uint16_t> ids;
    const int64_t now = LocalNow();
    for (const auto& [id, date] : m_shopFavourites) {
        if (IsRecent(date, now))
            ids.push_back(id);
    }
    return ids;
}
