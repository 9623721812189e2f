// The memo: the multi-line edit and its lines.
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Windows.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <optional>

namespace {
// The memo's lines: reads and writes go through the memo's text and line
// messages, so the lines are what the layout shows.
class TMemoStrings : public TStrings {
    K_CLASS(TMemoStrings, TStrings)
public:
    explicit TMemoStrings(TCustomMemo* Memo) : FMemo(Memo) {}

    // Counts lines as laid out, so a wrapped paragraph gives several. An empty text has one empty
    // line in the layout and therefore counts 0, and "a\r\nb\r\n" counts 2.
    Integer GetCount() const override {
        Integer N = static_cast<Integer>(FMemo->Perform(EM_GETLINECOUNT, 0, 0));
        // An empty last line (text ending in a line break) is no line.
        if (N > 0 && FMemo->Perform(EM_LINELENGTH,
                                    static_cast<WPARAM>(FMemo->Perform(EM_LINEINDEX, N - 1, 0)), 0) == 0)
            --N;
        return N;
    }
    // EM_LINELENGTH wants a character index, not a line number, so the line's start is looked up
    // first. The length leaves out the line break. Each call fetches the whole text to cut one
    // line from it, which adds up in a loop over a long memo.
    AnsiString Get(Integer Index) const override {
        if (Index < 0 || Index >= GetCount()) Error("List index out of bounds (%d)", Index);
        LRESULT Start = FMemo->Perform(EM_LINEINDEX, static_cast<WPARAM>(Index), 0);
        LRESULT Len = FMemo->Perform(EM_LINELENGTH, static_cast<WPARAM>(Start), 0);
        return FMemo->GetText().substr(static_cast<std::size_t>(Start), static_cast<std::size_t>(Len));
    }
    // Selects the line's characters without its break and replaces them, so the neighbouring lines
    // stay apart. The user's selection is lost on the way.
    void Put(Integer Index, const AnsiString& S) override {
        if (Index < 0 || Index >= GetCount()) Error("List index out of bounds (%d)", Index);
        LRESULT Start = FMemo->Perform(EM_LINEINDEX, static_cast<WPARAM>(Index), 0);
        LRESULT Len = FMemo->Perform(EM_LINELENGTH, static_cast<WPARAM>(Start), 0);
        FMemo->Perform(EM_SETSEL, static_cast<WPARAM>(Start), Start + Len);
        FMemo->Perform(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(S.c_str()));
    }
    void Insert(Integer Index, const AnsiString& S) override {
        if (Index < 0 || Index > GetCount()) Error("List index out of bounds (%d)", Index);
        LRESULT Start = FMemo->Perform(EM_LINEINDEX, static_cast<WPARAM>(Index), 0);
        AnsiString Line;
        if (Start >= 0)
            Line = S + "\r\n";
        else {
            // After the last line, which has no line break yet.
            Start = FMemo->Perform(EM_LINEINDEX, static_cast<WPARAM>(Index - 1), 0);
            if (Start < 0) return;
            Start += FMemo->Perform(EM_LINELENGTH, static_cast<WPARAM>(Start), 0);
            Line = "\r\n" + S;
        }
        // Start and end are equal, so nothing is selected and the replacement below is a plain
        // insertion.
        FMemo->Perform(EM_SETSEL, static_cast<WPARAM>(Start), Start);
        FMemo->Perform(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(Line.c_str()));
    }
    // Selects from the start of this line to the start of the next, so the line break goes too.
    void Delete(Integer Index) override {
        if (Index < 0 || Index >= GetCount()) Error("List index out of bounds (%d)", Index);
        LRESULT Start = FMemo->Perform(EM_LINEINDEX, static_cast<WPARAM>(Index), 0);
        LRESULT End = FMemo->Perform(EM_LINEINDEX, static_cast<WPARAM>(Index + 1), 0);
        if (End < 0) End = static_cast<LRESULT>(FMemo->GetText().size());
        FMemo->Perform(EM_SETSEL, static_cast<WPARAM>(Start), End);
        FMemo->Perform(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(""));
    }
    void Clear() override { FMemo->SetText(""); }
    AnsiString GetTextStr() const override { return FMemo->GetText(); }
    void SetTextStr(const AnsiString& Value) override { FMemo->SetText(Value); }

private:
    TCustomMemo* FMemo;
};
} // namespace

// The lines object only stores the memo's pointer here, so it may be created before the memo is
// complete. The memo owns it and deletes it in the destructor.
TCustomMemo::TCustomMemo(TComponent* AOwner) : TCustomEdit(AOwner), FLines(new TMemoStrings(this)) {
    FMultiLine = true;
    FWordWrap = true;
    FWantReturns = true;
    FWidth = 185;
    FHeight = 89;
    SetAutoSelect(false);
}

TCustomMemo::~TCustomMemo() {
    delete FLines;
}

// The defaults of WantReturns and WordWrap repeat what the constructor sets; change them together.
void TCustomMemo::Published(TPublisher& P) {
    P.Prop("Alignment", &TCustomMemo::GetAlignment, &TCustomMemo::SetAlignment).Default(taLeftJustify);
    P.Prop("ScrollBars", &TCustomMemo::GetScrollBars, &TCustomMemo::SetScrollBars).Default(ssNone);
    P.Prop("WantReturns", &TCustomMemo::GetWantReturns, &TCustomMemo::SetWantReturns).Default(true);
    P.Prop("WantTabs", &TCustomMemo::GetWantTabs, &TCustomMemo::SetWantTabs).Default(false);
    P.Prop("WordWrap", &TCustomMemo::GetWordWrap, &TCustomMemo::SetWordWrap).Default(true);
}

void TCustomMemo::CreateParams(TCreateParams& Params) {
    TCustomEdit::CreateParams(Params);
    // Indexed by the alignment in the order left, right, centre. The ES_ values run 0, 2, 1 in
    // that order, so the alignment cannot be used as the style itself.
    static const DWORD Alignments[] = {ES_LEFT, ES_RIGHT, ES_CENTER};
    Params.Style |= Alignments[FAlignment];
}

void TCustomMemo::SetWordWrap(bool Value) {
    if (FWordWrap == Value) return;
    FWordWrap = Value;
    // Wrapped lines fit the width, so an old sideways scroll offset must not survive the switch.
    FScrollX = 0;
    RecreateWnd();
    InvalidateLayout();
}

void TCustomMemo::SetScrollBars(TScrollStyle Value) {
    if (FScrollBars == Value) return;
    FScrollBars = Value;
    RecreateWnd();
    InvalidateLayout();
}

void TCustomMemo::SetAlignment(TAlignment Value) {
    if (FAlignment == Value) return;
    FAlignment = Value;
    RecreateWnd();
    InvalidateLayout();
}

TPoint TCustomMemo::GetCaretPos() {
    Integer Caret = GetSelStart() + GetSelLength();
    Integer Line = LineFromChar(Caret);
    return TPoint{Caret - LineIndex(Line), Line};
}

void TCustomMemo::SetCaretPos(TPoint Value) {
    Integer Start = LineIndex(Value.y);
    if (Start < 0) return;
    const TEditLine& L = GetLayout()[static_cast<std::size_t>(Value.y)];
    // The column is held within the line: x = 99 on a line of five characters puts the caret after
    // the fifth, not on a later line.
    SetSelStart(Start + std::clamp<Integer>(Value.x, 0, L.Length));
}
