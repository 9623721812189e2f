/*
 * Checks the resource store that stands in for Windows resources: data is registered under a
 * module, a type and a name, then found, loaded, streamed or read as a string table. Two static
 * objects fill the program's own module before main, and tests that need other data make a module
 * of their own and free it. String lookups build on the same store, with a replaceable loader
 * asked ahead of it. The last tests run the CMake script that turns files into such registrations
 * and compare its output with the input bytes.
 */
#include "platform/rtl/Resources.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"

#include "RtlTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Registered in the program's module at start, as the generated sources do.
const char ClickWave[] = "RIFF\x04\0\0\0WAVE";
// The data holds null bytes, so the size comes from the array; the 1 taken off is the literal's
// own terminator.
const TResourceRegistration ClickRegistration("WAVE", "CLICK", ClickWave, sizeof(ClickWave) - 1);

// Mixes the three line endings, a comment, an indented number, a key that is no number and a
// repeated number. The doubled backslashes put escapes into the table itself, for its reader to
// decode.
const char Strings[] = "; the program's strings\r\n"
                       "100=Keldro\r\n"
                       "101=Two\\nlines\\tand a \\\\ backslash\n"
                       "  102 = spaced key\n"
                       "bad=not a number\n"
                       "103=%d items\r"
                       "100=second entry for 100 is ignored\n";
const TResourceRegistration StringRegistration("STRING", "TABLE1", Strings, sizeof(Strings) - 1);

// Takes the length from SizeofResource, so null bytes in the data survive the comparison.
std::string Bytes(HMODULE Module, HRSRC Res) {
    void* P = LockResource(LoadResource(Module, Res));
    return std::string(static_cast<const char*>(P), SizeofResource(Module, Res));
}

} // namespace

TEST(Resources, FoundByNameAndTypeWithoutRegardToCase) {
    HMODULE M = CreateResourceModule();
    const char Bmp[] = "BM bitmap bytes";
    const char Data[] = {0, 1, 2, 3};
    RegisterResource(M, "BITMAP", "sound_on", Bmp, sizeof(Bmp) - 1);
    RegisterResource(M, RT_RCDATA, "Template", Data, sizeof(Data));
    RegisterResource(M, "WAVE", "101", Data, 2);
    RegisterResourceCopy(M, "Custom Type", MAKEINTRESOURCE(7), Data, 3);

    struct Case {
        const char* Name;
        const char* Type;
        std::string Expected; // "" when not found
    };
    // Names and types can be given as text, as a number packed into a pointer, or as "#" and
    // digits. All three meet: "#2" is the bitmap type, 10 is RCDATA, and the name registered as
    // "101" answers to the number 101.
    const std::vector<Case> Cases = {
        {"sound_on", RT_BITMAP, "BM bitmap bytes"},
        {"SOUND_ON", "bitmap", "BM bitmap bytes"},
        {"Sound_On", "#2", "BM bitmap bytes"},
        {"sound_on", RT_RCDATA, ""},
        {"sound_off", RT_BITMAP, ""},
        {"template", "RCDATA", std::string(Data, 4)},
        {"TEMPLATE", MAKEINTRESOURCE(10), std::string(Data, 4)},
        {MAKEINTRESOURCE(101), "wave", std::string(Data, 2)},
        {"#101", "WAVE", std::string(Data, 2)},
        {"#7", "custom type", std::string(Data, 3)},
        {"CLICK", "WAVE", ""}, // that one lives in the program, not here
    };
    for (const Case& C : Cases) {
        // A packed number is not a readable string, so it must be turned into digits and never
        // dereferenced.
        SCOPED_TRACE(IS_INTRESOURCE(C.Name) ? "#" + std::to_string(reinterpret_cast<std::uintptr_t>(C.Name))
                                            : std::string(C.Name));
        HRSRC Res = FindResource(M, C.Name, C.Type);
        if (C.Expected.empty()) {
            EXPECT_EQ(Res, nullptr);
        } else {
            ASSERT_NE(Res, nullptr);
            EXPECT_EQ(Bytes(M, Res), C.Expected);
            EXPECT_EQ(UnlockResource(LoadResource(M, Res)), 0);
            EXPECT_EQ(FreeResource(LoadResource(M, Res)), 0);
        }
    }
    // A second registration replaces the first; the copy was taken.
    RegisterResource(M, "bitmap", "SOUND_ON", Data, 1);
    EXPECT_EQ(Bytes(M, FindResource(M, "sound_on", RT_BITMAP)), std::string(Data, 1));
    EXPECT_TRUE(UnregisterResource(M, RT_BITMAP, "sound_on"));
    EXPECT_FALSE(UnregisterResource(M, RT_BITMAP, "sound_on"));
    EXPECT_EQ(FindResource(M, "sound_on", RT_BITMAP), nullptr);
    EXPECT_EQ(FindResource(M, nullptr, RT_BITMAP), nullptr);
    FreeResourceModule(M);
}

TEST(Resources, TheProgramModuleAnswersForAnyOtherHandle) {
    ASSERT_NE(HInstance, nullptr);
    EXPECT_EQ(MainInstance(), HInstance);
    // A null handle and an unknown one both fall back to the program's module. A module made by
    // CreateResourceModule does not, as the CLICK case above shows.
    for (HMODULE M : {HInstance, static_cast<HMODULE>(nullptr), reinterpret_cast<HMODULE>(0x1234)}) {
        HRSRC Res = FindResource(M, "click", "Wave");
        ASSERT_NE(Res, nullptr);
        EXPECT_EQ(Bytes(M, Res), std::string(ClickWave, sizeof(ClickWave) - 1));
    }
}

TEST(Resources, ResourceStream) {
    HMODULE M = CreateResourceModule();
    std::string Data(1000, '\0');
    for (size_t I = 0; I < Data.size(); ++I)
        Data[I] = static_cast<char>(I * 13);
    RegisterResource(M, RT_RCDATA, "FRTISK_TEMPLATE", Data.data(), Data.size());
    RegisterResource(M, RT_RCDATA, MAKEINTRESOURCE(5), Data.data(), 10);

    TResourceStream S(M, "frTisk_Template", RT_RCDATA);
    EXPECT_EQ(S.GetSize(), 1000);
    EXPECT_EQ(S.GetPosition(), 0);
    char Buf[16];
    // Two of the 1000 bytes are left here, so a request for 16 returns 2 and no error.
    S.SetPosition(998);
    EXPECT_EQ(S.Read(Buf, sizeof(Buf)), 2);
    EXPECT_EQ(Buf[1], Data[999]);
    EXPECT_EQ(MessageOf<EStreamError>([&] { S.WriteBuffer("x", 1); }),
              "Can't write to a read-only resource stream");
    TMemoryStream Copy;
    // A count of 0 copies the whole source from its beginning: the read above left S at its end,
    // yet all 1000 bytes arrive.
    Copy.CopyFrom(&S, 0);
    EXPECT_EQ(std::string(static_cast<const char*>(Copy.GetMemory()), 1000), Data);

    TResourceStream ById(M, 5, RT_RCDATA);
    EXPECT_EQ(ById.GetSize(), 10);

    EXPECT_EQ(MessageOf<EResNotFound>([&] { TResourceStream Missing(M, "sound_off", RT_BITMAP); }),
              "Resource sound_off not found");
    // A numeric name is reported with a "#" in front.
    EXPECT_EQ(MessageOf<EResNotFound>([&] { TResourceStream Missing(M, 6, RT_RCDATA); }),
              "Resource #6 not found");
    FreeResourceModule(M);
}

TEST(Resources, StringTables) {
    EXPECT_EQ(LoadStr(100), "Keldro"); // the first entry wins
    EXPECT_EQ(LoadStr(101), "Two\nlines\tand a \\ backslash");
    // Spaces around the number are dropped, but the one after the equals sign belongs to the text.
    EXPECT_EQ(LoadStr(102), " spaced key");
    EXPECT_EQ(LoadStr(103), "%d items");
    EXPECT_EQ(FmtLoadStr(103, {3}), "3 items");
    EXPECT_EQ(LoadStr(999), "");

    char Buffer[1024];
    // The result counts the characters without the terminator.
    EXPECT_EQ(LoadString(HInstance, 100, Buffer, sizeof(Buffer)), 6);
    EXPECT_STREQ(Buffer, "Keldro");
    // A buffer of 4 takes 3 characters and the null.
    EXPECT_EQ(LoadString(HInstance, 100, Buffer, 4), 3); // cut to fit, always terminated
    EXPECT_STREQ(Buffer, "Kel");
    EXPECT_EQ(LoadString(HInstance, 999, Buffer, sizeof(Buffer)), 0);
    EXPECT_STREQ(Buffer, "");

    // A second table adds what the first lacks.
    const char More[] = "100=not this\n200=from the second table\n";
    // A null module means the program's own, so the table is searched together with TABLE1, and
    // the entry of the earlier table wins for 100.
    RegisterResource(nullptr, RT_STRING, "TABLE2", More, sizeof(More) - 1);
    EXPECT_EQ(LoadStr(200), "from the second table");
    EXPECT_EQ(LoadStr(100), "Keldro");
    // The program's module is shared by all the tests, so the extra table must go again.
    EXPECT_TRUE(UnregisterResource(nullptr, RT_STRING, "TABLE2"));
    EXPECT_EQ(LoadStr(200), "");
}

TEST(Resources, ResourceStringsAndTheLoaderHook) {
    // The three records cover the order of lookup: number 0 gives the built-in text, a number
    // found in a table beats the built-in text, and a number in no table falls back to it.
    static const TResStringRec SBuiltIn{0, "Keldro.SBuiltIn", "Built-in text"};
    static const TResStringRec SFromTable{101, "Keldro.SFromTable", "unused"};
    static const TResStringRec SMissing{4242, "Keldro.SMissing", "Fallback"};
    EXPECT_EQ(LoadResString(&SBuiltIn), "Built-in text");
    EXPECT_EQ(LoadResString(&SFromTable), "Two\nlines\tand a \\ backslash");
    EXPECT_EQ(LoadResString(&SMissing), "Fallback");
    EXPECT_EQ(LoadResString(nullptr), "");

    // A localizer replaces strings by name or number and leaves the rest.
    TResStringLoader Old = SetResStringLoader([](Integer Ident, const char* Name, AnsiString& Text) {
        // Name is tested before strcmp, which must not be given a null pointer; the second branch
        // goes by number alone.
        if (Name && std::strcmp(Name, "Keldro.SBuiltIn") == 0) {
            Text = "Vestaveny text";
            return true;
        }
        if (Ident == 100) {
            Text = "Keldro (cz)";
            return true;
        }
        return false;
    });
    EXPECT_FALSE(Old);
    EXPECT_EQ(LoadResString(&SBuiltIn), "Vestaveny text");
    EXPECT_EQ(LoadStr(100), "Keldro (cz)");
    EXPECT_EQ(LoadResString(&SMissing), "Fallback");
    EXPECT_EQ(LoadStr(101), "Two\nlines\tand a \\ backslash");
    // Passing null removes the hook and hands it back. Without this the replaced texts would reach
    // the tests that run later.
    TResStringLoader Mine = SetResStringLoader(nullptr);
    EXPECT_TRUE(Mine);
    EXPECT_EQ(LoadResString(&SBuiltIn), "Built-in text");
    EXPECT_EQ(LoadStr(100), "Keldro");
}

// The build-time generator, run as the build runs it.
class EmbedScript : public testing::Test {
protected:
    void SetUp() override {
        // The skip leaves SetUp before FDir is set, which is why TearDown looks for an empty name
        // before it deletes anything.
        if (std::system("cmake --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "cmake is not on PATH";
        char Template[] = "/tmp/keldro-embed-XXXXXX";
        FDir = ::mkdtemp(Template);
    }
    void TearDown() override {
        if (!FDir.empty()) std::system(("rm -rf '" + FDir + "'").c_str());
    }
    static std::string Script() { return std::string(KELDRO_SOURCE_DIR) + "/cmake/EmbedResources.cmake"; }
    static std::string ReadText(const std::string& Path) {
        std::ifstream In(Path, std::ios::binary);
        std::stringstream S;
        S << In.rdbuf();
        return S.str();
    }
    std::string FDir;
};

TEST_F(EmbedScript, GeneratedSourceHoldsTheBytes) {
    // About 200 KB, so that the script is tried on a large file as well as on an empty one.
    std::string Input(200 * 1024 + 7, '\0');
    for (size_t I = 0; I < Input.size(); ++I)
        Input[I] = static_cast<char>((I * 7919) >> 3);
    // The first 256 bytes take each value once, so no byte value goes untested.
    for (int B = 0; B < 256; ++B)
        Input[static_cast<size_t>(B)] = static_cast<char>(B);
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // cmake reads it. The next line leaves an empty file in the same way.
    std::ofstream(FDir + "/in.bin", std::ios::binary) << Input;
    std::ofstream(FDir + "/empty.bin", std::ios::binary);

    for (const std::string& Name : {std::string("in"), std::string("empty")}) {
        SCOPED_TRACE(Name);
        std::string Command = "cmake -DKELDRO_EMBED_INPUT=" + FDir + "/" + Name +
                              ".bin -DKELDRO_EMBED_OUTPUT=" + FDir + "/" + Name +
                              ".cpp -DKELDRO_EMBED_TYPE=WAVE -DKELDRO_EMBED_NAME=CLICK " +
                              "-DKELDRO_EMBED_SOURCE=WAVE/CLICK.wav -P " + Script();
        ASSERT_EQ(std::system(Command.c_str()), 0);
        std::string Source = ReadText(FDir + "/" + Name + ".cpp");
        std::string Expected = Name == "in" ? Input : std::string();
        EXPECT_NE(Source.find("const TResourceRegistration Registration(\"WAVE\", \"CLICK\", Data, " +
                              std::to_string(Expected.size()) + ");"),
                  std::string::npos);
        // Decode the literal back.
        size_t Begin = Source.find("Data[] =");
        size_t End = Source.find(";\n", Begin);
        ASSERT_NE(Begin, std::string::npos);
        std::string Literal = Source.substr(Begin, End - Begin), Decoded;
        // Collects only \x escapes with two digits, so a byte written in another form would be
        // lost and fail the comparison. The bound keeps both digits inside the literal.
        for (size_t I = 0; I + 3 < Literal.size(); ++I)
            if (Literal[I] == '\\' && Literal[I + 1] == 'x')
                Decoded += static_cast<char>(std::stoi(Literal.substr(I + 2, 2), nullptr, 16));
        EXPECT_EQ(Decoded, Expected);
    }
}

TEST_F(EmbedScript, TypeAndNameRule) {
    std::ofstream(FDir + "/rule.cmake")
        << "include(" << Script() << ")\n"
        << "foreach(rel WAVE/CLICK.wav BITMAP/sound_on.bmp sound_off.bmp click.wav\n"
        << "        arrow.cur app.ico texts.str template.frf README noext.\n"
        << "        RCDATA/deep/inner.bin STRING/Main.str.txt)\n"
        << "  keldro_resource_id(${rel} type name)\n"
        << "  message(\"${rel} ${type} ${name}\")\n"
        << "endforeach()\n";
    // CMake prints such messages on the error stream, hence the 2>&1.
    std::string Command = "cmake -P " + FDir + "/rule.cmake > " + FDir + "/out.txt 2>&1";
    ASSERT_EQ(std::system(Command.c_str()), 0);
    // The first directory gives the type; without one the extension decides, and an unknown or
    // missing extension means RCDATA. The name is the file name without its directories and last
    // extension, so Main.str.txt becomes Main.str.
    EXPECT_EQ(ReadText(FDir + "/out.txt"), "WAVE/CLICK.wav WAVE CLICK\n"
                                           "BITMAP/sound_on.bmp BITMAP sound_on\n"
                                           "sound_off.bmp BITMAP sound_off\n"
                                           "click.wav WAVE click\n"
                                           "arrow.cur CURSOR arrow\n"
                                           "app.ico ICON app\n"
                                           "texts.str STRING texts\n"
                                           "template.frf RCDATA template\n"
                                           "README RCDATA README\n"
                                           "noext. RCDATA noext\n"
                                           "RCDATA/deep/inner.bin RCDATA inner\n"
                                           "STRING/Main.str.txt STRING Main.str\n");
}
