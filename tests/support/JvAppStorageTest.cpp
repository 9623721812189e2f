/*
 * Exercises the storage layer on ini stores held in memory: path joining, defaults, conversion
 * errors, boolean and date-time forms, sub-storages, read-only mode, the named lock and value
 * encryption. Most tests get a fresh store from NewStore, read or write through its public calls,
 * and compare either the returned value or the whole ini text. The text comparisons also pin the
 * CRLF line ends and the blank line after a section. Where a result alone cannot show whether the
 * back end was asked, the counting store's read counter does.
 */
#include "support/JvAppStorage.h"

#include "corelib/JclSynch.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "support/JvAppIniStorage.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace {

// An ini store without a file that counts the back end's reads.
class TCountingStore : public TJvAppIniFileStorage {
public:
    using TJvAppIniFileStorage::TJvAppIniFileStorage;
    // Goes up on entry to each of the three overrides, before the base class does its work, so a
    // read that throws is counted as well.
    int Reads = 0;

protected:
    Integer DoReadInteger(const AnsiString& Path, Integer Default) override {
        ++Reads;
        return TJvAppIniFileStorage::DoReadInteger(Path, Default);
    }
    AnsiString DoReadString(const AnsiString& Path, const AnsiString& Default) override {
        ++Reads;
        return TJvAppIniFileStorage::DoReadString(Path, Default);
    }
    Extended DoReadFloat(const AnsiString& Path, Extended Default) override {
        ++Reads;
        return TJvAppIniFileStorage::DoReadFloat(Path, Default);
    }
};

// The text goes in after ReloadStore, so that the reload cannot discard it. An empty text skips
// SetStorageText and leaves the store as the reload made it.
std::unique_ptr<TCountingStore> NewStore(const AnsiString& Text = AnsiString()) {
    auto S = std::make_unique<TCountingStore>();
    S->SetFlushOnDestroy(false);
    S->ReloadStore();
    if (!Text.empty()) S->SetStorageText(Text);
    return S;
}

} // namespace

// Pieces are joined from left to right. A piece with a leading backslash starts again at the root,
// so "X\Y" and "\Z" give "Z". Two dots drop one level and each further dot one more: "AB\C\D\..."
// loses D and C. Climbing stops at the root, which is why "A\B" with four dots and "C" still gives
// "C". A name such as ".x" is an ordinary element.
TEST(JoinStoragePaths, Normalises) {
    struct Case {
        std::vector<AnsiString> Pieces;
        AnsiString Expected;
    } Cases[] = {
        {{}, ""},
        {{"", "A\\B\\.."}, "A"},
        {{"", "AB\\C\\D\\..."}, "AB"},
        {{"X\\Y", "\\Z"}, "Z"},
        {{"X\\Y", "..\\Z"}, "X\\Z"},
        {{"", "..\\A"}, "A"},
        {{"\\\\A\\\\.\\B\\"}, "A\\B"},
        {{"A", "\\B", "C", "\\D\\E"}, "D\\E"},
        {{"A\\B", "....\\C"}, "C"},
        {{"a.b", ".x"}, "a.b\\.x"},
        {{"\\First", "Second"}, "First\\Second"},
    };
    for (const Case& C : Cases) {
        // The parentheses keep the borders between pieces and the empty pieces visible in a
        // failure message.
        AnsiString Shown;
        for (const AnsiString& P : C.Pieces)
            Shown += "(" + P + ")";
        EXPECT_EQ(C.Expected, JoinStoragePaths(C.Pieces)) << Shown;
    }
}

// With the default options a value's existence is checked first, so a missing value or section
// costs no back-end read and Reads stays 0.
TEST(JvAppStorage, MissingValueGivesDefaultWithoutAskingTheBackEnd) {
    auto S = NewStore("[A]\nX=1\n");
    EXPECT_EQ(7, S->ReadInteger("A\\Missing", 7));
    EXPECT_EQ("d", S->ReadString("A\\Missing", "d"));
    EXPECT_TRUE(S->ReadBoolean("Nope\\Missing", true));
    EXPECT_EQ(2.5L, S->ReadFloat("A\\Missing", 2.5L));
    EXPECT_EQ(0, S->Reads);
    EXPECT_EQ(1, S->ReadInteger("A\\X", 7));
    EXPECT_EQ(1, S->Reads);

    // With the option off the back end is asked even for a missing value. The caller still gets 7,
    // and only the counter, now 2, shows the difference.
    S->GetStorageOptions()->SetDefaultIfValueNotExists(false);
    EXPECT_EQ(7, S->ReadInteger("A\\Missing", 7));
    EXPECT_EQ(2, S->Reads);
}

// The text "xyz" converts to none of the four types, so the same stored value serves each case.
TEST(JvAppStorage, ConversionErrorsFollowTheOption) {
    struct Case {
        const char* Name;
        std::function<void(TJvCustomAppStorage*)> Read;
    } Cases[] = {
        {"integer", [](TJvCustomAppStorage* S) { EXPECT_EQ(5, S->ReadInteger("A\\V", 5)); }},
        {"float", [](TJvCustomAppStorage* S) { EXPECT_EQ(1.5L, S->ReadFloat("A\\V", 1.5L)); }},
        {"boolean", [](TJvCustomAppStorage* S) { EXPECT_TRUE(S->ReadBoolean("A\\V", true)); }},
        {"date-time", [](TJvCustomAppStorage* S) { EXPECT_EQ(3.0, S->ReadDateTime("A\\V", 3.0)); }},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        auto S = NewStore("[A]\nV=xyz\n");
        // The read throws before the lambda's own expectation can compare. That comparison takes
        // effect in the second call, where the option turns the failure into the default.
        EXPECT_THROW(C.Read(S.get()), EConvertError);
        S->GetStorageOptions()->SetDefaultIfReadConvertError(true);
        C.Read(S.get());
    }
}

// Each default is the opposite of the expected result, so a read that merely fell back to its
// default would fail. The words match in any letter case.
TEST(JvAppStorage, BooleanWords) {
    struct Case {
        const char* Stored;
        bool Default, Expected;
    } Cases[] = {
        {"yes", false, true}, {"Y", false, true},  {"True", false, true},  {"TRUE", false, true},
        {"n", true, false},   {"No", true, false}, {"false", true, false}, {"1", false, true},
        {"0", true, false},   {"", true, false}, // an empty text counts as the integer 0
    };
    for (const Case& C : Cases) {
        auto S = NewStore(AnsiString("[A]\nB=") + C.Stored + "\n");
        EXPECT_EQ(C.Expected, S->ReadBoolean("A\\B", C.Default)) << C.Stored;
    }
    auto S = NewStore();
    S->WriteBoolean("A\\T", true);
    S->WriteBoolean("A\\F", false);
    EXPECT_EQ("[A]\r\nT=TRUE\r\nF=FALSE\r\n\r\n", S->GetStorageText());
    // Without words the boolean is stored as an integer, so true reads back as the text "1".
    S->GetStorageOptions()->SetBooleanAsString(false);
    S->WriteBoolean("A\\T", true);
    EXPECT_EQ("1", S->ReadString("A\\T"));
}

// The option holds only while both word lists have a first word, since those are the words that
// get written. Emptying a list switches it off, and setting it to true has no effect until the
// list is filled again.
TEST(JvAppStorage, BooleanAsStringNeedsAFirstWordInBothLists) {
    TJvAppStorageOptions O;
    EXPECT_TRUE(O.GetBooleanAsString());
    O.SetBooleanStringTrueValues("");
    EXPECT_FALSE(O.GetBooleanAsString());
    O.SetBooleanAsString(true);
    EXPECT_FALSE(O.GetBooleanAsString());
    // Spaces around a word are trimmed: " ON , 1" yields "ON".
    O.SetBooleanStringTrueValues(" ON , 1");
    EXPECT_EQ("ON", O.DefaultTrueString());
    O.SetBooleanAsString(true);
    EXPECT_TRUE(O.GetBooleanAsString());
    // The text before the first comma is empty here, so there is no first word, although OFF
    // follows.
    O.SetBooleanStringFalseValues(", OFF");
    EXPECT_FALSE(O.GetBooleanAsString());

    TJvAppStorageOptions Copy;
    Copy.SetUseTranslateStringEngineDateTimeFormats(true);
    Copy.SetStringListAsOneValue(true);
    // Assign replaces the word lists too: the "ON" list set above gives way to the default one of
    // the copy.
    O.Assign(&Copy);
    EXPECT_TRUE(O.GetUseTranslateStringEngineDateTimeFormats());
    EXPECT_TRUE(O.GetStringListAsOneValue());
    EXPECT_EQ("TRUE, YES, Y", O.GetBooleanStringTrueValues());
}

// Paths below an item's root go to the item's store with the root cut off; everything else stays
// in the main store.
TEST(JvAppStorage, SubStorageTakesItsSubtree) {
    auto Main = NewStore();
    auto Tools = NewStore();
    Tools->SetName("Tools");
    TJvAppSubStorage* Item = Main->GetSubStorages()->Add();
    Item->SetRootPath("\\Tools\\");
    EXPECT_EQ("Tools", Item->GetRootPath());
    Item->SetAppStorage(Tools.get());
    EXPECT_EQ("\\Tools=Tools", Item->GetDisplayName());

    // The root is matched without regard to case: "tools\Grid\Width" reaches the other store as
    // "Grid\Width".
    Main->WriteInteger("tools\\Grid\\Width", 80);
    EXPECT_EQ(80, Tools->ReadInteger("Grid\\Width", 0));
    EXPECT_FALSE(Main->GetIniFile()->SectionExists("Tools\\Grid"));
    EXPECT_EQ(80, Main->ReadInteger("Tools\\Grid\\Width", 0));
    // The root itself is no path below it.
    Main->SetDefaultSection("Main");
    Main->WriteInteger("Tools", 1);
    EXPECT_EQ(1, Main->GetIniFile()->ReadInteger("Main", "Tools", 0));
    EXPECT_EQ("[Grid]\r\nWidth=80\r\n\r\n", Tools->GetStorageText());

    // A root equal to an existing one is refused, and so is a root that lies below one, as a path
    // could then belong to two items.
    EXPECT_THROW(Main->GetSubStorages()->Add()->SetRootPath("Tools"), EJvAppStorageError);
    try {
        Main->GetSubStorages()->Add()->SetRootPath("Tools\\Deeper");
        FAIL();
    } catch (const EJvAppStorageError& E) {
        EXPECT_EQ("'Tools\\Deeper' is not a unique root path", E.GetMessage());
    }
    TJvAppSubStorage* Back = Tools->GetSubStorages()->Add();
    Back->SetRootPath("Up");
    try {
        // Main already delegates to Tools, so the reverse link would close a loop. A store as its
        // own sub-storage is refused as well.
        Back->SetAppStorage(Main.get());
        FAIL();
    } catch (const EJvAppStorageError& E) {
        EXPECT_EQ("Circular reference of storages", E.GetMessage());
    }
    EXPECT_THROW(Item->SetAppStorage(Main.get()), EJvAppStorageError);

    // The delegated store going away takes its items with it.
    const Integer Before = Main->GetSubStorages()->GetCount();
    Tools.reset();
    EXPECT_EQ(Before - 1, Main->GetSubStorages()->GetCount());
    // With the item gone, the same path is served by the main store itself.
    Main->WriteInteger("Tools\\Grid\\Width", 5);
    EXPECT_EQ(5, Main->ReadInteger("Tools\\Grid\\Width", 0));
}

// Writes and deletions are dropped silently, without an exception. The store is made read-only
// only after its text is loaded.
TEST(JvAppStorage, ReadOnlyStoreIgnoresWrites) {
    auto S = NewStore("[A]\nX=1\n");
    S->SetReadOnly(true);
    S->WriteInteger("A\\X", 2);
    S->WriteString("A\\Y", "y");
    S->DeleteValue("A\\X");
    S->DeleteSubTree("A");
    EXPECT_EQ("[A]\r\nX=1\r\n\r\n", S->GetStorageText());
}

// The name depends on the whole path, so equal file names in different folders get different
// locks. Its length does not grow with the path: 5000 characters give a name as long as a short
// path does. That matters because Windows limits the length of mutex names.
TEST(JvAppStorage, LockNameIsBoundedAndDeterministic) {
    EXPECT_EQ("YWJj", Base64EncodeOneLine("abc"));
    const AnsiString Long(5000, 'x');
    const AnsiString A = AppStorageLockName("C:\\a\\Keldro.ini");
    EXPECT_EQ(A, AppStorageLockName("C:\\a\\Keldro.ini"));
    EXPECT_NE(A, AppStorageLockName("C:\\b\\Keldro.ini"));
    EXPECT_EQ(A.size(), AppStorageLockName(Long).size());
    EXPECT_EQ(0u, A.find("TJvCustomAppStorage.Synchronize:"));

    auto S = NewStore();
    int Runs = 0;
    S->RunSynchronized(Long, [&] { ++Runs; });
    // Held only for the call: a second run takes it again.
    S->RunSynchronized(Long, [&] { ++Runs; });
    EXPECT_EQ(2, Runs);
    // An exception from the callable passes through to the caller, and the same name can be used
    // again afterwards.
    EXPECT_THROW(S->RunSynchronized(Long, [] { throw EConvertError("x"); }), EConvertError);
    S->RunSynchronized(Long, [&] { ++Runs; });
    EXPECT_EQ(3, Runs);
    // A null callable is accepted and must not throw.
    S->RunSynchronized(Long, nullptr);
}

TEST(JvAppStorage, EncryptedValuesStayOnOneLine) {
    auto S = NewStore();
    // XOR with the same byte undoes itself, so both events can use the same body: 'q' is stored as
    // '+' and becomes 'q' again.
    S->SetOnEncryptPropertyValue([](AnsiString& V) {
        for (char& C : V)
            C = static_cast<char>(C ^ 0x5A);
    });
    S->SetOnDecryptPropertyValue([](AnsiString& V) {
        for (char& C : V)
            C = static_cast<char>(C ^ 0x5A);
    });
    // Long enough to make an encoder break the line if it wraps, as MIME Base64 does after 76
    // characters.
    const AnsiString Long(200, 'q');
    S->WriteString("A\\Plain", "p");
    // Encryption covers only what is written or read between the enable and disable calls. "Plain"
    // was written before, so it must read back unchanged at the end.
    S->EnablePropertyValueCrypt();
    S->WriteString("A\\Secret", Long);
    EXPECT_EQ(Long, S->ReadString("A\\Secret"));
    S->DisablePropertyValueCrypt();
    // Read with decryption off, so this is the stored form itself.
    AnsiString Stored = S->ReadString("A\\Secret");
    EXPECT_EQ(AnsiString::npos, Stored.find_first_of("\r\n"));
    EXPECT_NE(Long, Stored);
    EXPECT_EQ("p", S->ReadString("A\\Plain"));
}

TEST(JvAppStorage, TranslatePropertyName) {
    auto S = NewStore();
    // The handler edits the name in place, and the flag tells it the direction.
    S->SetOnTranslatePropertyName([](TJvCustomAppStorage*, TPersistent*, AnsiString& Name, bool Reading) {
        Name = (Reading ? "r_" : "w_") + Name;
    });
    EXPECT_EQ("w_X", S->TranslatePropertyName(nullptr, "X", false));
    EXPECT_EQ("r_X", S->TranslatePropertyName(nullptr, "X", true));
}

TEST(JvAppStorage, DateTimeAsTextAndAsFloat) {
    auto S = NewStore();
    // Exactly noon, a fraction that binary floating point holds without rounding, so the test can
    // compare for equality.
    const TDateTime When = 45000.5;
    S->WriteDateTime("A\\When", When);
    EXPECT_EQ(When, S->ReadDateTime("A\\When", 0));
    // Changes only later writes. "A\When" keeps its text form, which the last read of this test
    // depends on.
    S->GetStorageOptions()->SetDateTimeAsString(false);
    S->WriteDateTime("A\\Bin", When);
    EXPECT_EQ(20u, S->ReadString("A\\Bin").size());
    EXPECT_EQ(When, S->ReadDateTime("A\\Bin", 0));
    // The other form is tried when the first does not convert.
    EXPECT_EQ(When, S->ReadDateTime("A\\When", 0));
}

// A holder that ended without letting go leaves the lock abandoned: the next
// run takes it and goes ahead.
TEST(JvAppStorage, AbandonedLockCountsAsAcquired) {
    const AnsiString File = "C:\\abandoned\\Keldro.ini";
    std::thread Holder([&] {
        // Uses the name that RunSynchronized derives from the same file, and a thread of its own,
        // because a mutex is owned by a thread.
        auto* M = new TJclMutex(nullptr, false, AppStorageLockName(File));
        EXPECT_EQ(wtSignaled, M->WaitForever());
        M->Free(); // freed while owned: not released
    });
    // The holder must have ended before the run asks for the lock; otherwise the run could find it
    // still owned by a living thread.
    Holder.join();
    auto S = NewStore();
    int Runs = 0;
    S->RunSynchronized(File, [&] { ++Runs; });
    EXPECT_EQ(1, Runs);
}
