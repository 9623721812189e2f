// The designer component, the library-wide designer state and the unit's
// start-up and shut-down (see frDesign.h).
#include "report/designer/frDesign.h"

#include "report/designer/frDesignerDialogs.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frWindowPositions.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/Gdi.h"

TfrDesigner* DesignerInstance = nullptr;
bool LastSaveSucceeded = false;

Integer SelectedCount = 0;
TfrView* AnchorObject = nullptr;
bool SelectionBoundsValid = false;
TRect FrameRectangle{0, 0, 0, 0};
TRect SavedRect{0, 0, 0, 0};
bool ShowFrame = false;
bool KeepInsertTool = false;
bool UndoPending = false;
HRGN SelectionRegion = nullptr;
TfrNewObjectDefaults frNewObjectDefaults;

namespace {
// Exists only between frInitDesigner and frDoneDesigner; outside that span frGridBitmap returns
// null.
std::unique_ptr<TBitmap> GridBitmap;
} // namespace

TfrDesigner::TfrDesigner(TComponent* AOwner) : TComponent(AOwner) {
    // When this throws, C++ does not run ~TfrDesigner for the half-built object, and
    // DesignerInstance still points at the first component.
    if (DesignerInstance) throw EComponentError("You already have one TfrDesigner component");
    DesignerInstance = this;
}

TfrDesigner::~TfrDesigner() {
    if (DesignerInstance == this) DesignerInstance = nullptr;
}

void TfrDesigner::Published(TPublisher& P) {
    // The declared default repeats the initial value of FCloseQuery in the header; the two have to
    // change together.
    P.Prop("CloseQuery", &TfrDesigner::GetCloseQuery, &TfrDesigner::SetCloseQuery).Default(true);
    P.Prop("HideDisabledButtons", &TfrDesigner::GetHideDisabledButtons, &TfrDesigner::SetHideDisabledButtons)
        .Default(true);
    P.Prop("OpenDir", &TfrDesigner::GetOpenDir, &TfrDesigner::SetOpenDir);
    P.Prop("SaveDir", &TfrDesigner::GetSaveDir, &TfrDesigner::SetSaveDir);
    P.Prop("TemplateDir", &TfrDesigner::GetTemplateDir, &TfrDesigner::SetTemplateDir);
    P.Prop("OnLoadReport", &TfrDesigner::OnLoadReport, &TfrDesigner::OnLoadReport);
    P.Prop("OnSaveReport", &TfrDesigner::OnSaveReport, &TfrDesigner::OnSaveReport);
    P.Prop("OnShow", &TfrDesigner::OnShow, &TfrDesigner::OnShow);
}

// The grid sets the base size and the default font then adjusts the height. Grid 18 with font size
// 10 gives 108 x 18, with 12 it gives 108 x 20, and with 14 it gives 108 x 24. Sizes below 12 or
// above 16 keep the base height.
TSize frDefaultObjectSize(Integer GridSize) {
    TSize Size{96, 20};
    if (GridSize == 18) Size = TSize{108, 18};
    const Integer FontSize = frNewObjectDefaults.FontSize;
    if (FontSize == 12 || FontSize == 13) Size.cy = 20;
    if (FontSize >= 14 && FontSize <= 16) Size.cy = 24;
    return Size;
}

// The list is created on the first call, so it does not depend on the initialisation order of
// other globals.
std::vector<std::unique_ptr<TMemoryStream>>& frObjectClipboard() {
    static std::vector<std::unique_ptr<TMemoryStream>> Clipboard;
    return Clipboard;
}

void frClearObjectClipboard() {
    frObjectClipboard().clear();
}

TBitmap* frGridBitmap() {
    return GridBitmap.get();
}

AnsiString frDesignerRegistryKey(const AnsiString& Title) {
    return "Software\\RariDudore\\" + Title;
}

void frInitDesigner() {
    frDesignerClass = &TfrDesignerForm::CreateDesigner;
    frRegisterDesignerDialogs();
    frClearObjectClipboard();
    GridBitmap = std::make_unique<TBitmap>();
    GridBitmap->SetSize(8, 8);
    frNewObjectDefaults = TfrNewObjectDefaults();
    // Has to follow the reset above, which puts the character set back to 0.
    frNewObjectDefaults.Charset = frCharset;
    ReportRegistryKey = frDesignerRegistryKey(Application ? Application->GetTitle() : AnsiString());
}

void frDoneDesigner() {
    // Withdraws the designer class only while it is still this one, so a class registered by
    // someone else since then stays.
    if (frDesignerClass == &TfrDesignerForm::CreateDesigner) frDesignerClass = nullptr;
    frClearObjectClipboard();
    GridBitmap.reset();
    if (SelectionRegion) {
        DeleteObject(SelectionRegion);
        // Clearing the handle keeps a second call from deleting the same region again.
        SelectionRegion = nullptr;
    }
}
