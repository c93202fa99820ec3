/*
 * Builds the look of a tab strip from one XML element, sorting its children by tag into strips,
 * nodes, caption style names and a sound. Unknown tags are skipped. Whatever depends on more than
 * one child waits until the loop has ended: there the selected tab's close button borrows what it
 * lacks from the plain one, and only then are missing button sizes taken from the nodes.
 */
#include "gui/GUITabStyle.h"

#include "core/util/NumberParsing.h"
#include "sound/SoundRepository.h"

GUITabStyle::GUITabStyle(const XMLElement& element)
{
    name = element.GetAttribute("name");
    for (const auto& [tag, child] : element.children) {
        if (tag == "tab_normal") {
            // Starting from an empty strip keeps a repeated element from mixing with what an
            // earlier one read.
            tabImages[kTabNormal] = Strip();
            tabImages[kTabNormal].Read(*child);
        } else if (tag == "tab_highlighted") {
            tabImages[kTabHighlighted] = Strip();
            tabImages[kTabHighlighted].Read(*child);
        } else if (tag == "tab_selected") {
            tabImages[kTabSelected] = Strip();
            tabImages[kTabSelected].Read(*child);
        } else if (tag == "line") {
            line = BuildNode(*child);
            lineFillType = ReadIntAttribute(*child, "filltype", lineFillType);
        } else if (tag == "closebtn_normal") {
            ReadNormalButton(closeButton, *child);
        } else if (tag == "closebtn_selected") {
            ReadSelectedButton(closeButton, *child);
        } else if (tag == "closebtn_active_normal") {
            ReadNormalButton(activeCloseButton, *child);
        } else if (tag == "closebtn_active_selected") {
            ReadSelectedButton(activeCloseButton, *child);
        } else if (tag == "scrollbtn_normal") {
            scrollButtons[kScrollNormal] = BuildNode(*child);
        } else if (tag == "scrollbtn_selected") {
            scrollButtons[kScrollSelected] = BuildNode(*child);
        } else if (tag == "scrollbtn_highlight") {
            scrollButtons[kScrollHighlight] = BuildNode(*child);
        } else if (tag == "captionstyle_active") {
            captionStyles[kCaptionActive] = child->text;
        } else if (tag == "captionstyle_normal") {
            captionStyles[kCaptionNormal] = child->text;
        } else if (tag == "captionstyle_static") {
            captionStyles[kCaptionStatic] = child->text;
        } else if (tag == "captionbound") {
            captionBound = ParseFloat(child->text);
        } else if (tag == "switchsound") {
            if (!child->text.empty())
                switchSound = SoundRepository::Instance()->GetSound(child->text);
        } else if (tag == "highlight") {
            highlight = BuildNode(*child);
        }
    }
    // Without a normal node the whole plain button is taken over, offset and size included, and
    // both buttons then point to the same nodes.
    if (!activeCloseButton.normal)
        activeCloseButton = closeButton;
    if (!activeCloseButton.selected)
        activeCloseButton.selected = closeButton.selected;
    FillButtonSize(closeButton);
    FillButtonSize(activeCloseButton);
}

void GUITabStyle::ReadNormalButton(CloseButton& button, const XMLElement& element)
{
    button.width = ReadFloatAttribute(element, "width");
    button.height = ReadFloatAttribute(element, "height");
    button.normal = BuildNode(element);
    // The position moves from the node into the offset, so it has to be read before the node is
    // reset to the origin.
    button.offset = button.normal->GetPosition();
    button.normal->SetPositionVec(Vector3(), true);
}

void GUITabStyle::ReadSelectedButton(CloseButton& button, const XMLElement& element)
{
    // The node's own position is dropped, because a button has a single offset and that comes from
    // its normal element.
    button.selected = BuildNode(element);
    button.selected->SetPositionVec(Vector3(), true);
}

void GUITabStyle::FillButtonSize(CloseButton& button)
{
    if (!button.normal)
        return;
    // With a normal node 16 wide, a width of 0 or 1.5 becomes 16, while 2 is kept.
    if (button.width < kMinimumButtonSize)
        button.width = button.normal->GetGeometry().displayWidth;
    if (button.height < kMinimumButtonSize)
        button.height = button.normal->GetGeometry().displayHeight;
}
