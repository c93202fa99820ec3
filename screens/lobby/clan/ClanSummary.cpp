/*
 * Fills a clan's summary tab with the information text, the icons of its active features and the
 * strip of its recent awards. UpdateSummaryPage drives all three from the window's clan and
 * members. The feature slots are found again by name and reused, whereas the award icons are
 * removed and built anew on each call. The text and the strip both take their awards from
 * CollectRecentAwards and so go by the same seven days, which end at the moment of the call.
 */
#include "screens/lobby/clan/ClanSummary.h"

#include "core/util/FileTime.h"
#include "gui/FormatText.h"
#include "gui/LanguageResources.h"
#include "gui/TextMarkup.h"
#include "model/world/LocationManager.h"
#include "rules/PrototypeRepository.h"
#include "screens/lobby/clan/ClanAwards.h"
#include "screens/lobby/clan/ClanInfoScreen.h"

#include <string>
#include <vector>

namespace {

constexpr int32_t kLabelType = 2;
constexpr int8_t kLeaderRank = 7;
constexpr const char* kRecentColour = "#{!0xFF00FF00}";
constexpr const char* kStatTab = "#{^180}";
constexpr const char* kPerkParagraph = "\n#[*0]";
constexpr float kPercentScale = 100.0f;

constexpr int32_t kSlotSize = 30;
constexpr int32_t kSlotsPerRow = 16;
constexpr float kSlotStep = 32.0f;
constexpr float kFirstRowY = -4.0f;
constexpr float kFullRowX = -240.0f;
constexpr float kSlotDepth = -1.0f;
const Vector3 kCounterPosition { -13.0f, 9.0f, -1.0f };
constexpr uint32_t kIconColour = 0xFFFFFFFF;
constexpr uint32_t kCounterColour = 0xFFFFFFFF;
constexpr uint32_t kCounterShadow = 0xFF000000;

constexpr int32_t kAwardHeight = 40;
constexpr float kDefaultAwardWidth = 36.0f;

// The span is measured back from the current time, so an award drops out by age alone, without new
// clan data. A clan without a medal list yields an empty result.
std::vector<IntrusivePtr<ClanMedal>> CollectRecentAwards(const ClanData& clan)
{
    std::vector<IntrusivePtr<ClanMedal>> recent;
    if (!clan.medals)
        return recent;
    const int64_t now = GetFileTimeNow(true);
    clan.medals->CountInRange(now - kRecentAwardSpan, now, &recent);
    return recent;
}

std::string FormatLeaderLine(const IntrusivePtr<PlayerTagSortedBlock>& members)
{
    IntrusivePtr<PlayerTag> leader = members ? members->FindClanLeader() : nullptr;
    if (!leader)
        return std::string();
    // The nick is escaped because it goes into a marked-up text; the rank icons are markup
    // themselves and go in as they are.
    return FormatText("%s%s [%d]",
        { FormatRankIcons(leader->ratingGrade, leader->flags), EscapeMarkup(leader->nick), int32_t { leader->level } });
}

std::string FormatPerkIcons(const ClanData& clan)
{
    std::string icons;
    if (!clan.statManager)
        return icons;
    for (int16_t id : clan.statManager->GetPerks()) {
        // Id 0 stands for no perk here, and an id without a prototype is passed over as well, so
        // neither leaves a gap among the icons.
        if (id == 0)
            continue;
        if (IntrusivePtr<PercProto> perk = PrototypeRepository::Instance()->FindPerk(StatManager::kOwnerClan, id))
            icons += perk->GetIconMarkup(false);
    }
    return icons;
}

IntrusivePtr<GUIComponent> MakeFeatureSlot(GUIComponent& root, const std::string& slotName)
{
    IntrusivePtr<GUIComponent> slot = GUIComponent::ConstructChild(root, nullptr, kLabelType);
    // UpdateClanFeatureIcons looks for this name on its next call; under another name it would
    // build a second set of slots.
    slot->name = slotName;
    slot->SetWidth(kSlotSize);
    slot->SetHeight(kSlotSize);
    slot->SetHotkey(0);
    // Untinted: the feature pictures take the caption's colour.
    slot->GetCaptionStyle().color = kIconColour;
    IntrusivePtr<GUIComponent> counter = GUIComponent::ConstructChild(*slot, nullptr, kLabelType);
    counter->name = "counter";
    CaptionStyle& style = counter->GetCaptionStyle();
    style.font = 0;
    style.color = kCounterColour;
    style.shadowType = 0;
    style.shadowColor = kCounterShadow;
    // From the picture's lower left corner on, so that it stays on its own picture.
    style.horizontalAlign = SceneNode::kAlignLeft;
    counter->SetWidth(0);
    counter->SetCursor(1);
    counter->SetPositionVec(kCounterPosition);
    return slot;
}

// The awards' width in the icon sets, or the default for one they lack.
float AwardIconWidth(const std::string& markup)
{
    IntrusivePtr<Icon> icon = FindAwardIcon(markup);
    if (!icon || !icon->node)
        return kDefaultAwardWidth;
    return icon->GetDisplaySize(0).x;
}

}

// A percent stat of 0.25 becomes 25 and shows as "+25%", a plain 3 as "+3". Negative values bring
// their own minus sign from to_string. An index outside the stats gives an empty string.
std::string FormatClanStatLine(int32_t index, float value)
{
    if (index < 0 || index >= kStatCount)
        return std::string();
    const bool percent = index >= kFirstPercentStat;
    const int32_t shown = RoundStatValue(percent ? value * kPercentScale : value);
    std::string number = (shown >= 0 ? "+" : "") + std::to_string(shown) + (percent ? "%" : "");
    // Each line starts with its own line break, so the caller can join lines and put them straight
    // after a heading.
    return FormatText(std::string("\n%s") + kStatTab + "%s", { Text(std::string("Stat.") + StatNames[index]), number });
}

std::string BuildClanInfoText(const IntrusivePtr<ClanData>& clan, const IntrusivePtr<PlayerTagSortedBlock>& members)
{
    if (!clan)
        return std::string();
    const auto recentCount = static_cast<int32_t>(CollectRecentAwards(*clan).size());
    const std::string recent = recentCount > 0 ? kRecentColour + ("(+" + std::to_string(recentCount) + ")") : "";
    const int32_t memberCount = members ? static_cast<int32_t>(members->GetCount()) : 0;
    const int32_t awards = clan->medals ? clan->medals->GetCount() : 0;
    // The values are listed in the order in which the text resource uses them, so the two must be
    // changed together.
    std::string text = FormatText(Text("clan.information"),
        { FormatLeaderLine(members), memberCount, clan->GetMaxMembers(), awards, recent,
            LocationManager::Instance()->CountAreasOfTopClan(clan->GetId()) });

    std::string statLines;
    for (int32_t i = 0; i < kStatCount; ++i) {
        const float value = clan->bonus.stats[static_cast<size_t>(i)];
        // A value of exactly 0 gets no line, while one that merely rounds to 0 still does and
        // reads "+0".
        if (value != 0.0f)
            statLines += FormatClanStatLine(i, value);
    }
    // A clan without stat bonuses ends here, before the heading and the perk icons.
    if (statLines.empty())
        return text;
    text += "\n\n" + Text("clan.memberstats") + statLines;
    if (const std::string icons = FormatPerkIcons(*clan); !icons.empty())
        text += kPerkParagraph + icons;
    return text;
}

void UpdateClanFeatureIcons(const IntrusivePtr<ClanData>& clan, const IntrusivePtr<GUIComponent>& root)
{
    if (!clan || !root)
        return;
    std::vector<IntrusivePtr<GUIComponent>> slots;
    for (int32_t i = 0; i < kClanFeatureSlots; ++i) {
        const std::string slotName = "icon" + std::to_string(i);
        IntrusivePtr<GUIComponent> slot = root->FindChild(slotName, true);
        if (!slot)
            slot = MakeFeatureSlot(*root, slotName);
        // All slots are hidden first, so a feature the clan has lost since the last call does not
        // stay visible.
        slot->SetVisible(false);
        slots.push_back(slot);
    }

    size_t shown = 0;
    const ClanFeatures& features = clan->features;
    for (size_t i = 0; i < ClanFeatures::kCount; ++i) {
        const ClanFeatures::Entry& entry = features.entries[i];
        // A feature is active when either its level or its cap is positive; at level 0 with a cap
        // of 5 it still shows, as "0/5".
        if (entry.level <= 0 && entry.cap <= 0)
            continue;
        // Active features take the slots in sequence without gaps. The index is not checked, so
        // kClanFeatureSlots must not be smaller than ClanFeatures::kCount.
        const IntrusivePtr<GUIComponent>& slot = slots[shown++];
        slot->SetCaption(ClanFeatures::FormatIcon(i, false));
        slot->SetHint(features.FormatHint(i));
        slot->SetVisible(true);
        // For extra members only the cap is shown, for the other features the level and the cap,
        // such as "2/5".
        const std::string count = i == ClanFeatures::kExtraMembers
            ? std::to_string(entry.cap)
            : std::to_string(entry.level) + "/" + std::to_string(entry.cap);
        if (IntrusivePtr<GUIComponent> counter = slot->FindChild("counter", false))
            counter->SetCaption(count);
    }

    float y = kFirstRowY;
    float x = 0;
    for (size_t k = 0; k < shown; ++k) {
        // The step comes before the row is placed, so the first row lies at -4 + 32 = 28 and the
        // second at 60.
        if (k % kSlotsPerRow == 0) {
            y += kSlotStep;
            const auto remaining = static_cast<int32_t>(shown - k);
            // A full row spans -240 to 240. A shorter one is centred by its own count: 3 icons
            // start at 16 * (1 - 3) = -32 and stand at -32, 0 and 32.
            x = remaining >= kSlotsPerRow ? kFullRowX : kSlotStep / 2 * static_cast<float>(1 - remaining);
        }
        slots[k]->SetPosition(x, y, kSlotDepth);
        x += kSlotStep;
    }
    root->SetVisible(shown > 0);
}

// Works in two passes, since the strip's width is known only after the last icon. Awards 36 and 44
// wide first get their centres at 18 and 58; the total of 80 then moves them by 40 to -22 and 18.
void ClanInfoScreen::ShowRecentAwards(const IntrusivePtr<ClanData>& clan, const IntrusivePtr<GUIComponent>& root)
{
    if (!clan || !root)
        return;
    // Copied because RemoveChild alters the list being walked.
    const GUIComponent::List old = root->GetChildren();
    for (const IntrusivePtr<GUIComponent>& child : old)
        root->RemoveChild(child);

    const std::vector<IntrusivePtr<ClanMedal>> recent = CollectRecentAwards(*clan);
    GUIComponent* parent = root->GetParent();
    SetShown(parent ? parent->FindChild("awardtitle", true) : nullptr, !recent.empty());
    if (recent.empty())
        return;

    std::vector<IntrusivePtr<GUIComponent>> icons;
    float total = 0;
    for (const IntrusivePtr<ClanMedal>& medal : recent) {
        // A negative order marks a hidden award. It is skipped before its width is added, so the
        // strip closes up without a hole.
        if (medal->GetOrder() < 0 && !viewerIsAdmin && !viewerInClan)
            continue;
        const std::string markup = medal->GetIconMarkup(false);
        const float width = AwardIconWidth(markup);
        IntrusivePtr<GUIComponent> icon = GUIComponent::ConstructChild(*root, nullptr, kLabelType);
        icon->name = "awardicon" + std::to_string(icons.size());
        icon->SetCaption(markup);
        icon->SetPosition(total + width / 2, 0, kSlotDepth);
        icon->SetHint(medal->GetHint());
        // Two less than the space it takes, which leaves a small gap between the areas of
        // neighbouring icons.
        icon->SetWidth(static_cast<int32_t>(width) - 2);
        icon->SetHeight(kAwardHeight);
        icon->SetHotkey(0);
        icons.push_back(icon);
        total += width;
    }
    for (const IntrusivePtr<GUIComponent>& icon : icons) {
        Vector3 position = icon->GetPosition();
        position.x -= total / 2;
        icon->SetPositionVec(position);
    }
}

void ClanInfoScreen::UpdateSummaryPage()
{
    ++summaryUpdates;
    const IntrusivePtr<GUIComponent>& page = m_pages[kSummaryTab];
    if (page) {
        UpdateClanFeatureIcons(clanData, page->FindChild("bonusroot", true));
        ShowRecentAwards(clanData, page->FindChild("awardroot", true));
    }
    // The text is looked up in the whole window and not in the page, so it is set even when the
    // page is absent.
    if (IntrusivePtr<GUIComponent> text = GetComponent("clanfeatures"))
        text->SetCaption(BuildClanInfoText(clanData, members));
}
