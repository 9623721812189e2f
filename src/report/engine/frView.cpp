/*
 * Gives report objects access to properties and methods by name, drawing, placement on a band, and
 * reading and writing of records. Draw scales the object's own coordinates in place with CalcGaps,
 * paints, and puts them back with RestoreCoord. Print runs the hook and the script, expands the
 * tag, places the object on its band, writes a record and then undoes the placement. Much rests on
 * shared state: DocMode selects designer or build behaviour, CurView is the object that plain
 * names resolve against, and StreamMode and frVersion decide which fields a record holds.
 */
#include "report/engine/frView.h"

#include "report/engine/frDesigner.h"

#include "report/engine/Interpretator.h"
#include "report/engine/ReportStream.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frInterpretator.h"
#include "report/engine/frObjectRegistry.h"
#include "report/engine/frParser.h"
#include "report/engine/frScriptMemory.h"

#include "platform/rtl/Arith.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Ticks.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Metafile.h"
#include "platform/win/Gdi.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

// These hooks may be empty, and the code below tests each one before calling it. Without a lookup
// hook CreateUniqueName takes its first candidate; without a placement hook objects stay where
// they are.
std::function<TfrView*(const AnsiString&)> frFindReportObject;
std::function<TfrObject*(Integer)> frFindReportPage;
std::function<bool(TfrView*, TfrPlacement&)> frPlacementOf;
std::function<void(TfrView*)> frBeforePrint;
std::function<void(const AnsiString&, AnsiString&)> frFormatReference;
std::function<void(TfrView*)> frExportView;

namespace {

// AddProperty cuts longer names to this length while FindPropRec compares the whole name, so keep
// property names within it.
constexpr size_t MaxPropNameLength = 32;
// Must match the place of psDouble in the FrameStyle list of DefineProperties. It is no pen style:
// ShowFrame passes on 0 to 4 only.
constexpr Integer FrameStyleDouble = 5;
constexpr Integer MaxUniqueNames = 10000;
// LoadFromStream reads the alignment byte for record versions above 1, so a field added to the
// record needs a new number here and a matching test there.
constexpr Byte CurrentRecordVersion = 2;

Integer RoundInt(Double X) {
    // Converting a double that Integer cannot hold is undefined in C++, hence the test for
    // infinity and NaN and the clamp before the cast.
    if (!std::isfinite(X)) return 0;
    X = std::clamp(X, Double(std::numeric_limits<Integer>::min()),
                   Double(std::numeric_limits<Integer>::max()));
    return static_cast<Integer>(Round(X));
}

Integer Clamped(Int64 X) {
    return Integer(
        std::clamp<Int64>(X, std::numeric_limits<Integer>::min(), std::numeric_limits<Integer>::max()));
}

// An empty Variant means that the base class did not handle the name; a derived class then tries
// its own names.
bool IsEmptyResult(const Variant& V) {
    return VarIsEmpty(V);
}

// Script arguments arrive as expression text: with a parser the text is evaluated, without one it
// is taken as it stands.
Variant EvaluateArgument(const Variant& Par) {
    TfrParser* Parser = frParser();
    AnsiString Text = VarToStr(Par);
    return Parser ? Parser->CalcExpression(Text) : Variant(Text);
}

// Placement candidates sort by their Left as text of at least four digits.
AnsiString LeftKey(Integer Value) {
    // Padding makes text order agree with number order from 0 to 9999: 85 becomes "0085" and sorts
    // below "0120", where "85" would sort above "120".
    AnsiString Digits = IntToStr(Value);
    while (Digits.size() < 4)
        Digits.insert(Digits.begin(), '0');
    return Digits;
}

UInt64 LastStopPoll = 0;

// While a report is built, a long expansion lets the user stop it: messages
// are processed once a poll interval of the tick clock has passed, or after
// a long value, and a Cancel then ends the build (EAbort, no error).
void PollStop(bool LongValue) {
    if (DocMode != 1) return;
    const UInt64 Now = GetTickCount64();
    if (!LongValue && Now - LastStopPoll < TfrInterpretator::ScriptPollInterval) return;
    LastStopPoll = Now;
    if (ScriptStopPolled()) Abort();
}

} // namespace

// --- TfrObject ---------------------------------------------------------------

TfrPropRec::TfrPropRec() = default;
TfrPropRec::~TfrPropRec() = default;

TfrObject::TfrObject() = default;
TfrObject::~TfrObject() = default;

void TfrObject::SetPropValue(const AnsiString&, const Variant&) {}
Variant TfrObject::GetPropValue(const AnsiString&) {
    return Variant();
}
Variant TfrObject::DoMethod(const AnsiString&, const Variant&, const Variant&, const Variant&) {
    return Variant();
}
void TfrObject::DefineProperties() {}

// Does not look for an existing record of the same name; a second one would be hidden, because
// FindPropRec returns the first match.
void TfrObject::AddProperty(const AnsiString& PropName, Word PropType, TfrPropEditor PropEditor) {
    auto Rec = std::make_unique<TfrPropRec>();
    Rec->PropName = PropName.substr(0, MaxPropNameLength);
    Rec->PropType = PropType;
    Rec->PropEditor = std::move(PropEditor);
    FProperties.push_back(std::move(Rec));
}

void TfrObject::AddEnumProperty(const AnsiString& PropName, const AnsiString& EnumNames,
                                const std::vector<Variant>& EnumValues) {
    AddProperty(PropName, frdtEnum);
    TfrPropRec* Rec = FProperties.back().get();
    Rec->Enum = std::make_unique<TStringList>();
    AnsiString Rest = EnumNames;
    // With "psSolid;psDash" the first pass finds the semicolon at 7, adds "psSolid" and cuts 8
    // characters; the second finds none, adds the rest and stops. An empty EnumNames still adds
    // one empty name.
    for (;;) {
        size_t P = Rest.find(';');
        Rec->Enum->Add(Rest.substr(0, P));
        if (P == AnsiString::npos) break;
        Rest.erase(0, P + 1);
    }
    // The values pair with the names by position. An empty first value counts as no values at all.
    if (!EnumValues.empty() && !VarIsEmpty(EnumValues.front())) Rec->EnumValues = VarArrayOf(EnumValues);
}

void TfrObject::DelProperty(const AnsiString& PropName) {
    auto It = std::find_if(FProperties.begin(), FProperties.end(),
                           [&](const auto& R) { return SameText(R->PropName, PropName); });
    if (It != FProperties.end()) FProperties.erase(It);
}

void TfrObject::ClearProperties() {
    FProperties.clear();
}

// The object keeps ownership of the record. The pointer outlives later AddProperty calls, since
// the vector holds pointers, but not DelProperty or ClearProperties.
TfrPropRec* TfrObject::FindPropRec(const AnsiString& PropName) const {
    for (const auto& R : FProperties)
        if (SameText(R->PropName, PropName)) return R.get();
    return nullptr;
}

// The comparison is exact, so callers pass Name in upper case; an unknown name changes nothing.
void TfrObject::SetFontProp(TFont* Font, const AnsiString& Name, const Variant& Value) {
    if (Name == "FONT.NAME")
        Font->SetName(VarToStr(Value));
    else if (Name == "FONT.SIZE")
        Font->SetSize(Value.AsInteger());
    else if (Name == "FONT.STYLE")
        Font->SetStyle(ReportCodeToFontStyle(Byte(Value.AsInteger())));
    else if (Name == "FONT.COLOR")
        Font->SetColor(TColor(Value.AsInteger()));
}

Variant TfrObject::GetFontProp(TFont* Font, const AnsiString& Name) {
    if (Name == "FONT.NAME") return Variant(AnsiString(Font->GetName()));
    if (Name == "FONT.SIZE") return Variant(int(Font->GetSize()));
    if (Name == "FONT.STYLE") return Variant(int(FontStyleToReportCode(Font->GetStyle())));
    if (Name == "FONT.COLOR") return Variant(int(Font->GetColor()));
    return Variant();
}

// Gives scripts access to a string list under the name Prefix. MethodName and Prefix must be in
// upper case, as both are compared exactly. Index access brings the list's name in Par1 and the
// index in Par2 as they stand, while ADD, DELETE and INDEXOF evaluate Par1 as an expression. An
// index out of range is ignored.
Variant TfrObject::DoStringListMethod(TStrings* List, const AnsiString& MethodName, const AnsiString& Prefix,
                                      const Variant& Par1, const Variant& Par2, const Variant& Par3) {
    if (MethodName == "SETINDEXPROPERTY") {
        if (VarToStr(Par1) == Prefix) {
            Integer Index = Par2.AsInteger();
            if (Index >= 0 && Index < List->GetCount()) {
                const AnsiString Line = VarToStr(Par3);
                // ReplaceLine needs the old line, which Put overwrites, so it has to come first.
                frScriptMemory::ReplaceLine(List, List->Get(Index), Line);
                List->Put(Index, Line);
            }
        }
        return Variant();
    }
    if (MethodName == "GETINDEXPROPERTY") {
        if (VarToStr(Par1) == Prefix) {
            Integer Index = Par2.AsInteger();
            if (Index >= 0 && Index < List->GetCount()) return Variant(List->Get(Index));
        }
        return Variant();
    }
    // Lines scripts add are held against the build's script memory.
    if (MethodName == Prefix + ".ADD") {
        const AnsiString Line = VarToStr(EvaluateArgument(Par1));
        // Counted before it is added: if AddLine raises, the list is unchanged.
        frScriptMemory::AddLine(List, Line);
        List->Add(Line);
        return Variant();
    }
    if (MethodName == Prefix + ".CLEAR") {
        List->Clear();
        frScriptMemory::ListReplaced(List);
        return Variant();
    }
    if (MethodName == Prefix + ".DELETE") {
        Integer Index = EvaluateArgument(Par1).AsInteger();
        if (Index >= 0 && Index < List->GetCount()) {
            // The line must be read before Delete takes it out of the list.
            frScriptMemory::RemoveLine(List, List->Get(Index));
            List->Delete(Index);
        }
        return Variant();
    }
    if (MethodName == Prefix + ".INDEXOF")
        return Variant(int(List->IndexOf(VarToStr(EvaluateArgument(Par1)))));
    return Variant();
}

// Both limits are exclusive. The frame width is a floating value, so infinity and NaN are refused
// as well.
bool frSaneBounds(const TfrView* V) {
    auto In = [](Integer X) { return X > -frGeometryLimit && X < frGeometryLimit; };
    const Double W = V->FrameWidth;
    return In(V->Left) && In(V->Top) && In(V->Width) && In(V->Height) && In(V->GapX) && In(V->GapY) &&
           std::isfinite(W) && W > -frGeometryLimit && W < frGeometryLimit && V->SaneExtent();
}

namespace {
[[noreturn]] void RaiseOutOfRange(const AnsiString& What) {
    // The limits themselves are not allowed, so the message names the last values inside them.
    throw EParserError(What + " is out of range: positions and sizes lie between " +
                       IntToStr(-frGeometryLimit + 1) + " and " + IntToStr(frGeometryLimit - 1));
}
} // namespace

Integer frScriptGeometry(const AnsiString& Name, const Variant& Value) {
    const Double D = Value.AsDouble();
    // Whole pixels within the bounds; the check on the double keeps the
    // conversion itself in range.
    if (std::isfinite(D) && D > -frGeometryLimit && D < frGeometryLimit) {
        const Integer I = Value.AsInteger();
        // Conversion can round up to the limit: a value 0.4 below it passes the test on the double
        // and may still become the limit itself.
        if (I > -frGeometryLimit && I < frGeometryLimit) return I;
    }
    RaiseOutOfRange(Name + " " + VarToStr(Value));
}

// Properties are defined on first use, and a count of zero stands for not yet defined. A null
// Object is accepted.
void EnsurePropertiesDefined(TfrObject* Object) {
    if (Object && Object->PropertyCount() == 0) Object->DefineProperties();
}

// --- TfrView -----------------------------------------------------------------

TfrView::TfrView() {
    // The view owns these three lists through raw pointers and deletes them in its destructor.
    ExpandedMemo = new TStringList;
    Memo = new TStringList;
    Script = new TStringList;
    // The low byte holds the separator's character code: a point, code 46, gives 46 + 512 = 558.
    DisplayFormat = Integer(Byte(DecimalSeparator)) + 512;
}

TfrView::~TfrView() {
    // Called while the lists still exist. CurView is cleared next so that no later name lookup
    // reaches a deleted object.
    frReportObjectFreeing(this);
    if (CurView == this) CurView = nullptr;
    delete ExpandedMemo;
    delete Memo;
    delete Script;
}

bool TfrView::IsBandOrSubReport() const {
    return ClassNameIs("TfrBandView") || ClassNameIs("TfrSubReportView");
}

// Sets a property by name without regard to case; a name it does not know is ignored. Geometry
// outside the limits raises EParserError before the assignment, so the old value stays. AName is
// passed on unchanged to keep the script's spelling in the message.
void TfrView::SetPropValue(const AnsiString& AName, const Variant& Value) {
    inherited::SetPropValue(AName, Value);
    AnsiString N = UpperCase(AName);
    if (N == "NAME")
        Name = VarToStr(Value);
    else if (N == "LEFT")
        Left = frScriptGeometry(AName, Value);
    else if (N == "TOP")
        Top = frScriptGeometry(AName, Value);
    else if (N == "WIDTH")
        Width = frScriptGeometry(AName, Value);
    else if (N == "HEIGHT")
        Height = frScriptGeometry(AName, Value);
    else if (N == "FLAGS")
        Flags = Word(Value.AsInteger());
    else if (N == "FRAMETYP")
        FrameTyp = Word(Value.AsInteger());
    else if (N == "FRAMESTYLE")
        FrameStyle = Word(Value.AsInteger());
    else if (N == "FRAMEWIDTH") {
        // Widths may be fractions, so frScriptGeometry, which gives whole pixels, cannot supply
        // the value. It is called for its error alone: the same test fails there, so that call
        // does not return.
        const Double W = Value.AsDouble();
        if (!(std::isfinite(W) && W > -frGeometryLimit && W < frGeometryLimit))
            frScriptGeometry(AName, Value); // raises
        FrameWidth = Single(W);
    } else if (N == "FRAMECOLOR")
        FrameColor = std::uint32_t(Value.AsInteger());
    else if (N == "FILLCOLOR")
        FillColor = std::uint32_t(Value.AsInteger());
    else if (N == "VISIBLE")
        Visible = Value.AsBoolean() ? 0xFFFF : 0;
    else if (N == "MEMO" || N == "DATAFIELD") {
        // DATAFIELD replaces the whole memo on writing, although GetPropValue returns just the
        // first line for it.
        Memo->SetText(VarToStr(Value));
        frScriptMemory::ListReplaced(Memo);
    } else if (N == "GAPX")
        GapX = frScriptGeometry(AName, Value);
    else if (N == "GAPY")
        GapY = frScriptGeometry(AName, Value);
    else if (N == "STRETCHED")
        Flags = Value.AsBoolean() ? Word(Flags | flStretched) : Word(Flags & ~flStretched);
    else if (N == "BANDALIGN")
        BandAlign = Byte(Value.AsInteger());
    else if (N == "TAG")
        Tag = VarToStr(Value);
}

Variant TfrView::GetPropValue(const AnsiString& AName) {
    Variant Result = inherited::GetPropValue(AName);
    // The base class answers first, and a name it has handled is not looked up again here.
    if (!IsEmptyResult(Result)) return Result;
    AnsiString N = UpperCase(AName);
    if (N == "NAME") return Variant(Name);
    if (N == "LEFT") return Variant(int(Left));
    if (N == "TOP") return Variant(int(Top));
    if (N == "WIDTH") return Variant(int(Width));
    if (N == "HEIGHT") return Variant(int(Height));
    if (N == "FLAGS") return Variant(int(Flags));
    if (N == "FRAMETYP") return Variant(int(FrameTyp));
    if (N == "FRAMESTYLE") return Variant(int(FrameStyle));
    if (N == "FRAMEWIDTH") return Variant(double(FrameWidth));
    if (N == "FRAMECOLOR") return Variant(int(FrameColor));
    if (N == "FILLCOLOR") return Variant(int(FillColor));
    if (N == "VISIBLE") return Variant(Visible != 0);
    if (N == "MEMO") {
        AnsiString Text;
        // The line break goes between lines, not after the last: two lines "a" and "b" give "a",
        // CR LF, "b".
        for (Integer I = 0; I < Memo->GetCount(); ++I)
            Text += (I ? "\r\n" : "") + Memo->Get(I);
        return Variant(Text);
    }
    if (N == "MEMO.COUNT") return Variant(int(Memo->GetCount()));
    if (N == "GAPX") return Variant(int(GapX));
    if (N == "GAPY") return Variant(int(GapY));
    if (N == "STRETCHED") return Variant((Flags & flStretched) != 0);
    if (N == "BANDALIGN") return Variant(int(BandAlign));
    if (N == "DATAFIELD") return Variant(Memo->GetCount() ? Memo->Get(0) : AnsiString());
    if (N == "TAG") return Variant(Tag);
    return Result;
}

Variant TfrView::DoMethod(const AnsiString& MethodName, const Variant& Par1, const Variant& Par2,
                          const Variant& Par3) {
    Variant Result = inherited::DoMethod(MethodName, Par1, Par2, Par3);
    if (!IsEmptyResult(Result)) return Result;
    if (MethodName == "HIDE")
        SetPropValue("Visible", Variant(false));
    else if (MethodName == "SHOW")
        SetPropValue("Visible", Variant(true));
    else
        return DoStringListMethod(Memo, MethodName, "MEMO", Par1, Par2, Par3);
    // Still empty after HIDE or SHOW, so a derived class goes on to test its own names; those must
    // not repeat these two.
    return Result;
}

void TfrView::DefineProperties() {
    // Clearing first lets this run again without doubling the records.
    ClearProperties();
    AddProperty("Name", frdtString | frdtOneObject);
    for (const char* P : {"Left", "Top", "Width", "Height"})
        AddProperty(P, frdtSize);
    AddProperty("Flags", 0);
    // Bands use FrameTyp for their band type, as PlaceByBandAlign shows, so the frame properties
    // are left out for them.
    if (!IsBandOrSubReport()) {
        AddProperty("FrameTyp", frdtInteger);
        AddProperty("FrameWidth", frdtFloat | frdtSize);
        AddProperty("FrameColor", frdtColor);
        AddEnumProperty("FrameStyle", "psSolid;psDash;psDot;psDashDot;psDashDotDot;psDouble",
                        {0, 1, 2, 3, 4, 5});
        AddProperty("FillColor", frdtColor);
        AddProperty("Tag", frdtString | frdtHasEditor, frHookedEditor(&TfrEditorHooks::Tag));
        AddEnumProperty("BandAlign", "baNone;baLeft;baRight;baCenter;baWidth;baBottom;baTop;baRest",
                        {0, 1, 2, 3, 4, 5, 6, 7});
    }
    AddProperty("Visible", frdtBoolean);
    AddProperty("Memo", frdtString | frdtHasEditor, frHookedEditor(&TfrEditorHooks::Memo));
    // Having "Memo" as a property lets ResolveObjectPath accept "Memo.Count" on the current object
    // and pass the whole path on to GetPropValue.
    AddProperty("Memo.Count", 0);
    AddProperty("Restrictions", frdtHasEditor, frHookedEditor(&TfrEditorHooks::Restrictions));
}

void TfrView::GetBlob(TObject*) {}
void TfrView::OnHook(TfrView*) {}
void TfrView::AfterLoad() {}
void TfrView::Resized() {}
void TfrView::ShowEditor() {}
// CalcGaps has to come before any painting, as it sets the device coordinates and PaintRect, and
// RestoreCoord has to end the call. The frame follows the background so that the fill cannot cover
// it. Alignment done in BeginDraw happens before the bounds are saved, so it lasts beyond the
// drawing.
void TfrView::Draw(TCanvas* ACanvas) {
    BeginDraw(ACanvas);
    CalcGaps();
    ShowBackground();
    ShowFrame();
    RestoreCoord();
}

// Turns the bounds, gaps and frame width into device units in the object's own fields and works
// out PaintRect, the area inside the frame. With scale 1, offset 0, Left 20, Width 50 and a frame
// of width 3 on both sides, Fx1 is 1 and Fx2 is 2: L becomes 21, R becomes 70 - 2 = 68, and
// PaintRect runs from 21 to 69.
void TfrView::CalcGaps() {
    SavedBounds = {Left, Top, Width, Height, GapX, GapY, FrameWidth};
    if (DocMode == 0) {
        // In DocMode 0 the object is drawn at its own size, whatever scale was set before.
        ScaleX = ScaleY = 1.0;
        OffsetX = OffsetY = 0;
    }
    // Records read without the file's bounds (a copy, a damaged paste) may
    // carry any width or gap: sums saturate instead of wrapping round.
    Left = Clamped(Int64(RoundInt(Left * ScaleX)) + OffsetX);
    Top = Clamped(Int64(RoundInt(Top * ScaleY)) + OffsetY);
    Width = RoundInt(Width * ScaleX);
    Height = RoundInt(Height * ScaleY);
    const Double W = SavedBounds.FrameWidth;
    Integer Fx1 = RoundInt((W * ScaleX - 1) / 2), Fx2 = RoundInt(W * ScaleX / 2);
    Integer Fy1 = RoundInt((W * ScaleY - 1) / 2), Fy2 = RoundInt(W * ScaleY / 2);
    FrameWidth = Single(W * ScaleX);
    // Text keeps clear of the frame: at scale 1 a frame of width 3 adds 2 to GapX and, halved once
    // more, 1 to GapY.
    GapX = Clamped(Int64(RoundInt(GapX * ScaleX)) + Fx2);
    GapY = Clamped(Int64(RoundInt(GapY * ScaleY)) + Fy2 / 2);
    // The edge is scaled as one sum, so that neighbours meet. At scale 1.4, Left 1 and Width 1
    // round to 1 each and would end at 2, while 2 * 1.4 rounds to 3, just where an object with
    // Left 2 begins.
    Int64 R = RoundInt(Double(SavedBounds.Left + Int64(SavedBounds.Width)) * ScaleX + OffsetX);
    Int64 B = RoundInt(Double(SavedBounds.Top + Int64(SavedBounds.Height)) * ScaleY + OffsetY);
    Int64 L = Left, T = Top;
    if (FrameTyp & frftRight) R -= Fx2;
    if (FrameTyp & frftBottom) B -= Fy2;
    if (FrameTyp & frftLeft) L += Fx1;
    if (FrameTyp & frftTop) T += Fy1;
    // The right and bottom sides of a TRect are exclusive, hence the + 1.
    PaintRect = TRect{Clamped(L), Clamped(T), Clamped(R + 1), Clamped(B + 1)};
}

// Undoes CalcGaps and must follow it, or the object would keep device units as its position.
// PaintRect, scale and offset are left as they are.
void TfrView::RestoreCoord() {
    Left = SavedBounds.Left;
    Top = SavedBounds.Top;
    Width = SavedBounds.Width;
    Height = SavedBounds.Height;
    GapX = SavedBounds.GapX;
    GapY = SavedBounds.GapY;
    FrameWidth = SavedBounds.FrameWidth;
}

void TfrView::ShowBackground() {
    if (DisableDrawing || !Canvas) return;
    TBrush* Brush = Canvas->GetBrush();
    // Set even when nothing is filled, so what is painted afterwards finds a solid brush and an
    // opaque background. White stands in for clNoColor.
    Brush->SetStyle(bsSolid);
    Brush->SetColor(TColor(FillColor == clNoColor ? 0xFFFFFF : FillColor));
    SetBkMode(Canvas->GetHandle(), OPAQUE);
    // Without a fill the object shows what lies beneath it, on the designer's
    // page as on paper: a white text on a dark box stays readable.
    if (FillColor == clNoColor) return;
    // In a build the fill reaches the same edges as the frame lines of ShowFrame; otherwise it
    // stays inside the frame.
    if (DocMode == 1) {
        Integer R = RoundInt((Double(SavedBounds.Left) + SavedBounds.Width) * ScaleX + OffsetX);
        Integer B = RoundInt((Double(SavedBounds.Top) + SavedBounds.Height) * ScaleY + OffsetY);
        Canvas->FillRect(TRect{Left, Top, R, B});
    } else {
        Canvas->FillRect(PaintRect);
    }
}

// Draws one side of the frame with the pen that ShowFrame has set up, and expects FrameWidth to be
// scaled already. A double frame, a dashed one and a solid one each take their own path.
void TfrView::DrawFrameLine(Integer X1, Integer Y1, Integer X2, Integer Y2, bool Vertical) {
    TPen* Pen = Canvas->GetPen();
    if (FrameStyle == FrameStyleDouble) {
        Integer D = RoundInt(FrameWidth);
        Integer W = Pen->GetWidth();
        Pen->SetWidth(1);
        Pen->SetColor(TColor(FrameColor));
        // The two lines lie D to either side of the given one: for a vertical line at x = 100 and
        // D = 2, at 98 and 102. The line at 100 is then drawn in the fill colour.
        Integer Dx = Vertical ? D : 0, Dy = Vertical ? 0 : D;
        Canvas->MoveTo(X1 - Dx, Y1 - Dy);
        Canvas->LineTo(X2 - Dx, Y2 - Dy);
        Canvas->MoveTo(X1 + Dx, Y1 + Dy);
        Canvas->LineTo(X2 + Dx, Y2 + Dy);
        Pen->SetColor(TColor(FillColor == clNoColor ? 0xFFFFFF : FillColor));
        Canvas->MoveTo(X1, Y1);
        Canvas->LineTo(X2, Y2);
        Pen->SetColor(TColor(FrameColor));
        Pen->SetWidth(W);
        return;
    }
    // Windows draws dashed pens as solid when they are wider than one pixel, so a thick dashed
    // line is built from W strokes of width 1 lying side by side.
    if (Pen->GetStyle() != psSolid) {
        Canvas->GetBrush()->SetColor(TColor(FillColor == clNoColor ? 0xFFFFFF : FillColor));
        const Integer W = Pen->GetWidth();
        Pen->SetWidth(1);
        // Of the W strokes only those the canvas can show are drawn: the ones
        // inside its clip or, on a recording canvas (whose clip says nothing
        // of where it is played), within a page's reach of the line. A
        // damaged record's width is millions.
        const Int64 At = Vertical ? X1 : Y1;
        Int64 Lo = 0, Hi = -1; // positions across the line, inclusive
        TRect Box{};
        const bool Records = dynamic_cast<TMetafileCanvas*>(Canvas) != nullptr;
        const int Kind = Records ? NULLREGION : GetClipBox(Canvas->GetHandle(), &Box);
        if (Kind == SIMPLEREGION || Kind == COMPLEXREGION) {
            // The clip box excludes its right and bottom sides, while Lo and Hi are both
            // inclusive.
            Lo = Vertical ? Box.Left : Box.Top;
            Hi = Int64(Vertical ? Box.Right : Box.Bottom) - 1;
        } else {
            const Double Scale = std::max({1.0, ScaleX, ScaleY});
            // The cap of 1e9 keeps the conversion to Int64 in range for very large scales.
            const Int64 Reach = std::isfinite(Scale) ? Int64(std::min(frGeometryLimit * Scale, 1e9)) : 0;
            Lo = std::max<Int64>(At - Reach, std::numeric_limits<Integer>::min());
            Hi = std::min<Int64>(At + Reach, std::numeric_limits<Integer>::max());
        }
        const Int64 First = std::max<Int64>(0, Lo - At + W / 2),
                    Last = std::min<Int64>(W - 1, Hi - At + W / 2);
        for (Int64 I = First; I <= Last; ++I) {
            const Int64 Off = I - W / 2;
            // The strokes stay between Lo and Hi, which both fit an Integer, so the sums below
            // cannot overflow.
            const Integer Dx = Integer(Vertical ? Off : 0), Dy = Integer(Vertical ? 0 : Off);
            Canvas->MoveTo(X1 + Dx, Y1 + Dy);
            Canvas->LineTo(X2 + Dx, Y2 + Dy);
        }
        Pen->SetWidth(W);
        return;
    }
    Canvas->MoveTo(X1, Y1);
    Canvas->LineTo(X2, Y2);
}

void TfrView::ShowFrame() {
    if (DisableDrawing || !Canvas) return;
    // Only a build may leave here: in DocMode 0 the corner marks are drawn even for an object
    // without a frame.
    if (DocMode == 1 && (FrameTyp & 0xF) == 0) return;
    Canvas->GetBrush()->SetStyle(bsSolid);
    TPen* Pen = Canvas->GetPen();
    Pen->SetStyle(psSolid);
    if (DocMode == 0 && Width > 0 && Height > 0) {
        Pen->SetColor(TColor(0));
        Pen->SetWidth(1);
        const Integer X = Left, Y = Top, Dx = Width, Dy = Height;
        // Two short strokes for each corner, so that an object without frame or fill can still be
        // seen.
        const Integer Marks[8][4] = {{X, Y + 3, X, Y},
                                     {X, Y, X + 4, Y},
                                     {X, Y + Dy - 3, X, Y + Dy},
                                     {X, Y + Dy, X + 4, Y + Dy},
                                     {X + Dx - 3, Y, X + Dx, Y},
                                     {X + Dx, Y, X + Dx, Y + 4},
                                     {X + Dx - 3, Y + Dy, X + Dx, Y + Dy},
                                     {X + Dx, Y + Dy, X + Dx, Y + Dy - 4}};
        for (const auto& M : Marks) {
            Canvas->MoveTo(M[0], M[1]);
            Canvas->LineTo(M[2], M[3]);
        }
    }
    Pen->SetColor(TColor(FrameColor));
    Pen->SetWidth(RoundInt(FrameWidth));
    // A style outside the known ones (from a damaged file) draws solid.
    if (FrameStyle <= 4) Pen->SetStyle(TPenStyle(FrameStyle));
    // Worked out from the saved bounds in the way CalcGaps does it; Left + Width in device units
    // could be a pixel off.
    const Integer R = RoundInt((Double(SavedBounds.Left) + SavedBounds.Width) * ScaleX + OffsetX);
    const Integer B = RoundInt((Double(SavedBounds.Top) + SavedBounds.Height) * ScaleY + OffsetY);
    if (FrameTyp & frftRight) DrawFrameLine(R, Top, R, B, true);
    if (FrameTyp & frftLeft) DrawFrameLine(Left, Top, Left, B, true);
    if (FrameTyp & frftBottom) DrawFrameLine(Left, B, R, B, false);
    if (FrameTyp & frftTop) DrawFrameLine(Left, Top, R, Top, false);
}

// Gives the rectangle that the object covers together with its frame, taken from the current
// fields, so outside Draw it is unscaled. With Left 10, Width 20 and a single frame of width 3 on
// both sides, Outer is 2 and Inner is 1, and the rectangle runs from 8 to 32.
TRect TfrView::GetClipRect(bool Enlarged) const {
    const Double W = FrameWidth;
    Integer Outer, Inner;
    if (FrameStyle == FrameStyleDouble) {
        Outer = RoundInt(1.5 * W);
        Inner = RoundInt(W + (W - 1) / 2);
    } else {
        Outer = RoundInt(W / 2);
        Inner = RoundInt((W - 1) / 2);
    }
    TRect R{Left, Top, Left + Width + 1, Top + Height + 1};
    if (FrameTyp & frftLeft) R.Left -= Outer;
    if (FrameTyp & frftTop) R.Top -= Outer;
    if (FrameTyp & frftRight) R.Right += Inner;
    if (FrameTyp & frftBottom) R.Bottom += Inner;
    if (Enlarged) R = TRect{R.Left - 10, R.Top - 10, R.Right + 10, R.Bottom + 10};
    return R;
}

// The caller owns the region and has to release it with DeleteObject.
HRGN TfrView::GetClipRgn(bool Enlarged) {
    TRect R = GetClipRect(Enlarged);
    return CreateRectRgn(R.Left, R.Top, R.Right, R.Bottom);
}

// Copies by writing Source to a memory stream and reading it back, so whatever the record holds is
// copied. Kind and Selected are not part of the record and are assigned directly. The frame width
// passes through its stored code and keeps three decimals.
void TfrView::Assign(TfrView* Source) {
    Name = Source->Name;
    Kind = Source->Kind;
    Selected = Source->Selected;
    TMemoryStream Stream;
    Byte SourceMode = Source->StreamMode, OwnMode = StreamMode;
    // StreamMode 0 is the full form of the record, with memo, script, display format and
    // visibility. Both objects must use it, as writer and reader have to agree on the fields.
    Source->StreamMode = 0;
    StreamMode = 0;
    // LoadFromStream chooses its fields by frVersion; 25 lies above all its thresholds, so every
    // field just written is read back.
    frVersion = 25;
    Source->SaveToStream(&Stream);
    Stream.SetPosition(0);
    LoadFromStream(&Stream);
    Source->StreamMode = SourceMode;
    StreamMode = OwnMode;
}

void TfrView::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
    Left = ALeft;
    Top = ATop;
    Width = AWidth;
    Height = AHeight;
}

void TfrView::CreateUniqueName() {
    // An object that the lookup can already find must not meet itself under its old name. If all
    // the candidates are taken, the name stays empty.
    Name.clear();
    for (Integer N = 1; N <= MaxUniqueNames; ++N) {
        AnsiString Candidate = BaseName + IntToStr(N);
        // With "Box" as BaseName, and Box1 and Box2 in use, the third pass takes "Box3".
        if (!frFindReportObject || !frFindReportObject(Candidate)) {
            SetPropValue("Name", Variant(Candidate));
            return;
        }
    }
}

void TfrView::BeginDraw(TCanvas* ACanvas) {
    Canvas = ACanvas;
    // From here on, script names without an object part refer to this view.
    CurView = this;
    if (BandAlign != baNone) PlaceByBandAlign();
}

TfrView* TfrView::FindBandUnder() const {
    TfrPlacement Page;
    if (!frPlacementOf || !frPlacementOf(const_cast<TfrView*>(this), Page)) return nullptr;
    TfrView* Found = nullptr;
    // The edges are inclusive, so an object at Top 50 matches both a band that ends at 50 and one
    // that starts there. The later one in the list wins.
    for (TfrView* V : Page.Objects)
        if (V->Kind == gtBand && Left >= V->Left && Left <= V->Left + V->Width && Top >= V->Top &&
            Top <= V->Top + V->Height)
            Found = V;
    return Found;
}

namespace {
bool IsCrossBandType(Integer Type) {
    return Type >= 18 && Type <= 20;
}
} // namespace

// Moves or resizes the object by its BandAlign, within the page limits or up to its aligned
// neighbours. It changes the stored bounds, and BeginDraw calls it each time, so a repeated call
// has to arrive at the same place.
void TfrView::PlaceByBandAlign() {
    TfrPlacement Page;
    if (!frPlacementOf || !frPlacementOf(this, Page)) return;
    const bool OnPrintedBand = DocMode == 1 && Page.Band.Present;
    // While a band is printed this object stands at its page position, the
    // band's other objects still relative to the band.
    auto SameRow = [&](const TfrView* V) {
        if (!OnPrintedBand || V->ParentBand == Page.Band.View) return V->Top == Top;
        // With the band at 300 and this object at 320, an object at 20 stands in the same row; on
        // a stretched band one at 320 does too.
        return V->Top == Top - Page.Band.Top || (Page.Band.Stretched && V->Top == Top);
    };
    // Finds the nearest object in the row that is aligned to the same side: the largest Left among
    // baLeft objects to the left, or the smallest among baRight objects to the right. On equal
    // keys the left search keeps the first and the right search takes the last.
    auto Neighbour = [&](bool LeftSide) -> TfrView* {
        TfrView* Found = nullptr;
        AnsiString FoundKey;
        for (TfrView* V : Page.Objects) {
            if (V == this || V->Kind == gtBand || !SameRow(V)) continue;
            if (LeftSide ? !(V->Left < Left && V->BandAlign == baLeft)
                         : !(V->Left > Left && V->BandAlign == baRight))
                continue;
            AnsiString Key = LeftKey(V->Left);
            if (!Found || (LeftSide ? Key > FoundKey : Key <= FoundKey)) {
                Found = V;
                FoundKey = Key;
            }
        }
        return Found;
    };
    // Looked up in DocMode 0 alone. In a build Under stays null, and PlaceOnPrintedBand does the
    // top and bottom alignment instead.
    TfrView* Under = DocMode == 0 && (BandAlign == baWidth || BandAlign == baBottom || BandAlign == baTop)
                         ? FindBandUnder()
                         : nullptr;
    switch (BandAlign) {
    case baLeft: {
        TfrView* N = Neighbour(true);
        // A neighbour at 0 with Width 100 puts this object at 100.
        Left = N ? N->Left + N->Width : Page.LeftLimit;
        break;
    }
    case baRight: {
        TfrView* N = Neighbour(false);
        // One pixel is left free before a neighbour: with N at 400 and Width 80 the object starts
        // at 319 and ends before 399.
        Left = N ? N->Left - Width - 1 : Page.RightLimit - Width;
        break;
    }
    case baCenter:
        Left = Page.LeftLimit + (Page.RightLimit - Page.LeftLimit - Width) / 2;
        break;
    case baWidth:
        // While printing a band, the band itself sets the width.
        if (DocMode == 1 && (CurBand || Page.Band.Present)) break;
        // A band keeps its type in the low byte of FrameTyp. On the types tested here the object
        // takes the band's own width, not the page's.
        if (Under && IsCrossBandType(Byte(Under->FrameTyp))) {
            Left = Under->Left;
            Width = Under->Width;
            break;
        }
        Left = Page.LeftLimit;
        Width = Page.RightLimit - Page.LeftLimit - (DocMode == 1 ? 1 : 0);
        break;
    case baBottom:
        if (Under) Top = Under->Top + Under->Height - Height;
        break;
    case baTop:
        if (Under) Top = Under->Top;
        break;
    case baRest: {
        // Both searches must finish before Left is changed, because Neighbour compares with it.
        TfrView* L = Neighbour(true);
        TfrView* R = Neighbour(false);
        Left = L ? L->Left + L->Width : Page.LeftLimit;
        // Uses the new Left: between a left neighbour that ends at 100 and a right one that starts
        // at 400, Width becomes 300.
        Width = (R ? R->Left : Page.RightLimit) - Left;
        break;
    }
    default:
        break;
    }
}

// Places the object on the band being printed. With ClearAlign set, an alignment that has been
// dealt with is also switched off, so that it is not applied again later; Print passes false to
// keep it for the next record.
void TfrView::PlaceOnPrintedBand(bool ClearAlign) {
    // A stretching band places bottom-aligned objects itself.
    if (ClearAlign && BandAlign == baBottom) {
        BandAlign = baNone;
        return;
    }
    TfrPlacement Page;
    if (!frPlacementOf || !frPlacementOf(this, Page) || !Page.Band.Present) return;
    switch (BandAlign) {
    case baBottom:
        // For a band at 300 with Height 60, an object of Height 20 goes to 340.
        Top = Page.Band.Top + Page.Band.Height - Height;
        break;
    case baTop:
        Top = Page.Band.Top;
        break;
    case baWidth:
        if (IsCrossBandType(Page.Band.Type)) {
            Width = Page.Band.Width;
            if (ClearAlign) BandAlign = baNone;
        }
        break;
    default:
        break;
    }
}

// A Line of 0 means that the text is not a memo line, and the message then leaves the line out.
void frRaiseTextTooLong(size_t Limit, Integer Line) {
    throw EParserError("Text too long: an expanded text may hold at most " + IntToStr(Int64(Limit)) +
                       " characters" + (Line > 0 ? " (memo line " + IntToStr(Line) + ")" : AnsiString()));
}

// Replaces every bracketed reference in Text by its value, in place. I, Start and End count from
// 1. For "a[X]b" with the value "12", Start is 2, End is 4 and Cut is 3; the text becomes "a12b"
// and the scan goes on at position 4, the "b". Before is the length already used up elsewhere,
// which counts towards Limit.
void TfrView::ExpandExpressions(AnsiString& Text, size_t Limit, size_t Before, Integer Line) {
    size_t I = 1;
    for (;;) {
        // Read anew on each pass, since every replacement changes the length.
        const size_t Length = Text.size();
        while (I < Length && Text[I - 1] != '[')
            ++I;
        if (I > Length || Text[I - 1] != '[') return;
        // Positions of the bracket scanner are Integer: a text it cannot
        // address is not expanded further (no value makes one that long).
        if (Length > size_t(std::numeric_limits<Integer>::max())) return;
        Integer Start = Integer(I), End = 0;
        AnsiString Reference = ExtractBracketedExpression(Text, Start, End);
        if (End > Integer(Length)) return; // no closing bracket
        AnsiString Value;
        // Without the hook, Value stays empty and the reference simply disappears from the text.
        if (frFormatReference) frFormatReference(Reference, Value);
        const size_t Cut = size_t(End - Start + 1);
        // Refused before the text grows: one long value named many times
        // would otherwise take the memory of all its copies.
        if (Before + Length - Cut + Value.size() > Limit) frRaiseTextTooLong(Limit, Line);
        Text.replace(size_t(Start - 1), Cut, Value);
        // The inserted text is not scanned again.
        I = size_t(Start) + Value.size();
        PollStop(Value.size() >= TfrInterpretator::PollValueSize);
    }
}

// Writes the object to Stream as it stands on the prepared page. The Canvas passed to BeginDraw is
// the one it already had: the call is needed for CurView and the alignment, and nothing is painted
// here.
void TfrView::Print(TStream* Stream) {
    BeginDraw(Canvas);
    ExpandedMemo->Assign(Memo);
    if (frBeforePrint) frBeforePrint(this);
    // The hook and the script run before the test of Visible, so either can show or hide the
    // object for this record.
    if (Script->GetCount() && frInterpreter()) frInterpreter()->DoScript(Script);
    if (!Visible) return;
    // Saved after the script: a tag the script sets remains, and only its expansion is undone.
    AnsiString SavedTag = Tag;
    if (Tag.find('[') != AnsiString::npos) ExpandExpressions(Tag);
    // Placement on the band is for the page being prepared only.
    const Integer SavedTop = Top, SavedWidth = Width;
    // The guard also runs when writing the record raises. Top and Width are all that
    // PlaceOnPrintedBand can change when it is called with false.
    ScopeGuard Restore([&] {
        Top = SavedTop;
        Width = SavedWidth;
        Tag = SavedTag;
    });
    PlaceOnPrintedBand(false);
    WritePreparedRecord(Stream);
}

void TfrView::WritePreparedRecord(TStream* Stream) {
    // A script may set a position up to the bounds, and the band adds its
    // own place to it: the sum is what the page holds.
    const std::pair<const char*, Integer> Placed[] = {{"Left", Left},     {"Top", Top},   {"Width", Width},
                                                      {"Height", Height}, {"GapX", GapX}, {"GapY", GapY}};
    for (const auto& [What, Value] : Placed)
        if (Value <= -frGeometryLimit || Value >= frGeometryLimit)
            RaiseOutOfRange(AnsiString(What) + " " + IntToStr(Value) + " (as placed on the page)");
    // The loop has already tested the other bounds, so a failure here comes from the frame width
    // or from SaneExtent. All the tests stand before the first write, and a refused object leaves
    // nothing in the stream.
    if (!frSaneBounds(this)) RaiseOutOfRange("The frame width or spacing of " + Name);
    // SaveToStream does not write the kind, so a reader has to take this byte, and for gtAddIn the
    // class name, before it can create the object and call LoadFromStream.
    WriteStreamByte(Stream, Kind);
    if (Kind == gtAddIn) WriteStreamString(Stream, ClassName());
    SaveToStream(Stream);
}

void TfrView::ExportData() {
    if (frExportView) frExportView(this);
}

// Packs a width into one integer: codes up to 10 are whole pixels, larger ones thousandths. So 2
// gives 2, 1.5 gives 1500 and 12 gives 12000.
Integer TfrView::FrameWidthCode(Single Width) {
    const Double W = Width;
    if (!std::isfinite(W)) return 0;
    if (W == std::trunc(W) && W <= 10) return RoundInt(W);
    // Whole widths above 10 would read back as thousandths, and tiny
    // fractions as whole pixels: both keep their value through the code.
    if (W != std::trunc(W) && W < 0.011) return 11;
    return RoundInt(W * 1000);
}

// The inverse of FrameWidthCode: 2 is raised to 2000 and gives 2, while 1500 gives 1.5.
Single TfrView::FrameWidthFromCode(Integer Code) {
    Double C = Code;
    if (Code <= 10) C *= 1000;
    return Single(C / 1000);
}

// Writes the fields in the exact order in which LoadFromStream reads them; a change to one needs
// the same change in the other. A StreamMode other than 0 leaves out display format, script and
// visibility.
void TfrView::SaveToStream(TStream* Stream) {
    WriteStreamString(Stream, Name);
    // Always the current version: the alignment byte below is always written.
    WriteStreamByte(Stream, CurrentRecordVersion);
    WriteStreamByte(Stream, RecordRevision);
    for (Integer V : {Left, Top, Width, Height})
        WriteStreamInteger(Stream, V);
    WriteStreamWord(Stream, Flags);
    WriteStreamWord(Stream, FrameTyp);
    WriteStreamInteger(Stream, FrameWidthCode(FrameWidth));
    WriteStreamInteger(Stream, Integer(FrameColor));
    WriteStreamWord(Stream, FrameStyle);
    WriteStreamInteger(Stream, Integer(FillColor));
    if (StreamMode == 0) {
        WriteStreamInteger(Stream, DisplayFormat);
        WriteStreamString(Stream, DisplayFormatText);
    }
    // A prepared record carries the expanded text, which LoadFromStream puts into Memo.
    WriteStreamStrings(Stream, StreamMode == 0 ? Memo : ExpandedMemo);
    if (StreamMode == 0) {
        WriteStreamStrings(Stream, Script);
        WriteStreamWord(Stream, Visible);
    }
    WriteStreamWord(Stream, Restrictions);
    WriteStreamString(Stream, Tag);
    WriteStreamInteger(Stream, GapX);
    WriteStreamInteger(Stream, GapY);
    WriteStreamByte(Stream, BandAlign);
}

// Reads a record by the file version in frVersion and by StreamMode, which must be the one it was
// written with. Fields that an older version lacks keep the values the object already has.
void TfrView::LoadFromStream(TStream* Stream) {
    const Integer V = frVersion;
    // Version 23 stored the name in full records only. Where there is none, the object gets a
    // fresh one.
    if (V > 23 || (V == 23 && StreamMode == 0))
        Name = ReadVersionedString(Stream);
    else
        CreateUniqueName();
    if (V > 23) {
        RecordVersion = ReadStreamByte(Stream);
        RecordRevision = ReadStreamByte(Stream);
    } else {
        // Older records carry neither versions nor the alignment byte.
        RecordVersion = 0;
        RecordRevision = 0;
    }
    Left = ReadStreamInteger(Stream);
    Top = ReadStreamInteger(Stream);
    Width = ReadStreamInteger(Stream);
    Height = ReadStreamInteger(Stream);
    Flags = Word(ReadStreamWord(Stream));
    FrameTyp = Word(ReadStreamWord(Stream));
    FrameWidth = FrameWidthFromCode(ReadStreamInteger(Stream));
    FrameColor = std::uint32_t(ReadStreamInteger(Stream));
    FrameStyle = Word(ReadStreamWord(Stream));
    FillColor = std::uint32_t(ReadStreamInteger(Stream));
    if (StreamMode == 0) {
        DisplayFormat = ReadStreamInteger(Stream);
        DisplayFormatText = ReadVersionedString(Stream);
    }
    ReadVersionedStrings(Stream, Memo);
    if (V >= 23 && StreamMode == 0) {
        ReadVersionedStrings(Stream, Script);
        Visible = Word(ReadStreamWord(Stream));
    }
    if (V >= 24) {
        Restrictions = Word(ReadStreamWord(Stream));
        Tag = ReadVersionedString(Stream);
        GapX = ReadStreamInteger(Stream);
        GapY = ReadStreamInteger(Stream);
    }
    // Must be the last field read, and depends on the RecordVersion set above: 0 for older files,
    // so no byte is taken that belongs to the next record.
    if (RecordVersion > 1) BandAlign = ReadStreamByte(Stream);
}

// --- TfrStretcheable -----------------------------------------------------------

Variant TfrStretcheable::DoMethod(const AnsiString& MethodName, const Variant& Par1, const Variant& Par2,
                                  const Variant& Par3) {
    Variant Result = inherited::DoMethod(MethodName, Par1, Par2, Par3);
    // CalcHeight runs only when the classes below have left the name unanswered.
    if (IsEmptyResult(Result) && MethodName == "CALCHEIGHT") Result = Variant(int(CalcHeight()));
    return Result;
}

// Splits a script path into an object and a property at the first dot. "Left" means the current
// view, "Page2.Width" page 2, and "Box1.Left" the object Box1. Object comes back null when nothing
// matches, and callers have to test for that.
void ResolveObjectPath(const AnsiString& Path, TfrObject*& Object, AnsiString& PropName) {
    Object = CurView;
    PropName = Path;
    size_t Dot = Path.find('.');
    if (Dot != AnsiString::npos) {
        AnsiString ObjPart = Path.substr(0, Dot);
        AnsiString Upper = UpperCase(ObjPart);
        // The digit test keeps names such as "PageHeader" out of the page branch, so they are
        // looked up as objects.
        if (Upper.size() > 4 && Upper.compare(0, 4, "PAGE") == 0 && Upper[4] >= '0' && Upper[4] <= '9') {
            Integer No = 0;
            TfrObject* Page =
                TryStrToInt(Upper.substr(4), No) && frFindReportPage ? frFindReportPage(No) : nullptr;
            // A failed page lookup ends in null; an object of the same name is not tried.
            Object = Page;
            PropName = Path.substr(Dot + 1);
        } else if (TfrView* V = frFindReportObject ? frFindReportObject(ObjPart) : nullptr) {
            Object = V;
            PropName = Path.substr(Dot + 1);
        } else {
            TfrObject* Active = CurView;
            Object = nullptr;
            if (Active) {
                EnsurePropertiesDefined(Active);
                // The part before the dot may be a property of the current view, as in
                // "Memo.Count". PropName then stays the whole path, which is the form GetPropValue
                // compares with.
                if (Active->FindPropRec(ObjPart)) {
                    Object = Active;
                    PropName = Path;
                }
            }
        }
    }
    // Callers can search the property records at once; a null Object passes through unchanged.
    EnsurePropertiesDefined(Object);
}
