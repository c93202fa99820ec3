/*
 * Fills the awards page of the clan window and supplies the sorting and icon lookup that award
 * layout relies on. An update sorts the clan's medals, has the board lay them out in rows, and
 * then places the slogan according to whether awards show and whether they scroll. Scroll events
 * only move the finished layout. The arrange button opens a screen on the same medal list the page
 * draws from.
 */
#include "screens/lobby/clan/ClanAwards.h"

#include "gui/IconManager.h"
#include "gui/LanguageResources.h"
#include "gui/ScreenManager.h"
#include "gui/TextBlock.h"
#include "gui/TextMarkup.h"
#include "screens/lobby/clan/AwardArrangeScreen.h"
#include "screens/lobby/clan/ClanInfoScreen.h"

#include <algorithm>
#include <string>

namespace {

constexpr float kHalfAwardFrameWidth = 0.5f * kAwardRowWidth;
constexpr float kHalfAwardFrameHeight = 0.5f * ClanInfoScreen::kAwardFrameHeight;

constexpr float kSloganWidth = 500.0f;
constexpr size_t kSloganWordLength = 50;
constexpr const char* kSloganParagraph = "\n#[*0]";
constexpr const char* kEmptySloganKey = "Stat.infomsgempty";

}

std::vector<IntrusivePtr<ClanMedal>> SortAwardsForDisplay(const ClanMedalList& list)
{
    std::vector<IntrusivePtr<ClanMedal>> sorted;
    for (const IntrusivePtr<ClanMedal>& medal : list.medals) {
        if (medal)
            sorted.push_back(medal);
    }
    // Ascending order is what the board's row breaks rely on, since it compares each order with
    // the previous one. Negative orders sort to the front, where the board skips them.
    std::stable_sort(sorted.begin(), sorted.end(), [](const IntrusivePtr<ClanMedal>& a, const IntrusivePtr<ClanMedal>& b) {
        if (a->order != b->order)
            return a->order < b->order;
        return a->id > b->id;
    });
    return sorted;
}

IntrusivePtr<Icon> FindAwardIcon(const std::string& markup)
{
    constexpr size_t kOpen = 2;
    // The length test comes first and rejects "#{}", so the name is never empty: "#{abc}" has 6
    // characters and yields the 3 from index 2, "abc".
    if (markup.size() <= kOpen + 1 || markup.compare(0, kOpen, "#{") != 0 || markup.back() != '}')
        return nullptr;
    return IconManager::Instance()->FindIcon(markup.substr(kOpen, markup.size() - kOpen - 1));
}

void ClanInfoScreen::UpdateAwardsPage()
{
    ++awardsPageUpdates;
    if (!clanData)
        return;
    const IntrusivePtr<ClanMedalList>& medals = clanData->medals;
    // Leader rank counts only for a viewer inside this clan; an admin needs neither.
    const bool mayArrange = (viewerInClan && viewerRank == PlayerTag::kRankLeader) || viewerIsAdmin;
    SetShown(GetComponent("awardarrangebtn"), medals && medals->GetCount() > 0 && mayArrange);
    IntrusivePtr<GUIComponent> holder = GetComponent("awardholder");
    if (IntrusivePtr<SceneNode> node = holder ? holder->GetNode() : nullptr) {
        node->SetBounds(static_cast<int32_t>(-kHalfAwardFrameWidth), static_cast<int32_t>(-kHalfAwardFrameHeight),
            static_cast<int32_t>(kHalfAwardFrameWidth), static_cast<int32_t>(kHalfAwardFrameHeight));
    }
    // Must run before the slogan is placed, which needs to know whether the rows scroll.
    const bool scrolling = LayOutAwardRows();
    const int32_t shown = medals ? medals->GetCount() - medals->CountHidden() : 0;
    ShowSlogan(shown > 0, scrolling);
}

bool ClanInfoScreen::LayOutAwardRows()
{
    // Laying out an empty list still matters: it removes components left from an earlier layout
    // and hides the bar.
    if (!clanData->medals)
        return m_awardBoard.LayOut({});
    return m_awardBoard.LayOut(SortAwardsForDisplay(*clanData->medals));
}

void ClanInfoScreen::ShowSlogan(bool awardsShown, bool scrolling)
{
    IntrusivePtr<GUIComponent> slogan = GetComponent("slogan");
    if (!slogan)
        return;
    std::vector<std::string> lines;
    const IntrusivePtr<Font> font = LanguageResources::Instance()->GetFont(slogan->GetCaptionStyle().font);
    // The slogan is the clan's own text: its codes are shown, not obeyed.
    WordWrap(EscapeMarkup(clanData->GetDescription()), kSloganWidth, font, kSloganWordLength, &lines, nullptr);
    std::string text;
    for (const std::string& line : lines)
        text += kSloganParagraph + line;
    // Each wrapped line adds its prefix, so the text is empty only when wrapping gave no lines.
    slogan->SetCaption(text.empty() ? Text(kEmptySloganKey) : text);
    SetShown(slogan->FindChild("separator", true), awardsShown && scrolling);
    slogan->SetPosition(0, awardsShown ? -kHalfAwardFrameHeight : 0, kAwardListDepth);
}

void ClanInfoScreen::OnAwardScroll()
{
    m_awardBoard.FollowBar();
}

void ClanInfoScreen::OnAwardArrangeButton()
{
    if (!clanData || !clanData->medals)
        return;
    // The clan's own list: the arrangement screen edits a copy and writes the orders back on apply.
    ScreenManager::Instance()->Push(MakeCounted<AwardArrangeScreen>(clanData->medals, clanData->GetId()), 0, true);
}
