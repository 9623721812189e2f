/*
 * Draws, prints and exports a box whose mark depends on the first line of ExpandedMemo. Print
 * evaluates that line as an expression and puts the result, as whole-number text, into the
 * prepared record. When the object is drawn or exported, the text is copied from Memo to
 * ExpandedMemo and IsChecked tests its first character, so ExpandedMemo has to be filled before
 * that test. Style and colour are reached through the property methods and travel in a stream
 * record whose read and write order must match.
 */
#include "report/objects/frCheckBoxView.h"

#include "report/objects/frObjects.h"

#include "report/engine/Interpretator.h"
#include "report/engine/ReportStream.h"
#include "report/engine/frDesigner.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frLocale.h"
#include "report/engine/frMemoView.h"
#include "report/engine/frObjectRegistry.h"
#include "report/engine/frParser.h"
#include "report/engine/frVariables.h"

#include "platform/rtl/Conversions.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/Gdi.h"

#include <cmath>
#include <limits>

namespace {
constexpr Integer HintCheckBox = 55224;
TBitmap* ButtonBitmap = nullptr;

// The decimal text of a printed value: Booleans as -1 and 0, numbers cut
// towards zero, nothing (Null) as 0.
AnsiString TruncatedText(const Variant& Value) {
    if (VarIsNull(Value) || VarIsEmpty(Value)) return "0";
    if (VarType(Value) == varBoolean) return Value.AsBoolean() ? "-1" : "0";
    // Fractions vanish here, so 0.4 becomes "0" and prints an empty box, while 2.9 becomes "2" and
    // a checked one.
    const Double D = std::trunc(Value.AsDouble());
    // Converting not-a-number or a value outside the Int64 range to an integer is undefined in
    // C++, hence this test and the two bounds.
    if (!std::isfinite(D)) return "0";
    // 2^63 itself is past the largest 64-bit integer: the ends are set apart.
    constexpr Double Bound = 9223372036854775808.0;
    if (D >= Bound) return IntToStr(std::numeric_limits<Int64>::max());
    if (D <= -Bound) return IntToStr(std::numeric_limits<Int64>::min());
    return IntToStr(static_cast<Int64>(D));
}
} // namespace

TfrCheckBoxView::TfrCheckBoxView() {
    FrameWidth = 2;
    FrameTyp = 15;
    BaseName = "Check";
    if (TfrVariables* C = frScriptConstants()) {
        C->SetVariable("csCross", int(csCross));
        C->SetVariable("csCheck", int(csCheck));
    }
}

void TfrCheckBoxView::SetPropValue(const AnsiString& AName, const Variant& Value) {
    inherited::SetPropValue(AName, Value);
    const AnsiString N = UpperCase(AName);
    if (N == "CHECKSTYLE")
        CheckStyle = Byte(Value.AsInteger());
    else if (N == "CHECKCOLOR")
        CheckColor = std::uint32_t(Value.AsInteger());
}

Variant TfrCheckBoxView::GetPropValue(const AnsiString& AName) {
    Variant Result = inherited::GetPropValue(AName);
    // The base is asked first; the names below are tried only when it returns an empty Variant.
    if (!VarIsEmpty(Result)) return Result;
    const AnsiString N = UpperCase(AName);
    if (N == "CHECKSTYLE") return Variant(int(CheckStyle));
    if (N == "CHECKCOLOR") return Variant(int(CheckColor));
    return Result;
}

void TfrCheckBoxView::DefineProperties() {
    inherited::DefineProperties();
    AddEnumProperty("CheckStyle", "csCross;csCheck", {0, 1});
    AddProperty("CheckColor", frdtColor);
    AddProperty("DataField", frdtOneObject | frdtHasEditor | frdtString, frHookedEditor(&TfrEditorHooks::DataField));
}

bool TfrCheckBoxView::IsChecked() const {
    const TStringList* Lines = ExpandedMemo;
    if (!Lines || Lines->GetCount() == 0) return false;
    const AnsiString& First = Lines->Get(0);
    // Only the first character counts: "-1" and "2" are checked, "0" and "0.5" are not.
    return !First.empty() && First[0] != '0';
}

void TfrCheckBoxView::DrawMark() {
    if (!Canvas || DisableDrawing) return;
    const TRect R = PaintRect;
    TFont* F = Canvas->GetFont();
    F->SetName(frCheckMarkFont);
    F->SetCharset(1);
    F->SetStyle(TFontStyles{});
    F->SetColor(TColor(CheckColor));
    F->SetHeight(-(R.Bottom - R.Top));
    const AnsiString Mark(1, CheckStyle == csCheck ? frCheckMarkCode : frCrossMarkCode);
    // Centres the mark: in a rectangle from 10 to 50 a mark 20 wide starts at 10 + (40 - 20) / 2 =
    // 20.
    const Integer X = R.Left + (R.Right - R.Left - Canvas->TextWidth(Mark)) / 2;
    // The background already painted must show through around the mark, and the old mode is put
    // back for whatever is drawn next on this device context.
    const int SavedMode = SetBkMode(Canvas->GetHandle(), TRANSPARENT);
    Canvas->TextRect(R, X, R.Top, Mark);
    SetBkMode(Canvas->GetHandle(), SavedMode);
}

void TfrCheckBoxView::Draw(TCanvas* ACanvas) {
    BeginDraw(ACanvas);
    ExpandedMemo->Assign(Memo);
    CalcGaps();
    ShowBackground();
    if (DocMode == 0 || IsChecked()) DrawMark();
    ShowFrame();
    RestoreCoord();
}

void TfrCheckBoxView::Print(TStream* Stream) {
    BeginDraw(Canvas);
    ExpandedMemo->Assign(Memo);
    if (frBeforePrint) frBeforePrint(this);
    if (Script->GetCount() && frInterpreter()) frInterpreter()->DoScript(Script);
    // Tested after the event and the script, so a change they make to Visible still counts for
    // this record.
    if (!Visible) return;
    const AnsiString SavedTag = Tag;
    ScopeGuard RestoreTag([&] { Tag = SavedTag; });
    if (Tag.find('[') != AnsiString::npos) ExpandExpressions(Tag);
    if (ExpandedMemo->GetCount() && frParser())
        ExpandedMemo->Put(0, TruncatedText(frParser()->CalcExpression(ExpandedMemo->Get(0))));
    const Integer SavedTop = Top, SavedWidth = Width;
    // Placing may change Top and Width for this one record; the guard puts them back even when
    // writing throws, so the next record starts from the same place.
    ScopeGuard RestorePlace([&] {
        Top = SavedTop;
        Width = SavedWidth;
    });
    PlaceOnPrintedBand(false);
    WritePreparedRecord(Stream);
}

void TfrCheckBoxView::ExportData() {
    inherited::ExportData();
    BeginDraw(TfrGlobals::Instance() ? TfrGlobals::Instance()->ScratchBitmap->GetCanvas() : Canvas);
    ExpandedMemo->Assign(Memo);
    CalcGaps();
    if (frExportText) frExportText(PaintRect, Left, Top, IsChecked() ? "X" : "", 0, this);
    RestoreCoord();
}

void TfrCheckBoxView::LoadFromStream(TStream* Stream) {
    inherited::LoadFromStream(Stream);
    // Older records end before these two fields; reading them there would eat into the data that
    // follows.
    if (frVersion > 23) {
        CheckStyle = ReadStreamByte(Stream);
        CheckColor = std::uint32_t(ReadStreamInteger(Stream));
    }
}

void TfrCheckBoxView::SaveToStream(TStream* Stream) {
    inherited::SaveToStream(Stream);
    WriteStreamByte(Stream, CheckStyle);
    WriteStreamInteger(Stream, Integer(CheckColor));
}

void frInitCheckBoxView() {
    frRegisterAddIn(TfrCheckBoxView::ClassRef(), "FR_CHECKBOXVIEW", LoadReportString(HintCheckBox), ButtonBitmap);
}

void frDoneCheckBoxView() {
    frUnregisterAddIn(TfrCheckBoxView::ClassRef(), ButtonBitmap);
}
