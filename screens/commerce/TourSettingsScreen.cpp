/*
 * Runs the dialog in which a tournament's settings are put together and then sent off. The
 * constructor copies the current tournament's settings into m_settings, and the buttons change
 * only that copy until a command sends it. A press on a row's button reaches OnFieldButton, which
 * decodes the button's tag, changes one setting and calls RefreshFields to rewrite the captions.
 * The start time is kept as a day and an hour counter, so StartFromNow must run before the start
 * time buttons are used. Create and set prizes send the copy and close the screen, while deletion
 * goes through a confirmation popup.
 */
#include "screens/commerce/TourSettingsScreen.h"

#include "client/GameClient.h"
#include "core/util/FileTime.h"
#include "core/util/file/memoryfile/MemoryFile.h"
#include "gui/FormatText.h"
#include "gui/LanguageResources.h"
#include "gui/PopupLayoutPaths.h"
#include "gui/PopupScreen.h"
#include "gui/ScreenCallbacks.h"
#include "gui/ScreenManager.h"
#include "media/input/InputManager.h"
#include "media/input/KeyCodes.h"
#include "model/world/LocationManager.h"
#include "screens/commerce/TournamentCommands.h"

#include <algorithm>

namespace {

constexpr const char* kInappropriateArea = "#{!0xFFFF0000}<inappropriate area>";
constexpr const char* kUndefinedPrize = "#{!0xFFFF0000}<undefined>";
constexpr const char* kPrizeArtefacts = "tournament.prizeart";
constexpr const char* kCoinIcon = "#{ec}";
constexpr int32_t kCoinStep = 1000;
constexpr int32_t kShiftCoinStep = 10000;
constexpr int32_t kThirdArtefactStep = 5;
constexpr int64_t kDayUnits = 24 * Tournament::kHourUnits;

// The flag each yes-or-no row toggles, from the third row on.
constexpr int32_t kFirstFlagField = 2;
// Indexed by the field number less kFirstFlagField, both for showing and for toggling, so the
// order must follow the rows in FieldNames. Field 4, for example, uses entry 2, which is 0x200.
constexpr std::array<uint16_t, 6> kFieldFlags { 0x100, 0x80, 0x200, 0x10, 0x20, 0x40 };

bool IsShiftHeld()
{
    IntrusivePtr<Keyboard> keyboard = InputManager::Instance()->GetKeyboard();
    return keyboard && (keyboard->IsKeyDown(KEY_LSHIFT) || keyboard->IsKeyDown(KEY_RSHIFT));
}

}

// The position of a name is its field number, which also indexes m_fields and goes into the button
// tags, so reordering these means changing the field constants too.
const std::array<const char*, TourSettingsScreen::kFieldCount> TourSettingsScreen::FieldNames { "tour_level",
    "tour_location", "tour_useart", "tour_useimpl", "tour_useclanbonus", "tour_locked", "tour_ticket",
    "tour_memberonly", "tour_starttime", "tour_roundduration", "tour_prize1", "tour_prize2" };

TourSettingsScreen::TourSettingsScreen()
{
    // Set before Load so that the screen has its name even when the layout fails and the
    // constructor returns early.
    name = kScreenName;
    if (!Load(kLayoutPath))
        return;
    // Set again so that the name holds whatever Load leaves there; OnDeleteConfirmed finds the
    // screen by it.
    name = kScreenName;
    // The copy goes through the settings' stream form, as they travel.
    if (const IntrusivePtr<Tournament>& tournament = GameClient::Instance()->tournament) {
        MemoryFile stream;
        tournament->settings.Write(stream);
        // Writing leaves the position at the end of the stream, so it goes back to the start
        // before reading.
        stream.Seek(0, BaseFile::kSeekBegin);
        m_settings.Read(stream);
    }
    // Read before the next line sets the same flag, otherwise a new tournament would look like one
    // already created. Once created, only the two prize rows keep their buttons.
    const bool created = (m_settings.flags & Tournament::kFlagActive) != 0;
    m_settings.flags |= Tournament::kFlagActive;
    for (int32_t field = 0; field < kFieldCount; ++field)
        BindField(field, !created || field == kFieldFirstPrize || field == kFieldSecondPrize);
    BindActionButton(m_createButton, "tour_create", kTagCreate, !created);
    BindActionButton(m_finishButton, "tour_finish", kTagFinish, created);
    BindActionButton(
        m_setPrizesButton, "tour_setprizes", kTagSetPrizes, (m_settings.flags & Tournament::kFlagFinished) == 0);
    StartFromNow();
    SetHandler("okbutton", GUIComponent::kClick, CloseOwnerScreen);
    SetHandler("cancelbutton", GUIComponent::kClick, CloseOwnerScreen);
    RefreshFields();
}

void TourSettingsScreen::BindField(int32_t field, bool editable)
{
    IntrusivePtr<GUIComponent> row = GetComponent(FieldNames[static_cast<size_t>(field)]);
    // Stored even when null; RefreshFields then skips the row.
    m_fields[static_cast<size_t>(field)] = row;
    if (!row)
        return;
    const GUIComponent::Handler onButton = [this](const IntrusivePtr<GUIComponent>& button, int32_t, int32_t) {
        OnFieldButton(button);
    };
    for (int32_t pair = 1; pair <= kPairCount; ++pair) {
        for (bool increase : { false, true }) {
            const std::string name = (increase ? "incbutton" : "decbutton") + std::to_string(pair);
            IntrusivePtr<GUIComponent> button = row->FindChild(name, true);
            if (!button)
                continue;
            button->SetVisible(editable);
            button->SetTag(ButtonTag(field, pair, increase));
            button->SetHandler(GUIComponent::kClick, onButton);
            // Holding a button repeats the same step as a click.
            button->SetHandler(GUIComponent::kHoldRepeat, onButton);
        }
    }
}

void TourSettingsScreen::BindActionButton(IntrusivePtr<GUIComponent>& button, const char* name, int32_t tag,
    bool enabled)
{
    button = GetComponent(name);
    if (!button)
        return;
    button->SetEnabled(enabled);
    button->SetTag(tag);
    button->SetHandler(GUIComponent::kClick,
        [this](const IntrusivePtr<GUIComponent>& clicked, int32_t, int32_t) { OnActionButton(clicked); });
}

void TourSettingsScreen::StartFromNow()
{
    // The earliest start is an hour from now; the date buttons count from that day's midnight.
    const int64_t earliest = GetFileTimeNow(true) + Tournament::kHourUnits;
    const int64_t start = m_settings.startTime > earliest ? m_settings.startTime : earliest;
    uint16_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
    SplitFileTime(start, year, month, day, hour, minute, second, millisecond);
    // Minutes are dropped here: a start of 14:35 gives hour 14 and that day's midnight. The first
    // press on a start button therefore moves startTime to a whole hour.
    m_startHour = hour;
    m_startDay = MakeFileTime(year, month, day, 0, 0, 0);
    if (m_settings.startTime == 0)
        m_settings.startTime = m_startDay;
    m_dayOffset = 0;
}

std::string TourSettingsScreen::FormatPrize(const TournamentSettings::Prize& prize)
{
    std::string text;
    if (prize.money != 0)
        text = std::to_string(prize.money) + kCoinIcon;
    // The first parameter decides whether artefacts are shown at all; when it is zero the other
    // two are ignored.
    if (prize.parameters[0] != 0) {
        if (!text.empty())
            text += " + ";
        const auto number = [&](size_t index) {
            // The parameter's byte is read as signed, so 255 is shown as -1.
            return FormatArgument(static_cast<int32_t>(static_cast<int8_t>(prize.parameters[index])));
        };
        text += FormatText(Text(kPrizeArtefacts), { number(0), number(1), number(2) });
    }
    return text.empty() ? kUndefinedPrize : text;
}

void TourSettingsScreen::RefreshFields()
{
    // Runs before any caption is built, so the rows and the area list reflect the settings as
    // Validate leaves them.
    m_settings.Validate();
    const std::string yes = Text("yes");
    const std::string no = Text("no");
    std::array<std::string, kFieldCount> values;
    values[kFieldLevel] = std::to_string(m_settings.minLevel);
    if (m_settings.maxLevel != m_settings.minLevel)
        values[kFieldLevel] += " - " + std::to_string(m_settings.maxLevel);
    // The open areas depend on the minimum level, so the list and the allowed ids are rebuilt on
    // each refresh. A chosen area that is not among them leaves the red text in place.
    m_areas = LocationManager::Instance()->GetAreasForLevel(m_settings.minLevel);
    m_allowedLocations.clear();
    values[kFieldLocation] = kInappropriateArea;
    for (const IntrusivePtr<LocationArea>& area : m_areas) {
        if (!area)
            continue;
        const auto id = static_cast<uint16_t>(area->id);
        if (id == m_settings.areaId)
            values[kFieldLocation] = area->GetTitle();
        // Id 0 can still supply a title above, but the location buttons cannot step to it.
        if (id != 0)
            m_allowedLocations.insert(id);
    }
    for (size_t index = 0; index < kFieldFlags.size(); ++index)
        values[kFirstFlagField + index] = (m_settings.flags & kFieldFlags[index]) != 0 ? yes : no;
    values[kFieldStartTime] = FormatFileTime(m_settings.startTime, false, false);
    values[kFieldRoundHours] = std::to_string(m_settings.roundHours);
    values[kFieldFirstPrize] = FormatPrize(m_settings.prizes[0]);
    values[kFieldSecondPrize] = FormatPrize(m_settings.prizes[1]);
    for (int32_t field = 0; field < kFieldCount; ++field) {
        const IntrusivePtr<GUIComponent>& row = m_fields[static_cast<size_t>(field)];
        if (IntrusivePtr<GUIComponent> value = row ? row->FindChild("value", false) : nullptr)
            value->SetCaption(values[static_cast<size_t>(field)]);
    }
}

void TourSettingsScreen::StepLocation(int32_t step)
{
    if (m_allowedLocations.empty())
        return;
    const uint16_t first = *m_allowedLocations.begin();
    const uint16_t last = *m_allowedLocations.rbegin();
    uint16_t location = m_settings.areaId;
    // To the next open id that way, stopping at the ends.
    do {
        location = static_cast<uint16_t>(location + step);
        // Clamping makes the loop end, since both ends are in the set. With ids 3 and 7, stepping
        // up from 3 passes 4, 5 and 6 and stops at 7; another step up stays at 7.
        location = location < first ? first : std::min(location, last);
    } while (!m_allowedLocations.contains(location));
    m_settings.areaId = location;
}

void TourSettingsScreen::StepPrize(TournamentSettings::Prize& prize, int32_t pair, int32_t step)
{
    switch (pair) {
    case 0:
        prize.money += step * (IsShiftHeld() ? kShiftCoinStep : kCoinStep);
        break;
    case 1:
    case 2:
        // A step of -1 becomes 255, which in eight bits takes one off: 3 + 255 = 258, kept as 2.
        prize.parameters[static_cast<size_t>(pair - 1)] += static_cast<uint8_t>(step);
        break;
    case 3:
        prize.parameters[2] += static_cast<uint8_t>(step * kThirdArtefactStep);
        break;
    default:
        break;
    }
}

void TourSettingsScreen::OnFieldButton(const IntrusivePtr<GUIComponent>& button)
{
    if (!button)
        return;
    // The hundreds hold the field, the tens the pair, and an odd tag means increase. Tag 1021
    // gives field 10, pair 2 and step 1.
    const int64_t tag = button->GetTag();
    const int64_t field = tag / 100;
    const int64_t pair = tag % 100 / 10;
    const int32_t step = tag % 2 != 0 ? 1 : -1;
    if (field == kFieldLevel && pair == 0) {
        m_settings.minLevel = static_cast<int8_t>(m_settings.minLevel + step);
    } else if (field == kFieldLevel && pair == 1) {
        m_settings.maxLevel = static_cast<int8_t>(m_settings.maxLevel + step);
    } else if (field == kFieldLocation) {
        StepLocation(step);
    } else if (field >= kFirstFlagField && field < kFirstFlagField + static_cast<int64_t>(kFieldFlags.size())) {
        m_settings.flags ^= kFieldFlags[static_cast<size_t>(field - kFirstFlagField)];
    } else if (field == kFieldStartTime) {
        uint16_t& changed = pair == 0 ? m_dayOffset : m_startHour;
        // The counters are unsigned, so a decrease at zero is skipped rather than wrapping round
        // to 65535; the upper limits follow below.
        if (step > 0 || changed > 0)
            changed = static_cast<uint16_t>(changed + step);
        m_dayOffset = std::min<uint16_t>(m_dayOffset, kLastDayOffset);
        m_startHour = std::min<uint16_t>(m_startHour, kLastHour);
        m_settings.startTime = m_startDay + m_dayOffset * kDayUnits + m_startHour * Tournament::kHourUnits;
    } else if (field == kFieldRoundHours) {
        m_settings.roundHours = static_cast<int8_t>(m_settings.roundHours + step);
    } else if (field == kFieldFirstPrize || field == kFieldSecondPrize) {
        StepPrize(m_settings.prizes[static_cast<size_t>(field - kFieldFirstPrize)], static_cast<int32_t>(pair), step);
    }
    RefreshFields();
}

void TourSettingsScreen::OnActionButton(const IntrusivePtr<GUIComponent>& button)
{
    if (!button)
        return;
    switch (button->GetTag()) {
    case kTagCreate:
        SendTournamentCreate(m_settings);
        Close(nullptr);
        break;
    case kTagSetPrizes:
        SendTournamentPrizes(m_settings);
        Close(nullptr);
        break;
    case kTagFinish: {
        auto popup = MakeCounted<PopupScreen>(kPopupConfirm, "");
        popup->SetMessageText(kDeleteQuestion, 0, 0);
        // Captures nothing from this screen, so the callback does not depend on it still existing.
        popup->SetYesCallback([](GUIScreen&) { OnDeleteConfirmed(); });
        ScreenManager::Instance()->Push(popup, 0, true);
        break;
    }
    default:
        break;
    }
}

void TourSettingsScreen::OnDeleteConfirmed()
{
    SendTournamentDelete();
    // The screen is looked up by name because this runs from the popup, and nothing is closed if
    // it has already gone.
    if (IntrusivePtr<Screen> screen = ScreenManager::Instance()->FindByName(kScreenName))
        screen->Close();
}
