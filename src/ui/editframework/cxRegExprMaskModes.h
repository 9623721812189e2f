// The mask modes of regular-expression masks. The text left of the caret has
// been fed into the expression's automaton, so a typed character is accepted
// or refused at once and refused input never enters the editor.
// TcxMaskEditRegExprMode only filters; TcxMaskEditRegExprExMode also inserts
// the literals the expression forces (a separator after a complete day, the
// fixed text at the start) and removes them with the character they followed.
//
// Invariant of every operation: TextBeforeCaret + TextAfterCaret is the
// editor's text, and the automaton stands after TextBeforeCaret.
#pragma once

#include "ui/editframework/cxMaskEditModes.h"

class TcxRegExpr;

class TcxMaskEditRegExprMode : public TcxMaskEditCustomMode {
    K_CLASS(TcxMaskEditRegExprMode, TcxMaskEditCustomMode)
public:
    TcxMaskEditRegExprMode(IcxMaskEditModeEditor* AEdit, IcxMaskEditModeProperties* AProperties);
    ~TcxMaskEditRegExprMode() override;

    TcxEditMaskKind GetMaskKind() override { return emkRegExpr; }
    void AfterPaste() override {}
    // Raises EcxMaskEditError listing the expression's errors.
    void CompileMask(const AnsiString& Mask) override;
    AnsiString GetEmptyString() override { return AnsiString(); }
    AnsiString GetFormattedText(const AnsiString& Text) override;
    void GotoEnd() override;
    bool IsCursorBegin() override;
    bool IsCursorEnd() override;
    bool IsFullValid(const AnsiString& Text) override;
    void HandleMouseAction() override { ResyncPending = true; }
    void BeforePaste() override {}
    bool PressBackspace() override;
    bool PressDelete() override;
    bool PressEnd() override;
    bool PressHome() override;
    bool PressLeft() override;
    bool PressRight() override;
    bool PressSymbol(char& Key) override;
    void TakeText(const AnsiString& Text) override;
    void SyncEditorDisplay() override;
    void CommitPendingValue() override {}
    AnsiString GetTextWithoutBlanks(const AnsiString& Text) override { return Text; }
    virtual void CutSelection();
    virtual void PutSelectionBack();

    // Takes the properties' case-insensitivity (after a properties change).
    void UpdateCaseInsensitivity();
    TcxRegExpr* GetRegExpr() const { return RegExpr.get(); }
    const AnsiString& GetTextBeforeCaret() const { return TextBeforeCaret; }
    const AnsiString& GetTextAfterCaret() const { return TextAfterCaret; }

protected:
    void Resync();
    void ShiftLeft();
    void ShiftRight();
    bool TailFits();
    void DropTail();
    // Target compiles this mode's expression; false when that fails.
    bool CompileCopy(TcxRegExpr& Target);
    bool HasSelection() { return Edit->GetSelLength() > 0; }
    bool CaretAtSelectionEnd();
    // Ends a key operation: the cut text is forgotten, a refusal beeps.
    bool FinishKey(bool Result);

    std::unique_ptr<TcxRegExpr> RegExpr;
    AnsiString TextBeforeCaret;
    AnsiString TextAfterCaret;
    AnsiString CutBuffer;
    bool CutFromTail = false;
    bool ResyncPending = false;
};

class TcxMaskEditRegExprExMode : public TcxMaskEditRegExprMode {
    K_CLASS(TcxMaskEditRegExprExMode, TcxMaskEditRegExprMode)
public:
    TcxMaskEditRegExprExMode(IcxMaskEditModeEditor* AEdit, IcxMaskEditModeProperties* AProperties);

    TcxEditMaskKind GetMaskKind() override { return emkRegExprEx; }
    void CompileMask(const AnsiString& Mask) override;
    void CommitPendingValue() override;
    AnsiString GetEmptyString() override;
    AnsiString GetFormattedText(const AnsiString& Text) override;
    bool IsFullValid(const AnsiString& Text) override;
    void BeforePaste() override;
    void GotoEnd() override;
    bool PressEnd() override;
    bool PressHome() override;
    void CutSelection() override;
    void PutSelectionBack() override;
    bool PressSymbol(char& Key) override;
    bool PressBackspace() override;
    bool PressDelete() override;
    bool PressLeft() override;
    bool PressRight() override;
    void TakeText(const AnsiString& Text) override;

    const AnsiString& GetInsertedLiterals() const { return InsertedLiterals; }

private:
    void ClearInserted();
    void ResyncEx();
    void StartKey();
    void AdvanceUnit();
    void RetreatUnit();
    void ReinsertTrailingLiterals();
    void RefitTail();
    // Switches auto-completion back on; literals that this would force at
    // the present place are taken back again, so that the automaton stays
    // after TextBeforeCaret. Answers whether there were any.
    bool ResumeAutoComplete();
    // The literals the expression forces at its start (a probe expression).
    AnsiString ProbeForcedStart(std::unique_ptr<TcxRegExpr>& Probe);
    // After a selection from position 0 over the forced start was cut: keeps
    // the forced start and narrows the selection to what follows it.
    bool NarrowSelectionAfterForcedStart(Integer OldSelStart, Integer OldSelLength);

    AnsiString InsertedLiterals;
    Integer RemovedLiteralCount = 0;
    AnsiString ProbeText;
};
