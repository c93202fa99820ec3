#pragma once

#include "core/object/IntrusivePtr.h"
#include "gui/GUIComponent.h"
#include "gui/GUIScreen.h"
#include "model/lobby/Tournament.h"
#include "model/world/LocationArea.h"

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

// The moderator's tournament settings: a private copy of the lobby tournament's settings, changed field by field
// with the rows' buttons and sent only by the create, set-prizes and finish buttons.
class TourSettingsScreen : public GUIScreen {
public:
    static constexpr const char* kLayoutPath = "/-gui/toursettingsscreen.xml";
    static constexpr const char* kScreenName = "TourSettingsScreen";
    static constexpr const char* kDeleteQuestion = "Do you REALLY want\nto DELETE tournament?";
    static constexpr int32_t kFieldCount = 12;
    static constexpr int32_t kPairCount = 4;
    static constexpr int32_t kFieldLevel = 0;
    static constexpr int32_t kFieldLocation = 1;
    static constexpr int32_t kFieldStartTime = 8;
    static constexpr int32_t kFieldRoundHours = 9;
    static constexpr int32_t kFieldFirstPrize = 10;
    static constexpr int32_t kFieldSecondPrize = 11;
    static constexpr int32_t kTagFinish = 0;
    static constexpr int32_t kTagCreate = 1;
    static constexpr int32_t kTagSetPrizes = 2;
    static constexpr int32_t kLastDayOffset = 30;
    static constexpr int32_t kLastHour = 23;

    // The row components, in field order.
    static const std::array<const char*, kFieldCount> FieldNames;

    TourSettingsScreen();

    // Brings the copy into its ranges and writes every row's value.
    void RefreshFields();
    void OnFieldButton(const IntrusivePtr<GUIComponent>& button);
    void OnActionButton(const IntrusivePtr<GUIComponent>& button);
    // Sends the delete and closes the settings screen when it is still open.
    static void OnDeleteConfirmed();

    // The prize's text: coins, then the artefact numbers; "<undefined>" in red when there is neither.
    static std::string FormatPrize(const TournamentSettings::Prize& prize);
    // The tag of the decrease (or increase) button of a pair (1..4) of a field.
    static int32_t ButtonTag(int32_t field, int32_t pair, bool increase)
    {
        return 100 * field + 10 * (pair - 1) + (increase ? 1 : 0);
    }

    const TournamentSettings& GetSettings() const { return m_settings; }
    TournamentSettings& GetSettings() { return m_settings; }
    int64_t GetStartDay() const { return m_startDay; }
    uint16_t GetDayOffset() const { return m_dayOffset; }
    uint16_t GetStartHour() const { return m_startHour; }
    const std::set<uint16_t>& GetAllowedLocations() const { return m_allowedLocations; }
    IntrusivePtr<GUIComponent> GetField(int32_t field) const { return m_fields[static_cast<size_t>(field)]; }

private:
    void BindField(int32_t field, bool editable);
    void BindActionButton(IntrusivePtr<GUIComponent>& button, const char* name, int32_t tag, bool enabled);
    void StartFromNow();
    void StepLocation(int32_t step);
    void StepPrize(TournamentSettings::Prize& prize, int32_t pair, int32_t step);

    std::array<IntrusivePtr<GUIComponent>, kFieldCount> m_fields;
    IntrusivePtr<GUIComponent> m_createButton;
    IntrusivePtr<GUIComponent> m_finishButton;
    IntrusivePtr<GUIComponent> m_setPrizesButton;
    // Local midnight of the day the start time counts from.
    int64_t m_startDay { 0 };
    uint16_t m_dayOffset { 0 };
    uint16_t m_startHour { 0 };
    std::vector<IntrusivePtr<LocationArea>> m_areas;
    std::set<uint16_t> m_allowedLocations;
    TournamentSettings m_settings;
};
