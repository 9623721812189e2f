// Every editor kind's properties make, without an editor, the view data,
// view info and style its editor uses, and turn a value into what a grid
// cell draws.
#include "ControlTestSupport.h"
#include "PainterTestSupport.h"
#include "ui/editframework/cxEditStyle.h"
#include "ui/editframework/cxEditViewData.h"
#include "ui/editframework/cxMaskEdit.h"
#include "ui/editframework/cxTextEdit.h"
#include "ui/editframework/cxTextEditViewInfo.h"
#include "ui/editors/cxBlobEdit.h"
#include "ui/editors/cxButtonEdit.h"
#include "ui/editors/cxCalc.h"
#include "ui/editors/cxColorComboBox.h"
#include "ui/editors/cxCurrencyEdit.h"
#include "ui/editors/cxDBLookupComboBox.h"
#include "ui/editors/cxDateEdit.h"
#include "ui/editors/cxHyperLinkEdit.h"
#include "ui/editors/cxImage.h"
#include "ui/editors/cxImageComboBox.h"
#include "ui/editors/cxMRUEdit.h"
#include "ui/editors/cxProgressBar.h"
#include "ui/editors/cxRadioGroup.h"
#include "ui/editors/cxTimeEdit.h"
#include "ui/editors/cxCheckBox.h"
#include "ui/editors/cxComboBox.h"
#include "ui/editors/cxLabel.h"
#include "ui/editors/cxMemo.h"
#include "ui/editors/cxPopupEdit.h"
#include "ui/editors/cxSpinEdit.h"
#include "ui/editors/cxTrackBar.h"
#include "ui/foundation/cxRegion.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

// An editor's properties work as a factory here: they make a style, view data and a view info, and
// the view data then fills the view info from a value and lays it out for painting. The first test
// builds real editors and compares the classes of their own parts with those the properties make;
// the others use properties alone, as a grid cell would. The order is fixed: properties, style,
// view data and view info, then EditValueToDrawValue, then Calculate, and only then Paint or a
// comparison of layouts. What the factory calls return belongs to the caller, so the tests hold it
// in unique pointers.
class TEditPropertiesDrawingTest : public TControlTest {};

// Pairs a name for failure messages with a function that makes the editor, so one loop can run
// over classes that share only their base.
struct TKind {
    const char* Name;
    std::function<TcxCustomEdit*(TComponent*)> Make;
};

// A constructor has no address to put into a table, so the class is wrapped in a lambda. Its
// stated return type turns the E* into the base pointer that Make returns.
template <class E> TKind Kind(const char* Name) {
    return TKind{Name, [](TComponent* Owner) -> TcxCustomEdit* { return new E(Owner); }};
}

} // namespace

TEST_F(TEditPropertiesDrawingTest, PropertiesMakeTheDrawingPartsOfTheirEditor) {
    const TKind Kinds[] = {
        Kind<TcxTextEdit>("text"),   Kind<TcxMaskEdit>("mask"), Kind<TcxCheckBox>("check box"),
        Kind<TcxSpinEdit>("spin"),   Kind<TcxMemo>("memo"),     Kind<TcxComboBox>("combo"),
        Kind<TcxPopupEdit>("popup"), Kind<TcxLabel>("label"),   Kind<TcxTrackBar>("track bar"),
        Kind<TcxDateEdit>("date"),   Kind<TcxImage>("image"),   Kind<TcxBlobEdit>("blob"),
        Kind<TcxCalcEdit>("calc"),   Kind<TcxButtonEdit>("button"), Kind<TcxCurrencyEdit>("currency"),
        Kind<TcxHyperLinkEdit>("hyperlink"), Kind<TcxCustomMRUEdit>("MRU"), Kind<TcxImageComboBox>("image combo"),
        Kind<TcxRadioGroup>("radio group"), Kind<TcxTimeEdit>("time"), Kind<TcxColorComboBox>("colour combo"),
        Kind<TcxProgressBar>("progress bar"), Kind<TcxLookupComboBox>("lookup combo"),
    };
    for (const TKind& K : Kinds) {
        // The form is the owner, but the editor is freed at the end of its round, so the editors
        // do not pile up on the form.
        TcxCustomEdit* Edit = K.Make(Form);
        TcxCustomEditProperties* P = Edit->GetActiveProperties();
        std::unique_ptr<TcxCustomEditViewData> Own(Edit->CreateViewData());
        // Own comes from the editor and Made from its properties with the editor's style. The
        // second argument asks for in-place view data, which is why IsInplace is checked on Made
        // alone.
        std::unique_ptr<TcxCustomEditViewData> Made(P->CreateEditViewData(Edit->GetStyle(), true));
        EXPECT_EQ(Made->ClassName(), Own->ClassName()) << K.Name;
        EXPECT_TRUE(Made->IsInplace) << K.Name;
        EXPECT_EQ(Made->Properties, P) << K.Name;
        // Compared by class name at two points: the class the properties announce and, below, the
        // class of the object they really make. Either one could go wrong alone.
        EXPECT_EQ(AnsiString(P->GetViewInfoClass()->ClassName()), Edit->GetViewInfo()->ClassName()) << K.Name;
        std::unique_ptr<TcxCustomEditViewInfo> ViewInfo(P->CreateViewInfo());
        EXPECT_EQ(ViewInfo->ClassName(), Edit->GetViewInfo()->ClassName()) << K.Name;
        // The new view info has to point back to the very properties object that made it, not to
        // an equal one.
        EXPECT_EQ(ViewInfo->EditProperties, P) << K.Name;
        std::unique_ptr<TcxCustomEditStyle> Style(P->CreateStyle(nullptr, false));
        EXPECT_EQ(Style->ClassName(), Edit->GetStyle()->ClassName()) << K.Name;
        Edit->Free();
    }
}

TEST_F(TEditPropertiesDrawingTest, ViewDataTurnsAValueIntoWhatACellDraws) {
    TPaintSurface Surface(120, 24);
    const TRect Bounds{0, 0, 120, 24};
    // Each row brings its own properties, a value and a check. The check casts without a test at
    // run time, so a row must pair its properties with the view info class that those properties
    // make.
    struct Case {
        const char* Name;
        std::function<TcxCustomEditProperties*()> Make;
        Variant Value;
        std::function<void(TcxCustomEditViewInfo*)> Check;
    } Cases[] = {
        {"text", [] { return new TcxTextEditProperties(); }, Variant(AnsiString("abc")),
         [](TcxCustomEditViewInfo* V) {
             EXPECT_EQ(static_cast<TcxCustomTextEditViewInfo*>(V)->Text, "abc");
         }},
        {"spin", [] { return new TcxSpinEditProperties(); }, Variant(12),
         [](TcxCustomEditViewInfo* V) { EXPECT_EQ(static_cast<TcxCustomTextEditViewInfo*>(V)->Text, "12"); }},
        {"check box", [] { return new TcxCheckBoxProperties(); }, Variant(true),
         [](TcxCustomEditViewInfo* V) {
             // The Boolean becomes a check state inside the nested check info; the next row does
             // the same for false, so a state that ignored the value would fail one of the two.
             EXPECT_EQ(static_cast<TcxCustomCheckBoxViewInfo*>(V)->CheckInfo.Check.CheckState, cbsChecked);
         }},
        {"check box off", [] { return new TcxCheckBoxProperties(); }, Variant(false),
         [](TcxCustomEditViewInfo* V) {
             EXPECT_EQ(static_cast<TcxCustomCheckBoxViewInfo*>(V)->CheckInfo.Check.CheckState, cbsUnchecked);
         }},
        {"label", [] { return new TcxLabelProperties(); }, Variant(AnsiString("caption")),
         [](TcxCustomEditViewInfo* V) {
             EXPECT_EQ(static_cast<TcxCustomLabelViewInfo*>(V)->Text, "caption");
         }},
        {"progress bar", [] { return new TcxProgressBarProperties(); }, Variant(40),
         [](TcxCustomEditViewInfo* V) {
             // The number arrives as the position unchanged: 40 stays 40, with no limits set on
             // the properties.
             EXPECT_EQ(static_cast<TcxCustomProgressBarViewInfo*>(V)->Position, 40);
         }},
        {"track bar", [] { return new TcxTrackBarProperties(); }, Variant(7),
         [](TcxCustomEditViewInfo* V) {
             EXPECT_EQ(static_cast<TcxCustomTrackBarViewInfo*>(V)->Position, 7);
         }},
    };
    for (const Case& C : Cases) {
        // Declared first and so destroyed last: the view info, view data and style made from these
        // properties go before them.
        std::unique_ptr<TcxCustomEditProperties> P(C.Make());
        std::unique_ptr<TcxCustomEditStyle> Style(P->CreateStyle(nullptr, false));
        std::unique_ptr<TcxCustomEditViewData> D(P->CreateEditViewData(Style.get(), true));
        std::unique_ptr<TcxCustomEditViewInfo> V(P->CreateViewInfo());
        // Puts the value into the view info, in the form it is drawn in. It has to come before
        // Calculate, which lays out what is there.
        D->EditValueToDrawValue(&Surface.Canvas, C.Value, V.get());
        // The mouse point (-1, -1) lies outside the bounds, so no part is laid out as if the
        // pointer were over it.
        D->Calculate(&Surface.Canvas, Bounds, TPoint{-1, -1}, mbLeft, TShiftState{}, V.get(), false);
        SCOPED_TRACE(C.Name);
        C.Check(V.get());
        // Painted, the value leaves ink on the surface.
        Surface.Clear(clWhite);
        // The surface was cleared just before, so ink from the previous row cannot count. One
        // pixel of the 2880 that is not white is enough.
        V->Paint(&Surface.Canvas);
        EXPECT_LT(Surface.Count(clWhite), 120 * 24) << C.Name;
    }
}

TEST_F(TEditPropertiesDrawingTest, EditSizeGrowsWithTheValueAndTheFont) {
    TPaintSurface Surface(200, 60);
    TcxTextEditProperties P;
    std::unique_ptr<TcxCustomEditStyle> Style(P.CreateStyle(nullptr, false));
    TSize Short{0, 0}, Long{0, 0}, Large{0, 0};
    // The size comes back through the reference argument. Short is kept as the measure for both
    // later comparisons.
    P.GetEditSize(&Surface.Canvas, Style.get(), true, Variant(AnsiString("ab")), Short,
                  TcxEditSizeProperties{});
    // A longer text on one line may only widen the result; the height belongs to the font and has
    // to stay equal.
    P.GetEditSize(&Surface.Canvas, Style.get(), true, Variant(AnsiString("a much longer text")), Long,
                  TcxEditSizeProperties{});
    EXPECT_GT(Long.cx, Short.cx);
    EXPECT_EQ(Long.cy, Short.cy);
    // Changes the shared style in place, so it must follow the two measurements above. The text is
    // "ab" again, which leaves the font as the only difference.
    Style->GetFont()->SetSize(Style->GetFont()->GetSize() * 2);
    P.GetEditSize(&Surface.Canvas, Style.get(), true, Variant(AnsiString("ab")), Large,
                  TcxEditSizeProperties{});
    EXPECT_GT(Large.cy, Short.cy);
}

TEST_F(TEditPropertiesDrawingTest, ACheckLaidOutUnderTheMouseDiffersOnlyInItsCheck) {
    TPaintSurface Surface(120, 24);
    const TRect Bounds{0, 0, 120, 24};
    TcxCheckBoxProperties P;
    std::unique_ptr<TcxCustomEditStyle> Style(P.CreateStyle(nullptr, false));
    std::unique_ptr<TcxCustomEditViewData> D(P.CreateEditViewData(Style.get(), true));
    // Builds a fresh view info for a checked box with the mouse at the given point. Only the point
    // differs between calls, so any difference between two results comes from it.
    auto Lay = [&](TPoint Mouse) {
        auto* V = static_cast<TcxCustomCheckBoxViewInfo*>(P.CreateViewInfo());
        D->EditValueToDrawValue(&Surface.Canvas, Variant(true), V);
        D->Calculate(&Surface.Canvas, Bounds, Mouse, mbLeft, TShiftState{}, V, true);
        return std::unique_ptr<TcxCustomCheckBoxViewInfo>(V);
    };
    // (5, 5) is inside the 120 by 24 bounds and over the check, while (-5, -5) is outside them.
    // The second layout without the mouse is the control.
    auto Away = Lay(TPoint{-5, -5}), AwayAgain = Lay(TPoint{-5, -5}), Over = Lay(TPoint{5, 5});
    // If the check were not hot, the layouts would not differ and the comparison of regions below
    // would say nothing.
    ASSERT_EQ(Over->CheckInfo.Check.ButtonState, cxCheckButtonHot);
    // The region covers what differs between the two layouts and belongs to the caller. Two
    // separate but equal layouts must give an empty one, so it compares contents and not objects.
    std::unique_ptr<TcxRegion> Same(AwayAgain->GetRepaintRegion(Away.get()));
    EXPECT_TRUE(Same->IsRegionEmpty());
    // When the pointer comes over the check, the area to repaint is exactly the check's rectangle
    // and not the whole cell.
    std::unique_ptr<TcxRegion> Hot(Over->GetRepaintRegion(Away.get()));
    EXPECT_EQ(Hot->GetBoundsRect(), Over->CheckInfo.Check.CheckRect);
}
