/*
 * Checks the registry emulation that keeps keys and values in a text file under the user's
 * configuration directory. The fixture redirects that directory through the environment, so each
 * test begins with no store and leaves the real one alone. Tests write through one TRegistry or
 * TRegIniFile and mostly read through another, which shows that the data passes through the shared
 * store and not through one object's memory. A few look at the raw text, or plant a broken one, to
 * hold the file format itself in place.
 */
#include "platform/rtl/Registry.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/StringList.h"

#include "RtlTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Points the store at a fresh configuration directory for each test.
class RegistryTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char Template[] = "/tmp/keldro-reg-XXXXXX";
        FOS = ::mkdtemp(Template);
        const char* Old = std::getenv("XDG_CONFIG_HOME");
        // The flag tells a variable that was unset from one set to an empty string, so that
        // TearDown can restore either state. The value is copied because a later setenv may
        // invalidate the pointer from getenv.
        FHadOld = Old != nullptr;
        if (Old) FOld = Old;
        ::setenv("XDG_CONFIG_HOME", FOS.c_str(), 1);
    }
    void TearDown() override {
        if (FHadOld)
            ::setenv("XDG_CONFIG_HOME", FOld.c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
        std::system(("rm -rf '" + FOS + "'").c_str());
    }
    AnsiString StoreText() { return LoadFileText(TRegistry::GetStoreFileName()); }

    std::string FOS;
    std::string FOld;
    bool FHadOld = false;
};

// Returns the message of the registry error that Fn raises. The fixed text for "no error" makes a
// missing exception show up as an ordinary mismatch; exceptions of other types pass through and
// fail the test.
template <class F> AnsiString RegistryError(F&& Fn) {
    try {
        Fn();
    } catch (const ERegistryException& E) {
        return E.GetMessage();
    }
    return "(nothing raised)";
}

} // namespace

TEST_F(RegistryTest, StoreFollowsTheConfigurationDirectory) {
    EXPECT_EQ(TRegistry::GetStoreFileName(), PathFromOS(FOS + "/keldro/registry.ini"));
    // The fixture restores only XDG_CONFIG_HOME, so this test must save HOME and put it back
    // itself. The check in between is an EXPECT, which lets the test go on to the restoring code
    // when it fails.
    const char* Home = std::getenv("HOME");
    std::string OldHome = Home ? Home : "";
    ::unsetenv("XDG_CONFIG_HOME");
    ::setenv("HOME", FOS.c_str(), 1);
    EXPECT_EQ(TRegistry::GetStoreFileName(), PathFromOS(FOS + "/.config/keldro/registry.ini"));
    if (Home)
        ::setenv("HOME", OldHome.c_str(), 1);
    else
        ::unsetenv("HOME");
}

TEST_F(RegistryTest, KeysOpenCreateAndDelete) {
    TRegistry Reg;
    EXPECT_EQ(Reg.GetRootKey(), HKEY_CURRENT_USER);
    EXPECT_FALSE(Reg.OpenKey("Software\\Keldro", false));
    EXPECT_FALSE(FileExists(TRegistry::GetStoreFileName())); // nothing written by a failed open
    ASSERT_TRUE(Reg.OpenKey("Software\\Keldro", true));
    EXPECT_EQ(Reg.GetCurrentPath(), "Software\\Keldro");
    ASSERT_TRUE(Reg.OpenKey("Settings", true)); // relative to the open key
    EXPECT_EQ(Reg.GetCurrentPath(), "Software\\Keldro\\Settings");
    ASSERT_TRUE(Reg.OpenKey("\\SOFTWARE\\keldro\\", false)); // absolute, any case
    // The path keeps the spelling passed to OpenKey, not the one the key was created with; the
    // outer backslashes are dropped.
    EXPECT_EQ(Reg.GetCurrentPath(), "SOFTWARE\\keldro");
    EXPECT_TRUE(Reg.KeyExists("Settings"));
    EXPECT_TRUE(Reg.KeyExists("\\Software"));
    EXPECT_FALSE(Reg.KeyExists("Other"));
    // One call creates the missing levels as well, relative to the open key.
    EXPECT_TRUE(Reg.CreateKey("Other\\Deep\\Deeper"));
    EXPECT_EQ(Reg.GetCurrentPath(), "SOFTWARE\\keldro"); // creating does not open
    EXPECT_TRUE(Reg.KeyExists("Other\\Deep"));
    EXPECT_TRUE(Reg.HasSubKeys());

    auto L = NewList();
    Reg.GetKeyNames(L.get());
    // Names come in order of creation, not sorted, and only the direct subkeys are listed.
    EXPECT_EQ(Items(L.get()), (std::vector<std::string>{"Settings", "Other"}));

    EXPECT_TRUE(Reg.DeleteKey("Other")); // with its subkeys
    EXPECT_FALSE(Reg.KeyExists("Other\\Deep\\Deeper"));
    EXPECT_FALSE(Reg.DeleteKey("Other"));
    Reg.CloseKey();
    EXPECT_EQ(Reg.GetCurrentPath(), "");
    EXPECT_FALSE(Reg.GetKeyOpen());

    // Root keys are kept apart.
    TRegistry Machine;
    Machine.SetRootKey(HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(Machine.KeyExists("\\Software\\Keldro"));
    // A root outside the known set raises an error at once instead of failing on a later open.
    EXPECT_THROW(Machine.SetRootKey(0x12345), ERegistryException);
}

TEST_F(RegistryTest, ValuesRoundTrip) {
    {
        // The inner scope destroys the writer before the reader below is made.
        TRegistry Reg;
        ASSERT_TRUE(Reg.OpenKey("Software\\Keldro", true));
        Reg.WriteString("Title", "Keldro v1.08 BETA");
        Reg.WriteInteger("Count", -42);
        Reg.WriteBool("Sound", true);
        Reg.WriteFloat("Ratio", 0.125);
        const Byte Blob[] = {0x00, 0xFF, 0x10};
        Reg.WriteBinaryData("Blob", Blob, sizeof(Blob));
        Reg.WriteString("", "default value");
        Reg.WriteExpandString("Path", "%HOME%\\x");
    }
    TRegistry Reg; // another object reads what the first wrote
    ASSERT_TRUE(Reg.OpenKeyReadOnly("Software\\Keldro"));
    EXPECT_EQ(Reg.ReadString("title"), "Keldro v1.08 BETA");
    EXPECT_EQ(Reg.ReadInteger("COUNT"), -42);
    EXPECT_TRUE(Reg.ReadBool("Sound"));
    EXPECT_DOUBLE_EQ(Reg.ReadFloat("Ratio"), 0.125);
    EXPECT_EQ(Reg.ReadString(""), "default value");
    EXPECT_EQ(Reg.ReadString("Path"), "%HOME%\\x");
    Byte Buf[8] = {};
    // The result is the stored length, 3, and not the size of the buffer.
    EXPECT_EQ(Reg.ReadBinaryData("Blob", Buf, sizeof(Buf)), 3);
    EXPECT_EQ(Buf[1], 0xFF);

    struct TypeCase {
        const char* Name;
        TRegDataType Type;
        Integer Size;
    };
    // String sizes count the terminating null: the title has 17 characters and gives 18, the path
    // has 8 and gives 9. A missing value has size -1, which keeps it apart from empty data.
    const std::vector<TypeCase> Types = {
        {"Title", rdString, 18},     {"Count", rdInteger, 4},    {"Blob", rdBinary, 3},
        {"Path", rdExpandString, 9}, {"Missing", rdUnknown, -1},
    };
    for (const TypeCase& C : Types) {
        SCOPED_TRACE(C.Name);
        EXPECT_EQ(Reg.GetDataType(C.Name), C.Type);
        EXPECT_EQ(Reg.GetDataSize(C.Name), C.Size);
    }
    auto L = NewList();
    Reg.GetValueNames(L.get());
    EXPECT_EQ(Items(L.get()),
              (std::vector<std::string>{"Title", "Count", "Sound", "Ratio", "Blob", "", "Path"}));
    TRegKeyInfo Info;
    ASSERT_TRUE(Reg.GetKeyInfo(Info));
    EXPECT_EQ(Info.NumValues, 7);
    EXPECT_EQ(Info.NumSubKeys, 0);
    // The longest data is the title, at 18 bytes with its null.
    EXPECT_EQ(Info.MaxDataLen, 18);

    const AnsiString Text = StoreText();
    // These lines fix the file format. The line breaks in the patterns make sure that a whole line
    // matches, and -42 appears as its 32-bit two's complement, FFFFFFD6.
    EXPECT_NE(Text.find("[HKEY_CURRENT_USER\\Software\\Keldro]\r\n"), AnsiString::npos);
    EXPECT_NE(Text.find("\r\nTitle=sz:Keldro v1.08 BETA\r\n"), AnsiString::npos);
    EXPECT_NE(Text.find("\r\nCount=dword:FFFFFFD6\r\n"), AnsiString::npos);
    EXPECT_NE(Text.find("\r\nBlob=hex:00FF10\r\n"), AnsiString::npos);
}

TEST_F(RegistryTest, ErrorsKeepTheirTexts) {
    TRegistry Reg;
    ASSERT_TRUE(Reg.OpenKey("Software\\Keldro", true));
    Reg.WriteString("Name", "text");
    Reg.WriteInteger("Number", 7);
    EXPECT_EQ(RegistryError([&] { Reg.ReadInteger("Name"); }), "Invalid data type for 'Name'");
    EXPECT_EQ(RegistryError([&] { Reg.ReadBool("Name"); }), "Invalid data type for 'Name'");
    EXPECT_EQ(RegistryError([&] { Reg.ReadString("Number"); }), "Invalid data type for 'Number'");
    EXPECT_EQ(RegistryError([&] { Reg.ReadFloat("Number"); }), "Invalid data type for 'Number'");
    EXPECT_EQ(RegistryError([&] { Reg.ReadInteger("Missing"); }), "Failed to get data for 'Missing'");
    Byte Small[2];
    Reg.WriteBinaryData("Blob", "abcd", 4);
    // Four bytes do not fit into two: the read raises an error instead of cutting the data.
    EXPECT_EQ(RegistryError([&] { Reg.ReadBinaryData("Blob", Small, 2); }), "Invalid data type for 'Blob'");
    EXPECT_EQ(RegistryError([&] { Reg.ReadBinaryData("None", Small, 2); }), "Failed to get data for 'None'");
    // A missing string reads as empty, while a missing integer or binary value raises an error.
    EXPECT_EQ(Reg.ReadString("Missing"), "");

    // On a key opened for reading, a write raises an error but a delete only returns false. The
    // value is still there, as the delete after the writable open shows.
    ASSERT_TRUE(Reg.OpenKeyReadOnly("\\Software\\Keldro"));
    EXPECT_EQ(RegistryError([&] { Reg.WriteString("Name", "x"); }), "Failed to set data for 'Name'");
    EXPECT_FALSE(Reg.DeleteValue("Name"));
    ASSERT_TRUE(Reg.OpenKey("\\Software\\Keldro", false)); // writable again
    EXPECT_TRUE(Reg.DeleteValue("NAME"));
    EXPECT_FALSE(Reg.ValueExists("Name"));
    EXPECT_FALSE(Reg.DeleteValue("Name"));
    EXPECT_TRUE(Reg.RenameValue("Number", "Renamed"));
    EXPECT_EQ(Reg.ReadInteger("Renamed"), 7);
    EXPECT_FALSE(Reg.ValueExists("Number"));
}

TEST_F(RegistryTest, AwkwardNamesAndDataSurvive) {
    TRegistry Reg;
    ASSERT_TRUE(Reg.OpenKey("Soft ware\\ [odd]=key ;", true));
    struct Case {
        AnsiString Name;
        AnsiString Value;
    };
    // These names and values hold characters that mean something in the store's text: equals
    // signs, brackets, semicolons, line breaks, outer spaces and percent signs. The last value
    // needs an explicit length, since a plain C string would end at the null inside it.
    const std::vector<Case> Cases = {
        {"a=b", "c=d"},
        {" padded ", "  both ends  "},
        {";comment", "[section]"},
        {"[x]", "%41 not an escape"},
        {"multi\r\nline", "line one\r\nline two\n"},
        {"back\\slash", "C:\\dir\\"},
        {"high\xE9\xFF", AnsiString("nul\0inside", 10)},
    };
    for (const Case& C : Cases)
        Reg.WriteString(C.Name, C.Value);
    // Opened while Reg is still alive, so what Reg wrote must be visible before it closes.
    TRegistry Other;
    ASSERT_TRUE(Other.OpenKey("\\Soft ware\\ [odd]=key ;", false));
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        EXPECT_EQ(Other.ReadString(C.Name), C.Value);
    }
    Other.CloseKey();
    ASSERT_TRUE(Other.OpenKey("Soft ware", false));
    auto L = NewList();
    Other.GetKeyNames(L.get());
    EXPECT_EQ(Items(L.get()), (std::vector<std::string>{" [odd]=key ;"}));
}

TEST_F(RegistryTest, DamagedStoreReadsSafely) {
    ASSERT_TRUE(ForceDirectories(PathFromOS(FOS + "/keldro")));
    // The values are, in turn, not hexadecimal, an odd number of hex digits, without a type, and
    // nine digits where 32 bits hold eight. The last header is cut off before its bracket. The
    // array holds a null, so its length comes from sizeof.
    const char Raw[] = "junk\x00\xFF\r\n[HKEY_CURRENT_USER\\K]\r\nBad=dword:XYZ\r\nOdd=hex:ABC\r\n"
                       "Plain=no type\r\nLong=dword:123456789\r\n[HKEY_CURRENT_USER\\K";
    SaveFileAtomically(TRegistry::GetStoreFileName(), AnsiString(Raw, sizeof(Raw) - 1));
    TRegistry Reg;
    ASSERT_TRUE(Reg.OpenKey("K", false));
    for (const char* Name : {"Bad", "Odd", "Plain", "Long"}) {
        SCOPED_TRACE(Name);
        // A missing value has the unknown type too, but reading it gives "Failed to get data"; the
        // message below shows that a broken entry still counts as present.
        EXPECT_EQ(Reg.GetDataType(Name), rdUnknown);
        EXPECT_EQ(RegistryError([&] { Reg.ReadInteger(Name); }),
                  AnsiString("Invalid data type for '") + Name + "'");
    }
    Reg.WriteInteger("Good", 5); // the store stays writable
    EXPECT_EQ(Reg.ReadInteger("Good"), 5);
}

TEST_F(RegistryTest, RegIniFileSectionsAreSubkeys) {
    const AnsiString Key = "Software\\RariDudore\\Keldro";
    {
        TRegIniFile Ini(Key);
        EXPECT_EQ(Ini.GetFileName(), Key);
        EXPECT_TRUE(Ini.ReadBool("Form\\TfrDesignerForm", "Maximized", true)); // missing: the default
        Ini.WriteInteger("Form\\TfrDesignerForm", "Width", 640);
        Ini.WriteBool("Form\\TfrDesignerForm", "Maximized", false);
        Ini.WriteBool("ToolBar\\frTB1", "isVisible", true);
        Ini.WriteString("ToolBar\\frTB1", "DockName", "frDock1");
        EXPECT_EQ(Ini.GetCurrentPath(), Key); // back on the file's key after each call
    }
    TRegistry Reg;
    ASSERT_TRUE(Reg.OpenKey(Key + "\\Form\\TfrDesignerForm", false));
    EXPECT_EQ(Reg.GetDataType("Width"), rdString); // integers are kept as text
    EXPECT_EQ(Reg.ReadString("Width"), "640");
    EXPECT_EQ(Reg.ReadString("Maximized"), "0");
    // Written as a true integer value, unlike the text that TRegIniFile stores, so that the reads
    // below meet both kinds.
    Reg.WriteInteger("Height", 480); // an integer value reads as well

    TRegIniFile Ini(Key);
    EXPECT_EQ(Ini.ReadInteger("Form\\TfrDesignerForm", "Width", 0), 640);
    EXPECT_EQ(Ini.ReadInteger("form\\tfrdesignerform", "Height", 0), 480);
    // The default is the opposite of the stored value, so a read that fell back to it would fail
    // here.
    EXPECT_FALSE(Ini.ReadBool("Form\\TfrDesignerForm", "Maximized", true));
    EXPECT_EQ(Ini.ReadInteger("Form\\None", "Width", 99), 99);
    EXPECT_EQ(Ini.ReadString("ToolBar\\frTB1", "DockName", ""), "frDock1");
    auto L = NewList();
    Ini.ReadSections(L.get());
    EXPECT_EQ(Items(L.get()), (std::vector<std::string>{"Form", "ToolBar"}));
    // The list still holds the section names from the call above; the result shows that they are
    // replaced and not added to.
    Ini.ReadSection("ToolBar\\frTB1", L.get());
    EXPECT_EQ(Items(L.get()), (std::vector<std::string>{"isVisible", "DockName"}));
    Ini.ReadSectionValues("Form\\TfrDesignerForm", L.get());
    EXPECT_EQ(Items(L.get()), (std::vector<std::string>{"Width=640", "Maximized=0", "Height=480"}));
    // With a section and a name, DeleteKey removes a single value, and the section stays.
    Ini.DeleteKey("ToolBar\\frTB1", "DockName");
    EXPECT_EQ(Ini.ReadString("ToolBar\\frTB1", "DockName", "gone"), "gone");
    // Erasing a section takes its subkeys along, so ToolBar\frTB1 lists nothing below.
    Ini.EraseSection("ToolBar");
    Ini.ReadSections(L.get());
    EXPECT_EQ(Items(L.get()), (std::vector<std::string>{"Form"}));
    Ini.ReadSection("ToolBar\\frTB1", L.get());
    EXPECT_EQ(L->GetCount(), 0);
}
