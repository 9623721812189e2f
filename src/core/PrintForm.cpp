#include "core/PrintForm.h"

#include "core/PrintTemplate.h"
#include "report/designer/frDesign.h"
#include "report/engine/frDataset.h"
#include "report/engine/frGlyphShapes.h"
#include "report/engine/frPreview.h"
#include "report/engine/frReport.h"
#include "report/engine/frTBButton.h"
#include "report/objects/PsfrEXCELExport.h"
#include "report/objects/PsfrRTFExport.h"
#include "report/objects/frRichView.h"

#include "platform/rtl/Arith.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/WindowDefs.h"
#include "ui/editors/cxTrackBar.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

constexpr Integer DesignWidth = 800, DesignHeight = 600;
constexpr TColor FormColor = TColor(0xE3DFE0);
constexpr Integer ToolBarHeight = 30;
constexpr Integer ButtonWidth = 25, SpacerWidth = 8, SliderWidth = 160;
// The zoom's range, in percent, and its step.
constexpr Integer MinZoom = 10, MaxZoom = 200, ZoomStep = 10;

// The glyphs, 16 x 16 on the tool bars' transparent olive.
using TShapes = std::vector<TfrGlyphShape>;
constexpr TColor Folder = TColor(0x00C0FF), Navy = TColor(0x800000), Door = TColor(0x004080);

// A solid triangle pointing left (Left true) or right, its tip at X on row
// 8, 5 pixels long and 9 high at its base.
void AddTriangle(TShapes& S, int X, bool Left) {
    for (int I = 0; I < 5; ++I) {
        const int Column = Left ? X + I : X - I;
        S.push_back({'l', Column, 8 - I, Column, 9 + I, clBlack, ""});
    }
}
TShapes Navigation(bool Left, bool Bar) {
    TShapes S;
    if (Bar) S.push_back({'f', Left ? 3 : 11, 3, Left ? 5 : 13, 14, clBlack, ""});
    AddTriangle(S, Left ? (Bar ? 6 : 5) : (Bar ? 10 : 11), Left);
    return S;
}
// A magnifier with a sign in its lens.
TShapes Magnifier(char Sign) {
    TShapes S{{'e', 1, 1, 11, 11, clBlack, ""},
              {'l', 9, 9, 15, 15, clBlack, ""},
              {'l', 10, 9, 15, 14, clBlack, ""}};
    if (Sign != 0) S.push_back({'l', 3, 5, 8, 5, Navy, ""});
    if (Sign == '+') S.push_back({'l', 5, 3, 5, 8, Navy, ""});
    return S;
}

// The tool bar, left to right: a button (its name, hint, handler and glyph),
// a spacer (no name), or the slider.
enum class TToolKind { Button, Spacer, Slider };
struct TToolItem {
    TToolKind Kind;
    const char* Name;
    const char* Hint;
    void (TfrmTisk::*Handler)(TObject*);
    TfrTBButton* TfrmTisk::*Field;
    TShapes Glyph;
};
TToolItem Button(const char* Name, const char* Hint, void (TfrmTisk::*Handler)(TObject*),
                 TfrTBButton* TfrmTisk::*Field, TShapes Glyph) {
    return {TToolKind::Button, Name, Hint, Handler, Field, std::move(Glyph)};
}
TToolItem Spacer() {
    return {TToolKind::Spacer, nullptr, nullptr, nullptr, nullptr, {}};
}

const std::vector<TToolItem>& ToolItems() {
    using F = TfrmTisk;
    static const std::vector<TToolItem> Items = {
        Button("TBButtonPrint", "Print", &F::TBButtonPrintClick, &F::TBButtonPrint,
               {{'r', 4, 1, 12, 7, clWhite, ""},
                {'r', 1, 6, 15, 12, clSilver, ""},
                {'r', 4, 10, 12, 15, clWhite, ""}}),
        Button("TBButtonPageSetting", "Page properties", &F::TBButtonPageSettingClick,
               &F::TBButtonPageSetting,
               {{'r', 3, 1, 13, 15, clWhite, ""},
                {'l', 5, 4, 11, 4, clBlack, ""},
                {'l', 5, 7, 11, 7, clBlack, ""},
                {'l', 5, 10, 9, 10, clBlack, ""}}),
        Spacer(),
        Button("TBButtonOpen", "Load report", &F::TBButtonOpenClick, &F::TBButtonOpen,
               {{'r', 1, 3, 7, 6, Folder, ""}, {'r', 1, 5, 15, 14, Folder, ""}}),
        Button("TBButtonSave", "Save report", &F::TBButtonSaveClick, &F::TBButtonSave,
               {{'r', 1, 1, 15, 15, Navy, ""},
                {'r', 4, 2, 12, 7, clWhite, ""},
                {'r', 5, 10, 11, 15, clSilver, ""}}),
        Spacer(),
        Button("TBButtonSearch", "Search", &F::TBButtonSearchClick, &F::TBButtonSearch, Magnifier(0)),
        Button("TBButtonEdit", "Edit report", &F::TBButtonEditClick, &F::TBButtonEdit,
               {{'r', 1, 1, 11, 15, clWhite, ""},
                {'l', 7, 13, 14, 6, Navy, ""},
                {'l', 8, 13, 15, 6, Navy, ""},
                {'l', 7, 14, 8, 13, clBlack, ""}}),
        Spacer(),
        Button("TBButtonFirst", "Go to first page", &F::TBButtonFirstClick, &F::TBButtonFirst,
               Navigation(true, true)),
        Button("TBButtonPrevious", "Go to previous page", &F::TBButtonPreviousClick, &F::TBButtonPrevious,
               Navigation(true, false)),
        Button("TBButtonNext", "Go to next page", &F::TBButtonNextClick, &F::TBButtonNext,
               Navigation(false, false)),
        Button("TBButtonLast", "Go to last page", &F::TBButtonLastClick, &F::TBButtonLast,
               Navigation(false, true)),
        Spacer(),
        Button("TBButtonZoom100", "Original size", &F::TBButtonZoom100Click, &F::TBButtonZoom100,
               {{'r', 4, 2, 12, 14, clWhite, ""}, {'t', 5, 2, 0, 0, Navy, "1"}}),
        Button("TBButtonZoomPage", "Zoom to page", &F::TBButtonZoomPageClick, &F::TBButtonZoomPage,
               {{'r', 1, 1, 15, 15, clSilver, ""}, {'r', 4, 2, 12, 14, clWhite, ""}}),
        Button("TBButtonZoomWidth", "Zoom to page width", &F::TBButtonZoomWidthClick, &F::TBButtonZoomWidth,
               {{'r', 1, 3, 15, 13, clWhite, ""},
                {'l', 3, 8, 13, 8, Navy, ""},
                {'l', 3, 8, 6, 5, Navy, ""},
                {'l', 3, 8, 6, 11, Navy, ""},
                {'l', 12, 8, 9, 5, Navy, ""},
                {'l', 12, 8, 9, 11, Navy, ""}}),
        Button("TBButtonZoomOut", "Zoom out", &F::TBButtonZoomOutClick, &F::TBButtonZoomOut, Magnifier('-')),
        {TToolKind::Slider, "tbSlideBarZoom", nullptr, nullptr, nullptr, {}},
        Button("TBButtonZoomIn", "Zoom in", &F::TBButtonZoomInClick, &F::TBButtonZoomIn, Magnifier('+')),
        Spacer(),
        Button("TBButtonHelp", "Show help", &F::TBButtonHelpClick, &F::TBButtonHelp,
               {{'t', 4, 1, 0, 0, Navy, "?"}}),
        Spacer(),
        Button("TBButtonClose", "Exit", &F::TBButtonCloseClick, &F::TBButtonClose,
               {{'r', 3, 1, 12, 15, Door, ""}, {'r', 9, 7, 11, 9, clYellow, ""}}),
    };
    return Items;
}

} // namespace

TfrmTisk::TfrmTisk(TComponent* AOwner, TDataSource* Backups) : TForm(AOwner) {
    ConstructLoaded(this, [this, Backups] { BuildComponents(Backups); });
    // Laid out now (a window is laid out once it has its handle): the
    // preview measures its box when the pages are connected, before the
    // form is shown.
    HandleNeeded();
}

TfrmTisk::~TfrmTisk() = default;

void TfrmTisk::BuildComponents(TDataSource* Backups) {
    SetName("frmTisk");
    SetCaption("Keldro Print");
    SetClientWidth(DesignWidth);
    SetClientHeight(DesignHeight);
    SetPosition(poDesktopCenter);
    SetColor(FormColor);
    SetBorderIcons(TBorderIcons{biSystemMenu, biMinimize, biMaximize, biHelp});

    // The tool bar first: the preview fills what it leaves.
    BuildToolBar();
    frPreview = new TfrPreview(this);
    frPreview->SetName("frPreview");
    frPreview->SetParent(this);
    frPreview->SetAlign(alClient);
    frPreview->SetScrollBars(ssBoth);

    frDBDataSet = new TfrDBDataSet(this);
    frDBDataSet->SetName("frDBDataSet");
    frDBDataSet->SetDataSource(Backups);

    frReport = new TfrReport(this);
    frReport->SetName("frReport");
    frReport->Dataset = frDBDataSet;
    frReport->StoreInDFM = true;
    frReport->GrayedButtons = true;
    frReport->InitialZoom = pzDefault;
    frReport->PreviewButtons = TfrPreviewButtons{pbZoom, pbLoad, pbSave, pbPrint, pbFind, pbHelp, pbExit};
    frReport->RebuildPrinter = true;
    // The preview's own help button shows only in a window of its own: the
    // form's tool bar carries it for the report's pbHelp.
    TBButtonHelp->SetVisible(frReport->PreviewButtons.Contains(pbHelp));
    // As the form's stored design would give it, before the report is
    // told it is loaded.
    LoadPrintTemplate(frReport);

    frRichObject1 = new TfrRichObject(this);
    frRichObject1->SetName("frRichObject1");
    frDesigner = new TfrDesigner(this);
    frDesigner->SetName("frDesigner");

    RTFExport = new TPsfrRTFExport(this);
    RTFExport->SetName("RTFExport");
    RTFExport->Default = true;
    RTFExport->ShowDialog = false;
    RTFExport->Author = "Keldro";
    RTFExport->Creator = "Keldro";
    RTFExport->Title = "Order";
    RTFExport->SetExportImageFormat(PsFR_E::ifJPG);
    RTFExport->ImagePixelFormat = pf32bit;
    RTFExport->GraphicDataInBinary = true;

    PsfrEXCELExport1 = new TPsfrEXCELExport(this);
    PsfrEXCELExport1->SetName("PsfrEXCELExport1");
    PsfrEXCELExport1->ShowDialog = false;
    PsfrEXCELExport1->ExportImages = false;
    PsfrEXCELExport1->ExportFrames = false;
    PsfrEXCELExport1->SetLineSpacing(lsActual);
    // Columns of 62 report pixels: on the cards, a group's values (right-
    // aligned, however short) and the next group's captions fall in
    // different columns; at 64 the shortest values met the next captions in
    // one cell. The user group's captions (from x 158) stand a column and a
    // half before their values (from x 248): at 58 their column was too
    // narrow for "Nick Name", which ran into the nick, and at 54 texts of
    // other groups met in one cell.
    PsfrEXCELExport1->GetPositionalGridDimensions()->SetWidth(16404);
    PsfrEXCELExport1->GetPositionalGridDimensions()->SetHeight(4234);
    PsfrEXCELExport1->SetRichTextEncodingType(rtPlainText);

    Timer1 = new TTimer(this);
    Timer1->SetName("Timer1");
    Timer1->SetEnabled(false);
    Timer1->SetInterval(10);
    Timer1->SetOnTimer(TNotifyEvent(this, &TfrmTisk::Timer1Timer));

    MEMO1 = new TRichEdit(this);
    MEMO1->SetName("MEMO1");
    MEMO1->SetParent(this);
    MEMO1->SetVisible(false);
    MEMO1->SetPlainText(true);

    // A click on the page takes the keys back from the slider. The page box
    // takes no focus on a click, and the form is already active, so its
    // SetFocus would do nothing; focusing the page box or the scroll box
    // would hand them keys that no one passes on (the form hears keys only
    // while it has the focus itself): the form takes the focus, with no
    // active control, as after a dialog.
    frPreview->GetWindow()->PBox->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) {
        TakeKeys();
    };
    OnKeyDown = TKeyEvent(this, &TfrmTisk::FormKeyDown);
    SetOnShow(TNotifyEvent(this, &TfrmTisk::FormShow));
}

void TfrmTisk::BuildToolBar() {
    TBToolbar = new TPanel(this);
    TBToolbar->SetName("TBToolbar");
    TBToolbar->SetParent(this);
    TBToolbar->SetAlign(alTop);
    TBToolbar->SetHeight(ToolBarHeight);
    TBToolbar->SetBevelOuter(bvNone);
    TBToolbar->SetBorderWidth(2);
    TBToolbar->SetCaption("");

    Integer X = 0, Spacers = 0;
    for (const TToolItem& Item : ToolItems()) {
        switch (Item.Kind) {
        case TToolKind::Spacer: {
            auto* S = new TfrTBSeparator(this);
            S->SetName("TBSpacer" + IntToStr(++Spacers));
            S->SetParent(TBToolbar);
            S->SetBounds(X, 0, SpacerWidth, S->GetHeight());
            X += SpacerWidth;
            break;
        }
        case TToolKind::Button: {
            auto* B = new TfrTBButton(this);
            B->SetName(Item.Name);
            B->SetParent(TBToolbar);
            B->SetBounds(X, 0, ButtonWidth, B->GetHeight());
            B->SetHint(Item.Hint);
            B->SetShowHint(true);
            TBitmap Glyph;
            Glyph.SetSize(16, 16);
            frPaintGlyphShapes(Glyph.GetCanvas(), 16, 16, Item.Glyph);
            B->SetGlyph(&Glyph);
            B->SetOnClick(TNotifyEvent(this, Item.Handler));
            this->*Item.Field = B;
            X += ButtonWidth;
            break;
        }
        case TToolKind::Slider: {
            tbSlideBarZoom = new TcxTrackBar(this);
            tbSlideBarZoom->AfterConstruction();
            tbSlideBarZoom->SetName(Item.Name);
            tbSlideBarZoom->SetParent(TBToolbar);
            tbSlideBarZoom->SetBounds(X, 0, SliderWidth, ToolBarHeight - 4);
            tbSlideBarZoom->SetAlign(alLeft);
            TcxCustomTrackBarProperties* P = tbSlideBarZoom->GetProperties();
            P->SetMin(MinZoom);
            P->SetMax(MaxZoom);
            P->SetFrequency(ZoomStep);
            tbSlideBarZoom->SetPosition(100);
            P->SetOnChange(TNotifyEvent(this, &TfrmTisk::tbSlideBarZoomPropertiesChange));
            // A click on the slider gives it the focus, and the form's keys
            // are the form's while it has the focus itself: from the slider
            // they are handed on (its arrows and Home and End stay its own).
            tbSlideBarZoom->OnKeyDown = [this](TObject*, Word& Key, TShiftState) {
                if (RunKeyCommand(Key)) Key = 0;
            };
            X += SliderWidth;
            break;
        }
        }
    }
}

void TfrmTisk::Published(TPublisher& P) {
    P.Method("TBButtonPrintClick", &TfrmTisk::TBButtonPrintClick);
    P.Method("TBButtonPageSettingClick", &TfrmTisk::TBButtonPageSettingClick);
    P.Method("TBButtonOpenClick", &TfrmTisk::TBButtonOpenClick);
    P.Method("TBButtonSaveClick", &TfrmTisk::TBButtonSaveClick);
    P.Method("TBButtonSearchClick", &TfrmTisk::TBButtonSearchClick);
    P.Method("TBButtonEditClick", &TfrmTisk::TBButtonEditClick);
    P.Method("TBButtonFirstClick", &TfrmTisk::TBButtonFirstClick);
    P.Method("TBButtonPreviousClick", &TfrmTisk::TBButtonPreviousClick);
    P.Method("TBButtonNextClick", &TfrmTisk::TBButtonNextClick);
    P.Method("TBButtonLastClick", &TfrmTisk::TBButtonLastClick);
    P.Method("TBButtonZoom100Click", &TfrmTisk::TBButtonZoom100Click);
    P.Method("TBButtonZoomPageClick", &TfrmTisk::TBButtonZoomPageClick);
    P.Method("TBButtonZoomWidthClick", &TfrmTisk::TBButtonZoomWidthClick);
    P.Method("TBButtonZoomOutClick", &TfrmTisk::TBButtonZoomOutClick);
    P.Method("TBButtonZoomInClick", &TfrmTisk::TBButtonZoomInClick);
    P.Method("TBButtonHelpClick", &TfrmTisk::TBButtonHelpClick);
    P.Method("TBButtonCloseClick", &TfrmTisk::TBButtonCloseClick);
    P.Method("TBButtonCustomizeClick", &TfrmTisk::TBButtonCustomizeClick);
    P.Method("tbSlideBarZoomPropertiesChange", &TfrmTisk::tbSlideBarZoomPropertiesChange);
    P.Method("FormKeyDown", &TfrmTisk::FormKeyDown);
    P.Method("FormShow", &TfrmTisk::FormShow);
    P.Method("Timer1Timer", &TfrmTisk::Timer1Timer);
}

// ---------------------------------------------------------------- the tool bar

void TfrmTisk::TBButtonPrintClick(TObject*) {
    frPreview->Print();
}
void TfrmTisk::TBButtonPageSettingClick(TObject*) {
    frPreview->PageSetup();
}
void TfrmTisk::TBButtonOpenClick(TObject*) {
    frPreview->LoadFromFile();
}
void TfrmTisk::TBButtonSaveClick(TObject*) {
    frPreview->SaveToFile();
}
void TfrmTisk::TBButtonSearchClick(TObject*) {
    frPreview->Find();
}
void TfrmTisk::TBButtonEditClick(TObject*) {
    frPreview->Edit();
}
void TfrmTisk::TBButtonFirstClick(TObject*) {
    frPreview->First();
}
void TfrmTisk::TBButtonPreviousClick(TObject*) {
    frPreview->Prev();
}
void TfrmTisk::TBButtonNextClick(TObject*) {
    frPreview->Next();
}
void TfrmTisk::TBButtonLastClick(TObject*) {
    frPreview->Last();
}
void TfrmTisk::TBButtonHelpClick(TObject*) {
    frPreview->ShowHelp();
}
void TfrmTisk::TBButtonCloseClick(TObject*) {
    Close();
}
void TfrmTisk::TBButtonCustomizeClick(TObject*) {
    frReport->DesignReport();
}

// ---------------------------------------------------------------- zoom

void TfrmTisk::FollowZoom() {
    // Setting the slider reports a change like a move of the user's; the
    // zoom it would set back is the rounded one, which would also end a
    // page or width zoom.
    FFollowingZoom = true;
    ScopeGuard Done([this] { FFollowingZoom = false; });
    tbSlideBarZoom->SetPosition(static_cast<int>(Round(frPreview->GetZoom())));
}

void TfrmTisk::ZoomTo(Double Percent) {
    frPreview->SetZoom(Percent);
    FollowZoom();
}

void TfrmTisk::TBButtonZoom100Click(TObject*) {
    ZoomTo(100);
}
void TfrmTisk::TBButtonZoomPageClick(TObject*) {
    frPreview->OnePage();
    FollowZoom();
}
void TfrmTisk::TBButtonZoomWidthClick(TObject*) {
    frPreview->PageWidth();
    FollowZoom();
}
void TfrmTisk::TBButtonZoomOutClick(TObject*) {
    ZoomTo(std::max(frPreview->GetZoom() - ZoomStep, Double(MinZoom)));
}
void TfrmTisk::TBButtonZoomInClick(TObject*) {
    ZoomTo(std::min(frPreview->GetZoom() + ZoomStep, Double(MaxZoom)));
}

void TfrmTisk::tbSlideBarZoomPropertiesChange(TObject*) {
    if (FFollowingZoom) return;
    frPreview->SetZoom(tbSlideBarZoom->GetPosition());
}

// ---------------------------------------------------------------- keys and showing

bool TfrmTisk::RunKeyCommand(Word Key) {
    switch (Key) {
    case VK_RETURN:
    case VK_F6:
        frPreview->Print();
        return true;
    case VK_ESCAPE:
        Close();
        return true;
    case VK_INSERT:
        frPreview->Edit();
        return true;
    case VK_ADD:
        TBButtonZoomInClick(this);
        return true;
    case VK_SUBTRACT:
        TBButtonZoomOutClick(this);
        return true;
    case VK_F3:
        frPreview->Find();
        return true;
    case VK_F1:
        // Help on every road to the form's keys, the slider's too.
        frPreview->ShowHelp();
        return true;
    default:
        return false;
    }
}

void TfrmTisk::FormKeyDown(TObject*, Word& Key, TShiftState Shift) {
    if (!RunKeyCommand(Key)) frPreview->GetWindow()->FormKeyDown(Key, Shift);
}

void TfrmTisk::TakeKeys() {
    if (!HandleAllocated() || !GetVisible()) return;
    if (GetActiveControl() != nullptr) SetActiveControl(nullptr);
    if (::GetFocus() != GetHandle()) ::SetFocus(GetHandle());
}

void TfrmTisk::WndProc(TMessage& Message) {
    TForm::WndProc(Message);
    // Activated again, the form would hand the focus to its first control,
    // the slider, whose arrows would then zoom and which would keep the
    // preview's keys to itself: the keys are the preview's, as on the first
    // show.
    if (Message.Msg == WM_ACTIVATE && LOWORD(Message.WParam) != WA_INACTIVE) TakeKeys();
}

void TfrmTisk::FormShow(TObject*) {
    // The preview opens at the zoom last chosen in any preview.
    FollowZoom();
    Timer1->SetEnabled(true);
    SetFocus();
}

void TfrmTisk::Timer1Timer(TObject*) {
    Timer1->SetEnabled(false);
    SetWindowState(wsMaximized);
    // A page or width zoom has changed with the size.
    FollowZoom();
}
