/*
 * Exercises styles, styles objects and style sheets through one recording class: TTestStyles notes
 * each index it is told has changed, and the tests compare that log with the calls they made.
 * Styles come from a repository, are placed in numbered slots of a styles object, and reach it
 * either directly or through an attached sheet, whose own styles object supplies the slots left
 * unset. Several tests clear the log after setting up, so that only the step under test is
 * counted. One test writes a small form to a stream and searches its bytes for what was stored.
 */
#include "ui/foundation/cxStyles.h"

#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/TypInfo.h"
#include "ui/foundation/cxStyleRepository.h"
#include "ui/foundation/cxStyleSheet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A styles object as a control family would define it: two published
// indexes, defaults from the control.
class TTestStyles : public TcxStyles {
    K_CLASS(TTestStyles, TcxStyles)
public:
    explicit TTestStyles(TPersistent* AOwner = nullptr) : TcxStyles(AOwner) {}
    static void Published(TPublisher& P) {
        P.Prop("Content", 0, &TcxCustomStyles::GetValue, &TcxCustomStyles::SetValue);
        P.Prop("Header", 1, &TcxCustomStyles::GetValue, &TcxCustomStyles::SetValue);
    }
    // Keeps every signal in arrival order, repeats included, so a test can check the order and the
    // number of signals as well as which indexes changed.
    void Changed(Integer Index) override { Signals.push_back(Index); }
    // The base class fills the parameters first, then colour, text colour and font are
    // overwritten, so the bitmap stays as the base left it. Index 1 gets clBtnFace and any other
    // index clWindow. Index 2 alone defaults to a font other than the control's, which gives the
    // font test an index that must stay silent.
    void GetDefaultViewParams(Integer Index, TObject* AData, TcxStyleViewParams& AParams) override {
        TcxStyles::GetDefaultViewParams(Index, AData, AParams);
        AParams.Color = Index == 1 ? clBtnFace : clWindow;
        AParams.TextColor = clWindowText;
        AParams.Font = Index == 2 ? &OtherFont : ControlFont;
    }
    std::vector<Integer> Signals;
    TFont* ControlFont = nullptr;
    TFont OtherFont;
};

class TTestStyleSheet : public TcxCustomStyleSheet {
    K_CLASS(TTestStyleSheet, TcxCustomStyleSheet)
public:
    explicit TTestStyleSheet(TComponent* AOwner = nullptr) : TcxCustomStyleSheet(AOwner) {}
    TcxInterfacedPersistentClass GetStylesObjectClass() const override { return TTestStyles::ClassRef(); }
};

// Adds nothing to its base; it only has to be a class different from TTestStyles, so that a sheet
// built on it does not fit a TTestStyles object.
class TOtherStyles : public TcxStyles {
    K_CLASS(TOtherStyles, TcxStyles)
public:
    explicit TOtherStyles(TPersistent* AOwner = nullptr) : TcxStyles(AOwner) {}
};

class TOtherStyleSheet : public TcxCustomStyleSheet {
    K_CLASS(TOtherStyleSheet, TcxCustomStyleSheet)
public:
    explicit TOtherStyleSheet(TComponent* AOwner = nullptr) : TcxCustomStyleSheet(AOwner) {}
    TcxInterfacedPersistentClass GetStylesObjectClass() const override { return TOtherStyles::ClassRef(); }
};

// A control with a styles object, as streamed in a form.
class TStyledThing : public TComponent {
    K_CLASS(TStyledThing, TComponent)
public:
    explicit TStyledThing(TComponent* AOwner = nullptr) : TComponent(AOwner), Styles(new TTestStyles(this)) {}
    ~TStyledThing() override { Styles->Free(); }
    // There is no setter, so the object itself cannot be replaced through the property, yet its
    // published slots are still written under the dotted path, as in Styles.Content.
    static void Published(TPublisher& P) { P.Prop("Styles", &TStyledThing::GetStyles, nullptr); }
    TTestStyles* GetStyles() const { return Styles; }
    TTestStyles* Styles;
};

// A form-like root that writes the components it owns.
class TTestRoot : public TComponent {
    K_CLASS(TTestRoot, TComponent)
public:
    explicit TTestRoot(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
    // Hands over only owned components without a parent. A style has its repository as parent and
    // is written through it, so reporting it here as well would store it twice.
    void GetChildren(TGetChildProc Proc, TComponent* Root) override {
        for (Integer I = 0; I < GetComponentCount(); ++I)
            if (!GetComponent(I)->HasParent()) Proc(GetComponent(I));
        (void)Root;
    }
};

TcxStyle* NewStyle(TcxStyleRepository* Repository) {
    return As<TcxStyle>(Repository->NewStyle(TcxStyle::ClassRef()));
}

TEST(cxStyle, AssignedValuesFollowTheSetters) {
    TcxStyleRepository Repository;
    TcxStyle* Style = NewStyle(&Repository);
    TTestStyles Styles;
    // The style has to sit in a slot, because Styles hears of its changes only through that.
    // Placing it signals too, hence the clear on the next line.
    Styles.SetValue(0, Style);
    Styles.Signals.clear();
    // The steps run in order on one style, so each expectation builds on the steps before: the
    // first red brings the total to 1, the repeated red leaves it at 1, clWindow makes it 2 and
    // clDefault 3.
    struct TStep {
        const char* Name;
        std::function<void()> Do;
        TcxStyleValues Expected;
        size_t Signals; // total so far
    };
    TBitmap Empty, Filled(4, 4);
    TFont Font;
    Font.SetSize(14);
    const TStep Steps[] = {
        {"a colour adds svColor", [&] { Style->SetColor(clRed); }, {svColor}, 1},
        {"the same colour does nothing", [&] { Style->SetColor(clRed); }, {svColor}, 1},
        {"even the default colour of a control is assigned", [&] { Style->SetColor(clWindow); }, {svColor}, 2},
        {"clDefault removes svColor", [&] { Style->SetColor(clDefault); }, {}, 3},
        {"an empty bitmap leaves svBitmap unassigned", [&] { Style->SetBitmap(&Empty); }, {}, 4},
        {"a bitmap adds svBitmap", [&] { Style->SetBitmap(&Filled); }, {svBitmap}, 5},
        {"a font change adds svFont", [&] { Style->SetFont(&Font); }, {svBitmap, svFont}, 6},
        {"text colour", [&] { Style->SetTextColor(clBlue); }, {svBitmap, svFont, svTextColor}, 7},
        {"restoring the defaults signals once", [&] { Style->RestoreDefaults(); }, {}, 8},
    };
    for (const TStep& S : Steps) {
        SCOPED_TRACE(S.Name);
        S.Do();
        EXPECT_EQ(Style->GetAssignedValues(), S.Expected);
        EXPECT_EQ(Styles.Signals.size(), S.Signals);
    }
    EXPECT_EQ(Style->GetColor(), clDefault);
    EXPECT_EQ(Style->GetTextColor(), clDefault);
    EXPECT_TRUE(Style->GetBitmap()->GetEmpty());
}

TEST(cxStyle, AssignCopiesEveryValue) {
    TcxStyleRepository Repository;
    TcxStyle* A = NewStyle(&Repository);
    TcxStyle* B = NewStyle(&Repository);
    A->SetColor(clRed);
    A->SetTextColor(clGreen);
    B->Assign(A);
    EXPECT_EQ(B->GetColor(), clRed);
    EXPECT_EQ(B->GetTextColor(), clGreen);
    EXPECT_EQ(B->GetAssignedValues(), A->GetAssignedValues());
}

TEST(cxStyles, SlotsAreSortedAndSignalled) {
    TcxStyleRepository Repository;
    TcxStyle* A = NewStyle(&Repository);
    TcxStyle* B = NewStyle(&Repository);
    TTestStyles Styles;
    // The indexes arrive as 5, 1, 3 but are stored ascending, so position 0 holds index 1,
    // position 1 index 3 and position 2 index 5. The signals keep the order of the calls.
    Styles.SetValue(5, A);
    Styles.SetValue(1, B);
    Styles.SetValue(3, A);
    ASSERT_EQ(Styles.GetCount(), 3);
    EXPECT_EQ(Styles.GetItem(0).Index, 1);
    EXPECT_EQ(Styles.GetItem(2).Index, 5);
    EXPECT_EQ(Styles.Signals, (std::vector<Integer>{5, 1, 3}));
    Styles.Signals.clear();
    // A sits in slots 3 and 5, so one change of colour signals twice; B's slot 1 stays silent.
    A->SetColor(clRed);
    EXPECT_EQ(Styles.Signals, (std::vector<Integer>{3, 5})) << "ascending position";
    Styles.Signals.clear();
    Styles.SetValue(3, nullptr);
    EXPECT_EQ(Styles.GetCount(), 2);
    Styles.SetValue(7, nullptr);
    EXPECT_EQ(Styles.Signals, (std::vector<Integer>{3}));
}

TEST(cxStyles, DestroyingAStyleSignalsEverySlotItHeld) {
    TcxStyleRepository Repository;
    TcxStyle* A = NewStyle(&Repository);
    TcxStyle* B = NewStyle(&Repository);
    TTestStyles First, Second;
    First.SetValue(0, A);
    First.SetValue(1, A);
    First.SetValue(2, B);
    Second.SetValue(4, A);
    First.Signals.clear();
    Second.Signals.clear();
    // Freeing the style empties its slots in both styles objects. First reports 1 before 0, the
    // reverse of the order used for a change of value, and keeps only slot 2, which holds B.
    A->Free();
    EXPECT_EQ(First.Signals, (std::vector<Integer>{1, 0}));
    EXPECT_EQ(Second.Signals, (std::vector<Integer>{4}));
    EXPECT_EQ(First.GetCount(), 1);
    EXPECT_EQ(Second.GetCount(), 0);
    EXPECT_EQ(Repository.GetStyleCount(), 1);
}

TEST(cxStyles, StyleSheetSuppliesUnsetSlots) {
    TcxStyleRepository Repository;
    TcxStyle* A = NewStyle(&Repository);
    TcxStyle* B = NewStyle(&Repository);
    auto* Sheet = As<TTestStyleSheet>(Repository.NewStyleSheet(TTestStyleSheet::ClassRef()));
    Sheet->GetStylesObject()->SetValue(1, A);
    TTestStyles Styles;
    Styles.SetValue(0, B);
    Styles.SetStyleSheet(Sheet);
    EXPECT_EQ(Styles.Signals, (std::vector<Integer>{0, 1}));
    EXPECT_EQ(Styles.GetValue(1), A);
    EXPECT_EQ(Styles.GetValue(0), B);
    // Setting what the sheet already supplies makes no own slot.
    Styles.SetValue(1, A);
    EXPECT_EQ(Styles.GetCount(), 1);
    // A change in the sheet reaches its users.
    Styles.Signals.clear();
    Sheet->GetStylesObject()->SetValue(2, B);
    EXPECT_EQ(Styles.Signals, (std::vector<Integer>{2}));
    // Destroying the sheet detaches its users.
    Sheet->Free();
    EXPECT_EQ(Styles.GetStyleSheet(), nullptr);
    EXPECT_EQ(Styles.GetValue(1), nullptr);
}

TEST(cxStyles, RefusedStyleSheets) {
    TcxStyleRepository Repository;
    auto* Sheet1 = As<TTestStyleSheet>(Repository.NewStyleSheet(TTestStyleSheet::ClassRef()));
    auto* Sheet2 = As<TTestStyleSheet>(Repository.NewStyleSheet(TTestStyleSheet::ClassRef()));
    auto* Other = As<TOtherStyleSheet>(Repository.NewStyleSheet(TOtherStyleSheet::ClassRef()));
    TTestStyles Styles;
    Styles.SetStyleSheet(Other);
    EXPECT_EQ(Styles.GetStyleSheet(), nullptr) << "another styles class";
    TcxCustomStyles* Own1 = Sheet1->GetStylesObject();
    Own1->SetStyleSheet(Sheet1);
    EXPECT_EQ(Own1->GetStyleSheet(), nullptr) << "its own sheet";
    // Has to come before the last attempt: once Sheet1's styles use Sheet2, letting Sheet2's use
    // Sheet1 would make the lookup of an unset slot go round without end.
    Own1->SetStyleSheet(Sheet2);
    EXPECT_EQ(Own1->GetStyleSheet(), Sheet2);
    Sheet2->GetStylesObject()->SetStyleSheet(Sheet1);
    EXPECT_EQ(Sheet2->GetStylesObject()->GetStyleSheet(), nullptr) << "a cycle";
}

// Each value is resolved on its own. For index 0 with Given, the colour is Given's clBlue, but
// Given has no text colour, so clGreen comes from the slot, and neither style has a font, so the
// control's font is used.
TEST(cxStyles, ViewParamsPrecedence) {
    TcxStyleRepository Repository;
    TcxStyle* Given = NewStyle(&Repository);
    TcxStyle* Slot = NewStyle(&Repository);
    TFont ControlFont;
    TTestStyles Styles;
    Styles.ControlFont = &ControlFont;
    Styles.SetValue(0, Slot);
    Slot->SetColor(clRed);
    Slot->SetTextColor(clGreen);
    Given->SetColor(clBlue);
    struct TCase {
        const char* Name;
        Integer Index;
        TcxStyle* AStyle;
        TColor Color, TextColor;
        TFont* Font;
    };
    const TCase Cases[] = {
        {"the given style first", 0, Given, clBlue, clGreen, &ControlFont},
        {"then the slot", 0, nullptr, clRed, clGreen, &ControlFont},
        {"then the defaults", 1, nullptr, clBtnFace, clWindowText, &ControlFont},
        {"given style over defaults", 1, Given, clBlue, clWindowText, &ControlFont},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TcxStyleViewParams P;
        Styles.GetViewParams(C.Index, nullptr, C.AStyle, P);
        EXPECT_EQ(P.Color, C.Color);
        EXPECT_EQ(P.TextColor, C.TextColor);
        EXPECT_EQ(P.Font, C.Font);
        EXPECT_EQ(P.Bitmap, nullptr);
    }
    // The cases asked for indexes 0 and 1, and the object remembers the highest one; FontChanged
    // depends on this to know how far to look.
    EXPECT_EQ(Styles.GetMaxDefaultViewParamsIndex(), 1);
}

TEST(cxStyles, FontChangeSignalsOnlyIndexesUsingTheControlFont) {
    TcxStyleRepository Repository;
    TcxStyle* WithFont = NewStyle(&Repository);
    TFont F;
    WithFont->SetFont(&F);
    TFont ControlFont;
    TTestStyles Styles;
    Styles.ControlFont = &ControlFont;
    Styles.SetValue(1, WithFont);
    // The defaults were asked up to index 3 (index 2 defaults to another font).
    TcxStyleViewParams P;
    Styles.GetViewParams(3, nullptr, nullptr, P);
    Styles.Signals.clear();
    // Of indexes 0 to 3, index 1 takes its font from the style and index 2 from OtherFont, which
    // leaves 0 and 3 on the control's font.
    Styles.FontChanged(nullptr, &ControlFont);
    EXPECT_EQ(Styles.Signals, (std::vector<Integer>{0, 3}));
}

TEST(cxStyleSheet, CaptionFallsBackToTheName) {
    TcxStyleRepository Repository;
    auto* Sheet = As<TTestStyleSheet>(Repository.NewStyleSheet(TTestStyleSheet::ClassRef()));
    Sheet->SetName("Sheet1");
    EXPECT_EQ(Sheet->GetCaption(), "Sheet1");
    Sheet->SetCaption("Blue");
    EXPECT_EQ(Sheet->GetCaption(), "Blue");
    // A caption that matches the name apart from case counts as no caption, so the getter returns
    // the name as spelled, Sheet1.
    Sheet->SetCaption("SHEET1");
    EXPECT_EQ(Sheet->GetCaption(), "Sheet1");
}

bool Contains(const std::string& Bytes, const std::string& Part) {
    return Bytes.find(Part) != std::string::npos;
}

TEST(cxStyles, WritingAFormStoresOnlyOwnSlotsAndTheSheetsBuiltInFlag) {
    TTestRoot Root;
    Root.SetName("Form1");
    auto* Repository = new TcxStyleRepository(&Root);
    Repository->SetName("Repository");
    auto* Own = As<TcxStyle>(Repository->NewStyleOwnedBy(TcxStyle::ClassRef(), &Root));
    Own->SetName("OwnStyle");
    Own->SetColor(clRed);
    auto* FromSheet = As<TcxStyle>(Repository->NewStyleOwnedBy(TcxStyle::ClassRef(), &Root));
    FromSheet->SetName("SheetStyle");
    auto* Sheet = As<TTestStyleSheet>(Repository->NewStyleSheetOwnedBy(TTestStyleSheet::ClassRef(), &Root));
    Sheet->SetName("Sheet");
    Sheet->GetStylesObject()->SetValue(1, FromSheet);
    auto* Thing = new TStyledThing(&Root);
    Thing->SetName("Thing");
    Thing->Styles->SetValue(0, Own);
    Thing->Styles->SetStyleSheet(Sheet);
    // Without this the later check for Styles.Header would prove nothing, because the slot might
    // simply have been empty.
    ASSERT_EQ(Thing->Styles->GetValue(1), FromSheet);

    TMemoryStream Stream;
    WriteComponentToStream(&Stream, &Root);
    // Built with an explicit length, because the binary stream can contain zero bytes that would
    // end a plain C string early.
    std::string Bytes(static_cast<const char*>(Stream.GetMemory()), static_cast<size_t>(Stream.GetSize()));
    EXPECT_TRUE(Contains(Bytes, "Styles.Content"));
    EXPECT_TRUE(Contains(Bytes, "OwnStyle"));
    EXPECT_FALSE(Contains(Bytes, "Styles.Header")) << "a style from the sheet is not an own value";
    EXPECT_TRUE(Contains(Bytes, "BuiltIn"));
    // The styles are children of the repository.
    EXPECT_LT(Bytes.find("Repository"), Bytes.find("OwnStyle"));
    EXPECT_EQ(Thing->Styles->GetValue(1), FromSheet) << "after writing the sheet supplies it again";
}

} // namespace

namespace {

TEST(cxStyle, FormsCanCreateStylesByClassName) {
    EXPECT_EQ(GetClass("TcxStyle"), TcxStyle::ClassRef());
}

TEST(cxStyles, AStyleDeletedWithoutFreeStillLeavesItsSlots) {
    TcxStyleRepository Repository;
    auto* A = As<TcxStyle>(Repository.NewStyleOwnedBy(TcxStyle::ClassRef(), nullptr));
    TTestStyles Styles;
    Styles.SetValue(2, A);
    Styles.Signals.clear();
    // A plain delete bypasses Free, so leaving the slots and the repository has to happen in
    // destruction itself.
    delete A;
    EXPECT_EQ(Styles.GetCount(), 0);
    EXPECT_EQ(Styles.Signals, (std::vector<Integer>{2}));
    EXPECT_EQ(Repository.GetStyleCount(), 0);
}

} // namespace
