/*
 * Keeps the machine's settings in step with config.xml: the constructor loads them and the
 * destructor saves them. Load walks the children of <config> and overwrites only the fields whose
 * tags occur, so the defaults of ConfigData stand for the rest. Numbers pass through ReadNumber,
 * which clamps them, and flags through ReadFlag. Save writes the fields anew through Format, so a
 * tag that Load does not know is gone after the next save. Both ask Application for the storage
 * path, so it must be usable at construction and at destruction.
 */
#include "core/app/Config.h"

#include "core/app/Application.h"
#include "core/log/LogLine.h"
#include "core/log/OutsideText.h"
#include "core/log/RepeatedMessage.h"
#include "core/util/NumberParsing.h"
#include "core/util/file/File.h"
#include "core/util/file/ReplaceFileContents.h"
#include "core/util/xml/XMLLoader.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

// Works character by character, so the "&" that an entity brings in is not escaped a second time.
std::string EscapeText(const std::string& text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

// Text without a leading number, such as "true", reads as 0 and so as false; unlike ReadNumber,
// this does not keep the earlier value.
bool ReadFlag(const std::string& text)
{
    return std::atol(text.c_str()) != 0;
}

std::string NumberText(double value)
{
    // "%g" prints at most six significant digits and, if needed, an exponent, so 32 bytes are
    // enough.
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// The whole text as a number within the range; out of range it is clamped, and not a number leaves the field.
template<class Number>
void ReadNumber(const std::string& name, const std::string& text, SettingRange range, Number& field)
{
    std::optional<double> number = ParseNumber(text);
    if (!number) {
        LogLine(LogLevelWarning) << "Setting <" << name << "> is not a number: \"" << OutsideText(text) << "\"; "
                                 << NumberText(double(field)) << " kept";
        return;
    }
    // Clamping comes before the cast because converting a double outside the integer's range is
    // undefined. A window width of 100 becomes 640.
    const double clamped = std::clamp(*number, range.min, range.max);
    // For the frame limit, 0 lies below the minimum of 1 and leaves the field at its earlier
    // value, such as 300, while 5000 is still cut to 1000.
    const bool kept = range.belowKeeps && *number < range.min;
    if (!kept)
        field = static_cast<Number>(clamped);
    // Covers both outcomes; the field is printed after the decision, so the log shows the value in
    // effect.
    if (clamped != *number) {
        LogLine(LogLevelWarning) << "Setting <" << name << "> is out of range " << NumberText(range.min) << ".."
                                 << NumberText(range.max) << ": \"" << OutsideText(text) << "\"; "
                                 << NumberText(double(field)) << (kept ? " kept" : " taken");
    }
}

std::string Format(const ConfigData& data)
{
    // The conversions must match the arguments of print below in order and type: a tag added here
    // needs its argument at the same place there.
    const char* kTemplate = "<config>\n"
                            "\t\t<language>%s</language>\n"
                            "\t\t<soundvolume>%f</soundvolume>\n"
                            "\t\t<musicvolume>%f</musicvolume>\n"
                            "\t\t<maxfps>%d</maxfps>\n"
                            "\t\t<fullscreen>%d</fullscreen>\n"
                            "\t\t<windowwidth>%d</windowwidth>\n"
                            "\t\t<windowheight>%d</windowheight>\n"
                            "\t\t<systemcursor>%d</systemcursor>\n"
                            "\t\t<languagedetected>%d</languagedetected>\n"
                            "\t\t<debuginfo>%d</debuginfo>\n"
                            "\t\t<homelink>%s</homelink>\n"
                            " </config>\n";
    // The escaped copies are named variables because print passes pointers into them on both of
    // its calls.
    std::string language = EscapeText(data.language);
    std::string homeLink = EscapeText(data.homeLink);
    auto print = [&](char* buffer, size_t size) {
        return std::snprintf(buffer, size, kTemplate, language.c_str(), double(data.soundVolume), double(data.musicVolume),
            int(data.maxFps), int(data.fullScreen), int(data.windowWidth), int(data.windowHeight), int(data.systemCursor),
            int(data.languageDetected), int(data.debugInfo), homeLink.c_str());
    };
    // With no buffer, snprintf only returns the length needed; the second call then writes the
    // text.
    int length = print(nullptr, 0);
    if (length < 0)
        return "";
    // The extra byte takes the final zero that snprintf writes, and the resize below drops it
    // again.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    print(text.data(), text.size());
    text.resize(static_cast<size_t>(length));
    // The optional tags go in just before the closing tag. Escaping leaves no "<" in any value, so
    // the last " </config>" is the real end.
    if (!data.loaderPath.empty())
        text.insert(text.rfind(" </config>"), "\t\t<loader>" + EscapeText(data.loaderPath) + "</loader>\n");
    // The built-in host is not written; without the tag, the next Load leaves the default in
    // place.
    if (data.addressFileHost != kAddressFileHost)
        text.insert(text.rfind(" </config>"), "\t\t<addressfilehost>" + EscapeText(data.addressFileHost) + "</addressfilehost>\n");
    return text;
}

}

Config::Config()
    : data(std::make_unique<ConfigData>())
{
    Load();
}

Config::~Config()
{
    Save();
}

bool Config::Load()
{
    std::string path = Application::Instance()->GetStoragePath() + kConfigFileName;
    // This temporary File only tests whether the storage folder's copy opens. If it does not, the
    // bare file name is tried, but Save still writes to the storage folder.
    if (!File().Open(path, File::kModeRead))
        path = kConfigFileName;
    LogLine(LogLevelInfo) << "Loading config from " << OutsideText(path) << "...";

    IntrusivePtr<File> file = MakeCounted<File>();
    if (!file->Open(path, File::kModeRead)) {
        LogLine(LogLevelWarning) << "Configuration file is not found: default settings loaded";
        return false;
    }
    XMLLoader loader { IntrusivePtr<BaseFile>(file) };
    IntrusivePtr<XMLElement> root = loader.Execute();
    // The element returned is a holder: the document's own root is its first child, and each child
    // is a pair of tag name and element.
    if (!root || root->children.empty()) {
        LogLine(LogLevelWarning) << "Configuration file is empty: default settings loaded";
        return false;
    }
    if (root->children.front().first != "config") {
        LogLine(LogLevelError) << "Configuration file is corrupt: root tag must be <config>";
        return false;
    }

    // Fields change only from here on, so each failed return above leaves the settings as they
    // were. Tags apply in file order: of two <language> tags the later one wins.
    ConfigData& fields = *data;
    RepeatedMessage unknownTag;
    for (const XMLElement::Child& child : root->children.front().second->children) {
        const std::string& name = child.first;
        const std::string& text = child.second->text;
        if (name == "language")
            fields.language = text;
        else if (name == "soundvolume")
            ReadNumber(name, text, kVolumeRange, fields.soundVolume);
        else if (name == "musicvolume")
            ReadNumber(name, text, kVolumeRange, fields.musicVolume);
        else if (name == "maxfps")
            ReadNumber(name, text, kMaxFpsRange, fields.maxFps);
        else if (name == "windowwidth")
            ReadNumber(name, text, kWindowWidthRange, fields.windowWidth);
        else if (name == "windowheight")
            ReadNumber(name, text, kWindowHeightRange, fields.windowHeight);
        else if (name == "fullscreen")
            fields.fullScreen = ReadFlag(text);
        else if (name == "systemcursor")
            fields.systemCursor = ReadFlag(text);
        else if (name == "debuginfo")
            fields.debugInfo = ReadFlag(text);
        else if (name == "languagedetected")
            fields.languageDetected = ReadFlag(text);
        else if (name == "homelink")
            fields.homeLink = text;
        else if (name == "loader")
            fields.loaderPath = text;
        else if (name == "addressfilehost")
            fields.addressFileHost = text;
        else if (unknownTag.Allow())
            LogLine(LogLevelWarning) << "Unknown tag in config: <" << OutsideText(name) << ">";
    }
    unknownTag.LogHeldBack(LogLevelWarning, "Unknown tags in config");
    LogLine(LogLevelInfo) << "Loading config done.";
    return true;
}

bool Config::Save()
{
    return ReplaceFileContents(Application::Instance()->GetStoragePath() + kConfigFileName, Format(*data));
}
