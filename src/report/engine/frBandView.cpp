// Band objects (see frBandView.h).
#include "report/engine/frBandView.h"

#include "report/engine/ReportStream.h"
#include "report/engine/frBandEngine.h"
#include "report/engine/frDataset.h"
#include "report/engine/frDesigner.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frLocale.h"
#include "report/engine/frObjectRegistry.h"
#include "report/engine/frPage.h"
#include "report/engine/frParser.h"

#include "platform/rtl/Conversions.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Menus.h"
#include "platform/win/Gdi.h"

#include <algorithm>
#include <initializer_list>

// Implements a report page's band object: the properties it offers, how scripts read and write
// them, how the designer paints and clips it, its popup menu and its stream record. The band type
// decides nearly everything, and one set of type tests feeds both the property list and the menu.
// Property access has two targets: while a page is being built (DocMode 1) the matching TfrBand is
// tried first, otherwise the object's own fields are used. Drawing and clipping share TitleWidth
// and the same tab position, so a change to one must be made in the other. Loading reads fields in
// exactly the order saving writes them.
bool frShowBandTitles = true;

namespace {
constexpr Integer TabSize = 18;

bool OneOf(Byte T, std::initializer_list<Byte> Types) {
    return std::find(Types.begin(), Types.end(), T) != Types.end();
}
bool InRange(Byte T, Byte From, Byte To) {
    return T >= From && T <= To;
}

// A type beyond the name table gives an empty title instead of an out-of-range read.
AnsiString BandName(Byte Type) {
    return Type < frBandNames.size() ? frBandNames[Type] : AnsiString();
}

// The names of the page's band objects of the given types other than Self.
AnsiString BandNames(const TfrBandView* Self, std::initializer_list<Byte> Types,
                     std::vector<Variant>& Values) {
    // Names and Values grow in step, so entry n of the list matches value n: two child bands A and
    // B give "A;B" and two values. Values is appended to, not cleared, so callers pass a fresh
    // vector. Without a current page, or while a page is being built, both stay as they were
    // passed or empty.
    AnsiString Names;
    auto* Page = CurPage;
    if (!Page || DocMode == 1) return Names;
    for (TfrView* V : Page->Objects) {
        auto* B = dynamic_cast<TfrBandView*>(V);
        if (!B || B == Self || !OneOf(B->GetBandType(), Types)) continue;
        Names += (Names.empty() ? "" : ";") + B->Name;
        Values.emplace_back(B->Name);
    }
    return Names;
}
} // namespace

// Both page flags start set, so a new band has Flags 16 + 32 = 48.
TfrBandView::TfrBandView() {
    Kind = gtBand;
    DisplayFormat = 0;
    BaseName = "Band";
    Flags = flBandOnFirstPage | flBandOnLastPage;
}

// Relies on the three cross types being adjacent in TfrBandType (18 to 20). These bands span the
// page's height and carry their title tab on the left instead of on top.
bool TfrBandView::IsCross() const {
    return InRange(GetBandType(), btCrossHeader, btCrossFooter);
}

namespace {
// Which band types carry which switch: the inspector's rows and the
// designer's menu items follow the same sets.
bool HasStretched(Byte T) { return InRange(T, 0, 2) || InRange(T, 4, 12) || InRange(T, 16, 18) || T == btChild; }
// The bare numbers in these tests are TfrBandType positions, for example 5, 8 and 11 for the
// master, detail and subdetail data bands. Inserting or reordering enum values silently shifts
// every set.
bool HasFormNewPage(Byte T) { return OneOf(T, {0, 1, 5, 6, 8, 9, 11, 12, 16}); }
bool HasPrintIfSubsetEmpty(Byte T) { return OneOf(T, {5, 8}); }
bool HasBreaked(Byte T) { return OneOf(T, {0, 1, 16, 17, 21}) || InRange(T, 4, 12); }
bool HasOnFirstPage(Byte T) { return OneOf(T, {2, 3}); }
bool HasRepeatHeader(Byte T) { return OneOf(T, {4, 7, 10, 16, 18}); }
} // namespace

void TfrBandView::DefineProperties() {
    inherited::DefineProperties();
    const Byte T = GetBandType();
    // Has to follow the inherited call, which is what can add the row being renamed. Only the
    // displayed name changes here.
    if (TfrPropRec* Memo = FindPropRec("Memo")) Memo->PropName = "OnBeforePrint";
    if (T != btPageFooter) {
        std::vector<Variant> Values;
        AnsiString Names = BandNames(this, {btChild}, Values);
        AddEnumProperty("ChildBand", Names, Values);
        AddProperty("PrintChildIfInvisible", frdtBoolean);
    }
    if (HasStretched(T)) AddProperty("Stretched", frdtBoolean);
    if (HasFormNewPage(T)) AddProperty("FormNewPage", frdtBoolean);
    if (HasPrintIfSubsetEmpty(T)) AddProperty("PrintIfSubsetEmpty", frdtBoolean);
    if (HasBreaked(T)) AddProperty("Breaked", frdtBoolean);
    if (HasOnFirstPage(T)) AddProperty("OnFirstPage", frdtBoolean);
    if (T == btPageFooter) AddProperty("OnLastPage", frdtBoolean);
    if (HasRepeatHeader(T)) AddProperty("RepeatHeader", frdtBoolean);
    if (T == btCrossData) AddProperty("DataSource", frdtHasEditor, frHookedEditor(&TfrEditorHooks::DataSource));
    // Data bands alone get the column layout rows; cross data gets a DataSource row above but no
    // columns.
    if (OneOf(T, {5, 8, 11})) {
        AddProperty("Columns", frdtInteger);
        AddProperty("ColumnWidth", frdtSize);
        AddProperty("ColumnGap", frdtSize);
        AddProperty("DataSource", frdtHasEditor, frHookedEditor(&TfrEditorHooks::DataSource));
    }
    // A group can be tied to any data band on the page, so the choices are gathered from the three
    // data band types.
    if (T == btGroupHeader) {
        AddProperty("Condition", frdtString);
        std::vector<Variant> Values;
        AnsiString Names = BandNames(this, {btMasterData, btDetailData, btSubDetailData}, Values);
        AddEnumProperty("Master", Names, Values);
    }
    AddProperty("EOF", 0);
}

namespace {
struct TFlagName {
    const char* Name;
    Word Bit;
};
// Names are in upper case because both accessors compare them with an upper-cased property name.
// Stretched has no entry, so these loops never touch its bit.
constexpr TFlagName FlagNames[] = {
    {"FORMNEWPAGE", flBandNewPageAfter},
    {"PRINTIFSUBSETEMPTY", flBandPrintIfSubsetEmpty},
    {"BREAKED", flBandBreaked},
    {"ONFIRSTPAGE", flBandOnFirstPage},
    {"ONLASTPAGE", flBandOnLastPage},
    {"REPEATHEADER", flBandRepeatHeader},
    {"PRINTCHILDIFINVISIBLE", flBandPrintChildIfInvisible},
};

// While a page is built, the band made from a band object of the active
// page; scripts then change the band rather than the object.
TfrBand* BuiltBand(const TfrView* View) {
    // Walks each band type's NextBand chain and returns the first band made from this view. Null
    // means that no page is being built or that this object has no band on it, and callers then
    // fall back to the object.
    auto* Page = DocMode == 1 ? CurPage : nullptr;
    if (!Page || !View) return nullptr;
    for (TfrBand* B : Page->BandsByType)
        for (; B; B = B->NextBand)
            if (B->BandView == View) return B;
    return nullptr;
}

// Hands back a pointer into the band so that reading and writing share one name table. Null means
// the name is not a bound.
Integer* BandBound(TfrBand* B, const AnsiString& N) {
    if (N == "LEFT") return &B->Left;
    if (N == "TOP") return &B->Top;
    if (N == "WIDTH") return &B->Width;
    if (N == "HEIGHT") return &B->Height;
    return nullptr;
}

// Returns true when the band has taken the value and the object must stay unchanged, as for HEIGHT
// or VISIBLE. False lets SetPropValue carry on to the object; BREAKED, CHILDBAND and CONDITION do
// this after updating the band, so both end up with the new value.
bool PassToBand(TfrBand* B, const AnsiString& N, const Variant& Value) {
    if (Integer* Bound = BandBound(B, N)) {
        *Bound = frScriptGeometry(N, Value);
    } else if (N == "VISIBLE") {
        B->Visible = Value.AsBoolean();
    } else if (N == "BREAKED") {
        B->Breaked = Value.AsBoolean();
        return false;
    } else if (N == "CHILDBAND") {
        // CurPage is not null here, because B was found through it.
        auto* Page = CurPage;
        auto Named = std::find_if(Page->Objects.begin(), Page->Objects.end(), [&](TfrView* V) {
            return V->Kind == gtBand && SameText(V->Name, VarToStr(Value));
        });
        // An unknown name, or a child object that has no built band, clears the link.
        B->ChildBandRef = Named == Page->Objects.end() ? nullptr : BuiltBand(*Named);
        return false;
    } else if (N == "CONDITION") {
        const AnsiString Text = VarToStr(Value);
        // The band holds the condition in postfix form, while the object keeps the source text.
        // Empty text clears the postfix without calling the parser.
        B->ConditionPostfix = Text.empty() ? AnsiString() : frParser()->ConvertToPostfix(Text);
        return false;
    } else if (N == "DATASOURCE") {
        B->SetDataSource(VarToStr(Value));
    } else {
        return false;
    }
    return true;
}
} // namespace

void TfrBandView::SetPropValue(const AnsiString& AName, const Variant& Value) {
    AnsiString N = UpperCase(AName);
    // The built band must come first: once it accepts a value, the return keeps a script's change
    // from reaching the design object.
    if (TfrBand* B = BuiltBand(this))
        if (PassToBand(B, N, Value)) return;
    inherited::SetPropValue(AName, Value);
    for (const TFlagName& F : FlagNames)
        if (N == F.Name) {
            // The casts are needed because the bit operators promote Word to int. Clearing
            // ONFIRSTPAGE (16) from Flags 48 leaves 32.
            Flags = Value.AsBoolean() ? Word(Flags | F.Bit) : Word(Flags & ~F.Bit);
            return;
        }
    if (N == "CHILDBAND")
        ChildBand = VarToStr(Value);
    else if (N == "MASTER")
        Master = VarToStr(Value);
    else if (N == "CONDITION")
        DisplayFormatText = VarToStr(Value);
    else if (N == "COLUMNS")
        Columns = Value.AsInteger();
    else if (N == "COLUMNWIDTH")
        ColumnWidth = Value.AsInteger();
    else if (N == "COLUMNGAP")
        ColumnGap = Value.AsInteger();
    else if (N == "NEWCOLUMNAFTER")
        NewColumnAfter = Value.AsInteger();
}

Variant TfrBandView::GetPropValue(const AnsiString& AName) {
    AnsiString N = UpperCase(AName);
    // The names answered here are live values from the band; everything else falls through to the
    // object's stored properties.
    if (TfrBand* B = BuiltBand(this)) {
        if (Integer* Bound = BandBound(B, N)) return Variant(int(*Bound));
        if (N == "VISIBLE") return Variant(B->Visible);
        if (N == "BREAKED") return Variant(B->Breaked);
        // A band without a data set reports false, since the null test comes first.
        if (N == "EOF") return Variant(B->DataSet && B->DataSet->Eof());
    }
    Variant Result = inherited::GetPropValue(AName);
    // An inherited value wins over the names below, so a name the base class starts to answer
    // would hide the one here.
    if (!VarIsEmpty(Result)) return Result;
    for (const TFlagName& F : FlagNames)
        if (N == F.Name) return Variant((Flags & F.Bit) != 0);
    if (N == "CHILDBAND") return Variant(ChildBand);
    if (N == "MASTER") return Variant(Master);
    if (N == "CONDITION") return Variant(DisplayFormatText);
    if (N == "COLUMNS") return Variant(int(Columns));
    if (N == "COLUMNWIDTH") return Variant(int(ColumnWidth));
    if (N == "COLUMNGAP") return Variant(int(ColumnGap));
    if (N == "NEWCOLUMNAFTER") return Variant(int(NewColumnAfter));
    // Without a data set being walked there is no end to report.
    if (N == "EOF") return Variant(false);
    return Result;
}

Variant TfrBandView::DoMethod(const AnsiString& MethodName, const Variant& Par1, const Variant& Par2,
                              const Variant& Par3) {
    // The comparison is case-sensitive, so the name must arrive in upper case. The three names are
    // consumed even when there is no built band or data set: the call then does nothing and
    // returns an empty value, without reaching the base class.
    if (MethodName == "NEXT" || MethodName == "PRIOR" || MethodName == "FIRST") {
        TfrBand* B = BuiltBand(this);
        if (B && B->DataSet) {
            if (MethodName == "NEXT")
                B->DataSet->Next();
            else if (MethodName == "PRIOR")
                B->DataSet->Prior();
            else
                B->DataSet->First();
        }
        return Variant();
    }
    return inherited::DoMethod(MethodName, Par1, Par2, Par3);
}

Integer TfrBandView::TitleWidth() const {
    TfrGlobals* G = TfrGlobals::Instance();
    // Fallback to the minimum width when there is nothing to measure on.
    if (!G || !G->ScratchBitmap) return 100;
    TCanvas* C = G->ScratchBitmap->GetCanvas();
    C->GetFont()->SetName("Arial");
    C->GetFont()->SetSize(8);
    C->GetFont()->SetStyle(TFontStyles{});
    // The scratch canvas is shared, so font and character spacing are set before every
    // measurement; leftover spacing would change the width.
    SetTextCharacterExtra(C->GetHandle(), 0);
    Integer W = C->TextWidth(BandName(GetBandType()));
    // The two branches meet at 92: a name 92 wide gives 100, one 120 wide gives 128, and anything
    // narrower than 92 gives 100.
    return W >= 92 ? W + 8 : 100;
}

void TfrBandView::Draw(TCanvas* ACanvas) {
    FrameWidth = 1;
    if (auto* Page = CurPage) {
        // The band is fitted to the page margins before BeginDraw and CalcGaps, so they work from
        // the adjusted bounds. A cross band keeps its own Left and Width, any other band its Top
        // and Height.
        if (IsCross()) {
            Top = 0;
            Height = Page->BottomMargin() - Page->TopMargin();
        } else {
            Left = 0;
            Width = Page->RightMargin() - Page->LeftMargin();
        }
    }
    BeginDraw(ACanvas);
    CalcGaps();
    if (!DisableDrawing && Canvas) {
        TfrGlobals* G = TfrGlobals::Instance();
        TBrush* Brush = Canvas->GetBrush();
        if (G && G->PatternBitmap) Brush->SetBitmap(G->PatternBitmap);
        Canvas->FillRect(PaintRect);
        // Detaches the shared pattern bitmap so that later brush use does not paint with it.
        Brush->SetBitmap(nullptr);
        TFont* F = Canvas->GetFont();
        F->SetName("Arial");
        F->SetSize(8);
        F->SetStyle(TFontStyles{});
        F->SetColor(clBlack);
        F->SetCharset(DEFAULT_CHARSET);
        TPen* P = Canvas->GetPen();
        P->SetStyle(psSolid);
        P->SetWidth(1);
        P->SetColor(clBtnFace);
        Brush->SetStyle(bsClear);
        // GDI leaves out a rectangle's right and bottom edges, so the extra 1 puts the border at
        // Left + Width and Top + Height. The clear brush keeps the pattern visible.
        Canvas->Rectangle(Left, Top, Left + Width + 1, Top + Height + 1);
        if (Columns > 1) {
            P->SetStyle(psDot);
            P->SetColor(clBlack);
            auto* Page = CurPage;
            // Computed in 64 bits because large column sizes or counts could overflow 32. With a
            // left margin of 30 and the default width 200 and gap 20, columns start at 30, 250 and
            // 470.
            const Int64 Base = Page ? Page->LeftMargin() : 0, Step = Int64(ColumnWidth) + ColumnGap;
            // A column count read from a file is no drawing budget: columns
            // that start beyond the band, or that repeat or run off to the
            // left, show nothing more.
            for (Int64 C = 0; C < Columns; ++C) {
                const Int64 X = Base + C * Step;
                if (X > Int64(Left) + Width || X + ColumnWidth < Left) break;
                Canvas->Rectangle(Integer(X), Top, Integer(X + ColumnWidth), Top + Height);
                if (Step <= 0) break;
            }
        }
        P->SetStyle(psSolid);
        P->SetColor(clBtnFace);
        Brush->SetStyle(bsSolid);
        Brush->SetColor(clBtnFace);
        const Integer T = TitleWidth();
        const AnsiString Title = BandName(GetBandType());
        if (frShowBandTitles) {
            if (IsCross()) {
                // The tab lies outside the band's bounds, TabSize wide to the left and T long.
                // With T at 100, the shadow line falls at Top + 98 and the black line at Top + 99.
                Canvas->FillRect(TRect{Left - TabSize, Top, Left, Top + T});
                P->SetColor(clBtnShadow);
                Canvas->MoveTo(Left - TabSize, Top + T - 2);
                Canvas->LineTo(Left, Top + T - 2);
                P->SetColor(clBlack);
                Canvas->MoveTo(Left - TabSize, Top + T - 1);
                Canvas->LineTo(Left, Top + T - 1);
                P->SetColor(clBtnHighlight);
                Canvas->MoveTo(Left - TabSize, Top + T - 1);
                Canvas->LineTo(Left - TabSize, Top);
                HFONT Turned = CreateRotatedFont(F);
                HGDIOBJ Old = SelectObject(Canvas->GetHandle(), Turned);
                Integer NameWidth = Canvas->TextWidth(Title);
                // Keeps the raw text call from filling a background box behind the letters; the
                // other branch gets the same effect from a clear brush.
                SetBkMode(Canvas->GetHandle(), TRANSPARENT);
                // The rotated text starts at its lower end: a name 60 wide starts at Top + 64 and
                // ends about 4 below Top.
                TextOutA(Canvas->GetHandle(), Left - 15, Top + NameWidth + 4, Title.c_str(),
                         static_cast<int>(Title.size()));
                // The old font must go back in before the rotated one is deleted, as a GDI object
                // should not be deleted while selected into a device context.
                SelectObject(Canvas->GetHandle(), Old);
                DeleteObject(Turned);
            } else {
                Canvas->FillRect(TRect{Left, Top - TabSize, Left + T, Top});
                P->SetColor(clBtnShadow);
                Canvas->MoveTo(Left + T - 2, Top - TabSize);
                Canvas->LineTo(Left + T - 2, Top);
                P->SetColor(clBlack);
                Canvas->MoveTo(Left + T - 1, Top - TabSize);
                Canvas->LineTo(Left + T - 1, Top);
                Brush->SetStyle(bsClear);
                Canvas->TextOut(Left + 4, Top - 17, Title);
            }
        } else {
            // With titles off there is no tab, so the name is written inside the band itself.
            Brush->SetStyle(bsClear);
            if (IsCross()) {
                HFONT Turned = CreateRotatedFont(F);
                HGDIOBJ Old = SelectObject(Canvas->GetHandle(), Turned);
                SetBkMode(Canvas->GetHandle(), TRANSPARENT);
                TextOutA(Canvas->GetHandle(), Left + 2, Top + 94, Title.c_str(),
                         static_cast<int>(Title.size()));
                SelectObject(Canvas->GetHandle(), Old);
                DeleteObject(Turned);
            } else {
                Canvas->TextOut(Left + 4, Top + 2, Title);
            }
        }
    }
    // Runs even when painting was skipped, because BeginDraw and CalcGaps have run either way.
    RestoreCoord();
}

HRGN TfrBandView::GetClipRgn(bool Enlarged) {
    if (!frShowBandTitles) return inherited::GetClipRgn(Enlarged);
    TRect R = Enlarged ? TRect{Left - 10, Top - 10, Left + Width + 10, Top + Height + 10}
                       : TRect{Left, Top, Left + Width + 1, Top + Height + 1};
    const Integer T = TitleWidth();
    // The tab must match the one Draw paints, or it would be cut off. For Left 0, Top 50 and T 100
    // it covers 0 to 100 across and 32 to 50 down. Enlarging affects the band's rectangle but not
    // the tab.
    TRect Tab =
        IsCross() ? TRect{Left - TabSize, Top, Left, Top + T} : TRect{Left, Top - TabSize, Left + T, Top};
    HRGN A = CreateRectRgn(R.Left, R.Top, R.Right, R.Bottom);
    HRGN B = CreateRectRgn(Tab.Left, Tab.Top, Tab.Right, Tab.Bottom);
    // The destination may also be a source, so A becomes the union. B is freed here, while A
    // passes to the caller.
    CombineRgn(A, A, B, RGN_OR);
    DeleteObject(B);
    return A;
}

void TfrBandView::LoadFromStream(TStream* Stream) {
    inherited::LoadFromStream(Stream);
    // In older files the record ends with the common part, and the fields below keep the values
    // they already had.
    if (frVersion > 23) {
        ChildBand = ReadVersionedString(Stream);
        Columns = ReadStreamInteger(Stream);
        ColumnWidth = ReadStreamInteger(Stream);
        ColumnGap = ReadStreamInteger(Stream);
        NewColumnAfter = ReadStreamInteger(Stream);
        // Version 2 revision 0 gives 20 and has no Master; revision 1 gives 21 and has one.
        if (RecordVersion * 10 + RecordRevision > 20) Master = ReadVersionedString(Stream);
    }
}

void TfrBandView::SaveToStream(TStream* Stream) {
    // Set before the inherited call so that the revision is already in place when the common
    // record is written. LoadFromStream relies on it to know that Master follows.
    RecordRevision = 1;
    inherited::SaveToStream(Stream);
    WriteStreamString(Stream, ChildBand);
    // The order must stay the same as the reads in LoadFromStream, since the values carry no
    // names.
    for (Integer V : {Columns, ColumnWidth, ColumnGap, NewColumnAfter})
        WriteStreamInteger(Stream, V);
    WriteStreamString(Stream, Master);
}

void TfrBandView::DefinePopupMenu(TPopupMenu* Popup) {
    const Byte T = GetBandType();
    // Types outside both cases, such as overlay and column headers, get neither the base menu nor
    // a separator.
    if (HasStretched(T))
        TfrView::DefinePopupMenu(Popup);
    else if (T == btPageFooter)
        frAddMenuSeparator(Popup);
    if (HasFormNewPage(T)) frAddMenuFlag(Popup, this, LoadReportString(55194), flBandNewPageAfter);
    if (HasPrintIfSubsetEmpty(T)) frAddMenuFlag(Popup, this, LoadReportString(55195), flBandPrintIfSubsetEmpty);
    if (HasBreaked(T)) frAddMenuFlag(Popup, this, LoadReportString(55196), flBandBreaked);
    // These belong to this band alone.
    auto Own = [&](Integer Text, Word Bit) {
        // The handler runs after this method has returned, so it captures the bit by value and the
        // band by pointer; the band must outlive the menu item. The restriction is tested on the
        // click, not when the menu is built.
        frAddMenuCheck(Popup, LoadReportString(Text), (Flags & Bit) != 0, [this, Bit](bool On) {
            if (!(Restrictions & frrfDontModify)) Flags = On ? Word(Flags | Bit) : Word(Flags & ~Bit);
        });
    };
    if (HasOnFirstPage(T)) Own(55231, flBandOnFirstPage);
    if (T == btPageFooter) Own(55232, flBandOnLastPage);
    if (HasRepeatHeader(T)) Own(55233, flBandRepeatHeader);
    if (T != btPageFooter) Own(55440, flBandPrintChildIfInvisible);
}
