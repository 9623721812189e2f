// A stand-in for the mask editor that drives a mode: a single-line inner
// edit (text, selection, caret) and the editor's key routing to the mode.
#pragma once

#include "platform/win/WindowDefs.h"
#include "ui/editframework/cxMaskEditModes.h"

#include <algorithm>
#include <memory>

// Answers the mode's questions from public fields, which a test may change at any time. The
// display value is the edit value unchanged, so no formatting gets between the two.
class TFakeMaskProperties : public IcxMaskEditModeProperties {
public:
    bool GetBeepOnError() override { return BeepOnError; }
    TEditCharCase GetCharCase() override { return CharCase; }
    bool GetCaseInsensitive() override { return CaseInsensitive; }
    bool GetIgnoreMaskBlank() override { return IgnoreMaskBlank; }
    void PrepareDisplayValue(const Variant& EditValue, Variant& DisplayValue, bool) override {
        DisplayValue = EditValue;
    }
    bool BeepOnError = false;
    TEditCharCase CharCase = ecNormal;
    bool CaseInsensitive = true;
    bool IgnoreMaskBlank = false;
};

// Calls run in two directions. A test calls Type, KeyDown or Click, which ask the mode first and
// touch the text only if the mode lets the key pass. The mode in turn calls back through the
// interface to read or change the text and selection.
class TFakeMaskEditor : public IcxMaskEditModeEditor {
public:
    // The mode receives pointers to this object and to Props. Props is declared before Mode and is
    // therefore destroyed after it.
    TFakeMaskEditor(TcxEditMaskKind Kind, const AnsiString& Mask) {
        Mode.reset(cxCreateMaskEditMode(Kind, this, &Props));
        Mode->CompileMask(Mask);
    }

    // --- the inner edit
    AnsiString GetModeText() override { return Text; }
    // The start is the smaller end, so a selection made backwards reads the same: Anchor 4 and
    // Caret 1 give start 1 and length 3.
    Integer GetSelStart() override { return std::min(Anchor, Caret); }
    Integer GetSelLength() override { return std::abs(Caret - Anchor); }
    Integer GetCaretCharIndex() override { return Caret; }
    // Tells the mode about the change, as does SetSelLength. The SetInner variants move the
    // selection silently.
    void SetSelStart(Integer Value) override {
        SetInnerSelStart(Value);
        Mode->HandleMouseAction();
    }
    void SetSelLength(Integer Value) override {
        SetInnerSelLength(Value);
        Mode->HandleMouseAction();
    }
    // Drops any selection, so the start must be set before the length.
    void SetInnerSelStart(Integer Value) override { Anchor = Caret = Clamp(Value); }
    void SetInnerSelLength(Integer Value) override {
        // The selection grows to the right from its current start and leaves the caret at its
        // right end. A negative length counts as 0, and one past the end is cut: start 3 and
        // length 10 in five characters put the caret at 5.
        Anchor = GetSelStart();
        Caret = Clamp(Anchor + std::max(0, Value));
    }
    bool HandleAllocated() override { return true; }
    bool IsInnerEditMissing() override { return false; }
    bool IsMasked() override { return true; }
    // Goes straight to the inner edit, so a key sent by the mode does not come back to the mode.
    void SendOwnKeyDown(Word Key) override { InnerKeyDown(Key); }
    void SendOwnChar(char Ch) override { InnerChar(Ch); }
    void SetInnerEditDisplayValue(const Variant& Value) override { SetText(VarToStr(Value)); }
    // Sets the value and the text together, while SetInnerEditDisplayValue changes the text alone
    // and leaves EditValue as it was.
    void SetInternalEditValue(const Variant& Value) override {
        EditValue = Value;
        SetText(VarToStr(Value));
    }
    bool GetModifiedAfterEnter() override { return Modified; }
    void GetDisplayText(AnsiString& Value) override { Value = Text; }
    Variant GetModeEditValue() override { return EditValue; }
    bool IsFocused() override { return true; }
    bool GetShiftHeld() override { return ShiftHeld; }
    void SetShiftHeld(bool Value) override { ShiftHeld = Value; }
    AnsiString GetBindingDisplayValue() override { return Text; }
    void SetBindingDisplayValue(const AnsiString& Value) override { SetText(Value); }

    // --- the editor's routing of keys through the mode
    void Type(const AnsiString& Chars) {
        for (char C : Chars) {
            char Key = C;
            ShiftHeld = false;
            const bool Pass = Key == 8 ? Mode->PressBackspace() : Mode->PressSymbol(Key);
            if (Pass) InnerChar(Key);
        }
    }
    // Builds a string holding the single character 8, which Type routes to PressBackspace.
    void Backspace() { Type(AnsiString(1, 8)); }
    // ShiftHeld is set before the mode is asked, because the mode can query it. If the mode
    // changes it, the inner edit still gets the Shift passed in. Keys without a case skip the
    // mode.
    void KeyDown(Word Key, bool Shift = false) {
        ShiftHeld = Shift;
        bool Pass = true;
        switch (Key) {
        case VK_LEFT: Pass = Mode->PressLeft(); break;
        case VK_RIGHT: Pass = Mode->PressRight(); break;
        case VK_HOME: Pass = Mode->PressHome(); break;
        case VK_END: Pass = Mode->PressEnd(); break;
        case VK_DELETE: Pass = Mode->PressDelete(); break;
        default: break;
        }
        if (Pass) InnerKeyDown(Key, Shift);
        ShiftHeld = false;
    }
    // A click: the caret (and selection) moved from outside the mode.
    void Click(Integer Start, Integer Length = 0) {
        // The start comes first because it collapses the selection. The mode is told once, when
        // both ends are in place.
        SetInnerSelStart(Start);
        SetInnerSelLength(Length);
        Mode->HandleMouseAction();
    }

    // Returns the caret to 0, since the old positions could lie past the end of a shorter text.
    void SetText(const AnsiString& Value) {
        Text = Value;
        Anchor = Caret = 0;
    }

    TFakeMaskProperties Props;
    std::unique_ptr<TcxMaskEditCustomMode> Mode;
    AnsiString Text;
    // Both must stay within 0 and the text length, because they are used as offsets for inserting
    // and erasing. Equal values mean that nothing is selected.
    Integer Anchor = 0, Caret = 0;
    bool ShiftHeld = false;
    bool Modified = false;
    Variant EditValue;

private:
    Integer Clamp(Integer Value) const { return std::clamp(Value, 0, static_cast<Integer>(Text.size())); }
    // Works for either direction of the selection and leaves the caret where it began.
    void DeleteSelection() {
        const Integer S = GetSelStart();
        Text.erase(static_cast<size_t>(S), static_cast<size_t>(GetSelLength()));
        Anchor = Caret = S;
    }
    // Backspace removes the selection if there is one, otherwise the character before the caret,
    // and does nothing at the start. Other characters replace the selection: "x" typed over "bc"
    // in "abcd" gives "axd" with the caret at 2.
    void InnerChar(char Ch) {
        if (Ch == 8) {
            if (GetSelLength() > 0) DeleteSelection();
            else if (Caret > 0) {
                Text.erase(static_cast<size_t>(Caret - 1), 1);
                Anchor = --Caret;
            }
            return;
        }
        if (GetSelLength() > 0) DeleteSelection();
        Text.insert(Text.begin() + Caret, Ch);
        Anchor = ++Caret;
    }
    // With Shift the arrows, Home and End move Caret and leave Anchor in place. Without it an
    // arrow first collapses a selection to its edge: from 2 to 5, Left goes to 2 and Right to 5,
    // with no further step.
    void InnerKeyDown(Word Key, bool Shift = false) {
        const Integer Len = static_cast<Integer>(Text.size());
        switch (Key) {
        case VK_DELETE:
            if (GetSelLength() > 0) DeleteSelection();
            else if (Caret < Len) Text.erase(static_cast<size_t>(Caret), 1);
            break;
        case VK_LEFT:
            if (Shift) Caret = Clamp(Caret - 1);
            else if (GetSelLength() > 0) Anchor = Caret = GetSelStart();
            else Anchor = Caret = Clamp(Caret - 1);
            break;
        case VK_RIGHT:
            if (Shift) Caret = Clamp(Caret + 1);
            else if (GetSelLength() > 0) Anchor = Caret = GetSelStart() + GetSelLength();
            else Anchor = Caret = Clamp(Caret + 1);
            break;
        case VK_HOME:
            Caret = 0;
            if (!Shift) Anchor = 0;
            break;
        case VK_END:
            Caret = Len;
            if (!Shift) Anchor = Len;
            break;
        default: break;
        }
    }
};
