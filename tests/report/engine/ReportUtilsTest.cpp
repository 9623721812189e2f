/*
 * Checks the report engine's helper routines against small hand-built objects: dotted field and
 * component references, field values turned into variants, string and stream conversions, and
 * searches over forms and controls. The lookup tests share a fixture that publishes a form and a
 * report through globals, which must be withdrawn before those objects are destroyed. The control
 * tests need a running Application instead, and the remaining tests set up no shared state. Most
 * checks run over tables of cases, with the case's input printed on failure.
 */
#include "report/engine/ReportUtils.h"
#include "report/engine/frReport.h"

#include "report/engine/frGlobals.h"

#include "platform/db/ArrayDataSetSupport.h"
#include "platform/db/FieldDefs.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The form FindTestForm may return. It does not own the form, and while it is null every name
// except "broken" finds nothing.
TComponent* TheMainForm = nullptr;

// Global lookup callback for the first part of a path. The "broken" test comes first so that this
// name throws whatever form is set; other names are compared without regard to case.
TComponent* FindTestForm(const AnsiString& Name) {
    if (Name == "broken") throw EComponentError("lookup failed");
    return TheMainForm && SameText(Name, TheMainForm->GetName()) ? TheMainForm : nullptr;
}

// frmMain owning the data set tbBm (SMANLVL, SMAN.LVL, FLAG, NOTE, LEVEL)
// and a report whose owner resolves one-dot paths.
class ReportLookup : public ::testing::Test {
protected:
    void SetUp() override {
        Form = std::make_unique<TComponent>(nullptr);
        Form->SetName("frmMain");
        Data = new TArrayDataSet(Form.get());
        Data->SetName("tbBm");
        Data->GetFieldDefs()->Add("SMANLVL", ftInteger);
        // The dot belongs to the field name, so only a quoted reference can reach this field; it
        // sits beside SMANLVL to show that the two are told apart.
        Data->GetFieldDefs()->Add("SMAN.LVL", ftInteger);
        Data->GetFieldDefs()->Add("FLAG", ftBoolean);
        Data->GetFieldDefs()->Add("NOTE", ftString, 10);
        Data->GetFieldDefs()->Add("LEVEL", ftInteger);
        // Values follow the order of the field definitions: SMANLVL, FLAG and NOTE are Null,
        // SMAN.LVL is 5 and LEVEL is 7.
        Data->AddRow({Null(), 5, Null(), Null(), 7});
        Data->Open();
        // The form owns the report as well as the data set, which lets "tbBm.SMANLVL" resolve
        // without naming the form.
        Report = new TfrReport(Form.get());
        Report->SetName("Report1");
        TheMainForm = Form.get();
        RegisterFindGlobalComponentProc(&FindTestForm);
        CurReport = Report;
    }
    // Runs before the fixture's members are destroyed, so neither global nor the registered
    // callback can lead to a freed form or report.
    void TearDown() override {
        CurReport = nullptr;
        UnregisterFindGlobalComponentProc(&FindTestForm);
        TheMainForm = nullptr;
    }
    // Owns Data and Report through component ownership; the raw pointers below must not be deleted
    // separately.
    std::unique_ptr<TComponent> Form;
    TArrayDataSet* Data = nullptr;
    TfrReport* Report = nullptr;
};

TEST_F(ReportLookup, ResolveDataSetField) {
    struct TCase {
        const char* Reference;
        bool PassData;     // the default data set handed in
        bool FindsData;    // tbBm comes back
        const char* Field; // the field name resolved
    };
    const TCase Cases[] = {
        {"frmMain.tbBm.\"SMANLVL\"", false, true, "SMANLVL"},
        {"frmMain.tbBm.\"SMAN.LVL\"", false, true, "SMAN.LVL"}, // a dot inside quotes does not split
        {"frmMain.tbBm.SMANLVL", false, true, "SMANLVL"},
        {"frmMain.tbBm.\"MISSING\"", false, true, ""}, // the data set, no field
        {"tbBm.SMANLVL", false, true, "SMANLVL"},      // through the report's owner
        {"\"SMANLVL\"", true, true, "SMANLVL"},
        {"SMANLVL", false, false, ""},
        {"other.tbBm.SMANLVL", false, false, ""}, // no such form: nothing resolved
        {"other.tbBm.SMANLVL", true, true, ""},   // ... and the default stays
        {"a.b.c.d.e", false, false, ""},
    };
    for (const TCase& C : Cases) {
        // The data set is both input and output: a resolved reference replaces it, an unresolved
        // one leaves the value handed in.
        TDataSet* DataSet = C.PassData ? Data : nullptr;
        // Starting from a non-empty text proves that the field name is overwritten even when
        // nothing resolves, where the table expects an empty string.
        AnsiString Field = "stale";
        ResolveDataSetField(C.Reference, DataSet, Field);
        EXPECT_EQ(DataSet == Data, C.FindsData) << C.Reference;
        EXPECT_EQ(Field, C.Field) << C.Reference;
    }
}

TEST_F(ReportLookup, FindComponentByPath) {
    EXPECT_EQ(FindComponentByPath(Form.get(), "tbBm"), Data);
    // With no owner the first part goes to the registered global lookup and the rest is searched
    // below the form it returns.
    EXPECT_EQ(FindComponentByPath(nullptr, "frmMain.tbBm"), Data);
    EXPECT_EQ(FindComponentByPath(nullptr, "other.tbBm"), nullptr);
    EXPECT_EQ(FindComponentByPath(nullptr, "frmMain.none"), nullptr);
    EXPECT_EQ(FindComponentByPath(nullptr, "frmMain.none.deeper"), nullptr);
    // A bare name is found here with no owner passed, while FindComponentByPath with a null owner
    // throws for the same name below.
    EXPECT_EQ(FindReportComponent("tbBm"), Data);

    // An empty path names nothing, with or without an owner: no lookup
    // fails, and no message would have anything to name.
    EXPECT_EQ(FindComponentByPath(nullptr, ""), nullptr);
    EXPECT_EQ(FindComponentByPath(Form.get(), ""), nullptr);

    // For "broken.tbBm" the callback raises EComponentError, yet the caller must see
    // EClassNotFound with the message "Missing broken.tbBm".
    const char* Faults[] = {"tbBm", "broken.tbBm"}; // no owner; a failing global lookup
    for (const char* Path : Faults) {
        try {
            FindComponentByPath(nullptr, Path);
            ADD_FAILURE() << Path;
        } catch (const EClassNotFound& E) {
            EXPECT_EQ(E.GetMessage(), AnsiString("Missing ") + Path);
        }
    }
}

TEST_F(ReportLookup, FieldValuesAndNames) {
    // The name comes back spelled as it was asked for, not as the field defines it; an unknown
    // field or a null data set gives an empty string.
    EXPECT_EQ(DataSetFieldName(Data, "smanlvl"), "smanlvl");
    EXPECT_EQ(DataSetFieldName(Data, "nothing"), "");
    EXPECT_EQ(DataSetFieldName(nullptr, "SMANLVL"), "");

    struct TCase {
        const char* Field;
        Variant Expected;
        // Checked apart from the value, so a result of the wrong type cannot pass on equality
        // alone.
        TVarType Type;
    };
    const TCase Cases[] = {
        {"SMANLVL", 0, varInteger},        // Null of a number: 0
        {"FLAG", false, varBoolean},       // Null of a Boolean: False
        {"NOTE", AnsiString(), varString}, // Null of a string: ""
        {"LEVEL", 7, varInteger},
    };
    for (const TCase& C : Cases) {
        Variant V;
        GetFieldValue(Data->FieldByName(C.Field), V);
        EXPECT_EQ(VarType(V), C.Type) << C.Field;
        EXPECT_TRUE(V == C.Expected) << C.Field;
    }
}

// Large integers and fields with a text handler give their display text.
TEST(ReportFieldValues, DisplayText) {
    TArrayDataSet Data(nullptr);
    Data.GetFieldDefs()->Add("BIG", ftLargeint);
    Data.GetFieldDefs()->Add("SHOWN", ftInteger);
    Data.GetFieldDefs()->Add("PLAIN", ftInteger);
    // 5000000000 is above 2147483647, the largest 32-bit integer, so a conversion through Integer
    // would lose it.
    Data.AddRow({Variant(Int64(5000000000)), 3, 4});
    Data.Open();
    // The handler puts "#" before the stored value, so 3 reads "#3" and the result must change
    // from an integer to a string.
    Data.FieldByName("SHOWN")->OnGetText = [](TField* Sender, AnsiString& Text, bool) {
        Text = "#" + Sender->GetAsString();
    };

    struct TCase {
        const char* Field;
        Variant Expected;
        TVarType Type;
    };
    const TCase Cases[] = {
        {"PLAIN", 4, varInteger},
        {"BIG", "5000000000", varString},
        {"SHOWN", "#3", varString},
    };
    for (const TCase& C : Cases) {
        Variant V;
        GetFieldValue(Data.FieldByName(C.Field), V);
        EXPECT_EQ(VarType(V), C.Type) << C.Field;
        EXPECT_TRUE(V == C.Expected) << C.Field << " gave " << VarToStr(V);
    }
}

TEST(ReportUtils, StringRoutines) {
    struct TSplit {
        const char* Text;
        std::vector<AnsiString> Pieces;
    };
    // A semicolon ends a piece rather than separating two: "a;" gives one piece, ";" gives one
    // empty piece, and an empty text gives none.
    const TSplit Splits[] = {
        {"a;;b", {"a", "", "b"}}, {"a;", {"a"}}, {"", {}}, {";", {""}}, {"one", {"one"}}};
    for (const TSplit& C : Splits) {
        TStringList L;
        // An entry left over from before must vanish, as the split replaces the list's contents.
        L.Add("stale");
        SplitSemicolonList(C.Text, &L);
        std::vector<AnsiString> Got;
        for (Integer I = 0; I < L.GetCount(); ++I)
            Got.push_back(L.Get(I));
        EXPECT_EQ(Got, C.Pieces) << C.Text;
    }

    // Quotes are removed only as a pair around at least one character, so two bare quotes and a
    // lone opening quote stay as they are.
    const std::pair<const char*, const char*> Unquotes[] = {
        {"\"abc\"", "abc"}, {"\"\"", "\"\""}, {"\"a", "\"a"}, {"abc", "abc"}, {"\"x\"", "x"}};
    for (const auto& [In, Out] : Unquotes)
        EXPECT_EQ(Unquote(In), Out) << In;

    EXPECT_EQ(EscapeXmlCharacters("a<b&\""), "a&#60;b&#38;&#34;");
    EXPECT_EQ(EscapeXmlCharacters("x>y\r\n'"), "x&#62;y&#13;&#10;'");
    // Controls XML cannot carry are left out; a tab survives as a reference.
    EXPECT_EQ(EscapeXmlCharacters(AnsiString("a\x01\x08\x0B\x0C\x0E\x1F\tb\x7F\xE9", 11)), "a&#9;b\x7F\xE9");
    // The length is passed because a plain C string would end at the zero byte.
    EXPECT_EQ(EscapeXmlCharacters(AnsiString("\0z", 2)), "z");
    // Each character code drops by 10 and wraps within a byte: "k" is 107 and becomes 97, "a"; 5
    // becomes -5, which is 251 or 0xFB.
    EXPECT_EQ(LowerCharCodesBy10(AnsiString("k\x05", 2)), AnsiString("a\xFB"));

    EXPECT_EQ(StrToFloatAnySeparator("1,5"), 1.5);
    EXPECT_EQ(StrToFloatAnySeparator(" 2.25 "), 2.25);
    EXPECT_THROW(StrToFloatAnySeparator("x"), EConvertError);
    EXPECT_EQ(GetWindowsVersionName(), "NT");

    TMemoryStream S;
    const unsigned char Bytes[] = {0x00, 0xAB, 0x7F};
    S.WriteBuffer(Bytes, 3);
    // Writing left the stream positioned at its end, so the full result shows that the conversion
    // does not depend on the caller rewinding. Each byte gives two upper-case digits, leading zero
    // included.
    EXPECT_EQ(StreamToHex(&S), "00AB7F");
}

class ReportControls : public ::testing::Test {
protected:
    void SetUp() override { InitApplication(); }
    void TearDown() override { DoneApplication(); }
};

TEST_F(ReportControls, ControlsAndComponents) {
    auto* Form = new TForm(Application);
    Form->SetName("frmMain");
    Form->SetBounds(0, 0, 300, 200);
    auto* Panel = new TPanel(Form);
    Panel->SetName("Panel1");
    Panel->SetParent(Form);
    Panel->SetBounds(10, 10, 100, 100);
    auto* Inner = new TLabel(Form);
    Inner->SetName("Label1");
    Inner->SetParent(Panel);
    // Relative to the panel at 10,10, so the label covers 15 to 35 on the form in both directions
    // and the point 16,16 hits it.
    Inner->SetBounds(5, 5, 20, 20);
    auto* Empty = new TPanel(Form);
    Empty->SetName("Panel2");
    Empty->SetParent(Form);
    Empty->SetBounds(150, 10, 50, 50);
    auto* Other = new TForm(Application);
    Other->SetName("frmOther");
    auto* OtherLabel = new TLabel(Other);
    OtherLabel->SetName("Label2");

    EXPECT_EQ(FindControlAtPoint(Form, TPoint{16, 16}), Inner);
    // A container with controls is only searched, never the answer itself.
    EXPECT_EQ(FindControlAtPoint(Form, TPoint{50, 50}), nullptr);
    EXPECT_EQ(FindControlAtPoint(Form, TPoint{160, 20}), Empty);
    EXPECT_EQ(FindControlAtPoint(Form, TPoint{110, 50}), nullptr); // right edge excluded
    // Only the panel is hidden; the label keeps its own visible state but can no longer be hit
    // through its parent.
    Panel->SetVisible(false);
    EXPECT_EQ(FindControlAtPoint(Form, TPoint{16, 16}), nullptr);

    TStringList L;
    // Labels of the given form are listed by plain name, those of another form with that form's
    // name in front. Label2 has no parent, so it is found through its owner.
    CollectComponentsOfClass(Form, TLabel::ClassRef(), &L, nullptr);
    ASSERT_EQ(L.GetCount(), 2);
    EXPECT_EQ(L.Get(0), "Label1");
    EXPECT_EQ(L.GetObject(0), Inner);
    EXPECT_EQ(L.Get(1), "frmOther.Label2");
    // The last argument is a component to leave out. A count of 1 rather than 3 also shows that
    // the list is emptied before it is filled.
    CollectComponentsOfClass(Form, TLabel::ClassRef(), &L, Inner);
    EXPECT_EQ(L.GetCount(), 1);

    // Disabling greys the panel through its background and the label through its font colour.
    EnableControlGroup({Panel, Inner}, false);
    EXPECT_FALSE(Panel->GetEnabled());
    EXPECT_EQ(Panel->GetColor(), clBtnFace);
    EXPECT_EQ(Inner->GetFont()->GetColor(), clGrayText);
    EnableControlGroup({Panel, Inner}, true);
    EXPECT_TRUE(Inner->GetEnabled());
    // The test never gave the panel this colour, so enabling sets it rather than restoring an
    // earlier one.
    EXPECT_EQ(Panel->GetColor(), clWindow);
    EXPECT_EQ(Inner->GetFont()->GetColor(), clWindowText);
}

} // namespace
