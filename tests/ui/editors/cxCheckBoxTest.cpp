// The check box: its properties' value rules and texts, the toggle cycle,
// Space and the mouse on a real window, the caption's stream property and
// the data-bound check box on a memory table.
#include "ui/editors/cxCheckBox.h"

#include "ControlTestSupport.h"
#include "PainterTestSupport.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/FieldTypes.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/Unicode.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Messages.h"
#include "platform/win/Windows.h"
#include "storage/memtable/MemTable.h"
#include "ui/editframework/cxEditRegisteredProperties.h"
#include "ui/editframework/cxEditStyle.h"
#include "ui/editors/cxDBEdit.h"
#include "ui/foundation/cxCanvas.h"
#include "ui/foundation/cxRegisteredClasses.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The cases run through one set of default properties, where the checked value is true, the
// unchecked value false and the grayed value Null. GetState and GetDisplayText must agree on each
// row, so a value's text follows from the state it maps to.
TEST(CheckBoxProperties, DefaultsTextsAndFeatures) {
    TcxCheckBoxProperties P;
    EXPECT_EQ(WideToAnsi(P.GetDisplayChecked()), "True");
    EXPECT_EQ(WideToAnsi(P.GetDisplayUnchecked()), "False");
    EXPECT_TRUE(P.GetDisplayGrayed().empty());
    EXPECT_EQ(P.GetGlyphCount(), 6);
    EXPECT_EQ(P.GetNullStyle(), nssGrayedChecked);
    EXPECT_EQ(P.GetSpecialFeatures(), 149);
    const struct {
        Variant Value;
        TcxCheckBoxState State;
        const char* Text;
    } Cases[] = {{Variant(true), cbsChecked, "True"},
                 {Variant(false), cbsUnchecked, "False"},
                 {Null(), cbsGrayed, ""},
                 {Variant(AnsiString("True")), cbsChecked, "True"},
                 {Variant(7), cbsGrayed, ""}};
    // The string "True" matches the Boolean true, so values are compared after variant conversion
    // and not by type. The number 7 matches none of the three values and falls back to the grayed
    // state.
    for (const auto& C : Cases) {
        SCOPED_TRACE(VarToStr(C.Value));
        EXPECT_EQ(P.GetState(C.Value), C.State);
        WideString Text;
        P.GetDisplayText(C.Value, Text, false);
        EXPECT_EQ(WideToAnsi(Text), C.Text);
    }
    Variant V = Variant(true);
    EXPECT_TRUE(P.IsEditValueValid(V, false));
    // GetState shows 7 as grayed, yet validation refuses it: the fallback serves display only and
    // does not make a value acceptable.
    V = Variant(7);
    EXPECT_FALSE(P.IsEditValueValid(V, false)) << "a value of no state";
}

TEST(CheckBoxProperties, RegisteredWithItsDescription) {
    TcxRegisteredClasses* R = GetRegisteredEditProperties();
    const int I = R->IndexOfClass(TcxCheckBoxProperties::ClassRef());
    // Stops here when the class is not found, since a negative index could not be used for the
    // description lookup below.
    ASSERT_GE(I, 0);
    EXPECT_EQ(R->GetDescription(I),
              "CheckBox|Represents a check box control that allows selecting an option");
}

// The rows run in order on one object, so each depends on what the earlier ones left. Checked
// becomes 1, grayed goes to 2 and back to Null, and the last row is refused because 1 already
// belongs to checked.
TEST(CheckBoxProperties, ValueSettersRefuseWhatWouldMergeTwoStates) {
    TcxCheckBoxProperties P;
    int Changes = 0;
    P.OnPropertiesChanged = [&](TObject*) { ++Changes; };
    const struct {
        const char* Name;
        // A member pointer lets one table drive all three setters. They take the type of the
        // custom base class, through which the derived P can still be called.
        void (TcxCustomCheckBoxProperties::*Set)(const Variant&);
        Variant Value;
        bool Taken;
    } Cases[] = {
        {"checked := unchecked", &TcxCustomCheckBoxProperties::SetValueChecked, Variant(false), false},
        {"checked := Null", &TcxCustomCheckBoxProperties::SetValueChecked, Null(), false},
        {"unchecked := Null", &TcxCustomCheckBoxProperties::SetValueUnchecked, Null(), false},
        {"grayed := checked", &TcxCustomCheckBoxProperties::SetValueGrayed, Variant(true), false},
        {"checked := 1", &TcxCustomCheckBoxProperties::SetValueChecked, Variant(1), true},
        {"grayed := 2", &TcxCustomCheckBoxProperties::SetValueGrayed, Variant(2), true},
        {"grayed := Null again", &TcxCustomCheckBoxProperties::SetValueGrayed, Null(), true},
        {"unchecked := 1 (checked's)", &TcxCustomCheckBoxProperties::SetValueUnchecked, Variant(1), false},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        // A refused value raises nothing, so the missing change notification is how a refusal is
        // told from an accepted value. The test asks for more notifications than before, not for
        // exactly one.
        const int Before = Changes;
        (P.*C.Set)(C.Value);
        EXPECT_EQ(Changes > Before, C.Taken);
    }
    // The object ends with checked 1, unchecked false and grayed Null. Only the first differs from
    // its default, so only that one is reported as stored.
    EXPECT_EQ(P.GetValueChecked().AsInteger(), 1);
    EXPECT_TRUE(VarIsNull(P.GetValueGrayed()));
    EXPECT_TRUE(P.IsValueCheckedStored());
    EXPECT_FALSE(P.IsValueUncheckedStored());
    EXPECT_FALSE(P.IsValueGrayedStored());
    // A swap through Assign is one consistent triple.
    TcxCheckBoxProperties Q;
    Q.SetValueChecked(Variant(AnsiString("Y")));
    Q.SetValueUnchecked(Variant(AnsiString("N")));
    P.Assign(&Q);
    EXPECT_EQ(P.GetState(Variant(AnsiString("Y"))), cbsChecked);
    EXPECT_EQ(P.GetState(Variant(AnsiString("N"))), cbsUnchecked);
}

// A text counts as stored when it differs from its default, not when a setter was called. "Off" is
// stored, setting "False" again removes it from storage, and "true" is stored because it differs
// from "True" in case.
TEST(CheckBoxProperties, DisplayTextsStoredOnlyWhenChanged) {
    TcxCheckBoxProperties P;
    EXPECT_FALSE(P.IsDisplayUncheckedStored());
    P.SetDisplayUnchecked(AnsiToWide("Off"));
    EXPECT_TRUE(P.IsDisplayUncheckedStored());
    P.SetDisplayUnchecked(AnsiToWide("False"));
    EXPECT_FALSE(P.IsDisplayUncheckedStored()) << "the default text is not written";
    P.SetDisplayChecked(AnsiToWide("true"));
    EXPECT_TRUE(P.IsDisplayCheckedStored()) << "compared with case";
}

// Puts a named stand-alone box on the form supplied by the base fixture. The form is the box's
// owner and frees it, so the tests do not delete Box. Clicks counts OnClick events, and the test
// framework builds a new fixture for each test, so the count starts at 0.
struct CheckBoxTest : TControlTest {
    TcxCheckBox* Box = nullptr;
    int Clicks = 0;
    void SetUp() override {
        TControlTest::SetUp();
        Box = new TcxCheckBox(Form);
        // Each check box that these tests make with new gets this call directly afterwards, before
        // its name and parent are set. Keep that order when adding another.
        Box->AfterConstruction();
        Box->SetName("Option1");
        Box->SetParent(Form);
        Box->SetBounds(10, 10, 121, 21);
        Box->OnClick = [this](TObject*) { ++Clicks; };
        Pump();
    }
    TcxCustomCheckBoxProperties* Props() { return Box->GetProperties(); }
    // SendMessage returns after the window has handled the key, and Pump then lets pending work
    // such as repainting finish. The last argument is 0, so a repeated key-down carries no flag
    // that marks it as a repeat.
    void Key(UINT Msg, Word K) {
        SendMessage(Box->GetHandle(), Msg, K, 0);
        Pump();
    }
    // Reads the pressed or normal look from the view info that painting uses. This is separate
    // from the check state that GetState returns.
    int ButtonState() { return Box->GetCheckViewInfo()->CheckInfo.Check.ButtonState; }
};

// The caption falls back to the component's name until one is assigned. After the assignment a
// rename no longer reaches the shown text, which keeps its ampersand in the view info.
TEST_F(CheckBoxTest, NewBoxIsUncheckedAndNamedAfterItself) {
    EXPECT_EQ(Box->GetState(), cbsUnchecked);
    // The type matters as well as the state: a Null value would show as grayed instead of
    // unchecked.
    EXPECT_EQ(VarType(Box->GetEditValue()), varBoolean);
    EXPECT_FALSE(Box->GetEditValue().AsBoolean());
    EXPECT_EQ(Box->GetWidth(), 121);
    EXPECT_EQ(Box->GetDefaultCaption(true), "Option1");
    EXPECT_EQ(Box->GetCheckViewInfo()->Text, "Option1");
    Props()->SetCaption("&Beep");
    Pump();
    EXPECT_EQ(Box->GetCheckViewInfo()->Text, "&Beep");
    Box->SetName("Option2");
    EXPECT_EQ(Box->GetDefaultCaption(true), "&Beep") << "an assigned caption stays";
}

// ParentColor turns false once the style supplies a colour of its own. Restoring the defaults
// drops red and turns it true again, but with a controller attached the restored style still gets
// yellow from there, so it remains false.
TEST_F(CheckBoxTest, RestoringTheStyleGivesBackTheParentColourUnlessTheControllerHasOne) {
    Box->GetStyle()->SetColor(clRed);
    EXPECT_FALSE(Box->GetParentColor());
    Box->GetStyle()->RestoreDefaults();
    EXPECT_TRUE(Box->GetParentColor());
    TcxEditStyleController Controller(nullptr);
    Controller.GetStyle()->SetColor(clYellow);
    Box->GetStyle()->SetStyleController(&Controller);
    Box->GetStyle()->RestoreDefaults();
    EXPECT_FALSE(Box->GetParentColor()) << "the controller's colour holds";
    // The controller is a local object while the box lives on until the fixture is torn down, so
    // the style has to let go of it before this scope ends.
    Box->GetStyle()->SetStyleController(nullptr);
}

// Here the edit value stays "Y" throughout and only its meaning changes. It matches no state at
// first and shows as grayed; once "Y" becomes the checked value, the same value shows as checked,
// with one click and one change event.
TEST_F(CheckBoxTest, ChangedValuesOfTheStatesClickWhenTheShownStateChanges) {
    int Changes = 0;
    Props()->OnChange = [&](TObject*) { ++Changes; };
    Box->SetEditValue(Variant(AnsiString("Y")));
    Pump();
    ASSERT_EQ(Box->GetState(), cbsGrayed);
    // The counts are taken after the first assignment, which changes the state from unchecked to
    // grayed and may raise events of its own.
    const int Clicked = Clicks, Changed = Changes;
    Props()->SetValueChecked(Variant(AnsiString("Y")));
    Pump();
    EXPECT_EQ(Box->GetState(), cbsChecked);
    EXPECT_EQ(Clicks, Clicked + 1);
    EXPECT_EQ(Changes, Changed + 1);
    Props()->SetDisplayChecked(u"Yes");
    Pump();
    EXPECT_EQ(Clicks, Clicked + 1) << "no click while the state stays";
}

TEST_F(CheckBoxTest, AnInPlaceBoxTogglesOnTheSpaceCharacter) {
    auto* Cell = TcxCustomEdit::CreateInplace<TcxCheckBox>(Form);
    Cell->SetParent(Form);
    Cell->SetBounds(10, 40, 60, 18);
    Pump();
    char Key = ' ';
    // The character is passed by reference and set to 0 when the box has used it. An 'x' leaves
    // the state alone.
    Cell->DoEditKeyPress(Key);
    EXPECT_EQ(Key, 0);
    EXPECT_TRUE(Cell->GetChecked());
    Key = 'x';
    Cell->DoEditKeyPress(Key);
    EXPECT_TRUE(Cell->GetChecked());
    Key = ' ';
    // The same character sent to the stand-alone box must do nothing, because that box toggles on
    // the release of the Space key. Acting on both would toggle twice for one press.
    Box->DoEditKeyPress(Key);
    EXPECT_FALSE(Box->GetChecked()) << "a stand-alone box toggles on the key, not the character";
    delete Cell;
}

TEST_F(CheckBoxTest, ClearGivesTheUncheckedValueNotNull) {
    Props()->SetValueUnchecked(Variant(AnsiString("N")));
    // Null is set first so that the box is grayed and Clear has a visible change to make, from
    // Null to "N".
    Box->SetEditValue(Null());
    ASSERT_EQ(Box->GetState(), cbsGrayed);
    Box->Clear();
    EXPECT_EQ(Box->GetState(), cbsUnchecked);
    EXPECT_EQ(VarToStr(Box->GetEditValue()), "N");
}

// Without AllowGrayed a toggle goes from grayed or unchecked to checked and then alternates. With
// it the cycle runs unchecked, grayed, checked and back to unchecked.
TEST_F(CheckBoxTest, ToggleCycles) {
    const struct {
        bool AllowGrayed;
        TcxCheckBoxState Start;
        TcxCheckBoxState Next[3];
    } Cases[] = {
        {false, cbsGrayed, {cbsChecked, cbsUnchecked, cbsChecked}},
        {false, cbsUnchecked, {cbsChecked, cbsUnchecked, cbsChecked}},
        {true, cbsUnchecked, {cbsGrayed, cbsChecked, cbsUnchecked}},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.AllowGrayed);
        Props()->SetAllowGrayed(C.AllowGrayed);
        // The first row sets the grayed state while AllowGrayed is false and the box accepts it.
        // The property limits what the user's toggle can reach, not what code can set.
        Box->SetState(C.Start);
        ASSERT_EQ(Box->GetState(), C.Start);
        for (TcxCheckBoxState S : C.Next) {
            // The count is read again before each toggle, so clicks raised by SetState or by the
            // previous step are not included.
            const int Before = Clicks;
            Box->Toggle();
            EXPECT_EQ(Box->GetState(), S);
            EXPECT_EQ(Clicks, Before + 1) << "one click per change";
        }
    }
    Box->SetEditValue(Null());
    EXPECT_EQ(Box->GetState(), cbsGrayed);
    EXPECT_FALSE(Box->GetChecked());
}

// CM_DIALOGCHAR answers 1 when a control takes the character and 0 when it does not, which lets
// the form try other controls. The lower-case 'b' matches the capital in "&Beep", so case is
// ignored.
TEST_F(CheckBoxTest, AcceleratorFocusesAndToggles) {
    Props()->SetCaption("&Beep");
    Pump();
    EXPECT_EQ(SendMessage(Box->GetHandle(), CM_DIALOGCHAR, 'X', 0), 0);
    EXPECT_FALSE(Box->GetChecked());
    EXPECT_EQ(SendMessage(Box->GetHandle(), CM_DIALOGCHAR, 'b', 0), 1);
    Pump();
    EXPECT_TRUE(Box->Focused());
    EXPECT_TRUE(Box->GetChecked());
}

// The refusal leaves both the state and the click count alone, and Toggle raises no error.
TEST_F(CheckBoxTest, ReadOnlyRefusesTheToggle) {
    Props()->SetReadOnly(true);
    Box->Toggle();
    EXPECT_EQ(Box->GetState(), cbsUnchecked);
    EXPECT_EQ(Clicks, 0);
}

TEST_F(CheckBoxTest, NullShownAsAnEmptyBoxWithNssUnchecked) {
    // The null style affects drawing alone: the state of a Null value remains grayed, and only the
    // look of the glyph changes.
    Props()->SetNullStyle(nssUnchecked);
    Box->SetEditValue(Null());
    EXPECT_EQ(Box->GetState(), cbsGrayed);
    EXPECT_FALSE(Box->GetChecked());
    // Painted alike: the grayed box and the unchecked one.
    auto Paint = [&] {
        // Pumping first lets the view info catch up with the latest property or value before it is
        // painted into a bitmap of the box's own size.
        Pump();
        TPaintSurface S(121, 21);
        Box->GetViewInfo()->Paint(&S.Canvas);
        std::vector<COLORREF> Pixels;
        // Only the glyph's rectangle is compared, so the caption and anything else outside it
        // cannot affect the result.
        const TRect R = Box->GetCheckViewInfo()->CheckInfo.Check.CheckRect;
        for (int Y = R.Top; Y < R.Bottom; ++Y)
            for (int X = R.Left; X < R.Right; ++X)
                Pixels.push_back(S.Pixel(X, Y));
        return Pixels;
    };
    // The first picture is the Null value drawn with nssUnchecked, and the later ones are compared
    // with it. A real unchecked value gives equal pixels, a checked value differs, and so does
    // Null once the null style is nssGrayedChecked.
    const auto Grayed = Paint();
    Box->SetChecked(false);
    EXPECT_EQ(Paint(), Grayed);
    Box->SetChecked(true);
    EXPECT_NE(Paint(), Grayed) << "a check mark differs";
    Props()->SetNullStyle(nssGrayedChecked);
    Box->SetEditValue(Null());
    EXPECT_NE(Paint(), Grayed) << "the grayed mark shows with the default style";
}

// The key-down only shows the pressed look, and the state changes on the key-up. The repeated
// key-down in between must neither toggle nor end the press, or holding the key would flip the box
// several times.
TEST_F(CheckBoxTest, SpaceHeldShowsPressedAndTogglesOnceOnRelease) {
    Box->SetFocus();
    Pump();
    Key(WM_KEYDOWN, VK_SPACE);
    EXPECT_EQ(ButtonState(), cxCheckButtonPressed);
    EXPECT_TRUE(Box->GetSpaceHeld());
    Key(WM_KEYDOWN, VK_SPACE); // auto-repeat
    EXPECT_EQ(Box->GetState(), cbsUnchecked);
    Key(WM_KEYUP, VK_SPACE);
    EXPECT_EQ(Box->GetState(), cbsChecked);
    EXPECT_EQ(Clicks, 1);
    EXPECT_NE(ButtonState(), cxCheckButtonPressed);
}

// A press followed by a release over the box toggles once. Leaving the box cancels the press for
// good, so coming back and releasing there keeps the state that the first click set.
TEST_F(CheckBoxTest, MouseTogglesOnReleaseOverTheBoxOnly) {
    Click(Box, 8, 10);
    EXPECT_EQ(Box->GetState(), cbsChecked);
    EXPECT_EQ(Clicks, 1) << "no second click from the mouse-up";
    // Pressed, then left before the release: nothing.
    Press(Box, 8, 10);
    EXPECT_EQ(ButtonState(), cxCheckButtonPressed);
    // The box is 121 wide, so an x of 200 lies outside it.
    MoveTo(Box, 200, 10);
    EXPECT_EQ(ButtonState(), cxCheckButtonNormal);
    MoveTo(Box, 8, 10);
    EXPECT_NE(ButtonState(), cxCheckButtonPressed) << "the press does not come back";
    Release(Box, 8, 10);
    EXPECT_EQ(Box->GetState(), cbsChecked);
}

// A bitmap 39 wide with 3 frames gives frames of 39 / 3 = 13. Three frames cover the three states
// and leave none for a pressed look, so the frame index stays equal to the state while the button
// is pressed.
TEST_F(CheckBoxTest, ThreeFrameGlyphKeepsItsFramesWhilePressed) {
    TBitmap Glyph;
    Glyph.SetWidth(39);
    Glyph.SetHeight(13);
    Props()->SetGlyph(&Glyph);
    Props()->SetGlyphCount(3);
    Box->SetFocus();
    Pump();
    Key(WM_KEYDOWN, VK_SPACE);
    const TcxCheckBoxDrawInfo& I = Box->GetCheckViewInfo()->CheckInfo.Check;
    EXPECT_TRUE(Box->GetCheckViewInfo()->GlyphUsable);
    EXPECT_EQ(I.GlyphCount, 3);
    EXPECT_EQ(RectWidth(I.CheckRect), 13) << "one frame wide";
    EXPECT_EQ(I.ButtonState, cxCheckButtonPressed);
    for (TcxCheckBoxState S : {cbsUnchecked, cbsChecked, cbsGrayed})
        EXPECT_EQ(GetCheckGlyphFrameIndex(S, true, 3), static_cast<int>(S));
    // Ends the press begun above, so the box is not torn down with the key still held.
    Key(WM_KEYUP, VK_SPACE);
}

// What decides whether the caption is written is the flag that it was assigned, not its text. The
// flag must survive the round trip, otherwise the loaded box would fall back to its name.
TEST_F(CheckBoxTest, CaptionStreamedOnlyWhenAssigned) {
    // The reader creates the child from the class name in the stream, so the class has to be
    // registered first. The registration is undone at the end of the test.
    RegisterClass(TcxCheckBox::ClassRef());
    for (bool Assigned : {true, false}) {
        SCOPED_TRACE(Assigned);
        TPanel Root(nullptr);
        Root.SetName("Root");
        auto* B = new TcxCheckBox(&Root);
        B->AfterConstruction();
        B->SetName("Box1");
        B->SetParent(&Root);
        if (Assigned) B->GetProperties()->SetCaption("");
        B->SetState(cbsGrayed);
        TMemoryStream Stream;
        WriteComponentToStream(&Stream, &Root);
        const std::string Bytes(static_cast<const char*>(Stream.GetMemory()),
                                static_cast<size_t>(Stream.GetSize()));
        // Property names stand as plain text in the binary stream, so a byte search shows which
        // were written. The grayed state goes out as State, and Checked, which could not express
        // it, is left out.
        EXPECT_EQ(Bytes.find("Properties.Caption") != std::string::npos, Assigned);
        EXPECT_NE(Bytes.find("State"), std::string::npos) << "a grayed state is stored";
        EXPECT_EQ(Bytes.find("Checked"), std::string::npos);
        Stream.SetPosition(0);
        TPanel Copy(nullptr);
        ReadComponentFromStream(&Stream, &Copy);
        // The reader makes the loaded box a component owned by Copy, where it can be found by its
        // streamed name. The cast also confirms that the right class was created.
        auto* Read = dynamic_cast<TcxCheckBox*>(Copy.FindComponent("Box1"));
        ASSERT_NE(Read, nullptr);
        EXPECT_EQ(Read->GetState(), cbsGrayed);
        EXPECT_EQ(Read->GetProperties()->GetCheckAssignedValues()->Caption, Assigned);
        EXPECT_EQ(Read->GetDefaultCaption(true), Assigned ? "" : "Box1");
    }
    UnRegisterClass(TcxCheckBox::ClassRef());
}

// While linked, the box follows the action's Checked and Caption without raising OnChange or
// executing the action. Otherwise linking would look like a user's click and run the action.
TEST_F(CheckBoxTest, ActionLinksCheckedAndCaption) {
    TAction Action(nullptr);
    Action.SetCaption("&Sound");
    Action.SetChecked(true);
    int Executes = 0;
    Action.SetOnExecute([&](TObject*) { ++Executes; });
    int Changes = 0;
    Props()->OnChange = [&](TObject*) { ++Changes; };
    Box->SetAction(&Action);
    Pump();
    EXPECT_TRUE(Box->GetChecked()) << "the action's Checked is taken";
    EXPECT_EQ(Changes, 0) << "taken without change events";
    EXPECT_EQ(Executes, 0) << "and without a click";
    EXPECT_EQ(Box->GetDefaultCaption(true), "&Sound");
    EXPECT_EQ(Box->GetCheckViewInfo()->Text, "&Sound");
    EXPECT_FALSE(Box->IsStateStored()) << "checked like its action";

    Action.SetChecked(false);
    Pump();
    EXPECT_FALSE(Box->GetChecked());
    EXPECT_EQ(Changes, 0);
    Action.SetCaption("&Quiet");
    Pump();
    EXPECT_EQ(Box->GetCheckViewInfo()->Text, "&Quiet");

    // The action's Checked is a Boolean and cannot express grayed, so that state has to be stored
    // with the box. The checked state below is stored because the action was set to false above.
    Box->SetState(cbsGrayed);
    EXPECT_TRUE(Box->IsStateStored()) << "a grayed state is always stored";
    Box->SetChecked(true);
    EXPECT_TRUE(Box->IsStateStored()) << "checked unlike its action";

    // The action's caption changes while the box has its own, and the box ignores it. Restoring
    // the defaults drops that caption and shows "&Other", the action's present text, not the one
    // from before the link was broken.
    Props()->SetCaption("&Own");
    Pump();
    Action.SetCaption("&Other");
    Pump();
    EXPECT_EQ(Box->GetCheckViewInfo()->Text, "&Own") << "an own caption is not linked";
    Props()->RestoreDefaults();
    Pump();
    EXPECT_EQ(Box->GetCheckViewInfo()->Text, "&Other");

    Box->SetAction(nullptr);
    Pump();
    EXPECT_EQ(Box->GetCheckViewInfo()->Text, "Option1") << "the name again once the action goes";
}

// Either object may go first. When the action is freed first, the box must drop its pointer and
// fall back to its name; when the box goes first, freeing the action must not reach the dead box.
TEST_F(CheckBoxTest, ActionFreedFirstOrLast) {
    for (bool ActionFirst : {true, false}) {
        SCOPED_TRACE(ActionFirst);
        auto* Action = new TAction(nullptr);
        Action->SetCaption("Go");
        auto* B = new TcxCheckBox(Form);
        B->AfterConstruction();
        B->SetName("Other");
        B->SetParent(Form);
        B->SetAction(Action);
        Pump();
        EXPECT_EQ(B->GetCheckViewInfo()->Text, "Go");
        if (ActionFirst) {
            Action->Free();
            Pump();
            EXPECT_EQ(B->GetAction(), nullptr);
            EXPECT_EQ(B->GetCheckViewInfo()->Text, "Other");
            B->Free();
        } else {
            B->Free();
            Action->Free();
        }
    }
}

// The memory table holds one record with ON set to false and is back in browse state after Post.
// Binding to the field is left to each test, so that a test can choose when it happens.
struct DBCheckBoxTest : TControlTest {
    TkbmMemTable Table;
    TDataSource Source;
    TcxDBCheckBox* Box = nullptr;
    void SetUp() override {
        TControlTest::SetUp();
        // The field definition is added before Open, because opening the table creates its fields
        // from the definitions.
        Table.GetFieldDefs()->Add("ON", ftBoolean);
        Table.Open();
        Table.Append();
        Table.FieldByName("ON")->SetAsBoolean(false);
        Table.Post();
        Source.SetDataSet(&Table);
        Box = new TcxDBCheckBox(Form);
        Box->AfterConstruction();
        Box->SetParent(Form);
        Box->SetBounds(10, 10, 121, 21);
        Pump();
    }
    // Key-down and key-up are sent as a pair, since the toggle happens on the release. The focus
    // is set first, as for a real keystroke.
    void Space() {
        Box->SetFocus();
        Pump();
        SendMessage(Box->GetHandle(), WM_KEYDOWN, VK_SPACE, 0);
        SendMessage(Box->GetHandle(), WM_KEYUP, VK_SPACE, 0);
        Pump();
    }
};

// The value is Null before and after the keystroke, so the user cannot give a value to a box that
// has no field to write to.
TEST_F(DBCheckBoxTest, UnboundRefusesTheUser) {
    Box->GetDataBinding()->SetDataSource(&Source);
    Box->GetDataBinding()->SetDataField("");
    Pump();
    EXPECT_TRUE(VarIsNull(Box->GetEditValue()));
    Space();
    EXPECT_TRUE(VarIsNull(Box->GetEditValue()));
}

// Both rounds share one record. In the first the box turns true while the field stays false; in
// the second the field turns true at once. The table remains in edit state either way, so
// ImmediatePost writes the field and does not post the record.
TEST_F(DBCheckBoxTest, FirstToggleEditsAndImmediatePostPosts) {
    for (bool Immediate : {false, true}) {
        SCOPED_TRACE(Immediate);
        // The first round leaves an edit open. Cancelling it brings the table back to browse
        // state, which the assertion below requires, and drops the pending change.
        if (Table.GetState() != dsBrowse) Table.Cancel();
        Box->GetProperties()->ImmediatePost = Immediate;
        Box->GetDataBinding()->SetDataSource(&Source);
        Box->GetDataBinding()->SetDataField("ON");
        Pump();
        const bool Was = Table.FieldByName("ON")->GetAsBoolean();
        EXPECT_EQ(Box->GetChecked(), Was);
        ASSERT_EQ(Table.GetState(), dsBrowse);
        Space();
        EXPECT_EQ(Box->GetChecked(), !Was);
        EXPECT_EQ(Table.GetState(), dsEdit) << "the first toggle entered edit state";
        // ImmediatePost writes the field at once; otherwise leaving does.
        EXPECT_EQ(Table.FieldByName("ON")->GetAsBoolean(), Immediate ? !Was : Was);
    }
}

} // namespace
