/*
 * Lets the player tick game slots of the current tournament round and confirm exactly three. The
 * constructor binds the layout's parts and wires each slot's switch to OnSlotClick, which flips
 * one entry of m_chosen and calls Refresh. Refresh derives all the visible state from m_chosen, so
 * the choice lives in one place. OnOkClick packs it into a bit mask, stores that in the
 * tournament's match state, sends it and closes.
 */
#include "screens/commerce/TourTimeScreen.h"

#include "client/GameClient.h"
#include "client/NameTables.h"
#include "core/util/FileTime.h"
#include "screens/commerce/TournamentCommands.h"

#include <string>

namespace {

constexpr uint32_t kChosenColor = 0xFF00FF00;
constexpr uint32_t kPlainColor = 0xFFFFFFFF;
constexpr const char* kCountGood = "#{!0xFF00FF00}";
constexpr const char* kCountBad = "#{!0xFFFF0000}";

}

TourTimeScreen::TourTimeScreen()
{
    name = ScreenNames[kTourTimeScreen];
    // A failed load leaves the component pointers null and skips Refresh.
    if (!Load(kLayoutPath))
        return;
    name = ScreenNames[kTourTimeScreen];
    m_okButton = GetComponent("okbutton");
    if (m_okButton) {
        m_okButton->SetHandler(
            GUIComponent::kClick, [this](const IntrusivePtr<GUIComponent>&, int32_t, int32_t) { OnOkClick(); });
    }
    m_counter = GetComponent("counter");
    const IntrusivePtr<Tournament>& tournament = GameClient::Instance()->tournament;
    for (int32_t slot = 0; slot < kSlotCount; ++slot) {
        IntrusivePtr<GUIComponent> time = GetComponent("time" + std::to_string(slot + 1));
        m_times[static_cast<size_t>(slot)] = time;
        if (!time)
            continue;
        // m_times, m_switches and the tags count slots from 0, while GetGameTime is given slots
        // from 1.
        if (tournament)
            time->SetCaption(FormatFileTime(
                tournament->GetGameTime(tournament->matchState.round, slot + 1), false, false));
        IntrusivePtr<GUIComponent> toggle = time->FindChild("switch", false);
        m_switches[static_cast<size_t>(slot)] = toggle;
        if (!toggle)
            continue;
        toggle->SetTag(slot);
        toggle->SetHandler(GUIComponent::kClick,
            [this](const IntrusivePtr<GUIComponent>& clicked, int32_t, int32_t) { OnSlotClick(clicked); });
    }
    Refresh();
}

uint8_t TourTimeScreen::GetMask() const
{
    uint8_t mask = 0;
    for (int32_t slot = 0; slot < kSlotCount; ++slot) {
        // Slots 0, 2 and 3 give 1 + 4 + 8 = 13.
        if (m_chosen[static_cast<size_t>(slot)])
            mask |= static_cast<uint8_t>(1u << slot);
    }
    return mask;
}

void TourTimeScreen::Refresh()
{
    int32_t count = 0;
    for (size_t slot = 0; slot < m_chosen.size(); ++slot) {
        const bool chosen = m_chosen[slot];
        count += chosen ? 1 : 0;
        if (m_switches[slot])
            m_switches[slot]->SetCaption(CheckboxCaptions[chosen ? 1 : 0]);
        if (m_times[slot])
            m_times[slot]->SetCaptionColor(chosen ? kChosenColor : kPlainColor, true);
    }
    if (m_counter) {
        m_counter->SetCaption(std::string(count == kChoiceCount ? kCountGood : kCountBad) + std::to_string(count)
            + "/" + std::to_string(kChoiceCount));
    }
    if (m_okButton)
        m_okButton->SetEnabled(count == kChoiceCount);
}

void TourTimeScreen::OnSlotClick(const IntrusivePtr<GUIComponent>& toggle)
{
    // The switch of slot s carries s-1.
    const int64_t tag = toggle ? toggle->GetTag() : -1;
    // A missing switch counts as tag -1 and is rejected here, before the tag becomes an index.
    if (tag < 0 || tag >= kSlotCount)
        return;
    m_chosen[static_cast<size_t>(tag)] = !m_chosen[static_cast<size_t>(tag)];
    Refresh();
}

void TourTimeScreen::OnOkClick()
{
    const uint8_t mask = GetMask();
    // Checked again here, independently of the button's enabled state.
    if (!GameMaskIsDecided(mask))
        return;
    if (const IntrusivePtr<Tournament>& tournament = GameClient::Instance()->tournament)
        tournament->matchState.gameMask = static_cast<int8_t>(mask);
    // The result of the send is ignored: the screen closes and the stored mask stays even when the
    // command was refused.
    SendTournamentTimeChoice(mask);
    Close(nullptr);
}
