/*
 * Turns the rows of the options layout into views of the stored settings and writes each step back
 * to them. The constructor binds the tabs, then the rows, then fills the rows, and this order
 * matters because filling walks the rows that binding found. A click carries its row and direction
 * in the component's tag; Step moves the row's index and Apply turns that index into a setting or
 * a call on a singleton. Disk files are written by SaveSettings, which the closing buttons call
 * after the steps have already taken effect.
 */
#include "screens/lobby/OptionsScreen.h"

#include "client/GameClient.h"
#include "client/NameTables.h"
#include "client/config/UserConfig.h"
#include "core/app/Application.h"
#include "core/app/Config.h"
#include "core/log/LogLine.h"
#include "gui/FormatText.h"
#include "gui/LanguageResources.h"
#include "gui/PopupLayoutPaths.h"
#include "gui/PopupScreen.h"
#include "gui/ScreenManager.h"
#include "media/SceneGraph.h"
#include "screens/lobby/CreditsScreen.h"
#include "screens/lobby/location/LocationScreen.h"
#include "sound/SoundRepository.h"

#include <algorithm>
#include <charconv>
#include <set>
#include <string_view>
#include <utility>

namespace {

constexpr int32_t kMinModeWidth = 800;
constexpr int32_t kMinModeHeight = 600;
constexpr char kSizeSeparator = 'x';
// The flag rows are offsets: row 7 + k shows notify[k] and row 11 + k shows ignore[k]. Moving a
// run in the layout means moving its first row here too.
constexpr int32_t kNoticeRow = 7;
constexpr int32_t kIgnoreRow = 11;
constexpr int32_t kFastMovementRow = 30;
constexpr int32_t kNewGameNoticeRow = 31;

// FillRow compares this text with the offered sizes to find the configured one, and ParseSize
// reads it back, so the format has to stay the same in all three, as in "1024x768".
std::string SizeText(int32_t width, int32_t height)
{
    return std::to_string(width) + kSizeSeparator + std::to_string(height);
}

// Index 0 is full screen, 1 the window.
std::vector<std::string> ScreenModeTexts()
{
    return { Text("Screen.Options.modeFullscreen"), Text("Screen.Options.modeWindowed") };
}

// The modes of the display the window is on.
std::vector<std::string> OfferedWindowSizes()
{
    // Display 0 stands in when there is no scene graph to ask for a window.
    int display = 0;
    if (SceneGraph* graph = SceneGraph::Current())
        display = platform::GetWindowDisplay(graph->GetEngine()->System_GetState(HGE_HWND));
    return OptionsScreen::WindowSizeTexts(platform::GetDisplayModes(display), platform::GetDesktopRefreshRate(display));
}

// A window size text back into its numbers; false for anything but two numbers around the separator.
bool ParseSize(const std::string& text, int32_t& width, int32_t& height)
{
    // Both numbers must use up their whole side, so "800x" and "800x600a" fail. A failing text may
    // still have written the width, so callers may use the results only after true.
    const size_t separator = text.find(kSizeSeparator);
    if (separator == std::string::npos)
        return false;
    const char* begin = text.data();
    const char* end = begin + text.size();
    auto [widthEnd, widthError] = std::from_chars(begin, begin + separator, width);
    auto [heightEnd, heightError] = std::from_chars(begin + separator + 1, end, height);
    return widthError == std::errc() && heightError == std::errc() && widthEnd == begin + separator
        && heightEnd == end;
}

}

OptionsScreen::OptionsScreen()
{
    // The name is set on both sides of Load: before it, so that a screen whose layout fails to
    // load still has one, and after it, so that it holds whatever Load did to the field.
    name = ScreenNames[kOptionsScreen];
    if (!Load(kLayoutPath))
        return;
    name = ScreenNames[kOptionsScreen];
    // Cancel has no rollback. Each step has already changed the live settings, so both buttons do
    // the same work.
    for (const char* button : { "okbutton", "cancelbutton" }) {
        SetHandler(button, GUIComponent::kClick, [this](const IntrusivePtr<GUIComponent>&, int32_t, int32_t) {
            Close(nullptr);
            SaveSettings();
        });
    }
    SetHandler("creditsbutton", GUIComponent::kClick, [this](const IntrusivePtr<GUIComponent>&, int32_t, int32_t) {
        // The credits are pushed before saving, so a popup about a failed save is pushed after
        // them and not underneath.
        Close(nullptr);
        ScreenManager::Instance()->Push(MakeCounted<CreditsScreen>(), 0, true);
        SaveSettings();
    });
    m_warnText = GetComponent("warntext");
    BindTabs();
    BindRows();
    FillRows();
    // Comes last because it needs the tabs and pages that BindTabs stored.
    SelectTab(CurrentTab);
}

OptionsScreen::~OptionsScreen()
{
    // The screen can be destroyed during program shutdown, so each singleton is checked before it
    // is used. The clock is started whether or not it was stopped.
    if (!Singleton<Application>::IsDestroyed())
        Application::Instance()->GetGameTimer()->SetRunning(true);
    if (Singleton<ScreenManager>::IsDestroyed() || Singleton<GameClient>::IsDestroyed())
        return;
    // A closed lobby and a screen of another type both end as a null pointer here, since a
    // dynamic_cast of null gives null.
    IntrusivePtr<Screen> found = ScreenManager::Instance()->FindByName(ScreenNames[kLocationScreen]);
    auto* location = dynamic_cast<LocationScreen*>(found.Get());
    if (!location)
        return;
    // The ignore options decide which players and games the lobby lists.
    location->FillPlayerList(0);
    location->UpdateGameInfo();
}

// Both files are tried even if the first fails, and the paths that failed are joined into one
// text, so the player gets a single popup for the two of them.
void OptionsScreen::SaveSettings()
{
    const std::string storage = Application::Instance()->GetStoragePath();
    std::string failed;
    if (!Config::Instance()->Save())
        failed = storage + kConfigFileName;
    // Before sign-in there is no nick and no file of its own.
    UserConfig* user = UserConfig::Instance();
    if (!user->GetFileName().empty() && !user->Save())
        failed += (failed.empty() ? "" : ", ") + storage + user->GetFileName();
    if (failed.empty())
        return;
    // Logged before the popup is built, so the failure is on record even if the popup's layout
    // does not load.
    LogLine(LogLevelError) << "OptionsScreen: the settings could not be saved to " << failed;
    auto popup = MakeCounted<PopupScreen>(kPopupInfo, "");
    if (!popup->IsLoaded())
        return;
    popup->SetMessageText(FormatText(Text("msg.settings_not_saved"), { failed }), 0, 0);
    ScreenManager::Instance()->Push(popup, 0, true);
}

// Components are numbered from 1 and the arrays from 0. A tab missing from the layout leaves a
// null slot, which SelectTab checks for.
void OptionsScreen::BindTabs()
{
    for (int32_t number = 1; number <= kTabCount; ++number) {
        const auto slot = static_cast<size_t>(number - 1);
        m_pages[slot] = GetComponent("page" + std::to_string(number));
        IntrusivePtr<GUIComponent>& tab = m_tabs[slot];
        tab = GetComponent("tab" + std::to_string(number));
        if (!tab)
            continue;
        tab->SetTag(number);
        tab->SetHandler(GUIComponent::kClick, [this](const IntrusivePtr<GUIComponent>& clicked, int32_t, int32_t) {
            SelectTab(static_cast<int32_t>(clicked->GetTag()));
        });
    }
}

// Collects the rows the layout really has. Numbers without an option component are skipped, so a
// position in m_rows is not a row number and lookups must go through GetRow.
void OptionsScreen::BindRows()
{
    const auto onStep = [this](const IntrusivePtr<GUIComponent>& clicked, int32_t, int32_t) {
        Step(static_cast<int32_t>(clicked->GetTag()));
    };
    IntrusivePtr<GUIComponent> root = GetRootComponent();
    for (int32_t number = 1; number <= kRowCount; ++number) {
        IntrusivePtr<GUIComponent> option = root->FindChild("option" + std::to_string(number), true);
        if (!option)
            continue;
        OptionRow row;
        row.number = number;
        // The sign of the tag is the direction: in row 5 the decrement button gets -5, while the
        // increment button and the value get 5. The children are searched inside their own option
        // because each row uses the same child names.
        for (const auto& [child, tag] : { std::pair { "decbutton", -number }, { "incbutton", number },
                 { "value", number } }) {
            IntrusivePtr<GUIComponent> component = option->FindChild(child, true);
            if (!component)
                continue;
            component->SetTag(tag);
            component->SetHandler(GUIComponent::kClick, onStep);
            if (std::string_view(child) == "value")
                row.value = component;
        }
        m_rows.push_back(std::move(row));
    }
}

// A row for which FillRow finds no setting keeps its texts empty and its caption as the layout has
// it.
void OptionsScreen::FillRows()
{
    for (OptionRow& row : m_rows) {
        FillRow(row);
        if (row.value && !row.texts.empty())
            row.value->SetCaption(row.texts[static_cast<size_t>(row.index)]);
    }
}

// Sets the texts and the index that matches the current setting. The volume and language cases
// append, so a row must be filled only once.
void OptionsScreen::FillRow(OptionRow& row)
{
    const ConfigData& settings = *Config::Instance()->data;
    switch (row.number) {
    case kSoundVolumeRow:
    case kMusicVolumeRow: {
        for (int32_t k = 0; k < kVolumeSteps; ++k)
            row.texts.push_back(VolumeText(k));
        const float volume = row.number == kSoundVolumeRow ? settings.soundVolume : settings.musicVolume;
        // The fraction is cut off, so a volume of 0.5 gives 15 * 0.5 = 7.5 and index 7. The clamp
        // keeps a configured volume outside 0 to 1 from indexing past the texts.
        row.index = std::clamp(static_cast<int32_t>((kVolumeSteps - 1) * volume), 0, kVolumeSteps - 1);
        return;
    }
    case kLanguageRow: {
        LanguageResources* languages = LanguageResources::Instance();
        // The ids are kept in the order of the texts, because Apply uses the row's index to pick
        // the language from this list.
        m_languages.assign(languages->GetAvailable().begin(), languages->GetAvailable().end());
        for (int32_t id : m_languages)
            row.texts.push_back(LanguageName(id));
        auto current = std::find(m_languages.begin(), m_languages.end(), languages->GetCurrent());
        row.index = current == m_languages.end() ? 0 : static_cast<int32_t>(current - m_languages.begin());
        return;
    }
    case kSystemCursorRow:
        // Index 0 means on here, the reverse of the flag rows at the end, where index 1 is on.
        // Apply relies on the same order.
        row.texts = { Text("yes"), Text("no") };
        row.index = settings.systemCursor ? 0 : 1;
        return;
    case kScreenModeRow:
        row.texts = ScreenModeTexts();
        row.index = settings.fullScreen ? 0 : 1;
        return;
    case kWindowSizeRow: {
        row.texts = OfferedWindowSizes();
        // A configured size that is not on offer shows as the first entry. The setting itself
        // stays as it is until the player steps the row.
        auto configured = std::find(row.texts.begin(), row.texts.end(),
            SizeText(settings.windowWidth, settings.windowHeight));
        row.index = configured == row.texts.end() ? 0 : static_cast<int32_t>(configured - row.texts.begin());
        return;
    }
    default:
        break;
    }
    if (const bool* flag = UserFlag(row.number)) {
        row.texts.assign(CheckboxCaptions.begin(), CheckboxCaptions.end());
        row.index = *flag ? 1 : 0;
    }
}

// FillRow reads and Apply writes through this one pointer, so a row cannot show one flag and
// change another. The ranges are tested in order and must not overlap: more than 4 notice keys
// would take over row 11, and more than 19 ignore keys row 30.
bool* OptionsScreen::UserFlag(int32_t number)
{
    UserSettings& settings = UserConfig::Instance()->settings;
    if (number >= kNoticeRow && number < kNoticeRow + static_cast<int32_t>(UserSettings::kNoticeKeys))
        return &settings.notify[static_cast<size_t>(number - kNoticeRow)];
    if (number >= kIgnoreRow && number < kIgnoreRow + static_cast<int32_t>(UserSettings::kIgnoreKeys))
        return &settings.ignore[static_cast<size_t>(number - kIgnoreRow)];
    if (number == kFastMovementRow)
        return &settings.fastUnitMovement;
    if (number == kNewGameNoticeRow)
        return &settings.notifyNewGame;
    return nullptr;
}

// Remembers the number in the static CurrentTab and disables the chosen tab's button. A number
// outside 1 to 3 would hide every page and leave every tab enabled.
void OptionsScreen::SelectTab(int32_t number)
{
    CurrentTab = number;
    for (int32_t other = 1; other <= kTabCount; ++other) {
        const auto slot = static_cast<size_t>(other - 1);
        if (m_tabs[slot])
            m_tabs[slot]->SetEnabled(other != number);
        SetShown(m_pages[slot], other == number);
    }
}

void OptionsScreen::Step(int32_t tag)
{
    // The sign only gives the direction, so the row is looked up by the tag's absolute value. Rows
    // that are missing or have no texts ignore the click.
    OptionRow* row = FindRow(tag < 0 ? -tag : tag);
    if (!row || row->texts.empty())
        return;
    const auto count = static_cast<int32_t>(row->texts.size());
    int32_t index = tag < 1 ? row->index - 1 : row->index + 1;
    // Volumes stop at both ends, so index 15 stays 15. Other rows wrap: the screen mode row has
    // two texts, and stepping up from index 1 gives 2, which becomes 0.
    if (row->number == kSoundVolumeRow || row->number == kMusicVolumeRow)
        index = std::clamp(index, 0, count - 1);
    else if (index < 0)
        index = count - 1;
    else if (index >= count)
        index = 0;
    // Stored before Apply, which reads the new value from the row.
    row->index = index;
    if (row->value)
        row->value->SetCaption(row->texts[static_cast<size_t>(index)]);
    Apply(*row);
}

void OptionsScreen::Apply(const OptionRow& row)
{
    ConfigData& settings = *Config::Instance()->data;
    const auto count = static_cast<int32_t>(row.texts.size());
    switch (row.number) {
    case kSoundVolumeRow:
    case kMusicVolumeRow: {
        // The inverse of the scale in FillRow: with 16 texts, index 3 gives 3 / 15 = 0.2 and index
        // 15 gives 1. The check on count avoids a division by zero.
        const float volume = count > 1 ? static_cast<float>(row.index) / static_cast<float>(count - 1) : 0.0f;
        const bool sound = row.number == kSoundVolumeRow;
        (sound ? settings.soundVolume : settings.musicVolume) = volume;
        const int32_t group = sound ? SoundRepository::kSoundGroup : SoundRepository::kMusicGroup;
        // The setting is what gets saved; this call passes the same volume to the sound side at
        // once.
        SoundRepository::Instance()->SetVolume(volume, group);
        return;
    }
    case kLanguageRow:
        if (row.index < static_cast<int32_t>(m_languages.size()))
            LanguageResources::Instance()->SwitchTo(m_languages[static_cast<size_t>(row.index)]);
        return;
    case kSystemCursorRow:
        SceneGraph::Instance()->SetSystemCursor(row.index == 0);
        return;
    case kScreenModeRow:
        SceneGraph::Instance()->SetWindowed(row.index == 1);
        return;
    case kWindowSizeRow: {
        // The size is only stored in the configuration here, with no call that resizes the window,
        // and the warning text appears from the first step on.
        SetShown(m_warnText, true);
        int32_t width = 0;
        int32_t height = 0;
        // Parsed into locals so that a text that cannot be read leaves the configured size alone.
        if (ParseSize(row.texts[static_cast<size_t>(row.index)], width, height)) {
            settings.windowWidth = width;
            settings.windowHeight = height;
        }
        return;
    }
    default:
        break;
    }
    if (bool* flag = UserFlag(row.number))
        *flag = row.index != 0;
}

// The pointer refers into m_rows and stays good once BindRows is done, as nothing adds rows after
// that.
const OptionsScreen::OptionRow* OptionsScreen::GetRow(int32_t number) const
{
    auto found = std::find_if(
        m_rows.begin(), m_rows.end(), [number](const OptionRow& row) { return row.number == number; });
    return found == m_rows.end() ? nullptr : &*found;
}

OptionsScreen::OptionRow* OptionsScreen::FindRow(int32_t number)
{
    // Casting the const away is allowed because this object, and so its rows, is not const here.
    return const_cast<OptionRow*>(std::as_const(*this).GetRow(number));
}

std::string OptionsScreen::VolumeText(int32_t k)
{
    std::string text(kVolumeSteps - 1, '.');
    // For k = 3 the bar follows three dots and twelve come after it. The clamp keeps the position
    // within the 15 dots, since insert throws past the end.
    text.insert(static_cast<size_t>(std::clamp(k, 0, kVolumeSteps - 1)), 1, '|');
    return text;
}

// The set drops repeats and the vector keeps the order. With a 60 Hz desktop, 1920 x 1080 at 144
// Hz is skipped, while 1024 x 768 at 50 and at 60 Hz give one entry.
std::vector<std::string> OptionsScreen::WindowSizeTexts(const std::vector<platform::DisplayMode>& modes,
    int desktopRefresh)
{
    std::vector<std::string> texts { kDefaultWindowSize };
    // The default size is listed from the start, so an 800 x 600 mode does not appear a second
    // time.
    std::set<std::string> listed { kDefaultWindowSize };
    for (const platform::DisplayMode& mode : modes) {
        const bool refreshFits = desktopRefresh == 0 || mode.refreshRate <= desktopRefresh;
        if (mode.width < kMinModeWidth || mode.height < kMinModeHeight || mode.width <= mode.height || !refreshFits)
            continue;
        std::string text = SizeText(mode.width, mode.height);
        if (listed.insert(text).second)
            texts.push_back(std::move(text));
    }
    return texts;
}

void OpenOptionsScreen()
{
    ScreenManager::Instance()->Push(MakeCounted<OptionsScreen>(), 0, true);
}
