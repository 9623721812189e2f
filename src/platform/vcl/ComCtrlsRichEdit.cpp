// TCustomRichEdit: its lines, attributes, selection and text operations.
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Unicode.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/ComCtrls.h"

#include <algorithm>

// The edit's paragraphs as strings: every change goes to the document.
class TRichEditStrings : public TStrings {
    K_CLASS(TRichEditStrings, TStrings)
public:
    explicit TRichEditStrings(TCustomRichEdit* Edit) : FEdit(Edit) {}
    AnsiString Get(Integer Index) const override {
        const TRichDocument& D = FEdit->GetDocument();
        // Error must not return, because the next line uses Index unchecked. The other methods
        // here rely on this too.
        if (Index < 0 || Index >= GetCount()) Error("List index out of bounds (%d)", Index);
        return WideToAnsi(D.Text().substr(size_t(D.ParagraphStart(Index)), size_t(D.ParagraphLength(Index))));
    }
    // An empty document counts as no lines, whatever its paragraph count, and Insert relies on
    // that for its first case.
    Integer GetCount() const override {
        const TRichDocument& D = FEdit->GetDocument();
        return D.Length() == 0 ? 0 : D.ParagraphCount();
    }
    void Insert(Integer Index, const AnsiString& S) override {
        TRichDocument& D = FEdit->EditDocument();
        const Integer Count = GetCount();
        if (Index < 0 || Index > Count) Error("List index out of bounds (%d)", Index);
        const WideString W = AnsiToWide(S);
        // The new line takes the format of the paragraph it pushes down, or of the last character
        // when appended. An empty document has no character to ask, so the typing format serves.
        const TRichCharFormat Format = D.Length() ? D.CharFormat(Index < Count ? D.ParagraphStart(Index) : D.Length() - 1)
                                                  : FEdit->GetTypingFormat();
        // The last paragraph has no mark after it, so an appended line brings its mark in front
        // and any other brings it behind. In "a\rb", inserting "c" at 2 gives "a\rb\rc" and at 1
        // gives "a\rc\rb".
        if (Count == 0)
            D.Replace(0, 0, W, Format, false);
        else if (Index == Count)
            D.Replace(D.Length(), 0, u"\r" + W, Format, false);
        else
            D.Replace(D.ParagraphStart(Index), 0, W + u"\r", Format, false);
        Changed();
    }
    void Delete(Integer Index) override {
        TRichDocument& D = FEdit->EditDocument();
        const Integer Count = GetCount();
        if (Index < 0 || Index >= Count) Error("List index out of bounds (%d)", Index);
        Integer Start = D.ParagraphStart(Index), Length = D.ParagraphLength(Index) + 1;
        if (Index == Count - 1 && Index > 0) --Start; // the mark before the last one goes
        D.Replace(Start, Length, WideString(), D.CharFormat(Start), false);
        Changed();
    }
    void Put(Integer Index, const AnsiString& S) override {
        TRichDocument& D = FEdit->EditDocument();
        if (Index < 0 || Index >= GetCount()) Error("List index out of bounds (%d)", Index);
        const Integer Start = D.ParagraphStart(Index);
        // The range stops short of the paragraph mark, so the line stays separate from the next.
        // The new text takes the format found at the paragraph's start.
        D.Replace(Start, D.ParagraphLength(Index), AnsiToWide(S), D.CharFormat(Start), false);
        Changed();
    }
    void Clear() override {
        FEdit->EditDocument().Clear();
        Changed();
    }
    AnsiString GetTextStr() const override {
        AnsiString Out;
        for (Integer I = 0; I < GetCount(); ++I) Out += Get(I) + "\r\n";
        return Out;
    }
    void SetTextStr(const AnsiString& Value) override {
        // GetTextStr ends its last line with a break too, and cutting it here keeps a round trip
        // from adding an empty line. Empty lines at the end of Value are cut with it.
        AnsiString Text = Value;
        while (!Text.empty() && (Text.back() == '\n' || Text.back() == '\r')) Text.pop_back();
        TRichDocument Plain;
        Plain.SetDefaultFormat(FEdit->GetTypingFormat());
        Plain.LoadText(Text);
        // SetDocument also resets the caret and scroll position, and it calls DocumentChanged
        // itself, so this notice does not wait for the end of an update.
        FEdit->SetDocument(Plain);
    }
    // Reads from the stream's current position to its end. With nothing left to read, the empty
    // data is still loaded in place of the old content.
    void LoadFromStream(TStream* Stream) override {
        const Int64 Size = Stream->GetSize() - Stream->GetPosition();
        AnsiString Data(size_t(std::max<Int64>(0, Size)), '\0');
        if (!Data.empty()) Stream->ReadBuffer(Data.data(), LongInt(Data.size()));
        if (FEdit->GetPlainText()) {
            SetTextStr(Data);
        } else {
            FEdit->LoadRtf(Data);
        }
    }
    void SaveToStream(TStream* Stream) const override {
        const AnsiString Data = FEdit->GetPlainText() ? GetTextStr() : FEdit->SaveRtf();
        if (!Data.empty()) Stream->WriteBuffer(Data.data(), LongInt(Data.size()));
    }

protected:
    // In the VCL, EndUpdate brings the count to 0 before this call, so edits held silent by
    // Changed end in a single notice.
    void SetUpdateState(bool Updating) override {
        if (!Updating) Changed();
    }

private:
    void Changed() {
        if (GetUpdateCount() == 0) FEdit->DocumentChanged();
    }
    TCustomRichEdit* FEdit;
};

// --- attributes ---------------------------------------------------------------

TRichCharFormat TTextAttributes::Get() const {
    // The default attributes read the document's default. The others read the first character of
    // the selection, even when the formats in it differ, or the typing format when nothing is
    // selected.
    if (FType == atDefaultText) return FOwner->GetDocument().DefaultFormat();
    if (FOwner->GetSelLength() > 0) return FOwner->GetDocument().CharFormat(FOwner->GetSelStart());
    return FOwner->GetTypingFormat();
}

void TTextAttributes::SetName(const AnsiString& Value) {
    // 31 characters is the longest face name a Win32 LOGFONT holds beside its closing null.
    Change([&](TRichCharFormat& F) { F.Name = Value.substr(0, 31); });
}

void TTextAttributes::SetSize(Integer Value) {
    // The model counts half points: 8 is stored as 16, while 0 or a negative size becomes 1 and is
    // stored as 2.
    Change([&](TRichCharFormat& F) { F.HalfPoints = std::clamp(Value, 1, 1638) * 2; });
}

TFontStyles TTextAttributes::GetStyle() const {
    const TRichCharFormat F = Get();
    TFontStyles S;
    if (F.Bold) S.Include(fsBold);
    if (F.Italic) S.Include(fsItalic);
    if (F.Underline) S.Include(fsUnderline);
    if (F.StrikeOut) S.Include(fsStrikeOut);
    return S;
}

void TTextAttributes::SetStyle(TFontStyles Value) {
    // All four flags are written, so a style missing from Value is switched off.
    Change([&](TRichCharFormat& F) {
        F.Bold = Value.Contains(fsBold);
        F.Italic = Value.Contains(fsItalic);
        F.Underline = Value.Contains(fsUnderline);
        F.StrikeOut = Value.Contains(fsStrikeOut);
    });
}

TColor TTextAttributes::GetColor() const {
    const std::uint32_t C = Get().Color;
    // The model uses 0x1FFFFFFF for text in the window text colour. It is kept as a mark and not
    // as RGB, so the text follows the system colour.
    return C == 0x1FFFFFFF ? clWindowText : TColor(C);
}

void TTextAttributes::SetColor(TColor Value) {
    // Both clWindowText and clDefault are stored as the mark, so clDefault reads back as
    // clWindowText. Other system colours are fixed at their present RGB value.
    const std::uint32_t C = Value == clWindowText || Value == clDefault ? 0x1FFFFFFF : ColorToRGB(Value);
    Change([&](TRichCharFormat& F) { F.Color = C; });
}

void TTextAttributes::SetCharset(TFontCharset Value) {
    Change([&](TRichCharFormat& F) { F.Charset = Value; });
}

void TTextAttributes::SetProtected(bool Value) {
    Change([&](TRichCharFormat& F) { F.Protected = Value; });
}

void TTextAttributes::Assign(TPersistent* Source) {
    if (auto* Font = dynamic_cast<TFont*>(Source)) {
        const AnsiString Name = Font->GetName();
        const Integer Size = Font->GetSize();
        const TFontStyles Style = Font->GetStyle();
        const TColor Color = Font->GetColor();
        const TFontCharset Charset = Font->GetCharset();
        // One Change carries the whole font, with the same limits and colour rule as the single
        // setters. Protected is not touched, since a font has no such attribute.
        Change([&](TRichCharFormat& F) {
            F.Name = Name.substr(0, 31);
            F.HalfPoints = std::clamp(Size, 1, 1638) * 2;
            F.Bold = Style.Contains(fsBold);
            F.Italic = Style.Contains(fsItalic);
            F.Underline = Style.Contains(fsUnderline);
            F.StrikeOut = Style.Contains(fsStrikeOut);
            F.Color = Color == clWindowText || Color == clDefault ? 0x1FFFFFFF : ColorToRGB(Color);
            F.Charset = Charset;
        });
        return;
    }
    if (auto* Other = dynamic_cast<TTextAttributes*>(Source)) {
        // Copied before the change, because Other may belong to the same edit and would then shift
        // along with it. Unlike the font case, this takes over the whole format, Protected
        // included.
        const TRichCharFormat Was = Other->Get();
        Change([&](TRichCharFormat& F) { F = Was; });
        return;
    }
    TPersistent::Assign(Source);
}

void TTextAttributes::AssignTo(TPersistent* Dest) {
    if (auto* Font = dynamic_cast<TFont*>(Dest)) {
        Font->SetName(GetName());
        Font->SetSize(GetSize());
        Font->SetStyle(GetStyle());
        Font->SetColor(GetColor());
        Font->SetCharset(GetCharset());
        return;
    }
    TPersistent::AssignTo(Dest);
}

TRichParaFormat TParaAttributes::Get() const {
    const TRichDocument& D = FOwner->GetDocument();
    // When several paragraphs are selected, the one where the selection starts answers for all.
    return D.ParaFormat(D.ParagraphAt(FOwner->GetSelStart()));
}

TAlignment TParaAttributes::GetAlignment() const {
    switch (Get().Align) {
    case TRichAlign::Right: return taRightJustify;
    case TRichAlign::Center: return taCenter;
    // Any alignment in the model other than right or center is reported as left.
    default: return taLeftJustify;
    }
}

void TParaAttributes::SetAlignment(TAlignment Value) {
    const TRichAlign A = Value == taRightJustify ? TRichAlign::Right
                         : Value == taCenter     ? TRichAlign::Center
                                                 : TRichAlign::Left;
    Change([&](TRichParaFormat& F) { F.Align = A; });
}

// The first line's indent is counted from the margin and the other lines'
// from the first line, while the model keeps RTF's (the other lines from the
// margin, the first line from them): setting one keeps the other's distance.
Integer TParaAttributes::GetFirstIndent() const {
    // The model counts in twentieths of a point. With LeftIndent 720 and FirstIndent -360, the
    // first line is at 18 points and the others are 18 further in.
    const TRichParaFormat F = Get();
    return (F.LeftIndent + F.FirstIndent) / 20;
}

Integer TParaAttributes::GetLeftIndent() const {
    return -Get().FirstIndent / 20;
}

void TParaAttributes::SetFirstIndent(Integer Value) {
    Change([&](TRichParaFormat& F) {
        // FirstIndent stays, so all the lines move together: from 720 and -360, a Value of 0 gives
        // LeftIndent 360, with the first line at 0 and the others still 18 points further in.
        F.LeftIndent = std::clamp(std::clamp(Value, -1584, 1584) * 20 - F.FirstIndent, -31680, 31680);
    });
}

void TParaAttributes::SetLeftIndent(Integer Value) {
    Change([&](TRichParaFormat& F) {
        // The first line's position must be worked out before FirstIndent is overwritten. From 720
        // and -360, a Value of 36 gives FirstIndent -720 and LeftIndent 1080, and the first line
        // stays at 360. If the last clamp cuts LeftIndent, the first line does move.
        const Integer First = F.LeftIndent + F.FirstIndent;
        F.FirstIndent = -std::clamp(Value, -1584, 1584) * 20;
        F.LeftIndent = std::clamp(First - F.FirstIndent, -31680, 31680);
    });
}

void TParaAttributes::SetRightIndent(Integer Value) {
    Change([&](TRichParaFormat& F) { F.RightIndent = std::clamp(Value, -1584, 1584) * 20; });
}

void TParaAttributes::SetNumbering(TNumberingStyle Value) {
    // Any style other than nsBullet removes the bullet.
    Change([&](TRichParaFormat& F) { F.Bullet = Value == nsBullet; });
}

// --- the edit -------------------------------------------------------------------

TCustomRichEdit::TCustomRichEdit(TComponent* AOwner)
    : TCustomControl(AOwner), FLines(new TRichEditStrings(this)),
      FSelAttributes(std::make_unique<TTextAttributes>(this, TTextAttributes::atSelected)),
      FDefAttributes(std::make_unique<TTextAttributes>(this, TTextAttributes::atDefaultText)),
      FParagraph(std::make_unique<TParaAttributes>(this)) {
    SetTabStop(true);
    FWidth = 185;
    FHeight = 89;
    FColor = clWindow;
    FBrush->SetColor(clWindow);
    // Without this the parent's colour would take the place of clWindow.
    FParentColor = false;
    FControlStyle.Include(csClickEvents).Include(csDoubleClicks);
    SetCursor(crIBeam);
    TRichCharFormat Default;
    Default.Name = "MS Sans Serif";
    // Half points, so this is 8 points.
    Default.HalfPoints = 16;
    Default.Charset = 1;
    FDoc.SetDefaultFormat(Default);
    // The typing format must match the document's default from the start, because an empty edit
    // has no character to take it from.
    FTyping = Default;
}

TCustomRichEdit::~TCustomRichEdit() {
    delete FLines;
}

// The closing step of the content changes below. The text may have become shorter, so both ends of
// the selection are pulled back inside it before OnChange runs and a handler can read them.
void TCustomRichEdit::DocumentChanged() {
    FAnchor = std::min(FAnchor, FDoc.Length());
    FCaret = std::min(FCaret, FDoc.Length());
    Invalidate();
    if (OnChange) OnChange(this);
}

void TCustomRichEdit::SetDocument(const TRichDocument& Doc) {
    FDoc.AssignContent(Doc);
    FAnchor = FCaret = 0;
    FScrollY = 0;
    // The old typing format belonged to the former text, so it is taken anew from the first
    // character, or from the default when there is none.
    FTyping = FDoc.Length() ? FDoc.CharFormat(0) : FDoc.DefaultFormat();
    DocumentChanged();
}

void TCustomRichEdit::CMFontChanged(TMessage& M) {
    TCustomControl::CMFontChanged(M);
    // The font is the text's default; plain text is all in it.
    TRichCharFormat F = FDoc.DefaultFormat();
    // The font's colour is not carried over: F keeps the colour of the document's default.
    F.Name = FFont->GetName().substr(0, 31);
    F.HalfPoints = std::clamp(FFont->GetSize(), 1, 1638) * 2;
    F.Bold = FFont->GetStyle().Contains(fsBold);
    F.Italic = FFont->GetStyle().Contains(fsItalic);
    F.Underline = FFont->GetStyle().Contains(fsUnderline);
    F.StrikeOut = FFont->GetStyle().Contains(fsStrikeOut);
    F.Charset = FFont->GetCharset();
    FDoc.SetDefaultFormat(F);
    FTyping = F;
    if (FPlainText || FDoc.Length() == 0) {
        FDoc.ChangeCharFormat(0, FDoc.Length(), [&](TRichCharFormat& C) { C = F; });
        // Earlier undo steps are dropped, so Undo cannot go back behind the new font. Rich text
        // with content skips this block and keeps its own formats and its undo steps.
        FDoc.ClearUndo();
    }
    Invalidate();
}

void TCustomRichEdit::SetDocumentRange(const TRichDocument& Doc, Integer From, Integer To) {
    FDoc.AssignRange(Doc, From, To);
    // The same reset as in SetDocument, since positions in the former text mean nothing in the new
    // one.
    FAnchor = FCaret = 0;
    FScrollY = 0;
    FTyping = FDoc.Length() ? FDoc.CharFormat(0) : FDoc.DefaultFormat();
    DocumentChanged();
}

void TCustomRichEdit::LoadRtf(const AnsiString& Data) {
    TRichDocument Doc;
    // Set before the parse, so that loading starts from this edit's default format and not from
    // that of a fresh document.
    Doc.SetDefaultFormat(FDoc.DefaultFormat());
    Doc.LoadRtf(Data);
    SetDocument(Doc);
}

void TCustomRichEdit::Clear() {
    // Going through the strings holds the notice back while they are in an update.
    FLines->Clear();
}

void TCustomRichEdit::SetWordWrap(bool Value) {
    FWordWrap = Value;
    Invalidate();
}

void TCustomRichEdit::SetHideSelection(bool Value) {
    FHideSelection = Value;
    Invalidate();
}

void TCustomRichEdit::SetTopLine(Integer Value) {
    // The inner max keeps the upper bound at 0 for an empty document, since clamp needs its bounds
    // in order.
    FTopLine = std::clamp(Value, 0, std::max(0, FLines->GetCount() - 1));
    FScrollY = 0;
    Invalidate();
}

// At position 0 the first character gives the format. With a selection or an empty document
// FTyping stays as it was.
void TCustomRichEdit::SelectionChanged() {
    // Typing continues in the format of the text before the caret.
    if (FDoc.Length() && GetSelLength() == 0)
        FTyping = FDoc.CharFormat(FCaret > 0 ? FCaret - 1 : 0);
    Invalidate();
    if (OnSelectionChange) OnSelectionChange(this);
}

// With Extend the anchor stays put, so the selection runs between it and the caret, which may lie
// on either side. Unlike SetSelStart, this also scrolls to the caret.
void TCustomRichEdit::SetCaret(Integer Pos, bool Extend) {
    FCaret = std::clamp(Pos, 0, FDoc.Length());
    if (!Extend) FAnchor = FCaret;
    SelectionChanged();
    ScrollToCaret();
}

// Both ends move, which drops any selection, so code that sets a range must set the start first
// and the length after it.
void TCustomRichEdit::SetSelStart(Integer Value) {
    FAnchor = FCaret = std::clamp(Value, 0, FDoc.Length());
    SelectionChanged();
}

void TCustomRichEdit::SetSelLength(Integer Value) {
    // Read before FAnchor changes, since the start depends on the present selection. The anchor
    // then goes to the start, so a selection made backwards now runs forwards.
    const Integer Start = GetSelStart();
    FAnchor = Start;
    // A negative length selects nothing, and one too long stops at the end: in 10 characters,
    // start 8 and length 5 put the caret at 10.
    FCaret = std::clamp(Start + std::max(0, Value), 0, FDoc.Length());
    SelectionChanged();
}

void TCustomRichEdit::SelectAll() {
    FAnchor = 0;
    FCaret = FDoc.Length();
    SelectionChanged();
}

AnsiString TCustomRichEdit::GetSelText() const {
    return WideToAnsi(FDoc.Text().substr(size_t(GetSelStart()), size_t(GetSelLength())));
}

void TCustomRichEdit::SetSelText(const AnsiString& Value) {
    SetSelTextW(AnsiToWide(Value));
}

void TCustomRichEdit::SetSelTextW(const WideString& Value, bool Undoable) {
    const Integer Start = GetSelStart(), Length = GetSelLength();
    // Taken before the replacement, which removes the character that is asked.
    const TRichCharFormat Format = Length > 0 ? FDoc.CharFormat(Start) : FTyping;
    WideString Text;
    Text.reserve(Value.size());
    for (std::size_t I = 0; I < Value.size(); ++I) {
        // The model marks a paragraph with a single \r. The \r of a pair is skipped and its \n
        // turned into \r, so "a\r\nb\nc" becomes "a\rb\rc".
        if (Value[I] == u'\r' && I + 1 < Value.size() && Value[I + 1] == u'\n') continue;
        Text.push_back(Value[I] == u'\n' ? u'\r' : Value[I]);
    }
    FDoc.Replace(Start, Length, Text, Format, Undoable);
    // Counted from Text and not from Value, which is longer when it held \r\n pairs.
    FAnchor = FCaret = Start + Integer(Text.size());
    // SelectionChanged is not used here because it would read the format from the text before the
    // caret. After a deletion that could differ from the removed text's format, which typing
    // should continue.
    FTyping = Format;
    DocumentChanged();
    if (OnSelectionChange) OnSelectionChange(this);
}

Integer TCustomRichEdit::FindText(const AnsiString& SearchStr, Integer StartPos, Integer Length,
                                  TSearchTypes Options) const {
    // Find takes an end position and not a length: StartPos 5 and Length 10 give 15. A negative
    // Length is passed on as -1.
    const Integer End = Length < 0 ? -1 : StartPos + Length;
    return FDoc.Find(AnsiToWide(SearchStr), StartPos, End, Options.Contains(stMatchCase), Options.Contains(stWholeWord));
}

void TCustomRichEdit::Undo() {
    FDoc.Undo();
    // The restored text may be shorter than the caret's position, and DocumentChanged brings the
    // caret back inside it.
    DocumentChanged();
}

void TCustomRichEdit::CopyToClipboard() {
    // Copying nothing leaves the clipboard's content alone.
    if (GetSelLength() == 0) return;
    Clipboard()->SetAsText(GetSelText());
}

void TCustomRichEdit::CutToClipboard() {
    if (FReadOnly || GetSelLength() == 0) return;
    // The copy must come first, because the replacement removes the selected text.
    CopyToClipboard();
    SetSelTextW(WideString(), true);
}

void TCustomRichEdit::PasteFromClipboard() {
    // Read-only is checked in the cut and paste commands, not in SetSelTextW, so code can still
    // change the text through SetSelText.
    if (FReadOnly) return;
    SetSelTextW(AnsiToWide(Clipboard()->GetAsText()), true);
}
