// The data-bound editors: an unbound text editor, the data-link query,
// assigning bindings, and a bound track bar writing its field at once.
#include "ui/editors/cxDBEdit.h"
#include "BoundEditTestSupport.h"
#include "platform/rtl/DateTime.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Messages.h"
#include "ui/editframework/cxEditRegisteredProperties.h"
#include "ui/editors/cxEditFieldDataLink.h"
#include "ui/foundation/cxControlScrollBar.h"
#include "ui/foundation/cxRegisteredClasses.h"

#include <gtest/gtest.h>

namespace {

using DBEditors = TTextEditFixture<TcxDBTextEdit>;

// With neither data source nor field the editor has nothing to display, and there is no field to
// put typed text into. The keys must therefore leave the text empty instead of building up a value
// that could not be stored.
TEST_F(DBEditors, UnboundTextEditShowsNothingAndRefusesKeys) {
    EXPECT_EQ(Text(), "");
    Focus();
    Type("abc");
    EXPECT_EQ(Text(), "");
}

TEST_F(DBEditors, DataLinkQueryAnswersTheBindingsLink) {
    // The link travels as a pointer in the message result. The text editor is asked through its
    // window with SendMessage, the track bar further down through Perform, which calls the
    // control's window procedure directly; both ways must reach the same handler.
    const LRESULT R = SendMessage(Edit->GetHandle(), CM_GETDATALINK, 0, 0);
    EXPECT_EQ(reinterpret_cast<TDataLink*>(R), Edit->GetDataBinding()->GetDataLink());
    auto* Bar = new TcxDBTrackBar(Form);
    Bar->AfterConstruction();
    Bar->SetParent(Form);
    EXPECT_EQ(reinterpret_cast<TDataLink*>(Bar->Perform(CM_GETDATALINK, 0, 0)),
              Bar->GetDataBinding()->GetDataLink());
}

TEST_F(DBEditors, AssigningADataBindingKeepsEachEditorsOwn) {
    TBoundTable Data;
    auto* Second = new TcxDBTextEdit(Form);
    Second->AfterConstruction();
    Second->SetParent(Form);
    Second->GetDataBinding()->SetDataSource(&Data.Source);
    Second->GetDataBinding()->SetDataField("NAME");
    // Remembered before the assignment, to prove that SetDataBinding copies the source and field
    // name into the editor's existing binding. Taking over the other object would leave two
    // editors sharing one binding, with unclear ownership. The copied settings work at once: the
    // text becomes "first".
    TcxDBTextEditDataBinding* Own = Edit->GetDataBinding();
    Edit->SetDataBinding(Second->GetDataBinding());
    EXPECT_EQ(Edit->GetDataBinding(), Own);
    EXPECT_NE(Edit->GetDataBinding(), Second->GetDataBinding());
    EXPECT_EQ(Own->GetDataField(), "NAME");
    EXPECT_EQ(Text(), "first");
}

// What is typed or pasted into a bound editor is what its field holds: a
// text stops at the field's size, and a date typed through the date's mask
// reaches its field when the focus leaves.
TEST_F(DBEditors, ABoundEditorTakesWhatItsFieldHolds) {
    TBoundTable Data;
    Edit->GetDataBinding()->SetDataSource(&Data.Source);
    Edit->GetDataBinding()->SetDataField("NAME");
    auto* Day = new TcxDBDateEdit(Form);
    Day->AfterConstruction();
    Day->SetParent(Form);
    Day->SetBounds(10, 40, 120, 21);
    Day->GetDataBinding()->SetDataSource(&Data.Source);
    Day->GetDataBinding()->SetDataField("DAY");
    Pump();
    // The letter is both the text and the way it gets in: 't' is typed, 'p' is pasted. Using a
    // different letter in each round means that text left over from the first can't make the
    // second pass. Either way 30 letters are offered and 20 are kept.
    for (const char Letter : {'t', 'p'}) {
        SCOPED_TRACE(Letter);
        Focus();
        Edit->SelectAll();
        if (Letter == 'p') {
            Clipboard()->SetAsText(AnsiString(30, Letter));
            SendMessage(Inner, WM_PASTE, 0, 0);
        } else
            Type(std::string(30, Letter).c_str());
        EXPECT_EQ(Text(), AnsiString(20, Letter)) << "the editor stops at the field's size";
        // Moving the focus to the date editor makes the text editor hand its text to the field.
        Day->SetFocus();
        Pump();
        // Ends the pending edit by posting it, so the field is read from the stored record and not
        // from the edit buffer.
        Data.Table.CheckBrowseMode();
        EXPECT_EQ(Data.F("NAME")->GetAsString(), AnsiString(20, Letter));
    }
    Day->SelectAll();
    // The characters go to the inner edit window, since that is the one that takes text input for
    // the date editor.
    const HWND DayInner = Day->GetInnerEditControl()->GetHandle();
    // Typed month first: the 2 is the month and the 3 the day, hence 3 February in the expected
    // value.
    for (const char C : std::string("2/3/2026"))
        SendMessage(DayInner, WM_CHAR, static_cast<BYTE>(C), 0);
    Pump();
    // The date editor passes its value on when it loses the focus, so the focus has to move before
    // the record is posted and DAY is read.
    Focus();
    Data.Table.CheckBrowseMode();
    EXPECT_EQ(Data.F("DAY")->GetAsDateTime(), EncodeDate(2026, 2, 3));
}

// A bound editor that shows scroll bars, as a memo does.
class TScrollingDBEdit : public TcxDBTextEdit {
    K_CLASS(TScrollingDBEdit, TcxDBTextEdit)
public:
    using TcxDBTextEdit::TcxDBTextEdit;
    // Forces the base class to create its scroll bars and size grip, which
    // ABoundEditorAndItsBarsAreReplicatable then inspects.
    bool NeedsScrollBars() override { return true; }
};

TEST_F(DBEditors, ABoundEditorAndItsBarsAreReplicatable) {
    EXPECT_TRUE(Edit->GetControlStyle().Contains(csReplicatable));
    // The inner control needs the flag as well as the outer one, being a control of its own with
    // its own style set.
    EXPECT_TRUE(Edit->GetInnerControl()->GetControlStyle().Contains(csReplicatable));
    auto* E = new TScrollingDBEdit(Form);
    E->AfterConstruction();
    E->SetParent(Form);
    // Creates the window, and with it the bars. Marking only the parts that exist when the binding
    // is made would miss them, so parts created later have to receive the flag too.
    E->HandleNeeded();
    ASSERT_NE(E->GetHScrollBar(), nullptr) << "the bars come with the window, after the binding";
    TControl* Parts[] = {E->GetHScrollBar(), E->GetVScrollBar(), E->GetSizeGrip()};
    for (TControl* Part : Parts)
        EXPECT_TRUE(Part->GetControlStyle().Contains(csReplicatable));
}

// A focused track bar bound to COUNT, with a range of 1 to 30. The limits are set before the
// binding, so the first record's 5 arrives inside the final range.
struct DBTrackBar : TControlTest {
    TBoundTable Data;
    TcxDBTrackBar* Bar = nullptr;
    void SetUp() override {
        TControlTest::SetUp();
        Bar = new TcxDBTrackBar(Form);
        Bar->AfterConstruction();
        Bar->SetParent(Form);
        Bar->SetBounds(10, 10, 196, 40);
        Bar->GetTrackBarProperties()->SetMax(30);
        Bar->GetTrackBarProperties()->SetMin(1);
        Bar->GetDataBinding()->SetDataSource(&Data.Source);
        Bar->GetDataBinding()->SetDataField("COUNT");
        Pump();
        Bar->SetFocus();
        Pump();
    }
    // Sends the key straight to the bar's window, down and then up, and lets pending messages run
    // so that the field can be read right after the call.
    void Key(Word K) {
        SendMessage(Bar->GetHandle(), WM_KEYDOWN, K, 0);
        SendMessage(Bar->GetHandle(), WM_KEYUP, K, 0);
        Pump();
    }
};

TEST_F(DBTrackBar, FollowsTheFieldAndWritesAtOnce) {
    EXPECT_EQ(Bar->GetPosition(), 5);
    Key(VK_HOME);
    // The key has already put the table into edit state and written the field, without the bar
    // losing the focus. Posting is still left to the caller.
    EXPECT_EQ(Data.Table.GetState(), dsEdit);
    EXPECT_EQ(Data.F("COUNT")->GetAsInteger(), 1);
    Key(VK_END);
    EXPECT_EQ(Data.F("COUNT")->GetAsInteger(), 30);
    Key(VK_LEFT);
    EXPECT_EQ(Data.F("COUNT")->GetAsInteger(), 29);
    // Post stores 29 in the first record. Going to the next record shows its 6, and coming back
    // shows 29 again, so the position comes from the record and isn't simply left over in the bar.
    Data.Table.Post();
    Data.Table.Next();
    EXPECT_EQ(Bar->GetPosition(), 6);
    Data.Table.First();
    EXPECT_EQ(Bar->GetPosition(), 29);
}

TEST_F(DBTrackBar, UnboundBarHoldsNullAndDoesNotMove) {
    // The fixture has already bound the bar, so the source is taken away again here.
    Bar->GetDataBinding()->SetDataSource(nullptr);
    Pump();
    EXPECT_TRUE(VarIsNull(Bar->GetEditValue()));
    EXPECT_EQ(Bar->GetPosition(), 1) << "Null reads as Min";
    // On a bound bar the same key jumps to 30. Here there is no field to write to, and the
    // position has to stay at 1.
    Key(VK_END);
    EXPECT_EQ(Bar->GetPosition(), 1);
}

} // namespace

namespace {

struct DBLabel : TControlTest {};

TEST_F(DBLabel, ShowsTheFieldsDisplayText) {
    TBoundTable Data;
    // The caption is the field's formatted text, not its bare value: 2.5 is shown as "2.5 V".
    static_cast<TFloatField*>(Data.F("RATE"))->SetDisplayFormat("0.0 V");
    auto* L = new TcxDBLabel(Form);
    L->AfterConstruction();
    L->SetParent(Form);
    EXPECT_TRUE(VarIsNull(L->GetEditValue())) << "unbound";
    L->GetDataBinding()->SetDataSource(&Data.Source);
    L->GetDataBinding()->SetDataField("RATE");
    Pump();
    EXPECT_EQ(L->GetCaption(), "2.5 V");
    // No messages are pumped between this move and the check, so the label must follow the record
    // within the call itself.
    Data.Table.Next();
    EXPECT_EQ(L->GetCaption(), "3.5 V");
    EXPECT_EQ(reinterpret_cast<TDataLink*>(L->Perform(CM_GETDATALINK, 0, 0)), L->GetDataBinding()->GetDataLink());
}

} // namespace

namespace {

// What each editor control publishes for the form stream and the designer.
TEST(EditorsPublished, EachControlPublishesItsList) {
    // Names that every class in the table has to publish; Further holds what each adds. The
    // unbound TcxLabel and TcxTrackBar list Caption and Position where the bound controls list
    // DataBinding.
    const std::vector<const char*> Common = {
        "Anchors",   "Constraints", "DragCursor", "DragKind",   "DragMode",    "Enabled",   "ParentColor",
        "PopupMenu", "Properties",  "Style",      "TabOrder",   "TabStop",     "Visible",   "OnEndDock",
        "OnEnter",   "OnExit",      "OnKeyDown",  "OnKeyPress", "OnKeyUp",     "OnMouseDown", "OnMouseMove",
        "OnMouseUp", "OnStartDock"};
    const struct {
        TClass Class;
        std::vector<const char*> Further;
    } Cases[] = {
        {TcxDBTextEdit::ClassRef(),
         {"DataBinding", "AutoSize", "BeepOnEnter", "ImeMode", "ImeName", "ParentFont", "ParentShowHint", "ShowHint",
          "OnClick", "OnContextPopup", "OnDblClick", "OnDragDrop", "OnDragOver", "OnEditing", "OnEndDrag",
          "OnMouseEnter", "OnMouseLeave", "OnStartDrag"}},
        {TcxDBLabel::ClassRef(),
         {"DataBinding", "Align", "AutoSize", "ImeMode", "ImeName", "ParentFont", "ParentShowHint", "ShowHint",
          "OnClick", "OnDragDrop", "OnDragOver", "OnEndDrag", "OnMouseEnter", "OnMouseLeave", "OnStartDrag"}},
        {TcxDBTrackBar::ClassRef(),
         {"DataBinding", "Align", "AutoSize", "ParentFont", "ParentShowHint", "ShowHint", "OnDragDrop", "OnDragOver",
          "OnEditing", "OnEndDrag", "OnMouseEnter", "OnMouseLeave", "OnStartDrag"}},
        {TcxLabel::ClassRef(),
         {"Caption", "FocusControl", "Align", "AutoSize", "ParentFont", "ParentShowHint", "ShowHint", "OnClick",
          "OnContextPopup", "OnDblClick", "OnDragDrop", "OnDragOver", "OnEndDrag", "OnStartDrag", "OnMouseEnter",
          "OnMouseLeave"}},
        {TcxTrackBar::ClassRef(),
         {"Position", "Align", "ParentFont", "ParentShowHint", "ShowHint", "OnDragDrop", "OnDragOver", "OnEditing",
          "OnEndDrag", "OnStartDrag", "OnMouseEnter", "OnMouseLeave"}},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Class->ClassName());
        // Only presence is checked: GetPropInfo returns null for a name that isn't published. A
        // property published beyond these lists goes unnoticed, so a newly published one has to be
        // added here to be covered.
        for (const auto* List : {&Common, &C.Further})
            for (const char* Name : *List)
                EXPECT_NE(GetPropInfo(C.Class, Name), nullptr) << Name;
    }
}

} // namespace

namespace {

TEST(EditorsRegistered, LabelAndTrackBarAreEditorKinds) {
    TcxRegisteredClasses* R = GetRegisteredEditProperties();
    const struct {
        TClass Class;
        const char* Description;
    } Cases[] = {{TcxLabelProperties::ClassRef(), "Label|Represents a Label"},
                 {TcxTrackBarProperties::ClassRef(), "TrackBar|Represents a TrackBar"}};
    for (const auto& C : Cases) {
        const Integer I = R->IndexOfClass(C.Class);
        // Stops the test when the class isn't registered, since the negative index must not reach
        // GetDescription.
        ASSERT_GE(I, 0) << C.Description;
        EXPECT_EQ(R->GetDescription(I), C.Description);
        // The class must also be found by its name, and the search has to return the very same
        // class.
        EXPECT_EQ(R->FindByClassName(C.Class->ClassName()), C.Class);
    }
}

} // namespace
