// The data-bound combo box on a memory table, and the combo box and popup
// repository items.
#include "BoundEditTestSupport.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/TypInfo.h"
#include "platform/vcl/Messages.h"
#include "ui/editors/cxComboBox.h"
#include "ui/editors/cxDBEdit.h"
#include "ui/editors/cxEditRepositoryItems.h"
#include "ui/editors/cxPopupEdit.h"

#include <gtest/gtest.h>

namespace {

// Checks how a combo box bound to a table field shows that field and when a picked item reaches
// it, then which properties are published and which repository items exist. The fixture fills a
// fixed list, binds the combo to NAME and focuses it, so a test starts on the first record with
// keys going to the combo. A pick travels from the open list to the field, and from there to the
// record only through a separate post.
struct DBComboBox : TControlTest {
    TBoundTable Data;
    TcxDBComboBox* Combo = nullptr;
    void SetUp() override {
        TControlTest::SetUp();
        Combo = new TcxDBComboBox(Form);
        Combo->AfterConstruction();
        Combo->SetParent(Form);
        Combo->SetBounds(10, 10, 120, 21);
        TcxComboBoxProperties* P = Combo->GetComboBoxProperties();
        P->SetDropDownListStyle(lsEditFixedList);
        P->SetDropDownRows(4);
        // Makes a pick write the field when the list closes, without waiting for the focus to
        // leave.
        P->ImmediatePost = true;
        for (const char* S : {"first", "second", "third"})
            P->GetItems()->Add(S);
        Combo->GetDataBinding()->SetDataSource(&Data.Source);
        Combo->GetDataBinding()->SetDataField("NAME");
        Pump();
        Combo->SetFocus();
        Pump();
    }
    void Key(Word K) {
        // The focus is looked up for each key, since it may lie in an inner window and not in the
        // combo itself.
        HWND F = GetFocus();
        SendMessage(F, WM_KEYDOWN, K, 0);
        SendMessage(F, WM_KEYUP, K, 0);
        Pump();
    }
    AnsiString Text() {
        AnsiString S;
        Combo->GetDisplayText(S);
        return S;
    }
};

TEST_F(DBComboBox, ShowsTheFieldAndPostsThePickedItemAtOnce) {
    EXPECT_EQ(Text(), "first");
    Key(VK_F4);
    ASSERT_TRUE(Combo->HasPopupWindow());
    // The list opens on the field's value "first", so two steps down reach "third".
    Key(VK_DOWN);
    Key(VK_DOWN);
    EXPECT_EQ(Data.F("NAME")->GetAsString(), "first") << "nothing is written while the list is open";
    Key(VK_RETURN);
    EXPECT_FALSE(Combo->HasPopupWindow());
    // The field is written but the record is not: the table stays in edit state until Post is
    // called below.
    EXPECT_EQ(Data.Table.GetState(), dsEdit);
    EXPECT_EQ(Data.F("NAME")->GetAsString(), "third");
    Data.Table.Post();
    Data.Table.Next();
    EXPECT_EQ(Text(), "second");
}

TEST_F(DBComboBox, TheDataLinkQueryAndThePublishedList) {
    // A bound control answers this message with its data link, so zero would mean that nobody
    // handled it.
    EXPECT_NE(SendMessage(Combo->GetHandle(), CM_GETDATALINK, 0, 0), 0);
    // Properties are looked up by name, the way form streaming finds them, so a missing or renamed
    // one fails here with its name.
    for (const char* Name : {"DataBinding", "Properties", "AutoSize", "BeepOnEnter", "ImeMode", "ImeName", "ParentFont",
                             "ParentShowHint", "ShowHint", "OnClick", "OnContextPopup", "OnDblClick", "OnEditing",
                             "OnMouseEnter", "OnMouseLeave", "Style", "TabStop"})
        EXPECT_NE(GetPropInfo(TcxDBComboBox::ClassRef(), Name), nullptr) << Name;
    for (const char* Name : {"DropDownListStyle", "DropDownRows", "Items", "ImmediatePost", "Revertable",
                             "DropDownSizeable", "DropDownWidth", "DropDownAutoWidth", "ItemHeight", "Sorted"})
        EXPECT_NE(GetPropInfo(TcxComboBoxProperties::ClassRef(), Name), nullptr) << Name;
    for (const char* Name : {"PopupControl", "PopupWidth", "PopupHeight", "PopupMinWidth", "PopupMinHeight",
                             "PopupSizeable", "PopupSysPanelStyle", "PopupAutoSize", "PopupClientEdge", "OnCloseQuery"})
        EXPECT_NE(GetPropInfo(TcxPopupEditProperties::ClassRef(), Name), nullptr) << Name;
}

TEST(DropDownRepositoryItems, EachHoldsItsPropertiesAndIsStreamable) {
    const struct {
        TcxEditRepositoryItemClass Item;
        TClass Properties;
        const char* Name;
    } Cases[] = {{TcxEditRepositoryComboBoxItem::ClassRef(), TcxComboBoxProperties::ClassRef(),
                  "TcxEditRepositoryComboBoxItem"},
                 {TcxEditRepositoryPopupItem::ClassRef(), TcxPopupEditProperties::ClassRef(),
                  "TcxEditRepositoryPopupItem"}};
    for (const auto& C : Cases) {
        TcxEditRepositoryItem* I = GetDefaultEditRepository()->CreateItem(C.Item);
        ASSERT_NE(I, nullptr) << C.Name;
        // Compares the exact class, so a base or derived properties class would not pass.
        EXPECT_EQ(I->GetProperties()->ClassType(), C.Properties) << C.Name;
        // Nothing in this test registers the item classes, so finding them by name shows that
        // registration has already taken place.
        EXPECT_EQ(GetClass(C.Name), static_cast<TClass>(C.Item)) << C.Name;
        // The default repository is shared, so the item is removed to leave nothing behind for
        // other tests.
        delete I;
    }
}

} // namespace
