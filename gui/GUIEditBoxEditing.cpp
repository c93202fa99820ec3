/*
 * Turns keyboard input into edits of a text box: caret moves, deletion, typing, clipboard work,
 * history recall and undo. HandleKeys gathers the pressed key and the typed characters, brings the
 * substitution buffer up to date, then passes the key to HandleKey and the characters to
 * TypeCharacter. Deleting and replacing work by setting a selection and then deleting it. Undo and
 * Redo step an index through a list of records and let Replay apply one with recording switched
 * off.
 */
#include "gui/EditBoxText.h"
#include "gui/GUIEditBox.h"
#include "gui/GUIScreen.h"
#include "gui/InputHistory.h"
#include "media/input/InputManager.h"
#include "media/input/KeyCodes.h"
#include "platform/Clipboard.h"

#include <algorithm>

namespace {

constexpr int32_t kPrintable = 32;
constexpr int32_t kBackspace = 8;
constexpr char kReturn = '\r';

// The cast matters where char is signed: bytes from 128 up would otherwise be negative and be
// dropped as control characters.
bool IsPrintable(char c)
{
    return static_cast<unsigned char>(c) >= kPrintable;
}

}

void GUIEditBox::HandleKeys()
{
    GUIScreen* screen = GetScreen();
    int32_t key = screen ? screen->GetInput().key : 0;
    std::string typed;
    if (IntrusivePtr<Keyboard> keyboard = InputManager::Instance()->GetKeyboard()) {
        for (int32_t character = keyboard->GetChar(); character != 0; character = keyboard->GetChar())
            typed += static_cast<char>(character);
    }
    bool ctrl = IsCtrlHeld();
    bool shift = IsShiftHeld();
    // The buffer has to be current before a character is inserted, because TypeCharacter ends by
    // matching it against the substitution table.
    UpdateSubstitutionBuffer(key, typed, ctrl || IsAltHeld());
    IntrusivePtr<GUIEditBox> self(this);
    if (key != 0)
        HandleKey(key, ctrl, shift);
    for (char character : typed) {
        // Focus is checked for each character, since the key or an earlier character can move it
        // on, as TypeCharacter does in read-only mode.
        if (!m_hasFocus)
            return;
        // A backspace that also arrived as KEY_BACK was already carried out by HandleKey; without
        // this test one press would delete twice.
        if (character == kBackspace && key != KEY_BACK)
            DeleteBeside(true, ctrl);
        else if (IsPrintable(character))
            TypeCharacter(character);
    }
}

// Keeps the run of characters typed without interruption. A key that brings no printable
// character, such as an arrow, ends the run, because the caret may no longer stand right after the
// typed text. Shift alone is exempt, as it is pressed in the middle of a run.
void GUIEditBox::UpdateSubstitutionBuffer(int32_t key, const std::string& typed, bool ctrlOrAlt)
{
    if (!m_enableSubstitution)
        return;
    bool appended = false;
    for (char character : typed) {
        if (ctrlOrAlt || !IsPrintable(character))
            continue;
        m_substitutionBuffer += character;
        appended = true;
    }
    if (!appended && key != 0 && key != KEY_LSHIFT && key != KEY_RSHIFT)
        m_substitutionBuffer.clear();
}

void GUIEditBox::HandleKey(int32_t key, bool ctrl, bool shift)
{
    // Display-mode and masked text must not reach the clipboard, so this flag guards each copy and
    // cut below.
    bool copyable = m_mode != kModeDisplay && m_maskingChar == 0;
    switch (key) {
    case KEY_A:
        if (ctrl)
            SelectAll();
        return;
    case KEY_Z:
        if (ctrl)
            Undo();
        return;
    case KEY_Y:
        if (ctrl)
            Redo();
        return;
    case KEY_BACK:
        DeleteBeside(true, ctrl);
        return;
    case KEY_DELETE:
        if (!shift)
            DeleteBeside(false, ctrl);
        else if (copyable)
            CutSelection();
        return;
    case KEY_LEFT:
    case KEY_RIGHT:
        MoveCaretHorizontally(key == KEY_LEFT, ctrl, shift);
        return;
    case KEY_UP:
    case KEY_DOWN:
        if (m_singleLine && m_useInputHistory)
            RecallHistory(key == KEY_UP);
        else
            MoveCaret(Position { m_caret.column, m_caret.line + (key == KEY_UP ? -1 : 1) }, shift);
        return;
    case KEY_PGUP:
    case KEY_PGDN:
        PageCaret(key == KEY_PGUP, ctrl, shift);
        return;
    case KEY_HOME:
        MoveCaret(Position { 0, ctrl ? 0 : m_caret.line }, shift);
        return;
    case KEY_END:
        MoveCaret(Position { kWholeLine, ctrl ? kWholeLine : m_caret.line }, shift);
        return;
    case KEY_C:
        if (ctrl && copyable)
            CopySelection();
        return;
    case KEY_X:
        if (ctrl && copyable)
            CutSelection();
        return;
    case KEY_INSERT:
        if (ctrl && copyable)
            CopySelection();
        else if (shift && !ctrl && m_mode == kModeEditable)
            Paste();
        return;
    case KEY_V:
        if (ctrl && m_mode == kModeEditable)
            Paste();
        return;
    case KEY_RETURN:
        // Return is inserted from the key, since its character is below 32 and HandleKeys skips it
        // in the typed text.
        TypeCharacter(kReturn);
        return;
    default:
        return;
    }
}

void GUIEditBox::TypeCharacter(char character)
{
    if (m_mode == kModeReadOnly) {
        if (GUIScreen* screen = GetScreen())
            screen->FocusNextEditBox(false);
        return;
    }
    if (m_mode != kModeEditable)
        return;
    // New text goes on in the colour of the chunk before the caret; m_textColor serves when there
    // is none.
    uint32_t color = m_textColor;
    if (IntrusivePtr<Chunk> before = ChunkBeforeCaret())
        color = before->color;
    InsertText(std::string(1, character), color);
    ApplySubstitution();
}

IntrusivePtr<GUIEditBox::Chunk> GUIEditBox::ChunkBeforeCaret() const
{
    if (m_caret.column > 0)
        return m_lines[static_cast<size_t>(m_caret.line)]->GetChunk(m_caret.column - 1);
    if (m_caret.line > 0) {
        const Line& previous = *m_lines[static_cast<size_t>(m_caret.line - 1)];
        return previous.GetChunk(previous.GetChunkCount() - 1);
    }
    return nullptr;
}

// Replaces what was just typed when the buffer ends with a table entry; the first match in table
// order wins. The entry's size is used as a number of columns: with a two-character entry and the
// caret at column 7, the selection runs from column 5 to 7. Clearing the buffer keeps the same
// characters from matching again.
void GUIEditBox::ApplySubstitution()
{
    if (!m_enableSubstitution || m_substitutionBuffer.size() < 2)
        return;
    for (const auto& [typed, replacement] : SubstitutionTable) {
        if (typed.empty() || !m_substitutionBuffer.ends_with(typed))
            continue;
        auto length = static_cast<int32_t>(typed.size());
        SetSelection(Position { m_caret.column - length, m_caret.line }, m_caret);
        DeleteSelection();
        InsertText(replacement, 0);
        m_substitutionBuffer.clear();
        return;
    }
}

bool GUIEditBox::MoveCaretHorizontally(bool left, bool byWord, bool extend)
{
    Position target = m_caret;
    const Line& line = *m_lines[static_cast<size_t>(target.line)];
    target.column = std::clamp(target.column, 0, line.GetChunkCount());
    if (left && target.column > 0) {
        target.column = byWord ? line.FindWordBoundary(target.column, true) : target.column - 1;
    } else if (left && target.line > 0) {
        --target.line;
        target.column = m_lines[static_cast<size_t>(target.line)]->GetChunkCount();
    } else if (!left && target.column < line.GetChunkCount()) {
        target.column = byWord ? line.FindWordBoundary(target.column, false) : target.column + 1;
    } else if (!left && target.line < GetLineCount() - 1) {
        ++target.line;
        target.column = 0;
    }
    return MoveCaret(target, extend);
}

void GUIEditBox::DeleteBeside(bool left, bool byWord)
{
    if (m_mode != kModeEditable)
        return;
    // With nothing selected, extending the selection by one step marks the character or word to
    // remove, so both cases end in the same deletion.
    if (!HasSelection())
        MoveCaretHorizontally(left, byWord, true);
    DeleteSelection();
}

void GUIEditBox::PageCaret(bool up, bool toEdge, bool extend)
{
    int32_t count = GetVisibleLineCount();
    Position target = m_caret;
    if (toEdge) {
        target.line = up ? m_firstVisibleLine : m_firstVisibleLine + count - 1;
    } else {
        int32_t step = up ? -count : count;
        target.line += step;
        ScrollToLine(m_firstVisibleLine + step);
    }
    MoveCaret(target, extend);
}

void GUIEditBox::RecallHistory(bool back)
{
    std::string entry;
    InputHistory* history = InputHistory::Instance();
    if (!(back ? history->Previous(entry) : history->Next(entry)))
        return;
    m_interpretCodes = false;
    SetText(entry);
    m_interpretCodes = true;
    MoveCaret(Position { kWholeLine, m_caret.line }, false);
}

void GUIEditBox::CopySelection()
{
    platform::ClipboardSetText(GetText(true, false), GetText(true, true));
}

void GUIEditBox::CutSelection()
{
    CopySelection();
    if (m_mode == kModeEditable)
        DeleteSelection();
}

void GUIEditBox::Paste()
{
    InsertText(platform::ClipboardGetText(m_enableFormat || m_enableIcons || m_enableLinks), 0);
}

void GUIEditBox::PushUndo(int32_t kind, Position start, Position end, const std::string& text)
{
    if (m_mode != kModeEditable)
        return;
    // A new edit drops the records that could still be redone: with five records and the index at
    // 2, three are kept and the new one gets index 3.
    m_undo.resize(static_cast<size_t>(m_undoIndex + 1));
    m_undo.push_back(UndoRecord { kind, start, end, text });
    m_undoIndex = static_cast<int32_t>(m_undo.size()) - 1;
}

void GUIEditBox::Undo()
{
    if (m_mode != kModeEditable || m_undoIndex < 0 || m_undo.empty())
        return;
    // m_undoIndex names the last record still applied, or is -1 when none is left.
    UndoRecord record = m_undo[static_cast<size_t>(m_undoIndex)];
    --m_undoIndex;
    Replay(record, true);
}

void GUIEditBox::Redo()
{
    if (m_mode != kModeEditable || m_undoIndex >= static_cast<int32_t>(m_undo.size()) - 1)
        return;
    ++m_undoIndex;
    Replay(m_undo[static_cast<size_t>(m_undoIndex)], false);
}

void GUIEditBox::Replay(const UndoRecord& record, bool undo)
{
    m_undoRecording = false;
    if (record.kind == kUndoCollapse && undo) {
        ExpandMarkup(record.start.line, record.start.column);
    } else if (record.kind == kUndoCollapse) {
        CollapseRuns(record.start.line, record.start.column, record.end.column);
    } else if ((record.kind == kUndoInsert) == undo) {
        SetSelection(record.start, record.end);
        DeleteSelection();
    } else {
        // The codes collapse again as they were when the text was taken out.
        MoveCaret(record.start, false);
        InsertText(record.text, 0);
        for (int32_t line = record.start.line; line <= m_caret.line; ++line) {
            int32_t from = line == record.start.line ? record.start.column : 0;
            int32_t to = line == m_caret.line ? m_caret.column : kWholeLine;
            CollapseRuns(line, from, to);
        }
    }
    m_undoRecording = true;
}
