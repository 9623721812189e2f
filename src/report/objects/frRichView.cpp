/*
 * Implements the rich-text report object: loading, measuring, splitting over pages, drawing and
 * saving. Each object owns a hidden edit with its design text, while the editor window's edit is
 * shared as the work area where expressions are expanded and a page's part is cut out. CalcHeight
 * resets the split and measures the whole; Print then takes part after part, with TextEnd and
 * PrintedEnd carrying the position on, and RemainHeight looks ahead without moving them. The
 * shared edit holds one object's text at a time, so its content counts only until the next object
 * fills it.
 */
#include "report/objects/frRichView.h"

#include "report/engine/Interpretator.h"
#include "report/engine/ReportStream.h"
#include "report/engine/ReportUtils.h"
#include "report/engine/frDesigner.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frLocale.h"
#include "report/engine/frMemoView.h"
#include "report/engine/frObjectRegistry.h"
#include "report/engine/frPage.h"
#include "report/engine/frParser.h"
#include "report/engine/frXMLExport.h"
#include "report/objects/frRichForm.h"

#include "platform/db/BlobField.h"
#include "platform/rtl/Arith.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/Unicode.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/Gdi.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr Integer ScreenPpi = 96;
// Upper bound, in pixels, of the height search in CalcTextHeight.
constexpr Integer MaxTextHeight = 1000000;

// Halves to even, as every scaled value of the report.
Integer RoundInt(Double Value) {
    // With the default rounding mode 2.5 gives 2 and 3.5 gives 4. The limits are tested before the
    // cast, which is undefined for a value outside the integers.
    const Double R = std::nearbyint(Value);
    return R > 2147483647.0 ? 2147483647 : R < -2147483647.0 ? -2147483647 : Integer(R);
}

Integer RoundDiv(Double Value) {
    return RoundInt(Value);
}

// The text from From on, one byte per UTF-16 unit: a character outside the
// code page (or one of a surrogate pair) stands as '?', so positions in it
// stay positions in the edit.
AnsiString UnitText(const WideString& Text, Integer From) {
    AnsiString R;
    // From must not lie beyond the end, or the unsigned difference wraps to a huge size; the
    // caller passes a position FindText has just returned.
    R.reserve(Text.size() - size_t(From));
    // Converting unit by unit and keeping one byte of each is what holds the positions one to one;
    // converting the whole string at once could change its length.
    for (size_t I = size_t(From); I < Text.size(); ++I) R += WideToAnsi(&Text[I], 1, '?', nullptr).front();
    return R;
}

// Kept off the editor window: the object's text outlives any one window.
TRichEdit* NewHiddenEdit() {
    auto* Edit = new TRichEdit(nullptr);
    Edit->SetVisible(false);
    return Edit;
}
} // namespace

// --- routines -------------------------------------------------------------------

void CopyRichText(TRichEdit* Dest, TRichEdit* Source) {
    // This changes Source too: its protection is lifted and its selection goes back to the start,
    // so the copy arrives unprotected and can be edited.
    if (Source->GetDocument().AnyProtected()) {
        Source->SelectAll();
        Source->GetSelAttributes()->SetProtected(false);
        Source->SetSelStart(0);
    }
    // The model goes across whole: what the RTF would carry, and what is
    // already laid out with it.
    Dest->SetDocument(Source->GetDocument());
}

// Replaces the bracketed references in Edit by their values, from front to back. An opening
// bracket that is never closed ends the work and stays in the text with what follows it.
void ExpandRichExpressions(TfrRichView* View, TRichEdit* Edit) {
    CurView = View;
    Edit->GetLines()->BeginUpdate();
    ScopeGuard End([&] { Edit->GetLines()->EndUpdate(); });
    Integer Pos = Edit->FindText("[", 0, -1, TSearchTypes{stMatchCase});
    while (Pos >= 0) {
        Edit->SetSelStart(Pos);
        const AnsiString Text = UnitText(Edit->GetDocument().Text(), Pos);
        // Text begins at the bracket, so Finish, counted from 1, is also the length to replace. In
        // "Sum [A] x" Pos is 4 and Finish 3, which selects exactly "[A]".
        Integer Start = 1, Finish = 0;
        const AnsiString Reference = ExtractBracketedExpression(Text, Start, Finish);
        if (Finish > Integer(Text.size())) break; // no closing bracket
        AnsiString Value;
        // Without the hook Value stays empty and the reference simply disappears.
        if (frFormatReference) frFormatReference(Reference, Value);
        Edit->SetSelStart(Pos);
        Edit->SetSelLength(Finish);
        Edit->SetSelText(Value);
        // The inserted value is selected again to give it the report's character set.
        Edit->SetSelStart(Pos);
        Edit->SetSelLength(Integer(Value.size()));
        Edit->GetSelAttributes()->SetCharset(TFontCharset(frCharset));
        // Goes on behind the value, so brackets inside a value are not expanded in turn and the
        // loop cannot circle on them. The value's length is counted in UTF-16 units, as the edit
        // counts its positions.
        Pos = Edit->FindText("[", Pos + Integer(AnsiToWide(Value).size()), -1, TSearchTypes{stMatchCase});
    }
    Edit->SetSelLength(0);
}

// --- the object -------------------------------------------------------------------

TfrRichView::TfrRichView() : RichEdit(NewHiddenEdit()) {
    BaseName = "Rich";
}

TfrRichView::~TfrRichView() {
    delete RichEdit;
}

void TfrRichView::DefineProperties() {
    inherited::DefineProperties();
    AddProperty("GapX", frdtInteger);
    AddProperty("GapY", frdtInteger);
    AddProperty("Lines", frdtHasEditor, [this](TObject*) { ShowEditor(); });
    AddProperty("Stretched", frdtBoolean);
    AddProperty("TextOnly", frdtBoolean);
    AddProperty("DataField", frdtOneObject | frdtHasEditor | frdtString, frHookedEditor(&TfrEditorHooks::DataField));
}

void TfrRichView::SetPropValue(const AnsiString& AName, const Variant& Value) {
    inherited::SetPropValue(AName, Value);
    // The inherited call does not cover this flag; the cast brings the promoted result back to the
    // width of Flags.
    if (UpperCase(AName) == "TEXTONLY")
        Flags = Value.AsBoolean() ? Word(Flags | flTextOnly) : Word(Flags & ~flTextOnly);
}

Variant TfrRichView::GetPropValue(const AnsiString& AName) {
    Variant Result = inherited::GetPropValue(AName);
    // An answer of the inherited class comes first; TextOnly is looked up only when it has none.
    if (!VarIsEmpty(Result)) return Result;
    if (UpperCase(AName) == "TEXTONLY") return Variant((Flags & flTextOnly) != 0);
    return Result;
}

void TfrRichView::GetBlob(TObject* BlobField) {
    auto* Field = dynamic_cast<TBlobField*>(BlobField);
    // Any other object leaves the present text untouched.
    if (!Field) return;
    TMemoryStream S;
    Field->SaveToStream(&S);
    // Saving left the stream at its end; reading has to begin at the start.
    S.SetPosition(0);
    RichEdit->GetLines()->LoadFromStream(&S);
}

// Two jobs in one. With DrawIt the object's own text is painted; without it the text of Measured,
// or else of the shared edit, is laid out from TextStart in the object's size. TextEnd receives
// the position of the first character that did not fit.
void TfrRichView::RenderRichText(bool DrawIt, TRichEdit* Measured) {
    TRichEdit* Edit = DrawIt ? RichEdit : Measured ? Measured : SharedRichEdit();
    if (!Edit) return;
    TRichRender R;
    if (!DrawIt) {
        // A pixel is 1440 / 96 = 15 twips, and 2880 takes the gap off both sides: width 200 with a
        // gap of 5 gives 190 pixels, or 2850 twips.
        R.Twips = TRect{0, 0, RoundDiv((Double(Width) * 1440 - Double(GapX) * 2880) / ScreenPpi),
                        RoundDiv((Double(Height) * 1440 - Double(GapY) * 2880) / ScreenPpi)};
        TextEnd = Edit->FormatRange(TextStart, R);
        // Reset at each measuring, so a value of 0 or more tells Print and RemainHeight that this
        // very part was forced.
        FForcedLine = -1;
        // A part at the top of an empty page, or after a part that took
        // nothing, takes at least one line: a line taller than the page
        // would otherwise hold back the rest of the text for ever.
        if ((FTookNothing || TakeOneLine) && TextEnd <= TextStart && TextStart < Edit->GetTextLen()) {
            const TRichDocument& D = Edit->GetDocument();
            const Integer Para = D.ParagraphAt(TextStart);
            FForcedLine = Para;
            // The first line ending beyond TextStart is the one that must go out, whatever its
            // height.
            for (const TRichLine& L : D.Lines(Para, R.Twips.Right))
                if (L.Start + L.Length > TextStart) {
                    TextEnd = L.Start + L.Length;
                    break;
                }
            // No line reached past TextStart, so the rest of the paragraph is taken instead.
            if (TextEnd <= TextStart) TextEnd = D.ParagraphStart(Para) + D.ParagraphLength(Para);
            // A paragraph at 10 with 5 characters ends at 15; TextEnd becomes 16, and the next
            // part starts with the next paragraph.
            if (TextEnd == D.ParagraphStart(Para) + D.ParagraphLength(Para)) ++TextEnd; // and its mark
            TextEnd = std::min(TextEnd, D.Length());
            FForcedLast = TextEnd >= Edit->GetTextLen();
        }
        return;
    }
    // Laid out at design size, then scaled into the drawing rectangle: a
    // zoomed page shows the same lines, only larger.
    const TSaved& D = SavedBounds;
    R.Twips = TRect{0, 0, RoundDiv((Double(D.Width) * 1440 - Double(D.GapX) * 2880) / ScreenPpi),
                    RoundDiv((Double(D.Height) * 1440 - Double(D.GapY) * 2880) / ScreenPpi)};
    const Integer DesignW = D.Width - 2 * D.GapX, DesignH = D.Height - 2 * D.GapY;
    const TRect Area{PaintRect.Left + GapX, PaintRect.Top + GapY, PaintRect.Right - GapX, PaintRect.Bottom - GapY};
    // With no room left inside the gaps nothing is drawn; this also keeps the divisions below away
    // from zero.
    if (DesignW <= 0 || DesignH <= 0 || Area.Right <= Area.Left || Area.Bottom <= Area.Top) return;
    R.DC = Canvas->GetHandle();
    R.OriginX = Area.Left;
    R.OriginY = Area.Top;
    // Device pixels per twip. A design width of 190 drawn 380 wide gives 2 * 96 / 1440, twice the
    // scale of the unzoomed page.
    R.ScaleX = Double(Area.Right - Area.Left) / DesignW * ScreenPpi / 1440;
    R.ScaleY = Double(Area.Bottom - Area.Top) / DesignH * ScreenPpi / 1440;
    R.AutoColor = 0;
    const int Saved = SaveDC(R.DC);
    // Keeps the text off the gaps and the frame; RestoreDC takes the clipping away again for
    // whatever is drawn next.
    IntersectClipRect(R.DC, Area.Left, Area.Top, Area.Right, Area.Bottom);
    TextEnd = Edit->FormatRange(TextStart, R);
    RestoreDC(R.DC, Saved);
}

void TfrRichView::Draw(TCanvas* ACanvas) {
    BeginDraw(ACanvas);
    CalcGaps();
    ShowBackground();
    // Drawing starts at the first character: a prepared record already holds its own part only.
    TextStart = 0;
    if (Width > 0 && Height > 0 && !DisableDrawing) RenderRichText(true);
    ShowFrame();
    RestoreCoord();
}

// Finds the smallest height at which the shared edit's text fits from TextStart on, and adds the
// gaps. Callers fill the shared edit and set TextStart first.
Integer TfrRichView::CalcTextHeight() {
    TRichEdit* Edit = SharedRichEdit();
    if (!Edit) return 8 + 2 * GapY;
    const Integer Length = Edit->GetTextLen();
    TRichRender R;
    R.Twips.Right = RoundDiv((Double(Width) - 2.0 * GapX) * 1440 / ScreenPpi);
    // Lays the text out without drawing; it fits when the layout reaches its end.
    auto Fits = [&](Integer H) {
        R.Twips.Bottom = RoundDiv(Double(H) * 1440 / ScreenPpi);
        return Edit->FormatRange(TextStart, R) >= Length;
    };
    Integer Lo = 0, Hi = MaxTextHeight;
    if (!Fits(Hi)) {
        Lo = Hi;
    } else {
        // Halving works because a text that fits one height fits any larger one. A million pixels
        // take about twenty layouts.
        while (Lo < Hi) {
            const Integer Mid = Lo + (Hi - Lo) / 2;
            if (Fits(Mid))
                Hi = Mid;
            else
                Lo = Mid + 1;
        }
    }
    Integer H = Lo;
    // Empty text would come out as nothing; it is given 8 pixels, the value of MinHeight.
    if (H < 2) H = 8;
    return H + 2 * GapY;
}

bool TfrRichView::PlainCopy() {
    // With TextOnly a bracket is ordinary text, so the object's own text can be used as it stands.
    if (Flags & flTextOnly) return true;
    const std::uint64_t Revision = RichEdit->GetDocument().Revision();
    // The search is repeated only when the document has changed since the last one; revision 0 is
    // searched every time.
    if (Revision != FCheckedRevision || Revision == 0) {
        FHasBrackets = RichEdit->FindText("[", 0, -1, TSearchTypes{stMatchCase}) >= 0;
        FCheckedRevision = Revision;
    }
    return !FHasBrackets;
}

void TfrRichView::CopyAndExpand() {
    TRichEdit* Shared = SharedRichEdit();
    if (!Shared) return;
    CopyRichText(Shared, RichEdit);
    if (!(Flags & flTextOnly)) ExpandRichExpressions(this, Shared);
}

Integer TfrRichView::CalcHeight() {
    // A new run of the object starts here: what an earlier record printed must not shift the first
    // part.
    TextEnd = PrintedEnd = 0;
    FTookNothing = false;
    if (Script->GetCount() && frInterpreter()) frInterpreter()->DoScript(Script);
    // Asked after the script, which may have hidden the object.
    if (!Visible) return 0;
    if (frBeforePrint) frBeforePrint(this);
    CopyAndExpand();
    TextStart = 0;
    return CalcTextHeight();
}

Integer TfrRichView::MinHeight() {
    return 8;
}

Integer TfrRichView::RemainHeight() {
    const Integer SavedEnd = TextEnd, SavedPrinted = PrintedEnd;
    // The look ahead moves TextEnd; the guard puts both positions back so that Print goes on from
    // where it stopped.
    ScopeGuard Back([&] {
        TextEnd = SavedEnd;
        PrintedEnd = SavedPrinted;
    });
    TRichEdit* Shared = SharedRichEdit();
    if (!Shared) return 0;
    // Measured where the printed text ends, then cut to what fits: the
    // same text as cutting the printed part first, without moving the rest.
    const Integer Printed = TextEnd;
    TextStart = Printed;
    Integer Total = 0;
    if (PlainCopy()) {
        Total = RichEdit->GetTextLen();
        RenderRichText(false, RichEdit);
        // Only the part this height can take is brought over, and its height is measured below.
        Shared->SetDocumentRange(RichEdit->GetDocument(), Printed, TextEnd);
    } else {
        CopyAndExpand();
        Total = Shared->GetTextLen();
        RenderRichText(false);
        // The tail goes first: removing the head would shift the text and make TextEnd point
        // elsewhere.
        Shared->SetSelStart(TextEnd);
        Shared->SetSelLength(Shared->GetTextLen() - TextEnd);
        Shared->ClearSelection();
        Shared->SetSelStart(0);
        Shared->SetSelLength(Printed);
        Shared->ClearSelection();
    }
    TextStart = 0;
    // With the whole text printed the rest of the object needs no room.
    if (Printed >= Total) return 0;
    // What this page leaves unused below the last whole line goes on to
    // the next part; counting it the other way round would drop a line of
    // text at every page break.
    // A line taken although it does not fit uses more than the part's room:
    // the rest then begins below it.
    const Integer Measured = Shared->GetTextLen() ? CalcTextHeight() : 2 * GapY;
    // A forced line may be taller than the object, so its full height counts; otherwise the part
    // is held to Height.
    const Integer Used = FForcedLine >= 0 ? Measured : std::min(Measured, Height);
    // With Height 100, GapY 5, a frame of 1 and a part measuring 85 with its gaps, this gives 15 +
    // 10 + 2 = 27.
    return (Height - Used) + 2 * GapY + RoundInt(2.0 * FrameWidth);
}

void TfrRichView::Print(TStream* Stream) {
    BeginDraw(TfrGlobals::Instance()->ScratchBitmap->GetCanvas());
    // The phase holds for one call; it is cleared also when the object is hidden or an exception
    // passes.
    ScopeGuard EndPhase([&] { PrintPhase = 0; });
    if (frBeforePrint) frBeforePrint(this);
    if (Script->GetCount() && frInterpreter()) frInterpreter()->DoScript(Script);
    if (!Visible) return;
    const AnsiString SavedTag = Tag;
    const Integer SavedTop = Top, SavedWidth = Width;
    // The steps below change these for the written record only; the object itself keeps its design
    // values.
    ScopeGuard Restore([&] {
        Tag = SavedTag;
        Top = SavedTop;
        Width = SavedWidth;
    });
    if (Tag.find('[') != AnsiString::npos) ExpandExpressions(Tag);
    TRichEdit* Shared = SharedRichEdit();
    if (PrintPhase == 2 && Shared && PlainCopy()) {
        // Only this part is copied; the own text is measured as it stands.
        TextStart = TextEnd;
        RenderRichText(false, RichEdit);
        Shared->SetDocumentRange(RichEdit->GetDocument(), PrintedEnd, TextEnd);
        PrintedEnd = TextEnd;
    } else if (PrintPhase == 2 && Shared) {
        // The text is expanded anew for each part, as another object may have used the shared edit
        // meanwhile. TextEnd and PrintedEnd here count characters of the expanded text.
        CopyAndExpand();
        TextStart = TextEnd;
        RenderRichText(false);
        // Cuts behind TextEnd first, then before PrintedEnd, leaving just the new part; the
        // reverse order would shift TextEnd.
        Shared->SetSelStart(TextEnd);
        Shared->SetSelLength(Shared->GetTextLen() - TextEnd);
        Shared->ClearSelection();
        Shared->SetSelStart(0);
        Shared->SetSelLength(PrintedEnd);
        Shared->ClearSelection();
        PrintedEnd = TextEnd;
    } else {
        CopyAndExpand();
    }
    if (PrintPhase == 2 && Shared) {
        // Read when the next part is measured: after an empty part RenderRichText takes at least
        // one line.
        FTookNothing = TextEnd <= TextStart;
        if (FForcedLine >= 0) {
            TookLastLine = FForcedLast;
            // The number reported is that of the paragraph, counted from 1.
            frNoteClippedLine(this, "line " + IntToStr(FForcedLine + 1));
        }
    }
    PlaceOnPrintedBand(false);
    // Makes SaveToStream write the shared edit, which holds the part just prepared. The guard
    // clears it so that later saves write the object's own text.
    PrintFromShared = true;
    ScopeGuard Own([&] { PrintFromShared = false; });
    WritePreparedRecord(Stream);
}

void TfrRichView::LoadFromStream(TStream* Stream) {
    inherited::LoadFromStream(Stream);
    const Byte HasText = ReadStreamByte(Stream);
    const Integer End = ReadStreamInteger(Stream);
    // A damaged record must not send the reader backwards or past the end.
    if (End < Stream->GetPosition() || End > Stream->GetSize()) throw EReadError("Invalid stream format");
    if (HasText) {
        // The text fills the space from here to End; it has no length of its own.
        AnsiString Rtf(size_t(End - Stream->GetPosition()), '\0');
        if (!Rtf.empty()) Stream->ReadBuffer(Rtf.data(), LongInt(Rtf.size()));
        RichEdit->LoadRtf(Rtf);
    } else {
        RichEdit->Clear();
    }
    // Goes to the stated end even when the record has no text, so that the next reader starts in
    // the right place.
    Stream->SetPosition(End);
}

void TfrRichView::SaveToStream(TStream* Stream) {
    inherited::SaveToStream(Stream);
    TRichEdit* Source = PrintFromShared && SharedRichEdit() ? SharedRichEdit() : RichEdit;
    const bool HasText = Source->GetLines()->GetCount() > 0;
    WriteStreamByte(Stream, HasText ? 1 : 0);
    const Int64 At = Stream->GetPosition();
    // Holds the place of the end position, known only after the text is written. With the slot at
    // 101 and 50 bytes of text from 105, it is later filled with 155, counted from the start of
    // the stream.
    WriteStreamInteger(Stream, 0);
    if (HasText) {
        const AnsiString Rtf = Source->SaveRtf();
        Stream->WriteBuffer(Rtf.data(), LongInt(Rtf.size()));
    }
    const Int64 End = Stream->GetPosition();
    Stream->SetPosition(At);
    WriteStreamInteger(Stream, Integer(End));
    // Filling the slot left the position in the middle of the record; further writing must go on
    // behind it.
    Stream->Seek(Int64(0), soEnd);
}

void TfrRichView::SaveToFR3Stream(TStream* Stream) {
    inherited::SaveToFR3Stream(Stream);
    const AnsiString Rtf = RichEdit->SaveRtf();
    const AnsiString Name = "RichEdit";
    // The block is a length byte (8), the name, a byte of 10, the text's size in four bytes and
    // the text itself, written out as hexadecimal digits.
    AnsiString Data(1, char(Name.size()));
    Data += Name;
    Data += char(10);
    const std::uint32_t N = std::uint32_t(Rtf.size());
    // Lowest byte first: a size of 300 is stored as 2C 01 00 00.
    for (int I = 0; I < 4; ++I) Data += char(N >> (8 * I) & 0xFF);
    Data += Rtf;
    frWriteFR3Attribute(Stream, "Propdata", EncodeHexString(Data));
    if (Flags & flStretched) frWriteFR3Attribute(Stream, "StretchMode", "smMaxHeight");
    if (Flags & flTextOnly) frWriteFR3Attribute(Stream, "AllowExpressions", "False");
    frWriteFR3DataBinding(this, Stream);
}

void TfrRichView::ShowEditor() {
    TfrRichForm* Form = frRichForm();
    if (!Form) return;
    // The window's edit is also the shared work area, so it is emptied on every way out, cancelled
    // or failed.
    ScopeGuard Clean([&] { Form->RichEdit1->Clear(); });
    CopyRichText(Form->RichEdit1, RichEdit);
    if (Form->ShowModal() == mrOk) {
        // Has to come before the copy, while the object still holds its old text.
        if (TfrReportDesigner* D = frOpenDesigner()) D->BeforeChange();
        CopyRichText(RichEdit, Form->RichEdit1);
    }
}

void TfrRichView::DefinePopupMenu(TPopupMenu* Popup) {
    TfrView::DefinePopupMenu(Popup);
    frAddMenuFlag(Popup, this, LoadReportString(55433), flTextOnly);
}

// --- start-up ------------------------------------------------------------------

namespace {
TfrRichForm* RichForm = nullptr;
TBitmap* RichPicture = nullptr;
// Lets frRichForm create the window only between start-up and shut-down; outside that time
// SharedRichEdit gives null, which its callers test for.
bool RichInitialized = false;
} // namespace

// The window is made when first asked for: building it measures and lays
// out its whole tool bar, half the program's start when made there.
TfrRichForm* frRichForm() {
    if (!RichForm && RichInitialized) RichForm = new TfrRichForm(nullptr);
    return RichForm;
}

TRichEdit* SharedRichEdit() {
    TfrRichForm* Form = frRichForm();
    return Form ? Form->RichEdit1 : nullptr;
}

void frInitRichObjects() {
    if (RichInitialized) return;
    RichInitialized = true;
    RichPicture = new TBitmap;
    // When the bitmap is missing the object is registered with an empty picture.
    if (HBITMAP H = GetReportLocale()->LoadBitmap("FR_RICHVIEW")) RichPicture->SetHandle(H);
    RegisterReportObject(TfrRichView::ClassRef(), RichPicture, LoadReportString(55223));
}

void frDoneRichObjects() {
    if (!RichInitialized) return;
    // Cleared first, so that nothing called during the shut-down can make the window again.
    RichInitialized = false;
    // The registration was given RichPicture, so it is withdrawn before the picture is deleted.
    UnregisterReportObject(TfrRichView::ClassRef());
    delete RichForm;
    RichForm = nullptr;
    delete RichPicture;
    RichPicture = nullptr;
}
