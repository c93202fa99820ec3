/*
 * Turns XML layout elements into a tree of GUIComponent objects. ParseSubtags walks the children
 * of one element and hands them to ParseElement, which sets a field, builds a control or recurses
 * into a nested component; an include tag goes through ConstructFromFile, which runs the same
 * steps on a separate file. After the children are read, the create event fires, child nodes are
 * attached and the caption is built, in that order. The list of files being read is shared state,
 * so it has to be pushed and popped in pairs around the parsing of a file.
 */
#include "gui/GUIComponent.h"
#include "gui/GUIGrid.h"

#include "core/log/LogLine.h"
#include "core/util/MathHelpers.h"
#include "core/util/TextConversion.h"
#include "core/util/xml/XMLLoader.h"
#include "gui/GUIEditBox.h"
#include "gui/GUIList.h"
#include "gui/GUIProgressBar.h"
#include "gui/GUIScreen.h"
#include "gui/GUIScrollArea.h"
#include "gui/GUIScrollBar.h"
#include "gui/GUITab.h"
#include "gui/LanguageResources.h"
#include "gui/LayoutHelpers.h"
#include "gui/NodeTemplateCache.h"
#include "gui/TextMarkup.h"
#include "media/NodeXml.h"
#include "media/SceneGraph.h"
#include "media/input/KeyCodes.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr float kWrapWidthForTallBox = 10.0f;
constexpr float kShortBoxHeight = 5.0f;
constexpr float kTallBoxHeight = 1000.0f;

// Component files being read, innermost last: the file that names its messages, and the guard against a file
// that includes itself.
std::vector<std::string>& ReadingFiles()
{
    // One list serves the whole process and has no lock, so layouts have to be parsed on one
    // thread at a time.
    static std::vector<std::string> files;
    return files;
}

int64_t ReadInt64(const std::string& text)
{
    // Text that does not start with a number gives 0, and a number out of range gives the nearest
    // int64 limit; neither case is reported.
    return std::strtoll(text.c_str(), nullptr, 10);
}

float ReadFloat(const std::string& text)
{
    return std::strtof(text.c_str(), nullptr);
}

int32_t ReadWidth(const std::string& text)
{
    return SaturatingInt(ParseRelativeValue(text, ScreenWidth));
}

int32_t ReadHeight(const std::string& text)
{
    return SaturatingInt(ParseRelativeValue(text, ScreenHeight));
}

// The document element of a resource file and its name; null when there is none.
IntrusivePtr<XMLElement> ReadDocument(const std::string& path, std::string& rootName)
{
    rootName.clear();
    IntrusivePtr<MemoryFile> stream = NodeTemplateCache::Instance()->LoadDataFile(path);
    if (!stream)
        return nullptr;
    XMLLoader loader { IntrusivePtr<BaseFile>(stream) };
    IntrusivePtr<XMLElement> root = loader.Execute();
    // The loader's result is a wrapper whose children are the top-level elements. The first one
    // counts as the document element and further ones are ignored.
    if (!root || root->children.empty())
        return nullptr;
    rootName = root->children.front().first;
    return root->children.front().second;
}

std::string ReadingPath(const GUIScreen* screen)
{
    // An included file takes precedence over the screen's own layout, so a message names the
    // innermost file. Its path appears in lower case, as that is the form kept in the list.
    if (!ReadingFiles().empty())
        return ReadingFiles().back();
    return screen ? screen->GetLayoutPath() : std::string();
}

}

IntrusivePtr<XMLElement> ReadLayoutDocument(const std::string& path, std::string& rootName)
{
    return ReadDocument(path, rootName);
}

// Returns an object even on failure. A null m_parent is the sign that loading failed, and
// ParseInclude tests for it, so the failure paths must leave that link empty.
IntrusivePtr<GUIComponent> GUIComponent::ConstructFromFile(GUIComponent& parent, const std::string& path)
{
    auto component = MakeCounted<GUIComponent>();
    if (!parent.m_screen)
        return component;
    std::vector<std::string>& reading = ReadingFiles();
    // Lower case makes two spellings of one file compare equal. If A.xml includes b.xml and that
    // includes a.xml, the list holds a.xml and b.xml, and the third read is refused.
    std::string key = ToLower(path);
    if (std::find(reading.begin(), reading.end(), key) != reading.end()) {
        LogLine(LogLevelError) << path << ": component file includes itself";
        return component;
    }
    std::string rootName;
    IntrusivePtr<XMLElement> document = ReadDocument(path, rootName);
    if (!document || rootName != "component") {
        LogLine(LogLevelError) << path << ": root tag <component> not found";
        return component;
    }
    // The parent link has to exist before parsing, because ParseSubtags takes the screen from the
    // parent.
    component->Adopt(parent);
    reading.push_back(key);
    bool parsed = component->ParseSubtags(*document);
    // Popped before the result is looked at, so that success and failure both leave the list as it
    // was found.
    reading.pop_back();
    if (!parsed) {
        component->m_parent = nullptr;
        return component;
    }
    parent.m_children.push_back(component);
    IntrusivePtr<EventData> create;
    // ParseSubtags has already fired the create event; its data is applied again now that the
    // component is in its parent's list, and the caption is built afresh afterwards.
    if (component->FindEvent(EventName(kCreate), create) && create)
        component->ApplyEventData(*create);
    component->BuildCaptionIfAny();
    return component;
}

void GUIComponent::BuildCaptionIfAny()
{
    if (m_node && !m_caption.empty())
        BuildCaptionNode(m_caption);
}

// Fails just for an element without children; an unknown tag inside is skipped silently. Tags take
// effect in document order, so a later tag overrides an earlier one that sets the same field.
bool GUIComponent::ParseSubtags(const XMLElement& element)
{
    if (element.children.empty()) {
        LogLine(LogLevelError) << ReadingPath(m_screen) << ": tag <component> has no subtags";
        return false;
    }
    if (m_parent)
        m_screen = m_parent->m_screen;
    for (const XMLElement::Child& child : element.children)
        ParseElement(child.first, *child.second);
    // Runs after the tags are read, so it overrides a scale given in the file, and before the
    // caption is built with that scale.
    if (m_screen && m_screen->HasCjkCaptions())
        m_captionStyle.scale = 1.0f;
    // The data of a create event can carry a node, so m_node is tested, and the children's nodes
    // attached, after the event has fired.
    FireEvent(kCreate, kNoPoint, kNoPoint);
    if (m_node)
        AttachChildNodes();
    BuildCaptionIfAny();
    return true;
}

void GUIComponent::ParseElement(const std::string& tag, const XMLElement& element)
{
    const std::string& text = element.text;
    if (tag == "name") {
        name = text;
    } else if (tag == "component") {
        auto child = MakeCounted<GUIComponent>();
        child->Adopt(*this);
        // A nested component without subtags is not added: its parent link is cleared and it goes
        // away with the local pointer.
        if (child->ParseSubtags(element))
            m_children.push_back(child);
        else
            child->m_parent = nullptr;
    } else if (tag == "include") {
        ParseInclude(element);
    } else if (tag == "scrollbar") {
        // The pointer returned here is dropped at once. The control stays alive only if its
        // constructor hands a reference to someone else, and the same holds for the controls in
        // the branches below.
        MakeCounted<GUIScrollBar>(*this, element);
    } else if (tag == "progressbar") {
        MakeCounted<GUIProgressBar>(*this, element);
    } else if (tag == "tabsheets") {
        MakeCounted<GUITab>(*this, element);
    } else if (tag == "list") {
        MakeCounted<GUIList>(*this, element);
    } else if (tag == "grid") {
        MakeCounted<GUIGrid>(*this, element);
    } else if (tag == "scrollarea") {
        MakeCounted<GUIScrollArea>(*this, element);
    } else if (tag == "event") {
        ParseEvent(element);
    } else if (tag == "layer") {
        m_layer = ReadInt(text);
    } else if (tag == "type") {
        m_type = ParseComponentType(text);
    } else if (tag == "autohitarea") {
        // The tag's presence is enough and its text is not read, so a content of 0 switches this
        // on as well. The forcehint tag works the same way, unlike enabled and visible.
        m_autoHitArea = true;
    } else if (tag == "xcenter") {
        m_centerX = ReadWidth(text);
    } else if (tag == "ycenter") {
        m_centerY = ReadHeight(text);
    } else if (tag == "hint") {
        m_hint = Translated(text);
    } else if (tag == "forcehint") {
        m_forceHint = true;
    } else if (tag == "caption") {
        ParseCaption(element);
    } else if (tag == "align" || tag == "horizontalalign") {
        m_captionStyle.horizontalAlign = ParseAlignment(text);
    } else if (tag == "verticalalign") {
        m_captionStyle.verticalAlign = ParseAlignment(text);
    } else if (tag == "captioncolor") {
        m_captionStyle.color = ParseColor(text);
    } else if (tag.starts_with("captioncolor") && tag.size() == 13 && tag[12] >= '1' && tag[12] <= '4') {
        // The prefix has 12 characters, so the digit sits at index 12: captioncolor3 gives '3' -
        // '1' = 2, the third corner.
        m_captionStyle.cornerColors.at(static_cast<size_t>(tag[12] - '1')) = ParseColor(text);
    } else if (tag == "captionshadowcolor") {
        m_captionStyle.shadowColor = ParseColor(text);
        // Giving a colour switches the shadow on with type 0, but a type that has already been
        // read is kept.
        if (m_captionStyle.shadowType == CaptionStyle::kNoShadow)
            m_captionStyle.shadowType = 0;
    } else if (tag == "captionshadowtype") {
        m_captionStyle.shadowType = ReadInt(text);
    } else if (tag == "captionscale") {
        m_captionStyle.scale = ReadFloat(text);
    } else if (tag == "tag") {
        m_tag = ReadInt64(text);
    } else if (tag == "font") {
        m_captionStyle.font = ReadInt(text);
    } else if (tag == "width") {
        m_width = ReadWidth(text);
    } else if (tag == "height") {
        m_height = ReadHeight(text);
    } else if (tag == "enabled") {
        m_enabled = ReadInt(text) != 0;
    } else if (tag == "visible") {
        m_visible = ReadInt(text) != 0;
    } else if (tag == "hotkey") {
        m_hotkey = KeyCodeFromName(text);
    } else if (tag == "cursor") {
        SetCursor(ReadInt(text));
    } else if (tag == "editbox") {
        GUIEditBox::CreateFromXml(*this, element);
    } else if (tag == "parameters") {
        for (const auto& [key, value] : element.attributes)
            m_parameters[key] = value;
    }
}

void GUIComponent::ParseCaption(const XMLElement& element)
{
    m_caption = Translated(element.text);
    CaptionStyle& style = m_captionStyle;
    IfAttribute(element, "w", [&style](const std::string& t) { style.width = ParseRelativeValue(t, ScreenWidth); });
    IfAttribute(element, "h", [&style](const std::string& t) { style.height = ParseRelativeValue(t, ScreenHeight); });
    // A width of 200 with a height of 0 gets a height of 1000, which leaves room for wrapped lines
    // and passes the wrapping test at the end.
    if (style.width > kWrapWidthForTallBox && style.height < kShortBoxHeight)
        style.height = kTallBoxHeight;
    IfAttribute(element, "scale", [&style](const std::string& t) { style.scale = ReadFloat(t); });
    IfAttribute(element, "font", [&style](const std::string& t) { style.font = ReadInt(t); });
    IfAttribute(element, "color", [&style](const std::string& t) { style.color = ParseColor(t); });
    const char* const corners[] = { "color1", "color2", "color3", "color4" };
    for (size_t i = 0; i < style.cornerColors.size(); ++i)
        IfAttribute(element, corners[i],
            [&style, i](const std::string& t) { style.cornerColors.at(i) = ParseColor(t); });
    IfAttribute(element, "shadowcolor", [&style](const std::string& t) {
        style.shadowColor = ParseColor(t);
        if (style.shadowType == CaptionStyle::kNoShadow)
            style.shadowType = 0;
    });
    IfAttribute(element, "bgcolor", [&style](const std::string& t) { style.backgroundColor = ParseColor(t); });
    IfAttribute(element, "shadowtype", [&style](const std::string& t) { style.shadowType = ReadInt(t); });
    IfAttribute(element, "discoloration", [&style](const std::string& t) { style.discoloration = ParseColor(t); });
    IfAttribute(element, "align", [&style](const std::string& t) { style.horizontalAlign = ParseAlignment(t); });
    IfAttribute(element, "horizontalalign",
        [&style](const std::string& t) { style.horizontalAlign = ParseAlignment(t); });
    IfAttribute(element, "verticalalign", [&style](const std::string& t) { style.verticalAlign = ParseAlignment(t); });
    // Wrapping is on by default and the attribute can turn it off, but the size test below has the
    // last word. A box with width 10 or less, or height exactly 5, does not wrap even if the
    // attribute asks for it.
    style.wordWrap = true;
    IfAttribute(element, "wrap", [&style](const std::string& t) { style.wordWrap = ToBool(t); });
    if (!(style.width > kWrapWidthForTallBox && style.height > kShortBoxHeight))
        style.wordWrap = false;
}

void GUIComponent::ParseInclude(const XMLElement& element)
{
    std::string file = element.GetAttribute("file");
    if (file.empty())
        return;
    IntrusivePtr<GUIComponent> included = ConstructFromFile(*this, file);
    if (!included->m_parent)
        return;
    std::string includedName = element.GetAttribute("name");
    if (!includedName.empty())
        included->name = includedName;
    // Applied after the included file has been parsed and its create event has run, so this
    // position replaces the one set there. With several position tags the last one wins.
    for (const XMLElement::Child& child : element.children) {
        if (child.first != "position")
            continue;
        Vector3 position;
        ParsePosition(*child.second, position);
        included->SetPositionVec(position);
    }
}

void GUIComponent::ParseEvent(const XMLElement& element)
{
    std::string eventName;
    auto recipe = MakeCounted<EventData>();
    if (!ReadEventData(element, eventName, *recipe, ReadingPath(m_screen)))
        return;
    BindEvent(eventName, recipe);
    // A create event also serves as the show event unless one has been bound earlier. Reading
    // order matters here: a show event further down the file is not yet known at this point.
    if (eventName != EventName(kCreate) || m_events.contains(EventName(kOnShow)))
        return;
    auto shown = MakeCounted<EventData>(*recipe);
    if (shown->node)
        shown->node->SetPositionVec(Vector3(0, 0, 0), true);
    BindEvent(kOnShow, shown);
}
