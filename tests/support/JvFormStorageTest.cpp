/*
 * Checks the storage component that saves named values and listed component properties along with
 * a form's layout. The form is never shown: the tests call RestoreLayout and SaveLayout themselves
 * and look at the ini store in between. A restore has to come before a save, because values are
 * not written until one restore has taken place, even if the store was empty. To prove that a
 * value is read back, a test usually overwrites it in memory before restoring again.
 */
#include "support/JvFormPlacement.h"

#include "platform/rtl/StringList.h"
#include "platform/vcl/Forms.h"
#include "support/JvAppIniStorage.h"
#include "support/JvWndProcHook.h"

#include <gtest/gtest.h>

namespace {

class TValueComp : public TComponent {
    K_CLASS(TValueComp, TComponent)
public:
    using TComponent::TComponent;
    AnsiString GetText() const { return FText; }
    void SetText(const AnsiString& V) { FText = V; }
    static void Published(TPublisher& P) { P.Prop("Text", &TValueComp::GetText, &TValueComp::SetText); }

private:
    AnsiString FText;
};

class JvFormStorage : public ::testing::Test {
protected:
    void SetUp() override {
        InitApplication();
        Form = new TForm(Application);
        Form->SetName("F1");
        Store = new TJvAppIniFileStorage(Form);
        Store->SetFlushOnDestroy(false);
        Store->ReloadStore();
        FS = new TJvFormStorage(Form);
        FS->SetAppStorage(Store);
        FS->SetAppStoragePath("F1");
    }
    void TearDown() override {
        // The form takes the store and the storage component with it. The window hooks are
        // finalized after that, once queued messages have been handled.
        Form->Free();
        Application->ProcessMessages();
        FinalizeWndProcHooks();
    }
    TForm* Form = nullptr;
    TJvAppIniFileStorage* Store = nullptr;
    TJvFormStorage* FS = nullptr;
};

} // namespace

TEST_F(JvFormStorage, NeverRestoredWritesNothing) {
    FS->GetStoredValues()->Add()->SetName("V");
    FS->SaveLayout();
    // Only the version: the layout values wait for a restore.
    EXPECT_EQ("[F1]\r\nFormVersion=0\r\n\r\n", Store->GetStorageText());
}

TEST_F(JvFormStorage, ValuesKeepTheirTypes) {
    TJvStoredValue* I = FS->GetStoredValues()->Add();
    I->SetName("Count");
    I->SetValue(Variant(42));
    TJvStoredValue* T = FS->GetStoredValues()->Add();
    T->SetName("Secret");
    T->SetValue(Variant("Ab"));
    T->SetKeyString("k");
    TJvStoredValue* B = FS->GetStoredValues()->Add();
    B->SetName("Flag");
    B->SetValue(Variant(true));
    // With nothing stored yet this restore leaves the values as they are and allows the save that
    // follows.
    FS->RestoreLayout();
    FS->SaveLayout();
    EXPECT_EQ(42, Store->ReadInteger("F1\\Count", 0));
    // Text with a key string is stored as two hex digits for each character: 0x41 ^ 0x6b = 0x2a
    // and 0x62 ^ 0x6b = 0x09.
    EXPECT_EQ("2a09", Store->ReadString("F1\\Secret", "")); // 'A'^'k', 'b'^'k'
    EXPECT_EQ("TRUE", Store->ReadString("F1\\Flag", ""));

    // The replacements keep their types, so the restored 42 must be an integer again and not the
    // text found in the ini file.
    I->SetValue(Variant(0));
    T->SetValue(Variant(""));
    B->SetValue(Variant(false));
    FS->RestoreLayout();
    EXPECT_EQ(varInteger, VarType(I->GetValue()));
    EXPECT_EQ(42, I->GetValue().AsInteger());
    EXPECT_EQ("Ab", VarToStr(T->GetValue()));
    EXPECT_TRUE(B->GetValue().AsBoolean());
}

TEST_F(JvFormStorage, SaveAndRestoreEventsMayChangeTheValue) {
    TJvStoredValue* V = FS->GetStoredValues()->Add();
    V->SetName("N");
    V->SetValue(Variant(1));
    // OnSave changes what is written and OnRestore changes what has been read. The value goes 1 *
    // 2 = 2 on the first restore, 2 + 10 = 12 into the store, and 12 * 2 = 24 on the second
    // restore.
    V->OnSave = [](TJvStoredValue*, Variant& A) { A = Variant(A.AsInteger() + 10); };
    V->OnRestore = [](TJvStoredValue*, Variant& A) { A = Variant(A.AsInteger() * 2); };
    FS->RestoreLayout(); // nothing stored: the current value, doubled
    EXPECT_EQ(2, V->GetValue().AsInteger());
    FS->SaveLayout();
    EXPECT_EQ(12, Store->ReadInteger("F1\\N", 0));
    FS->RestoreLayout();
    EXPECT_EQ(24, V->GetValue().AsInteger());
}

TEST_F(JvFormStorage, DuplicateNames) {
    TJvStoredValue* A = FS->GetStoredValues()->Add();
    A->SetName("Width");
    TJvStoredValue* B = FS->GetStoredValues()->Add();
    try {
        // Names are compared without regard to case, so WIDTH clashes with Width. FAIL() ends the
        // test if no exception is thrown.
        B->SetName("WIDTH");
        FAIL();
    } catch (const EJvException& E) {
        EXPECT_EQ("String list does not allow duplicates", E.GetMessage());
    }
    // The duplicate check must leave out the item being renamed, or changing the case of its own
    // name would raise the same error.
    A->SetName("width"); // its own name in another case
    EXPECT_EQ("width", A->GetName());
    EXPECT_EQ(A, FS->GetStoredValues()->GetStoredValue("WIDTH"));
}

TEST_F(JvFormStorage, StoredPropertiesFollowTheirComponents) {
    auto* Edit = new TValueComp(Form);
    Edit->SetName("Edit1");
    Edit->SetText("typed");
    auto* Other = new TValueComp(Form);
    Other->SetName("Other");
    auto* L = new TStringList();
    L->Add("Edit1.Text");
    L->Add("Other.Text");
    FS->SetStoredProps(L);
    // The list is freed right after being handed over, so the storage has to work from its own
    // copy of the lines.
    L->Free();
    FS->SetStoredPropsPath("Props");
    FS->RestoreLayout();
    FS->SaveLayout();
    // The dot between component and property becomes an underscore in the key, below the extra
    // Props level.
    EXPECT_EQ("typed", Store->ReadString("F1\\Props\\Edit1_Text", ""));
    Edit->SetText("");
    FS->RestoreLayout();
    EXPECT_EQ("typed", Edit->GetText());

    // Freeing a component must also remove its line from the stored list, leaving one of the two.
    Other->Free();
    ASSERT_EQ(1, FS->GetStoredProps()->GetCount());
    EXPECT_EQ("Edit1.Text", FS->GetStoredProps()->Get(0));
}

TEST_F(JvFormStorage, XorTextRoundTrip) {
    TJvStoredValue* T = FS->GetStoredValues()->Add();
    T->SetName("S");
    T->SetKeyString("key");
    T->SetValue(Variant("hello, world"));
    FS->RestoreLayout();
    FS->SaveLayout();
    const AnsiString Hex = Store->ReadString("F1\\S", "");
    // Twelve characters give 24 hex digits, whatever the length of the key.
    EXPECT_EQ(24u, Hex.size());
    EXPECT_EQ(AnsiString::npos, Hex.find_first_not_of("0123456789abcdef"));
    T->SetValue(Variant(""));
    FS->RestoreLayout();
    EXPECT_EQ("hello, world", VarToStr(T->GetValue()));
}
