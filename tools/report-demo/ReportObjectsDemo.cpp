/*
 * Shows a set of report views on a paint box, with two buttons that open the editors of two of
 * them. The constructor creates the views in one list that owns them, and keeps plain pointers to
 * the two that can be edited. Painting walks the list in order, with the global DocMode switched
 * for the duration, and a button invalidates the sheet after its editor returns so that the change
 * shows.
 */
#include "report-demo/ReportObjectsDemo.h"

#include "report/engine/frFormLayout.h"
#include "report/engine/frGlobals.h"
#include "report/objects/frCheckBoxView.h"
#include "report/objects/frOleView.h"
#include "report/objects/frRoundRectView.h"
#include "report/objects/frShapeView.h"

#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/OleCtnrs.h"
#include "platform/vcl/StdCtrls.h"

namespace {

constexpr int ClientW = 520, ClientH = 300;
constexpr TfrFormLayout SheetPlace{"Sheet", 8, 8, 504, 250};
constexpr TfrFormLayout ButtonPlace{"EditButton", 8, 266, 150, 25};
constexpr TfrFormLayout DocumentButtonPlace{"DocumentButton", 166, 266, 150, 25};

// Creates a view of type T, places it and hands it to the list, which owns it from then on. The
// returned pointer is for setting it up; it stays valid when the list grows, because only the
// unique_ptrs move, not the views.
template <class T> T* Add(std::vector<std::unique_ptr<TfrView>>& List, Integer X, Integer Y, Integer W, Integer H) {
    auto View = std::make_unique<T>();
    View->SetBounds(X, Y, W, H);
    T* Made = View.get();
    List.push_back(std::move(View));
    return Made;
}

} // namespace

TReportObjectsForm::TReportObjectsForm(TComponent* AOwner) : TForm(AOwner) {
    SetCaption("Report objects");
    SetColor(clBtnFace);
    SetClientWidth(ClientW);
    SetClientHeight(ClientH);
    Sheet = PlaceOnForm<TPaintBox>(this, SheetPlace);
    Sheet->OnPaint = [this](TObject*) { PaintSheet(); };
    EditButton = PlaceOnForm<TButton>(this, ButtonPlace);
    EditButton->SetCaption("Rounded rectangle...");
    EditButton->OnClick = [this](TObject*) {
        // Rounded is read at the click, not when the handler is set, so it may be assigned further
        // down in the constructor.
        Rounded->ShowEditor();
        Sheet->Invalidate();
    };
    DocumentButton = PlaceOnForm<TButton>(this, DocumentButtonPlace);
    DocumentButton->SetCaption("Embedded document...");
    DocumentButton->OnClick = [this](TObject*) {
        Document->ShowEditor();
        Sheet->Invalidate();
    };

    // The kind's number is also its column: kind 2 starts at 16 + 160 = 176 and ends at 236,
    // leaving 20 pixels before the next. A gap in the numbering would leave a gap in the row.
    for (Byte Kind = skRectangle; Kind <= skDiagonal2; ++Kind) {
        auto* S = Add<TfrShapeView>(Objects, 16 + Kind * 80, 16, 60, 40);
        S->ShapeKind = Kind;
        // Odd and even kinds alternate in colour, so neighbours are easy to tell apart.
        S->FillColor = Kind % 2 ? 0xF0D0A0 : 0xA0E0F0;
        S->FrameColor = 0x804000;
        S->FrameWidth = 2;
    }
    Rounded = Add<TfrRoundRectView>(Objects, 16, 76, 150, 60);
    Rounded->Memo->Add("Rounded");
    Rounded->FillColor = 0xE0FFFF;
    Rounded->FrameTyp = 15;
    auto* Gradient = Add<TfrRoundRectView>(Objects, 190, 76, 150, 60);
    Gradient->Memo->Add("Gradient");
    Gradient->SetPropValue("Gradient", Variant(true));
    // With the gradient on, this field takes a gradient style constant instead of a corner size.
    Gradient->RoundSize = gsHorizontal;
    Gradient->FillColor = 0xFF8000;
    Gradient->ShadowColor = 0xFFFFFF;
    Gradient->FrameTyp = 0;
    // Each pair is the mark's style and the memo text that gives the state: "1" is checked, "0"
    // unchecked. The loop below counts to 3 and must follow the length of this table.
    const std::pair<Byte, const char*> Checks[] = {{csCross, "1"}, {csCheck, "1"}, {csCheck, "0"}};
    for (Integer I = 0; I < 3; ++I) {
        auto* C = Add<TfrCheckBoxView>(Objects, 364 + I * 40, 90, 28, 28);
        C->CheckStyle = Checks[I].first;
        // The bytes run blue, green, red, so the cross is dark red and the other two are green.
        C->CheckColor = I == 0 ? 0x0000C0 : 0x008000;
        C->Memo->Add(Checks[I].second);
    }
    auto* Empty = Add<TfrOLEView>(Objects, 16, 156, 150, 60);
    Empty->FrameTyp = 15;
    auto* Held = Add<TfrOLEView>(Objects, 190, 156, 150, 60);
    Held->FrameTyp = 15;
    const char Bytes[] = {'K', 'O', 'L', 'E', 1, 0, 0, 0, 42};
    TMemoryStream S;
    S.WriteBuffer(Bytes, sizeof Bytes);
    // Writing left the position at the end, where a load would find nothing to read.
    S.SetPosition(0);
    Held->OleContainer->LoadFromStream(&S);
    // The document button edits this view; the empty one is drawn but has no pointer kept.
    Document = Held;
}

// Defaulted here and not in the header, which only declares TfrView, while deleting the listed
// views needs the full type.
TReportObjectsForm::~TReportObjectsForm() = default;

void TReportObjectsForm::PaintSheet() {
    TCanvas* C = Sheet->GetCanvas();
    C->GetBrush()->SetStyle(bsSolid);
    C->GetBrush()->SetColor(clWhite);
    C->FillRect(Sheet->GetClientRect());
    // As a prepared page shows them.
    const Integer SavedMode = DocMode;
    // Runs when the method is left, even by an exception from a view's Draw, so the mode does not
    // leak to other drawing.
    ScopeGuard Restore([SavedMode] { DocMode = SavedMode; });
    DocMode = 1;
    // List order is drawing order, so a view added later would cover an earlier one where they
    // overlap.
    for (const auto& V : Objects)
        V->Draw(C);
}
