// Bar-code report object (see frBarCodeView.h).
#include "report/objects/frBarCodeView.h"

#include "report/objects/frBarCodeForm.h"
#include "report/objects/frObjects.h"

#include "report/engine/Interpretator.h"
#include "report/engine/ReportStream.h"
#include "report/engine/frDesigner.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frLocale.h"
#include "report/engine/frObjectRegistry.h"
#include "report/engine/frParser.h"
#include "report/engine/frXMLExport.h"

#include "platform/rtl/Arith.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Resources.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Metafile.h"
#include "platform/win/Gdi.h"

#include <cmath>
#include <cstring>
#include <memory>

// Draws, prints and stores a bar-code object around one TfrBarcode that it owns. Draw hands the
// settings and the code to the encoder, records the symbol unzoomed in a metafile and stretches
// that over the object. Print works out a bracketed expression into ExpandedMemo, leaving Memo as
// designed, and writes the prepared record. Loading and saving share one fixed block after the
// base record. This hook links ShowEditor to the dialog and is set and cleared by the unit's init
// and done functions.
std::function<void(TfrBarCodeView* View)> frBarCodeEditor;

namespace {

// Bars stop 14 short of the edge and the text is 12 high, which leaves a gap of 2 between them.
constexpr Integer TextGap = 14;
constexpr Integer TextHeight = 12;

TBitmap* ButtonBitmap = nullptr;

bool IsNumberText(const AnsiString& S) {
    Extended V;
    return TryStrToFloat(S, V);
}

} // namespace

TfrBarCodeView::TfrBarCodeView() {
    // Made without an owner, so the destructor has to delete it.
    Barcode = new TfrBarcode(nullptr);
    Memo->SetText(SampleCode);
    BaseName = "Bar";
}

TfrBarCodeView::~TfrBarCodeView() {
    delete Barcode;
}

void TfrBarCodeView::DefineProperties() {
    inherited::DefineProperties();
    AddProperty("Barcode", frdtHasEditor | frdtOneObject, [this](TObject*) { ShowEditor(); });
    AddProperty("DataField", frdtHasEditor | frdtOneObject | frdtString,
                frHookedEditor(&TfrEditorHooks::DataField));
}

void TfrBarCodeView::Draw(TCanvas* ACanvas) {
    if (Width < 0 || Height < 0) return;
    // One empty line draws nothing, while a memo with no lines goes on and shows the sample code.
    if (Memo->GetCount() == 1 && Memo->Get(0).empty()) return;
    BeginDraw(ACanvas);
    ExpandedMemo->Assign(Memo);
    AnsiString Code = SampleCode;
    if (ExpandedMemo->GetCount() > 0 && !(ExpandedMemo->Get(0).size() && ExpandedMemo->Get(0)[0] == '['))
        Code = ExpandedMemo->Get(0);

    // At 90 and 270 the symbol runs down the object, so width and height swap roles in everything
    // below.
    const bool Horizontal = !(Angle == 90 || Angle == 270);
    Integer Extent = 0, SymbolWidth = 0;
    bool Encoded = false;
    try {
        // The encoder keeps its state from one draw to the next, so the settings are assigned
        // again before each encoding.
        Barcode->SetAngle(Angle);
        Barcode->SetRatio(2);
        Barcode->SetModul(1);
        Barcode->SetChecksum(CheckSum != 0);
        // The encoder paints the spaces as well as the bars, so an object without a fill colour
        // needs a real one: white.
        Barcode->SetColor(FillColor == clNoColor ? 0xFFFFFF : FillColor);
        Barcode->SetTyp(TfrBarcodeType(BarType));
        if (BarType < frBarcodeTypeCount && frBarcodeTypeInfo(TfrBarcodeType(BarType)).Numeric &&
            !IsNumberText(Code))
            Code = SampleCode;
        Barcode->SetText(Code);
        // The first call that encodes: a rejected code raises here, inside the try, and an
        // accepted one may have its text completed with a check digit. It must follow all the
        // setters above.
        SymbolWidth = Barcode->GetWidth();
        const Double Zoomed = SymbolWidth * Zoom;
        // A zoom that is NaN or huge would not fit an Integer, so the plain width is used then. A
        // symbol 95 wide at zoom 2 gives 190.
        Extent = std::isfinite(Zoomed) && std::abs(Zoomed) < 1e9 ? Integer(Round(Zoomed)) : SymbolWidth;
        Encoded = true;
    } catch (const Exception&) {
        // A code the symbology rejects would raise on every repaint: the
        // object shows its background and frame only.
    }
    if (!Encoded) {
        CalcGaps();
        ShowBackground();
        ShowFrame();
        RestoreCoord();
        return;
    }
    if (Trim(Barcode->GetText()) == "0") return;

    // Unzoomed picture: the symbol along the bars, the object across them.
    const Integer PicW = Horizontal ? SymbolWidth : Width;
    const Integer PicH = Horizontal ? Height : SymbolWidth;
    const Integer Across = Horizontal ? Height : Width;
    const Integer BarHeight = Across - (ShowText ? TextGap : 0);
    Barcode->SetLeft(0);
    Barcode->SetTop(0);
    Barcode->SetHeight(BarHeight);
    // A negative height makes the encoder draw upwards from the base line, so short and tall bars
    // share their lower edge. With BarHeight 50 the short bars reach from 50 up to 30.
    if (BarType == bcCodePostNet && Angle == 0) {
        Barcode->SetTop(BarHeight);
        Barcode->SetHeight(-BarHeight);
    } else if (Angle == 180) {
        Barcode->SetTop(Height - BarHeight);
    } else if (Angle == 270) {
        Barcode->SetLeft(Width - BarHeight);
    }

    TMetafile Picture;
    Picture.SetWidth(PicW);
    Picture.SetHeight(PicH);
    {
        // The block ends the canvas before the picture is used, since a metafile receives its
        // recording when its canvas is destroyed.
        TMetafileCanvas MC(&Picture, nullptr);
        Barcode->DrawBarcode(&MC);
        if (ShowText) {
            TFont* F = MC.GetFont();
            F->SetName("Courier New");
            F->SetColor(clBlack);
            F->SetStyle(TFontStyles{});
            F->SetHeight(-TextHeight);
            // Font orientation counts tenths of a degree: 90 becomes 900.
            F->SetOrientation(Integer(Round(Angle * 10)));
            MC.GetBrush()->SetStyle(bsClear);
            // Read back from the encoder, not from Code, so that added check digits and padding
            // show.
            const AnsiString Text = Barcode->GetText();
            const Integer Tw = MC.TextWidth(Text);
            TPoint At;
            // Centres the text along the symbol from its rotated starting point. At 90 it runs
            // upwards: with PicH 100 and Tw 60 it starts at 80 and ends at 20.
            if (Angle == 90)
                At = {PicW - TextHeight, PicH - (PicH - Tw) / 2};
            else if (Angle == 180)
                At = {PicW - (PicW - Tw) / 2, TextHeight};
            else if (Angle == 270)
                At = {TextHeight, (PicH - Tw) / 2};
            else
                At = {(PicW - Tw) / 2, PicH - TextHeight};
            MC.TextOut(At.X, At.Y, Text);
        }
    }

    // The object takes its length from the symbol, so a size set by hand in that direction does
    // not last. This has to precede the target rectangle below.
    if (Horizontal)
        Width = Extent;
    else
        Height = Extent;
    CalcGaps();
    ShowBackground();
    if (!DisableDrawing && Canvas)
        Canvas->StretchDraw(TRect{Left, Top, Left + Width, Top + Height}, &Picture);
    ShowFrame();
    RestoreCoord();
}

void TfrBarCodeView::Print(TStream* Stream) {
    BeginDraw(Canvas);
    ExpandedMemo->Assign(Memo);
    if (frBeforePrint) frBeforePrint(this);
    if (Script->GetCount() && frInterpreter()) frInterpreter()->DoScript(Script);
    // Tested after the callback and the script, so that either can hide the object.
    if (!Visible) return;
    // Placement and the expanded Tag are for the page only, even when the
    // page refuses the placed object.
    const AnsiString SavedTag = Tag;
    const Integer SavedTop = Top, SavedWidth = Width;
    ScopeGuard Restore([&] {
        Top = SavedTop;
        Width = SavedWidth;
        Tag = SavedTag;
    });
    if (Tag.find('[') != AnsiString::npos) ExpandExpressions(Tag);
    if (ExpandedMemo->GetCount() > 0) {
        const AnsiString First = ExpandedMemo->Get(0);
        if (!First.empty() && First[0] == '[') {
            // Strips the opening bracket and one closing bracket: "[Code]" is evaluated as "Code".
            AnsiString Expr = First.substr(1);
            if (!Expr.empty() && Expr.back() == ']') Expr.pop_back();
            AnsiString Value;
            try {
                Value = frParser() ? frParser()->CalcExpression(Expr).AsString() : AnsiString("0");
            } catch (const Exception&) {
                Value = "0"; // prints as nothing
            }
            ExpandedMemo->Put(0, Value);
        }
    }
    PlaceOnPrintedBand(false);
    WritePreparedRecord(Stream);
}

namespace {
// The object draws in quarter turns only; the file's double may hold
// anything (a NaN or 1e303 failed every paint), so it is held to the
// nearest of 0, 90, 180 and 270 as it is read.
Double QuarterTurn(Double Angle) {
    if (!std::isfinite(Angle)) return 0;
    // 100 gives one turn, 90. An angle of -90 gives -1, then 3 turns, 270. 350 rounds to 4 turns,
    // which is 0 again.
    Double Turns = std::round(std::fmod(Angle, 360.0) / 90.0);
    if (Turns < 0) Turns += 4;
    return Turns >= 4 ? 0 : Turns * 90;
}
} // namespace

void TfrBarCodeView::LoadFromStream(TStream* Stream) {
    inherited::LoadFromStream(Stream);
    Byte Block[BlockSize];
    Stream->ReadBuffer(Block, BlockSize);
    CheckSum = Block[0];
    ShowText = Block[1];
    Reserved0 = Block[2];
    BarType = Block[3];
    BarRecordVersion = Block[4];
    std::memcpy(Reserved.data(), Block + 5, 3);
    std::memcpy(&Zoom, Block + 8, 8);
    std::memcpy(&Angle, Block + 16, 8);
    Angle = QuarterTurn(Angle);
    // Marking the block as version 2 keeps a saved and reloaded object from being halved twice: a
    // version 1 zoom of 2 becomes 1 and stays 1.
    if (BarRecordVersion == 1) {
        Zoom /= 2;
        BarRecordVersion = 2;
    }
}

void TfrBarCodeView::SaveToStream(TStream* Stream) {
    inherited::SaveToStream(Stream);
    // The offsets must match LoadFromStream. The fields fill all 24 bytes, so no uninitialised
    // byte is written.
    Byte Block[BlockSize];
    Block[0] = CheckSum;
    Block[1] = ShowText;
    Block[2] = Reserved0;
    Block[3] = BarType;
    Block[4] = BarRecordVersion;
    std::memcpy(Block + 5, Reserved.data(), 3);
    std::memcpy(Block + 8, &Zoom, 8);
    std::memcpy(Block + 16, &Angle, 8);
    Stream->WriteBuffer(Block, BlockSize);
}

void TfrBarCodeView::SaveToFR3Stream(TStream* Stream) {
    inherited::SaveToFR3Stream(Stream);
    if (Memo->GetCount() > 0) frWriteFR3Attribute(Stream, "Text", Memo->Get(0));
    frWriteFR3Attribute(Stream, "BarType", Integer(BarType));
    frWriteFR3Attribute(Stream, "CalcCheckSum", CheckSum ? 1 : 0);
    frWriteFR3Attribute(Stream, "Rotation", FloatToStr(Angle));
    frWriteFR3Attribute(Stream, "ShowText", ShowText ? 1 : 0);
    frWriteFR3Attribute(Stream, "Zoom", FloatToStr(Zoom));
    frWriteFR3DataBinding(this, Stream);
}

void TfrBarCodeView::ShowEditor() {
    if (frBarCodeEditor) frBarCodeEditor(this);
}

void frBarCodeViewInit() {
    frRegisterAddIn(TfrBarCodeView::ClassRef(), "FR_BARCODEVIEW", "55338", ButtonBitmap);
    frBarCodeEditor = [](TfrBarCodeView* View) { frShowBarCodeEditor(View); };
}

void frBarCodeViewDone() {
    frUnregisterAddIn(TfrBarCodeView::ClassRef(), ButtonBitmap);
    frBarCodeEditor = nullptr;
}
