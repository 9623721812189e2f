/*
 * Checks how lists, collections, enumerations, sets and whole objects are spread over the sections
 * and keys of an app storage, using an ini store in memory as the concrete one. The tests write a
 * value, compare the exact ini text or single keys, and read it back into a target that often
 * holds other content beforehand, so leftovers would show. Others start from hand-written ini text
 * to cover older or looser forms. The small published classes below supply the properties and
 * collection items.
 */
#include "support/JvAppStorage.h"

#include "platform/rtl/RtlTestSupport.h"
#include "support/JvAppIniStorage.h"

#include <gtest/gtest.h>

#include <memory>

// Both the names and the ordinals 0 to 2 appear as stored text in the tests, so renaming or
// reordering the values changes the expected results.
enum TPick : Byte { pkRed, pkGreen, pkBlue };
K_ENUM_INFO(TPick, pkRed, pkGreen, pkBlue);
using TPicks = TSet<TPick, 3>;

namespace {

// Publishes one property for each kind of value the store has to handle: integer, string,
// enumeration, set, string list and floating point.
class TProbe : public TPersistent {
    K_CLASS(TProbe, TPersistent)
public:
    TProbe() { FLines = new TStringList(); }
    ~TProbe() override { FLines->Free(); }

    Integer GetWidth() const { return FWidth; }
    void SetWidth(Integer V) { FWidth = V; }
    AnsiString GetCaption() const { return FCaption; }
    void SetCaption(const AnsiString& V) { FCaption = V; }
    TPick GetPick() const { return FPick; }
    void SetPick(TPick V) { FPick = V; }
    TPicks GetPicks() const { return FPicks; }
    void SetPicks(TPicks V) { FPicks = V; }
    TStringList* GetLines() const { return FLines; }
    // Copies the lines and keeps its own list, so the caller still owns the one passed in.
    void SetLines(TStringList* V) { FLines->Assign(V); }
    double GetRatio() const { return FRatio; }
    void SetRatio(double V) { FRatio = V; }

    static void Published(TPublisher& P) {
        // The declared default has to agree with the initial value of FWidth; the test on skipped
        // defaults relies on a new probe counting as unchanged.
        P.Prop("Width", &TProbe::GetWidth, &TProbe::SetWidth).Default(10);
        P.Prop("Caption", &TProbe::GetCaption, &TProbe::SetCaption);
        P.Prop("Pick", &TProbe::GetPick, &TProbe::SetPick).Default(pkRed);
        P.Prop("Picks", &TProbe::GetPicks, &TProbe::SetPicks);
        P.Prop("Lines", &TProbe::GetLines, &TProbe::SetLines);
        P.Prop("Ratio", &TProbe::GetRatio, &TProbe::SetRatio);
    }

private:
    Integer FWidth = 10;
    AnsiString FCaption;
    TPick FPick = pkRed;
    TPicks FPicks;
    // Created in the constructor and freed in the destructor; it is never replaced, only filled.
    TStringList* FLines;
    double FRatio = 0;
};

// A single text property keeps the section of each stored collection item down to one line.
class TProbeItem : public TCollectionItem {
    K_CLASS(TProbeItem, TCollectionItem)
public:
    using TCollectionItem::TCollectionItem;
    AnsiString GetText() const { return FText; }
    void SetText(const AnsiString& V) { FText = V; }
    static void Published(TPublisher& P) { P.Prop("Text", &TProbeItem::GetText, &TProbeItem::SetText); }

private:
    AnsiString FText;
};

// The text is set after the reload, so it replaces whatever the reload left. Without text the
// store stays as the reload made it.
std::unique_ptr<TJvAppIniFileStorage> MemoryStore(const AnsiString& Text = AnsiString()) {
    auto S = std::make_unique<TJvAppIniFileStorage>();
    S->SetFlushOnDestroy(false);
    S->ReloadStore();
    if (!Text.empty()) S->SetStorageText(Text);
    return S;
}

// The caller owns the result. Passing get() of a temporary is fine because the list lives until
// the end of the full expression.
ListPtr ListOf(std::initializer_list<const char*> Lines) {
    auto L = NewList();
    for (const char* Line : Lines)
        L->Add(Line);
    return L;
}

// The type information for a set over all characters, created on the first call and shared
// afterwards.
PTypeInfo CharSetType() {
    static const PTypeInfo Info = SetTypeInfo("TCharSet", TypeInfoOf(static_cast<const char*>(nullptr)));
    return Info;
}

} // namespace

// Writing three items over five must delete Item3 and Item4 and lower Count to 3. Count stays
// behind the items because existing keys are changed in place. The loop runs this for both
// spellings of item names, Item0 and Item[0].
TEST(JvAppStorageLists, StringListShrinksAndDeletesSurplusItems) {
    for (bool OldFormat : {true, false}) {
        SCOPED_TRACE(OldFormat);
        auto S = MemoryStore();
        S->GetStorageOptions()->SetUseOldItemNameFormat(OldFormat);
        S->WriteStringList("Tools\\MRU", ListOf({"a", "b", "c", "d", "e"}).get());
        S->WriteStringList("Tools\\MRU", ListOf({"x", "y", "z"}).get());
        const AnsiString I0 = OldFormat ? "Item0" : "Item[0]";
        const AnsiString I2 = OldFormat ? "Item2" : "Item[2]";
        const AnsiString I3 = OldFormat ? "Item3" : "Item[3]";
        EXPECT_EQ("[Tools\\MRU]\r\n" + I0 + "=x\r\n" + S->ListItemName("Item", 1) + "=y\r\n" + I2 +
                      "=z\r\nCount=3\r\n\r\n",
                  S->GetStorageText());
        EXPECT_FALSE(S->ValueStored("Tools\\MRU\\" + I3));
        auto L = NewList();
        EXPECT_EQ(3, S->ReadStringList("Tools\\MRU", L.get()));
        EXPECT_EQ((std::vector<std::string>{"x", "y", "z"}), Items(L.get()));
    }
}

// A\Text is a plain value and not a section with Count, so reading it as a list gives its text as
// the lines, and the earlier line "old" is dropped.
TEST(JvAppStorageLists, StringListFromOneValue) {
    auto S = MemoryStore("[A]\nText=only\n");
    auto L = ListOf({"old"});
    EXPECT_EQ(1, S->ReadStringList("A\\Text", L.get()));
    EXPECT_EQ((std::vector<std::string>{"only"}), Items(L.get()));

    S->GetStorageOptions()->SetStringListAsOneValue(true);
    // Two lines in one value need a line break inside it, which an ini line can only hold in
    // escaped form.
    static_cast<TJvAppIniStorageOptions*>(S->GetStorageOptions())->SetReplaceCRLF(true);
    S->WriteStringList("A\\Text", ListOf({"one", "two"}).get());
    // The option is off again for the read, which shows that reading recognises the single value
    // by what is stored.
    S->GetStorageOptions()->SetStringListAsOneValue(false);
    EXPECT_EQ(2, S->ReadStringList("A\\Text", L.get()));
    EXPECT_EQ((std::vector<std::string>{"one", "two"}), Items(L.get()));
}

TEST(JvAppStorageLists, ReadOnlyStoreKeepsTheList) {
    auto S = MemoryStore("[L]\nCount=2\nItem0=a\nItem1=b\n");
    // Set after the text is in place; from here on list writes are ignored without an error.
    S->SetReadOnly(true);
    S->WriteStringList("L", ListOf({"x"}).get());
    EXPECT_EQ("[L]\r\nCount=2\r\nItem0=a\r\nItem1=b\r\n\r\n", S->GetStorageText());
}

TEST(JvAppStorageLists, CollectionsAppendWithoutClearing) {
    auto S = MemoryStore();
    TCollection Source(TProbeItem::ClassRef());
    for (const char* T : {"one", "two"})
        static_cast<TProbeItem*>(Source.Add())->SetText(T);
    S->WriteCollection("Cols", &Source);
    // Each item gets a section of its own, and Count follows once the items are written, which is
    // why [Cols] comes last.
    EXPECT_EQ("[Cols\\Item0]\r\nText=one\r\n\r\n[Cols\\Item1]\r\nText=two\r\n\r\n[Cols]\r\nCount=2\r\n\r\n",
              S->GetStorageText());

    TCollection Target(TProbeItem::ClassRef());
    static_cast<TProbeItem*>(Target.Add())->SetText("kept");
    // The result is the number of stored items, 2, although the target holds 3 with the one it
    // already had.
    EXPECT_EQ(2, S->ReadCollection("Cols", &Target, false));
    ASSERT_EQ(3, Target.GetCount());
    EXPECT_EQ("kept", static_cast<TProbeItem*>(Target.GetItem(0))->GetText());
    EXPECT_EQ("two", static_cast<TProbeItem*>(Target.GetItem(2))->GetText());
    EXPECT_EQ(2, S->ReadCollection("Cols", &Target, true));
    EXPECT_EQ(2, Target.GetCount());
    // Nothing stored: the collection is left alone.
    EXPECT_EQ(2, S->ReadCollection("None", &Target, true));
    EXPECT_EQ(2, Target.GetCount());
}

// A stored value may be a number or a name in any case. Numbers outside the range, such as 7 or
// -3, and unknown names give the default. Empty text is the exception: it gives pkRed even though
// the default is pkBlue.
TEST(JvAppStorageLists, Enumerations) {
    struct Case {
        const char* Stored;
        TPick Default, Expected;
    } Cases[] = {
        {"2", pkRed, pkBlue},    {"pkgreen", pkRed, pkGreen}, {"PKBLUE", pkRed, pkBlue},
        {"7", pkGreen, pkGreen}, {"-3", pkGreen, pkGreen},    {"nothing", pkBlue, pkBlue},
        {"", pkBlue, pkRed}, // an empty text is the number 0
    };
    for (const Case& C : Cases) {
        auto S = MemoryStore(AnsiString("[E]\nV=") + C.Stored + "\n");
        TPick Value = pkGreen;
        S->ReadEnumeration("E\\V", TypeInfo<TPick>(), &C.Default, &Value);
        EXPECT_EQ(C.Expected, Value) << C.Stored;
    }
    auto S = MemoryStore();
    TPick V = pkBlue;
    S->WriteEnumeration("E\\Name", TypeInfo<TPick>(), &V);
    S->GetStorageOptions()->SetEnumerationAsString(false);
    S->WriteEnumeration("E\\Number", TypeInfo<TPick>(), &V);
    EXPECT_EQ("[E]\r\nName=pkBlue\r\nNumber=2\r\n\r\n", S->GetStorageText());
    // Booleans keep their text form although enumerations are now written as numbers.
    bool B = true;
    S->WriteEnumeration("E\\Bool", TypeInfo<bool>(), &B);
    EXPECT_EQ("TRUE", S->ReadString("E\\Bool"));
    // A type that is no enumeration is refused with an exception.
    double D = 1;
    EXPECT_THROW(S->WriteEnumeration("E\\D", TypeInfo<double>(), &D), EJvAppStorageError);
}

TEST(JvAppStorageLists, SetsPerElementAndAsText) {
    auto S = MemoryStore();
    TPicks Picks{pkGreen};
    S->WriteSet("S\\Picks", TypeInfo<TPicks>(), &Picks);
    EXPECT_EQ("[S\\Picks]\r\npkRed=FALSE\r\npkGreen=TRUE\r\npkBlue=FALSE\r\n\r\n", S->GetStorageText());
    // Starts with exactly the elements that are stored as FALSE, so the read has to remove them as
    // well as add pkGreen.
    TPicks Back{pkRed, pkBlue}, Def;
    S->ReadSet("S\\Picks", TypeInfo<TPicks>(), &Def, &Back);
    EXPECT_EQ(TPicks{pkGreen}, Back);

    S->GetStorageOptions()->SetSetAsString(true);
    TPicks Two{pkRed, pkBlue};
    S->WriteSet("T\\Picks", TypeInfo<TPicks>(), &Two);
    EXPECT_EQ("[pkRed, pkBlue]", S->ReadString("T\\Picks"));
    S->ReadSet("T\\Picks", TypeInfo<TPicks>(), &Def, &Back);
    EXPECT_EQ(Two, Back);
    // Reading also accepts the elements without brackets, without a blank after the comma and in
    // another order.
    S->WriteString("T\\Loose", "pkBlue,pkGreen");
    S->ReadSet("T\\Loose", TypeInfo<TPicks>(), &Def, &Back);
    EXPECT_EQ((TPicks{pkGreen, pkBlue}), Back);
}

// In a key the equals sign would end the name and the backslash would split the path, so both are
// written by code, as Char#61 and Char#92. The tests show the same for the blank and for
// lower-case letters, while A is written as itself.
TEST(JvAppStorageLists, CharacterSetsNameEqualsAndBackslashByCode) {
    auto S = MemoryStore();
    Byte Chars[32] = {};
    // One bit for each character: A is 65, so it sits in byte 8, bit 1. The codes 0 and 255 cover
    // both ends of the 32 bytes.
    for (int C : {int('A'), int('='), int('\\'), int('z'), 0, 255})
        Chars[C / 8] |= static_cast<Byte>(1u << (C % 8));
    S->WriteSet("C", CharSetType(), Chars);
    EXPECT_EQ("TRUE", S->ReadString("C\\Char_A"));
    EXPECT_EQ("FALSE", S->ReadString("C\\Char#32"));
    EXPECT_EQ("TRUE", S->ReadString("C\\Char#61"));
    EXPECT_EQ("TRUE", S->ReadString("C\\Char#92"));
    EXPECT_EQ("TRUE", S->ReadString("C\\Char#122"));
    EXPECT_EQ("FALSE", S->ReadString("C\\Char#97"));
    Byte Back[32] = {}, Def[32] = {};
    S->ReadSet("C", CharSetType(), Def, Back);
    EXPECT_EQ(0, std::memcmp(Chars, Back, sizeof(Chars)));

    // The older names: "Char_==TRUE" and "Char_\" folded into the key "Char_".
    struct Case {
        const char* Text;
        bool Equals, Backslash;
    } Cases[] = {
        {"[D]\nChar_==TRUE\n", true, false},
        {"[D]\nChar_=TRUE\n", false, true},
        {"[D]\nChar_==FALSE\n", false, false},
    };
    {
        // Lower-case letters are now written by code, but the older form with the letter itself
        // must still be read.
        auto Old = MemoryStore("[D]\nChar_q=TRUE\n");
        Byte Got[32] = {};
        Old->ReadSet("D", CharSetType(), Def, Got);
        EXPECT_TRUE((Got['q' / 8] >> ('q' % 8)) & 1);
    }
    for (const Case& C : Cases) {
        auto Old = MemoryStore(C.Text);
        Byte Got[32] = {};
        Old->ReadSet("D", CharSetType(), Def, Got);
        EXPECT_EQ(C.Equals, ((Got['=' / 8] >> ('=' % 8)) & 1) != 0) << C.Text;
        EXPECT_EQ(C.Backslash, ((Got['\\' / 8] >> ('\\' % 8)) & 1) != 0) << C.Text;
    }
}

TEST(JvAppStorageLists, PublishedPropertiesRoundTrip) {
    auto S = MemoryStore();
    TProbe P;
    P.SetWidth(42);
    P.SetCaption("Hello");
    P.SetPick(pkBlue);
    P.SetPicks(TPicks{pkRed});
    P.GetLines()->Add("l1");
    P.SetRatio(0.5);
    S->WritePersistent("Probe", &P);

    TProbe Q;
    // Reading must replace the list, not add to it, so this line may not survive.
    Q.GetLines()->Add("gone");
    S->ReadPersistent("Probe", &Q);
    EXPECT_EQ(42, Q.GetWidth());
    EXPECT_EQ("Hello", Q.GetCaption());
    EXPECT_EQ(pkBlue, Q.GetPick());
    EXPECT_EQ(TPicks{pkRed}, Q.GetPicks());
    EXPECT_EQ((std::vector<std::string>{"l1"}), Items(Q.GetLines()));
    EXPECT_EQ(0.5, Q.GetRatio());
    EXPECT_EQ("pkBlue", S->ReadString("Probe\\Pick"));
}

TEST(JvAppStorageLists, DefaultValuesAreSkippedUnlessStored) {
    auto S = MemoryStore();
    S->GetStorageOptions()->SetStoreDefaultValues(false);
    TProbe P; // Width 10 is its declared default
    S->WriteProperty("P\\Width", &P, "Width", true);
    // Caption declares no default, yet its empty text is skipped just like the Width of 10.
    S->WriteProperty("P\\Caption", &P, "Caption", true);
    EXPECT_EQ("", S->GetStorageText());
    P.SetWidth(11);
    S->WriteProperty("P\\Width", &P, "Width", true);
    EXPECT_EQ(11, S->ReadInteger("P\\Width"));
    S->GetStorageOptions()->SetStoreDefaultValues(true);
    // Back at the default, but now it must be written: the stored 11 has to become 10.
    P.SetWidth(10);
    S->WriteProperty("P\\Width", &P, "Width", true);
    EXPECT_EQ(10, S->ReadInteger("P\\Width"));
}
