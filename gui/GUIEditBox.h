#pragma once

#include "core/object/IntrusivePtr.h"
#include "gui/GUIBaseObject.h"
#include "gui/GUIComponent.h"
#include "gui/GUIPanel.h"
#include "gui/GUIScrollBar.h"
#include "gui/SigSlot.h"
#include "media/Font.h"
#include "media/SceneNode.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

class XMLElement;

// A text widget: a text of lines of chunks (characters, inline icons and links) with a caret, a selection,
// scrolling by lines and pixels, masking, and the screen's keyboard focus.
class GUIEditBox : public GUIBaseObject, public sigslot::has_slots {
public:
    class Chunk;
    class Line;
    using Handler = std::function<void(const IntrusivePtr<GUIEditBox>&)>;
    using LineList = std::vector<IntrusivePtr<Line>>;

    // A place in the text: the chunk index within its line and the line index.
    struct Position {
        int32_t column { 0 };
        int32_t line { 0 };

        bool operator==(const Position&) const = default;
        bool operator<(const Position& other) const
        {
            return line != other.line ? line < other.line : column < other.column;
        }
    };

    enum EMode : int32_t {
        kModeDisplay = 0,
        kModeReadOnly = 1,
        kModeEditable = 2,
    };

    enum EUndoKind : int32_t {
        kUndoInsert = 1,
        kUndoDelete = 2,
        kUndoCollapse = 3,
    };

    // One insertion, deletion or collapse of a link or icon code; the text carries its codes.
    struct UndoRecord {
        int32_t kind { 0 };
        Position start;
        Position end;
        std::string text;
    };

    static constexpr int32_t kType = 3;
    static constexpr int32_t kHandlerCount = 23;
    static constexpr int32_t kFocusChange = 20;
    static constexpr uint32_t kDefaultBackground = 0x55004488;
    static constexpr uint32_t kDefaultText = 0xFFFFFFFF;
    static constexpr uint32_t kDefaultSelection = 0x990000FF;
    static constexpr uint32_t kDefaultCaret = 0xFFFFFFFF;
    static constexpr uint32_t kDefaultCaret2 = 0xFF000000;
    static constexpr float kDefaultLineHeightFactor = 1.3f;
    static constexpr float kMinLineHeightFactor = 0.2f;
    static constexpr int64_t kCaretShown = 500;
    static constexpr int64_t kCaretPeriod = 1000;
    static constexpr int64_t kFocusCheckPeriod = 200;
    static constexpr int64_t kLinkRefreshPeriod = 1000;
    static constexpr float kTextWidthMargin = 6.0f;
    static constexpr const char* kScrollBarStyle = "scrollbar";
    // As a column or a line: the end of the line or the last line.
    static constexpr int32_t kWholeLine = 1000000;

    // Typed texts and their replacements, shared by every box; empty unless filled.
    static inline std::map<std::string, std::string> SubstitutionTable;

    GUIEditBox();
    ~GUIEditBox() override;

    // Builds the box for an "editbox" layout element under the component; null when the component has no screen.
    static IntrusivePtr<GUIEditBox> CreateFromXml(GUIComponent& parent, const XMLElement& element);
    void Build(GUIComponent& parent);

    // GUIBaseObject
    void SetEnabled(bool capturing) override;
    bool IsEnabled() const override { return m_capturing; }
    int32_t GetType() const override { return kType; }
    void Detach() override;
    void Update() override;

    // The text (the editing operations are in EditBoxText.cpp).
    void SetText(const std::string& text) override;
    std::string GetText() const override { return GetText(false, true); }
    std::string GetText(bool selectionOnly, bool withCodes) const;
    int32_t GetTextLength() const;
    void ClearText();
    // Colour 0 inserts in the colours of the text's own codes.
    void InsertText(const std::string& text, uint32_t color);
    void AppendText(const std::string& text, bool newParagraph);
    void DeleteSelection();
    bool MoveCaret(Position position, bool extend);
    // One chunk (or word) left or right, across line ends.
    bool MoveCaretHorizontally(bool left, bool byWord, bool extend);
    void SetSelection(Position start, Position end);
    void SelectAll();
    void CopySelection();
    void Paste();
    void Undo();
    void Redo();
    const std::vector<UndoRecord>& GetUndoRecords() const { return m_undo; }
    int32_t GetUndoIndex() const { return m_undoIndex; }

    // The text model.
    void ParseText(const std::string& text, LineList& lines) const;
    bool CollapseCode(int32_t line, int32_t first, int32_t end);
    // Collapses every icon and link code of the line; false when none was.
    bool CollapseMarkup(int32_t line);
    // The icon or link chunk at the column back into the characters of its code.
    void ExpandMarkup(int32_t line, int32_t column);
    int32_t GetLineCount() const { return static_cast<int32_t>(m_lines.size()); }
    bool IsValidLine(int32_t index) const { return index >= 0 && index < GetLineCount(); }
    IntrusivePtr<Line> GetLine(int32_t index) const;
    int32_t GetLastPageStart() const;
    int32_t GetVisibleLineCount() const;
    void GetSelection(Position& start, Position& end) const;
    bool HasSelection() const { return !(m_selectionStart == m_selectionEnd); }
    bool IsEditable() const;
    void FireChange();
    void SetLineFlags(int32_t from, int32_t to, int32_t value);
    float ComputeTextWidth() const;
    // The line and column under a GUI point, clamped to the text; false when the point is not on text.
    bool HitTest(int32_t x, int32_t y, Position& position) const;

    // The view.
    void SetMode(int32_t mode);
    void SetTextColor(uint32_t color);
    void SetMaskingChar(char character);
    void SetFont(int32_t index);
    void SetSize(float width, float height);
    void Redraw();
    void BeginUpdate() { ++m_updateLock; }
    void EndUpdate();
    void ScrollToLine(int32_t line);
    void ScrollToEnd();
    bool IsScrolledToEnd() const { return m_firstVisibleLine >= m_maxFirstLine; }
    void SetHorizontalScroll(float offset);
    void SetVisible(bool visible);
    void SetRootEnabled(bool enabled);
    void UpdateCaret();
    void UpdateSelectionNodes();
    void UpdateHover();
    void UpdateScrollBars();
    void EnableHorizontalScrollBar(bool enable);
    void EnableVerticalScrollBar(bool enable);
    // The vertical bar (user data 0) scrolls by lines, the horizontal one (user data 1) by pixels.
    void OnScrollBarChanged(const IntrusivePtr<GUIScrollBar>& bar);
    IntrusivePtr<GUIScrollBar> GetHorizontalScrollBar() const { return m_barH; }
    IntrusivePtr<GUIScrollBar> GetVerticalScrollBar() const { return m_barV; }

    // The focus.
    void SetFocus(bool focus);
    void SetFocused(bool focused);
    bool HasFocus() const { return m_hasFocus; }

    // The link manager's change signal.
    void OnLinksChanged(long id);

    void SetHandler(int32_t index, Handler handler);
    void SetMaxTextLength(int32_t length) { m_maxTextLength = length; }
    int32_t GetMaxTextLength() const { return m_maxTextLength; }
    void SetUseInputHistory(bool use) { m_useInputHistory = use; }
    void SetHint(const std::string& hint) { GUIBaseObject::SetText(hint); }
    std::string GetHint() const { return GUIBaseObject::GetText(); }
    void SetCharset(const std::string& charset) { m_charset = charset; }
    void SetColors(uint32_t background, uint32_t selection, uint32_t caret, uint32_t caret2);
    void SetPanel(const IntrusivePtr<GUIPanel>& style, float extraWidth, float extraHeight, uint32_t fill,
        uint32_t frame);
    void SetMarkupFlags(bool format, bool icons, bool links, bool substitution);
    void SetMultiline(bool multiline) { m_singleLine = !multiline; }
    void SetLineHeightFactor(float factor);

    int32_t GetMode() const { return m_mode; }
    bool IsSingleLine() const { return m_singleLine; }
    bool IsMultiline() const { return !m_singleLine; }
    bool IsHScrollAllowed() const { return m_scrollBarH; }
    bool IsVScrollAllowed() const { return m_scrollBarV; }
    void SetScrollBarFlags(bool horizontal, bool vertical);
    int32_t GetFirstVisibleLine() const { return m_firstVisibleLine; }
    int32_t GetMaxFirstLine() const { return m_maxFirstLine; }
    float GetHorizontalScroll() const { return m_horizontalOffset; }
    Position GetCaret() const { return m_caret; }
    uint32_t GetTextColor() const { return m_textColor; }
    IntrusivePtr<Font> GetFont() const { return m_font; }
    int32_t GetFontIndex() const { return m_fontIndex; }
    float GetLineHeightFactor() const { return m_lineHeightFactor; }
    char GetMaskingChar() const { return m_maskingChar; }
    float GetMaskingCharWidth() const { return m_maskingCharWidth; }
    float GetWidth() const { return m_width; }
    float GetHeight() const { return m_height; }
    bool IsFormatEnabled() const { return m_enableFormat; }
    bool IsRelayingOut() const { return m_relayout; }
    bool IsFocusable() const { return IsEditable(); }
    IntrusivePtr<SceneNode> GetCaretNode() const { return m_caretNode; }
    IntrusivePtr<SceneNode> GetPanelNode() const { return m_panelNode; }
    IntrusivePtr<GUIComponent> GetLineRoot() const { return m_lineRoot; }

private:
    // The length of the format code at the index of the source line, after applying it; 0 for none.
    size_t ReadFormatCode(const std::string& source, size_t at, Line& line, uint32_t& color, int32_t& tab,
        std::array<uint32_t, 5>& palette) const;
    void ApplyColorCode(const std::string& spec, uint32_t& color, std::array<uint32_t, 5>& palette) const;
    int32_t FindCodeStart(const Line& line, int32_t from) const;
    int32_t FindCodeEnd(const Line& line, int32_t from) const;
    struct Placement;
    void ReadXml(const XMLElement& element, Placement& placement, std::string& text);
    void ReadChild(const std::string& tag, const XMLElement& child, Placement& placement, std::string& text);
    void HandleKeys();
    void HandleKey(int32_t key, bool ctrl, bool shift);
    void UpdateSubstitutionBuffer(int32_t key, const std::string& typed, bool ctrlOrAlt);
    void TypeCharacter(char character);
    void ApplySubstitution();
    IntrusivePtr<Chunk> ChunkBeforeCaret() const;
    void DeleteBeside(bool left, bool byWord);
    void CutSelection();
    void PageCaret(bool up, bool toEdge, bool extend);
    void RecallHistory(bool back);
    void PushUndo(int32_t kind, Position start, Position end, const std::string& text);
    void Replay(const UndoRecord& record, bool undo);
    // Collapses the codes lying wholly in [from, to) of the line; the number collapsed.
    int32_t CollapseRuns(int32_t line, int32_t from, int32_t to);
    // Positions on the line after the column move by the delta, not before the column.
    void ShiftPositions(int32_t line, int32_t column, int32_t delta);
    void WidenText(int32_t fromLine, int32_t toLine);
    std::string GetRangeText(Position start, Position end, bool withCodes) const;
    bool IsAltHeld() const;
    void CallHandler(int32_t index);
    void OnComponentEvent(int32_t index, int32_t x, int32_t y);
    void OnCaptureMove(int32_t x, int32_t y);
    void ActivateLinkAt(int32_t index, int32_t x, int32_t y);
    void OnLeftPressed(int32_t x, int32_t y);
    // The link chunk under a GUI point, or null.
    IntrusivePtr<Chunk> LinkChunkAt(int32_t x, int32_t y) const;
    bool IsCtrlHeld() const;
    bool IsShiftHeld() const;
    void CheckFocusAndFont();
    void RefreshChangedLinks();
    void BlinkCaret(int64_t now);
    void ComputeMaxFirstLine();
    // Takes every node but those of the lines in view (up to end) off the line root.
    void DetachHiddenLines(SceneNode& lineRoot, int32_t end);
    // A multi-line box that draws packs its lines at each redraw.
    bool PacksLines() const { return !m_singleLine && m_lineRoot; }
    // Packs the lines that may hold chunks.
    void PackLines();
    // Lets go of the nodes of the lines drawn before that are out of view now (in view up to end).
    void DropHiddenNodes(int32_t end);
    // An insertion or deletion is written down for undo: only in an editable box.
    bool RecordsUndo() const { return m_undoRecording && m_mode == kModeEditable; }
    // Gives the box's visibility to the lines a redraw attached, the caret, the selection and the frame.
    void ShowAttached(const std::vector<SceneNode*>& lines);
    void ScrollCaretIntoView();
    // The end of the inserted chunks; the caret stays.
    Position InsertParsed(LineList& parsed);
    float LineHeight() const;
    IntrusivePtr<GUIScrollBar> MakeScrollBar(bool vertical);
    void UpdateVerticalBar();
    void UpdateHorizontalBar(int32_t overflow);
    void OnWheel(int32_t index);
    // Characters of the charset only; single-line boxes lose their line breaks.
    std::string FilterInput(const std::string& text) const;

    LineList m_lines;
    // Lines that may hold chunks since the last redraw.
    LineList m_unpackedLines;
    // The lines in view at the last redraw, which hold drawn nodes.
    LineList m_drawnLines;
    bool m_redrawing { false };
    Position m_caret;
    Position m_selectionStart;
    Position m_selectionEnd;
    int32_t m_mode { kModeEditable };
    bool m_singleLine { true };
    float m_width { 0 };
    float m_height { 0 };
    float m_lineHeightFactor { kDefaultLineHeightFactor };
    int32_t m_fontIndex { 0 };
    IntrusivePtr<Font> m_font;
    char m_maskingChar { 0 };
    float m_maskingCharWidth { 0 };
    std::string m_charset;
    int32_t m_maxTextLength { 0 };
    bool m_enableFormat { false };
    bool m_enableIcons { false };
    bool m_enableLinks { false };
    bool m_enableSubstitution { false };
    bool m_interpretCodes { true };
    bool m_relayout { false };
    bool m_useInputHistory { true };
    uint32_t m_backgroundColor { kDefaultBackground };
    uint32_t m_textColor { kDefaultText };
    uint32_t m_selectionColor { kDefaultSelection };
    uint32_t m_caretColor { kDefaultCaret };
    uint32_t m_caretColor2 { kDefaultCaret2 };
    int32_t m_firstVisibleLine { 0 };
    int32_t m_maxFirstLine { 0 };
    float m_horizontalOffset { 0 };
    float m_textWidth { 0 };
    int32_t m_updateLock { 0 };
    bool m_hasFocus { false };
    bool m_capturing { false };
    bool m_scrollBarH { true };
    bool m_scrollBarV { true };
    float m_lastShareH { 0 };
    float m_lastShareV { 0 };
    IntrusivePtr<GUIPanel> m_panelStyle;
    float m_panelExtraWidth { 0 };
    float m_panelExtraHeight { 0 };
    uint32_t m_panelFill { 0xFFFFFFFF };
    uint32_t m_panelFrame { 0xFFFFFFFF };
    int64_t m_caretTime { 0 };
    int64_t m_linkRefreshTime { 0 };
    std::set<int32_t> m_changedLinks;
    int64_t m_focusCheckTime { 0 };
    bool m_prevCtrl { false };
    std::string m_substitutionBuffer;
    std::vector<UndoRecord> m_undo;
    int32_t m_undoIndex { -1 };
    bool m_undoRecording { true };
    std::array<Handler, kHandlerCount> m_handlers;

    IntrusivePtr<GUIComponent> m_root;
    IntrusivePtr<GUIComponent> m_layer;
    IntrusivePtr<GUIComponent> m_clipRoot;
    IntrusivePtr<GUIComponent> m_lineRoot;
    IntrusivePtr<SceneNode> m_panelNode;
    IntrusivePtr<SceneNode> m_caretNode;
    IntrusivePtr<SceneNode> m_selectionNode;
    IntrusivePtr<GUIScrollBar> m_barH;
    IntrusivePtr<GUIScrollBar> m_barV;
};
