/*
 * Tests the properties object of the text editors: how assigned values, a provider's defaults and
 * the built-in defaults combine, and how a value is checked and turned into display text. Most
 * tests work on bare properties without an editor. A numeric subclass switches on the number
 * rules, and a provider stands in for a database field that supplies limits and formats. Only the
 * streaming test needs real controls, because it writes an editor to a stream and reads it back.
 */
#include "ui/editframework/cxTextEditProperties.h"

#include "ControlTestSupport.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Unicode.h"
#include "platform/vcl/ExtCtrls.h"
#include "ui/editframework/cxEditDefaultValuesProvider.h"
#include "ui/editframework/cxTextEdit.h"

#include <gtest/gtest.h>

namespace {

// Properties of a numeric text editor.
class TNumericProperties : public TcxTextEditProperties {
    K_CLASS(TNumericProperties, TcxTextEditProperties)
public:
    using TcxTextEditProperties::TcxTextEditProperties;
    bool IsEditValueNumeric() override { return true; }
    TcxTextEditingStyle GetEditingStyle() override { return Style; }
    // Read anew by each GetEditingStyle call, so a test can set it at any time without raising a
    // change event.
    TcxTextEditingStyle Style = tesEdit;
};

// A provider with a field's limits and formats.
class TFieldProvider : public TcxCustomEditDefaultValuesProvider {
    K_CLASS(TFieldProvider, TcxCustomEditDefaultValuesProvider)
public:
    TFieldProvider() : TcxCustomEditDefaultValuesProvider(nullptr) {}
    int GetDefaultMaxLength() override { return 7; }
    long double GetDefaultMaxValue() override { return 100; }
    void GetDefaultDisplayFormat(AnsiString& Text) override { Text = DisplayFormat; }
    int GetDefaultPrecision() override { return 4; }
    // While this is empty, the provider's precision shapes the text instead.
    AnsiString DisplayFormat;
};

// Runs a value through PrepareDisplayValue and returns the result as text; a Null result comes out
// as an empty string.
AnsiString Shown(TcxCustomTextEditProperties& P, const Variant& V, bool Focused = false) {
    Variant D;
    P.PrepareDisplayValue(V, D, Focused);
    return VarToStr(D);
}

TEST(cxTextEditProperties, MaxLengthIsNeverNegativeAndStoredOnceAssigned) {
    TcxTextEditProperties P;
    EXPECT_FALSE(P.IsMaxLengthStored());
    // A negative length is stored as 0. It still counts as assigned, because what matters is that
    // the setter ran and not which value it left.
    P.SetMaxLength(-5);
    EXPECT_EQ(P.GetMaxLength(), 0);
    EXPECT_TRUE(P.IsMaxLengthStored());
    // Unassigned, the provider's length counts.
    TcxTextEditProperties Q;
    TFieldProvider Provider;
    Q.SetDefaultValuesProvider(&Provider);
    EXPECT_EQ(Q.GetMaxLength(), 7);
    Q.SetMaxLength(3);
    EXPECT_EQ(Q.GetMaxLength(), 3);
    // Provider is declared after Q and so destroyed before it. Detaching it first means Q no
    // longer refers to it by then.
    Q.SetDefaultValuesProvider(nullptr);
}

TEST(cxTextEditProperties, EachBoundKeepsToTheOtherAssignedOne) {
    const struct {
        double Min, Max;
        bool MinFirst;
        double WantMin, WantMax;
    } Cases[] = {
        {5, 2, true, 5, 5},  // MaxValue below an assigned MinValue stores MinValue
        {5, 2, false, 2, 2}, // MinValue above an assigned MaxValue stores MaxValue
        {1, 10, true, 1, 10},
    };
    for (const auto& C : Cases) {
        TcxTextEditProperties P;
        // The setter called second is the one that gets clipped, so the order decides the outcome:
        // 5 and 2 end as 5..5 with the minimum first and as 2..2 with the maximum first.
        if (C.MinFirst) {
            P.SetMinValue(C.Min);
            P.SetMaxValue(C.Max);
        } else {
            P.SetMaxValue(C.Max);
            P.SetMinValue(C.Min);
        }
        EXPECT_EQ(P.GetMinValue(), C.WantMin);
        EXPECT_EQ(P.GetMaxValue(), C.WantMax);
    }
    TcxTextEditProperties P;
    TFieldProvider Provider;
    P.SetDefaultValuesProvider(&Provider);
    EXPECT_EQ(P.GetMaxValue(), 100) << "the provider's limit until assigned";
    EXPECT_FALSE(P.IsMaxValueStored());
    P.SetDefaultValuesProvider(nullptr);
}

TEST(cxTextEditProperties, NumericBoundsAreCheckedOnlyWhenTheyDiffer) {
    const struct {
        double Min, Max;
        Variant Value;
        bool Error;
    } Cases[] = {
        {0, 0, Variant(1e9), false},
        {1, 10, Variant(11.0), true},
        {1, 10, Variant(0), true},
        {1, 10, Variant(10), false},
        // A text is no number: the editor converts it first.
        {1, 10, Variant(AnsiString("11")), false},
    };
    for (const auto& C : Cases) {
        TNumericProperties P;
        // For the 0, 0 row neither setter runs, so both bounds stay unassigned and 1e9 passes.
        if (C.Min != 0 || C.Max != 0) {
            P.SetMinValue(C.Min);
            P.SetMaxValue(C.Max);
        }
        Variant V = C.Value;
        AnsiString ErrorText;
        bool Error = false;
        P.ValidateDisplayValue(V, ErrorText, Error, nullptr);
        EXPECT_EQ(Error, C.Error) << VarToStr(C.Value);
        if (C.Error) {
            EXPECT_EQ(ErrorText, "Value out of bounds");
        }
        Variant Clamped;
        P.ClampToValueBounds(C.Value, Clamped);
        if (C.Error) {
            // The clamp goes to the bound that was crossed: 11 becomes 10 and 0 becomes 1.
            EXPECT_EQ(Clamped.AsDouble(), C.Value.AsDouble() > C.Max ? C.Max : C.Min);
        }
    }
}

TEST(cxTextEditProperties, NumericValuesBecomeText) {
    TNumericProperties P;
    EXPECT_EQ(Shown(P, Null()), "");
    EXPECT_EQ(Shown(P, Variant(AnsiString())), "");
    EXPECT_EQ(Shown(P, Variant(1.5)), "1.5");
    EXPECT_EQ(Shown(P, Variant(AnsiString("2.25"))), "2.25");
    P.SetDisplayFormat("0.00");
    EXPECT_EQ(Shown(P, Variant(1.5)), "1.50");
    EXPECT_EQ(Shown(P, Variant(1.5), true), "1.50") << "an assigned format holds while focused";
    // EXPECT_THROW checks only the type, so the inner handler checks the message and throws the
    // error on. The value is an unassigned Variant, which unlike Null can't be shown.
    EXPECT_THROW(
        {
            try {
                Shown(P, Variant());
            } catch (const EConvertError& E) {
                EXPECT_EQ(E.GetMessage(), "Could not convert to numeric value");
                throw;
            }
        },
        EConvertError);
    // Focused, the provider's format and precision apply.
    TNumericProperties Q;
    TFieldProvider Provider;
    Q.SetDefaultValuesProvider(&Provider);
    // Four significant digits of 3.14159 give 3.142. Once the provider has a format, that wins
    // over the precision and gives 3.1.
    EXPECT_EQ(Shown(Q, Variant(3.14159), true), "3.142");
    Provider.DisplayFormat = "0.0";
    EXPECT_EQ(Shown(Q, Variant(3.14159), true), "3.1");
    Q.SetDefaultValuesProvider(nullptr);
    // A plain text editor shows any value as its text.
    TcxTextEditProperties T;
    EXPECT_EQ(Shown(T, Variant(7)), "7");
}

TEST(cxTextEditProperties, DisplayTextFollowsEchoModeAndCase) {
    // The password row shows that masking wins over the case: three characters become three
    // asterisks.
    const struct {
        TcxEditEchoMode Echo;
        TEditCharCase Case;
        const char* Text;
    } Cases[] = {{eemNormal, ecNormal, "aBc"},
                 {eemNormal, ecUpperCase, "ABC"},
                 {eemNormal, ecLowerCase, "abc"},
                 {eemPassword, ecUpperCase, "***"}};
    for (const auto& C : Cases) {
        TcxTextEditProperties P;
        P.SetEchoMode(C.Echo);
        P.SetCharCase(C.Case);
        WideString W;
        P.GetDisplayText(Variant(AnsiString("aBc")), W, true);
        EXPECT_EQ(WideToAnsi(W), C.Text);
    }
}

TEST(cxTextEditProperties, ListStylesAcceptOnlyLookupTexts) {
    // Both list styles accept just the lookup items, compared without regard to case, and the edit
    // list also takes an empty text. The tesEdit and tesNoEdit rows accept cherry although it is
    // no item.
    const struct {
        TcxTextEditingStyle Style;
        const char* Text;
        bool Valid;
    } Cases[] = {{tesEdit, "cherry", true},    {tesEditList, "cherry", false},  {tesEditList, "", true},
                 {tesEditList, "APPLE", true}, {tesFixedList, "cherry", false}, {tesNoEdit, "cherry", true}};
    for (const auto& C : Cases) {
        TNumericProperties P;
        P.Style = C.Style;
        P.GetLookupItems()->Add("Apple");
        Variant V(AnsiString(C.Text));
        EXPECT_EQ(P.IsDisplayValueValid(V, true), C.Valid) << C.Style << " " << C.Text;
        EXPECT_TRUE(P.IsLookupText("apple"));
    }
}

TEST(cxTextEditProperties, AssignCopiesEverythingInOneChange) {
    TcxTextEditProperties Source;
    Source.SetCharCase(ecUpperCase);
    Source.SetEchoMode(eemPassword);
    Source.SetMaxLength(4);
    Source.SetMinValue(2);
    Source.SetMaxValue(9);
    Source.SetDisplayFormat("");
    // Added out of order on purpose, so finding "a" first in the target proves that it sorts as
    // well.
    Source.GetLookupItems()->Add("b");
    Source.GetLookupItems()->Add("a");
    Source.SetLookupItemsSorted(true);
    Source.GetValidChars().set('x');
    TcxTextEditProperties Dest;
    int Changes = 0;
    // Attached before Assign, so it counts the notifications of the whole copy; one call means the
    // single setters don't report separately.
    Dest.OnPropertiesChanged = [&](TObject*) { ++Changes; };
    Dest.Assign(&Source);
    EXPECT_EQ(Changes, 1);
    EXPECT_EQ(Dest.GetCharCase(), ecUpperCase);
    EXPECT_EQ(Dest.GetEchoMode(), eemPassword);
    EXPECT_EQ(Dest.GetMaxLength(), 4);
    EXPECT_EQ(Dest.GetMinValue(), 2);
    EXPECT_EQ(Dest.GetMaxValue(), 9);
    EXPECT_TRUE(Dest.IsDisplayFormatStored()) << "an assigned empty format stays assigned";
    EXPECT_TRUE(Dest.GetLookupItemsSorted());
    EXPECT_EQ(Dest.GetLookupItems()->Get(0), "a");
    EXPECT_TRUE(Dest.IsAlwaysValidChar('x'));
}

// The target's own bounds never clip the ones it takes over.
TEST(cxTextEditProperties, AssignTakesTheBoundsWhateverTheTargetHad) {
    struct Case {
        double OldMin, OldMax;
        bool HasOldMin, HasOldMax;
    };
    // Each row would spoil a plain copy through the setters. An old minimum of 50 would lift the
    // new maximum 9 to 50, and an old maximum of 1 would press the new minimum 2 down to 1. A 0
    // beside a false flag is not used.
    const Case Cases[] = {{50, 0, true, false}, {0, 1, false, true}, {-5, -1, true, true}, {20, 30, true, true}};
    for (const Case& C : Cases) {
        TcxTextEditProperties Source;
        Source.SetMinValue(2);
        Source.SetMaxValue(9);
        TcxTextEditProperties Dest;
        if (C.HasOldMin) Dest.SetMinValue(C.OldMin);
        if (C.HasOldMax) Dest.SetMaxValue(C.OldMax);
        Dest.Assign(&Source);
        EXPECT_EQ(Dest.GetMinValue(), 2) << C.OldMin << ".." << C.OldMax;
        EXPECT_EQ(Dest.GetMaxValue(), 9) << C.OldMin << ".." << C.OldMax;
    }
    // A source with one bound leaves the target with that one only.
    TcxTextEditProperties Source;
    Source.SetMaxValue(4);
    TcxTextEditProperties Dest;
    // If this minimum stayed assigned, the maximum 4 would be lifted to 50, so Assign has to drop
    // it.
    Dest.SetMinValue(50);
    Dest.Assign(&Source);
    EXPECT_EQ(Dest.GetMaxValue(), 4);
    EXPECT_FALSE(Dest.IsMinValueStored());
}

struct cxTextEditPropertiesStreaming : TControlTest {};

TEST_F(cxTextEditPropertiesStreaming, AnAssignedEmptyDisplayFormatSurvivesTheFormStream) {
    // The reader creates components from the class names in the stream, so the class must be
    // registered before the read.
    RegisterClass(TcxTextEdit::ClassRef());
    for (bool Assigned : {true, false}) {
        SCOPED_TRACE(Assigned);
        // A panel streams the controls it owns and holds, as a form does.
        TPanel Root(nullptr);
        Root.SetName("Root");
        auto* Edit = new TcxTextEdit(&Root);
        Edit->SetName("Edit1");
        Edit->AfterConstruction();
        Edit->SetParent(&Root);
        // The qualified call picks the base class's GetProperties, and the cast leads back to the
        // text properties.
        auto* P = static_cast<TcxCustomTextEditProperties*>(Edit->TcxCustomEdit::GetProperties());
        if (Assigned) P->SetDisplayFormat("");
        TMemoryStream Stream;
        WriteComponentToStream(&Stream, &Root);
        // The stream is binary and may hold NUL bytes, so the string takes an explicit size.
        const std::string Bytes(static_cast<const char*>(Stream.GetMemory()),
                                static_cast<size_t>(Stream.GetSize()));
        // An empty format looks the same whether assigned or not. The extra marker in the stream
        // carries the difference and is written only when it was assigned.
        EXPECT_EQ(Bytes.find("IsDisplayFormatAssigned") != std::string::npos, Assigned);
        // Writing leaves the position at the end, so the read needs a rewind.
        Stream.SetPosition(0);
        TPanel Copy(nullptr);
        ReadComponentFromStream(&Stream, &Copy);
        auto* Read = dynamic_cast<TcxTextEdit*>(Copy.FindComponent("Edit1"));
        ASSERT_NE(Read, nullptr);
        EXPECT_NE(Read->GetInnerEditControl(), nullptr) << "a streamed editor has its inner edit";
        EXPECT_NE(Read->GetDataBinding(), nullptr);
        auto* Q = static_cast<TcxCustomTextEditProperties*>(Read->TcxCustomEdit::GetProperties());
        EXPECT_EQ(Q->IsDisplayFormatStored(), Assigned);
    }
    UnRegisterClass(TcxTextEdit::ClassRef());
}

} // namespace
