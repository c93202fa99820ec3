/*
 * Shows a clan's members twice, as grid rows of nick lines and as faces on a panel, and sets the
 * officers' tools for the selected row. FillMemberList walks the members once, and the index it
 * counts becomes both the row's value and the face's tag. GetSelectedMember and
 * OnMemberDoubleClick turn that index back into a member, so rows and faces fit only the member
 * block they were filled from. The dividing line and the face groups need the online members to
 * stand before the offline ones in that block.
 */
#include "screens/lobby/clan/ClanMembers.h"

#include "client/ChatSender.h"
#include "client/GameClient.h"
#include "gui/LanguageResources.h"
#include "gui/TextBlock.h"
#include "gui/TextMarkup.h"
#include "model/lobby/Player.h"
#include "screens/lobby/clan/ClanInfoScreen.h"
#include "screens/lobby/common/DottedLine.h"

#include <algorithm>
#include <string>

namespace {

constexpr int32_t kNickFont = 0;
constexpr float kNickWidth = 160.0f;
// Dim only the offline members; the clan list's icons without the clan emblem.
constexpr int32_t kNickColorMode = 3;
constexpr int32_t kNickKind = 3;
constexpr uint32_t kTextColor = 0xFFFFFFFF;
constexpr int32_t kTextShadowType = -1;
constexpr uint32_t kTextShadowColor = 0xFF000000;
const Vector3 kNickPosition { -77.0f, -9.0f, -0.2f };

constexpr float kSeparatorWidth = 178.0f;
const Vector2 kSeparatorHotSpot { 83.0f, 10.0f };

constexpr uint32_t kFaceOnline = 0xFFFFFFFF;
constexpr uint32_t kFaceOffline = 0xFF606060;
const Vector3 kTeamPosition { 0.0f, 40.0f, 0.0f };
const Vector3 kFaceNamePosition { 0.0f, 48.0f, -5.0f };
constexpr const char* kFaceNameBackground = "#[!0xAA000000] ";
constexpr int32_t kFaceSize = 90;
constexpr int32_t kFaceType = 2;
constexpr int32_t kNoAlignment = -1;

constexpr int32_t kFacesPerRow = 6;
constexpr int32_t kMaxSeparateRows = 4;
constexpr float kFaceStepX = 125.0f;
constexpr float kFaceStepY = 110.0f;

constexpr int32_t kFirstClanMessageClan = 100;
constexpr int8_t kRecruiterRank = 2;
constexpr int8_t kFighterRank = 0;
constexpr int8_t kMemberLeaderRank = PlayerTag::kRankLeader;

bool IsOffline(const PlayerTag& tag)
{
    return tag.locationState == PlayerTag::kStateOffline;
}

// Rounds up: 6 members take (6 + 5) / 6 = 1 row and 7 take 2. An empty group takes 0 rows and so
// claims no height on the panel.
int32_t RowsOf(int32_t count)
{
    return (count + kFacesPerRow - 1) / kFacesPerRow;
}


// A member's row: his nick line, under a dotted line where asked.
IntrusivePtr<SceneNode> MakeNickRow(const std::string& line, bool separated)
{
    auto row = MakeCounted<SceneNode>();
    auto text = MakeCounted<SceneNode>();
    BuildTextBlock(line, text, kNickFont, kTextColor, kTextShadowType, kTextShadowColor);
    text->SetPositionVec(kNickPosition, true);
    row->Attach(text);
    if (separated)
        row->Attach(MakeDottedLine(kSeparatorWidth, kSeparatorHotSpot));
    return row;
}

// The member's three units over his name on a dark strip, grey while he is offline.
IntrusivePtr<SceneNode> MakeFace(const PlayerTag& tag, int32_t layer)
{
    auto container = MakeCounted<SceneNode>();
    const bool male = (tag.flags & Player::kFlagMale) != 0;
    IntrusivePtr<SceneNode> team = tag.outfit->CreateTeamNode(male, IsOffline(tag) ? kFaceOffline : kFaceOnline);
    team->SetPositionVec(kTeamPosition, true);
    container->Attach(team);
    auto name = MakeCounted<SceneNode>();
    // The nick is escaped so that markup characters in it show as text; only the background tag in
    // front of it is meant as markup.
    BuildTextBlock(kFaceNameBackground + EscapeMarkup(tag.nick) + " ", name, kNickFont, kTextColor, kTextShadowType,
        kTextShadowColor);
    name->SetPositionVec(kFaceNamePosition, true);
    name->AlignAt(Vector2(kFaceNamePosition.x, kFaceNamePosition.y), SceneNode::kAlignHorizontalCentre, kNoAlignment,
        false);
    container->Attach(name);
    container->SetLayer(layer, true);
    container->SetPixelSnap(true, false);
    return container;
}

}

// With 7 online and 3 offline members there are 2 + 1 = 3 rows. Face 6 is alone in the second row
// and lands at (0, 0); face 7 is the first of the offline group, in row 2 with 3 items, and lands
// at (-125, 110).
Vector3 ClanFaceSlotPosition(int32_t k, int32_t first, int32_t second)
{
    if (first + second < 1 || k < 0 || k >= first + second)
        return Vector3(0, 0, -1);
    int32_t firstRows = RowsOf(first);
    int32_t rows = firstRows + RowsOf(second);
    // 13 online and 7 offline members would need 3 + 2 = 5 rows, but merged the 20 faces fit into
    // 4. Merging only fills up the partly empty row between the groups, so 25 or more faces still
    // take a fifth row. With second at 0, each face then counts as one of the first group.
    if (first > 0 && second > 0 && rows > kMaxSeparateRows) {
        first += second;
        second = 0;
        firstRows = RowsOf(first);
        rows = firstRows;
    }
    const bool inSecond = k >= first;
    const int32_t place = inSecond ? k - first : k;
    const int32_t groupSize = inSecond ? second : first;
    int32_t row = place / kFacesPerRow;
    const int32_t column = place % kFacesPerRow;
    // The faces in this very row, fewer than six only in a group's last one; the row is centred by
    // this number.
    const int32_t items = std::min(kFacesPerRow, groupSize - kFacesPerRow * row);
    // The shift below the first group has to wait until here, because the item count above needs
    // the row within its own group.
    if (inSecond)
        row += firstRows;
    // The half step moves from a cell's edge to its centre: a full row runs from (0 - 3) * 125 +
    // 62.5 = -312.5 to 312.5.
    const float x = (static_cast<float>(column) - static_cast<float>(items) / 2) * kFaceStepX + kFaceStepX / 2;
    const float y = (static_cast<float>(row) - static_cast<float>(rows) / 2) * kFaceStepY + kFaceStepY / 2;
    return Vector3(x, y, -1);
}

IntrusivePtr<PlayerTag> ClanInfoScreen::GetSelectedMember() const
{
    // The row's value is the member's index as FillMemberList stored it, not a player id.
    IntrusivePtr<GUIGridItem> row = m_memberGrid ? m_memberGrid->GetItem(m_memberGrid->GetSelected()) : nullptr;
    if (!row || !members)
        return nullptr;
    return members->GetTag(static_cast<int32_t>(row->GetValue()));
}

// Needs members to be set; the grid, the face panel and the message button may each be absent.
void ClanInfoScreen::FillMemberList()
{
    ++memberListFills;
    if (m_faceRoot) {
        // A copy of the list, since RemoveChild changes the children while the loop runs.
        const GUIComponent::List old = m_faceRoot->GetChildren();
        for (const IntrusivePtr<GUIComponent>& child : old)
            m_faceRoot->RemoveChild(child);
    }
    m_faces.clear();
    // Read before Clear and put back after the refill. It is a row number, so after a change in
    // the members the same row can hold somebody else.
    const int32_t selected = m_memberGrid ? m_memberGrid->GetSelected() : -1;
    if (m_memberGrid) {
        m_memberGrid->BeginUpdate();
        m_memberGrid->Clear();
    }

    int32_t index = -1;
    int32_t firstOffline = -1;
    bool anyOnline = false;
    for (const IntrusivePtr<PlayerTag>& tag : members->GetTags()) {
        ++index;
        const bool offline = IsOffline(*tag);
        anyOnline = anyOnline || !offline;
        bool separated = false;
        // Only the first offline member passes here. His index marks where the offline group
        // begins, for the dividing line as well as for the face groups below.
        if (offline && firstOffline == -1) {
            firstOffline = index;
            // No line above the first row.
            separated = index > 0;
        }
        const std::string hint = tag->FormatHint();
        if (m_memberGrid) {
            auto row = MakeCounted<GUIGridItem>(nullptr, hint, index, 0);
            // The finished line is captured by value, so the row can build its node later without
            // reaching for the tag.
            row->makeNode = [line = tag->FormatNickLine(kNickFont, kNickWidth, kNickColorMode, kNickKind),
                                separated] { return MakeNickRow(line, separated); };
            m_memberGrid->AddItem(row);
        }
        // A member without an outfit gets a row but no face, as MakeFace builds the picture from
        // the outfit.
        if (tag->outfit && m_faceRoot)
            AddFace(*tag, index, hint);
    }

    if (m_memberGrid) {
        m_memberGrid->SetScrollPos(0);
        m_memberGrid->Select(selected);
        m_memberGrid->EndUpdate();
    }
    if (m_clanMessageButton) {
        // A clan member may write while everybody is offline; an outsider needs at least one
        // member online. A locked clan change disables the button for both.
        m_clanMessageButton->SetEnabled(!m_clanChangeLocked && (viewerInClan || anyOnline));
        m_clanMessageButton->SetVisible((clanData && clanData->GetId() >= kFirstClanMessageClan) || viewerIsAdmin);
    }
    const auto count = static_cast<int32_t>(members->GetCount());
    // With the online members in front, the index of the first offline one equals their number:
    // the first offline at index 4 means 4 online. The faces are placed only now because both
    // group sizes must be known.
    const int32_t onlineCount = firstOffline == -1 ? count : firstOffline;
    for (size_t k = 0; k < m_faces.size(); ++k) {
        m_faces[k]->SetPositionVec(ClanFaceSlotPosition(static_cast<int32_t>(k), onlineCount, count - onlineCount));
    }
}

// Needs the face panel and the tag's outfit. The face is left without a position here;
// FillMemberList sets it after the last member.
void ClanInfoScreen::AddFace(const PlayerTag& tag, int32_t index, const std::string& hint)
{
    IntrusivePtr<GUIComponent> face = GUIComponent::ConstructChild(*m_faceRoot, MakeFace(tag, GetLayer()), kFaceType);
    face->SetHandler(GUIComponent::kDoubleClick, [this](const IntrusivePtr<GUIComponent>& clicked, int32_t, int32_t) {
        OnMemberDoubleClick(static_cast<int32_t>(clicked->GetTag()));
    });
    face->SetHint(hint);
    face->SetTag(index);
    face->SetWidth(kFaceSize);
    face->SetHeight(kFaceSize);
    m_faces.push_back(face);
}

void ClanInfoScreen::UpdateMemberTools()
{
    ++memberToolUpdates;
    const Player* own = GameClient::Instance()->ownPlayer.Get();
    if (m_ownerButton) {
        const bool owner = own && clanData && clanData->GetLeaderId() == own->id;
        m_ownerButton->SetVisible(owner);
        // Enabled state and hint are reset first, otherwise those of an earlier call would stay
        // when neither case below applies.
        m_ownerButton->SetEnabled(true);
        m_ownerButton->SetHint("");
        // The clan's owner cannot take the lead here while he belongs to another clan, and is told
        // so by the hint. If he already leads this clan, the button is merely disabled.
        if (owner && own->clanId != 0 && own->clanId != clanData->GetId()) {
            m_ownerButton->SetEnabled(false);
            m_ownerButton->SetHint(Text("clan.ownerleadership_err"));
        } else if (owner && viewerInClan && viewerRank == kMemberLeaderRank) {
            m_ownerButton->SetEnabled(false);
        }
    }
    // Hidden before the selection is checked, so that the return without a member leaves no tools
    // on screen.
    SetShown(m_toolPanel, false);
    IntrusivePtr<PlayerTag> member = GetSelectedMember();
    if (!member)
        return;
    SetShown(m_toolPanel, true);
    const auto rank = static_cast<int8_t>(member->clanRank);
    if (IntrusivePtr<GUIComponent> status = m_toolPanel ? m_toolPanel->FindChild("clanstatus", true) : nullptr)
        status->SetCaption(Text("clan.clanstatushint" + std::to_string(rank)));
    // A viewer of rank 2 counts as an officer only towards members of rank 0, the leader towards
    // all ranks. The delete button below still leaves out leaders, even for administrators.
    const bool officer = viewerInClan && (viewerRank == kMemberLeaderRank
        || (viewerRank == kRecruiterRank && rank == kFighterRank));
    SetShown(m_deleteButton, rank != kMemberLeaderRank && (viewerIsAdmin || officer));
    // A leader may change the ranks of the members below him but not of a leader; an administrator
    // may change any.
    const bool ranks = (viewerRank == kMemberLeaderRank && rank != kMemberLeaderRank && viewerInClan) || viewerIsAdmin;
    for (int32_t button = 0; button < kStatusButtonCount; ++button) {
        const IntrusivePtr<GUIComponent>& status = m_statusButtons[static_cast<size_t>(button)];
        if (!status)
            continue;
        status->SetVisible(ranks);
        // The button's index is the rank it gives. Leadership goes to an offline member only
        // through an administrator, and the button of the rank the member already has stays
        // disabled.
        const bool offlineLeadership = button == kMemberLeaderRank && IsOffline(*member) && !viewerIsAdmin;
        status->SetEnabled(rank != button && !offlineLeadership);
    }
}

// Faces pass their tag as the index. When no member stands there, nothing is sent and the window
// stays open.
void ClanInfoScreen::OnMemberDoubleClick(int32_t index)
{
    IntrusivePtr<PlayerTag> member = members ? members->GetTag(index) : nullptr;
    if (!member)
        return;
    SendWhois(member->nick);
    Close(nullptr);
}
