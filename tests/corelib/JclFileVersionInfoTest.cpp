/*
 * Tests the reader of Windows version resources against bytes from three sources: blocks put
 * together by hand here, the project's own resource writer, and the windres compiler. Most tests
 * pass the raw bytes to FromResource and then ask for key values, fixed info, languages and
 * translations; a few open a file through the constructor. The small builders at the top produce
 * well-formed pieces, and the tests for refusal bend one length, key or type at a time. The last
 * test damages a good resource in bulk to see that reading stays within the data.
 */
#include "corelib/JclFileVersionInfo.h"

#include "corelib/JclErrors.h"
#include "corelib/JclFileUtils.h"
#include "corelib/JclVersionResourceWriter.h"
#include "platform/rtl/Resources.h"
#include "platform/rtl/StringList.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace {

// Low byte first, as resources store their words: 0x0409 becomes the bytes 09 04.
AnsiString Word16(Word W) {
    return AnsiString{static_cast<char>(W & 0xFF), static_cast<char>(W >> 8)};
}

// Widens each byte to one UTF-16 unit and adds the terminator, so "hi" becomes 68 00 69 00 00 00.
// The cast through Byte keeps a character such as E9 from being sign-extended to FFE9.
AnsiString Wide(const AnsiString& Text) {
    AnsiString R;
    for (char C : Text)
        R += Word16(static_cast<Byte>(C));
    return R + Word16(0);
}

// The defaults give a block that the reader accepts, 52 bytes long with file version 1.8; fields
// not set here stay zero.
AnsiString FixedInfo(Cardinal Signature = VS_FFI_SIGNATURE, Cardinal Flags = 0, Cardinal Mask = 0x3F) {
    VS_FIXEDFILEINFO F = {};
    F.dwSignature = Signature;
    F.dwFileVersionMS = 0x00010008;
    F.dwFileFlagsMask = Mask;
    F.dwFileFlags = Flags;
    return AnsiString(reinterpret_cast<const char*>(&F), sizeof F);
}

// A resource with one string table of the given key and entries.
AnsiString Resource(const AnsiString& TableKey, const std::vector<AnsiString>& Entries,
                    const AnsiString& Fixed = FixedInfo(), Word FixedLength = 52) {
    // Built from the inside out, because a block's length covers its children and they must be
    // complete first.
    AnsiString Table = VersionBlock(TableKey, 1, 0, AnsiString(), Entries);
    AnsiString Strings = VersionBlock("StringFileInfo", 1, 0, AnsiString(), {Table});
    // Language word first, then code page word. Read back as one little-endian 32-bit number the
    // pair is 0x04B00409.
    AnsiString Translation = VersionBlock("Translation", 0, 4, Word16(0x0409) + Word16(0x04B0));
    AnsiString Vars = VersionBlock("VarFileInfo", 1, 0, AnsiString(), {Translation});
    // The stated length is passed apart from the bytes themselves, so a caller that shortens Fixed
    // has to pass the matching FixedLength too.
    return VersionBlock("VS_VERSION_INFO", 0, FixedLength, Fixed, {Strings, Vars});
}

// A text value states its length in UTF-16 units with the terminator counted: "hi" takes 6 bytes
// and states 3.
AnsiString Text(const AnsiString& Key, const AnsiString& Value) {
    AnsiString W = Wide(Value);
    return VersionBlock(Key, 1, static_cast<Word>(W.size() / 2), W);
}

// A binary value, type 0, states its length in bytes, unlike the text entries.
AnsiString Binary(const AnsiString& Key, const AnsiString& Bytes) {
    return VersionBlock(Key, 0, static_cast<Word>(Bytes.size()), Bytes);
}

// Passes only for this error class with this message. Another exception type is not caught here
// and fails the calling test by itself.
void ExpectNoVersionInfo(const AnsiString& Raw, const char* What) {
    try {
        TJclFileVersionInfo::FromResource(Raw);
        ADD_FAILURE() << What << ": no error";
    } catch (const EJclFileVersionInfoError& E) {
        EXPECT_EQ("File contains no version information", E.GetMessage()) << What;
    }
}

// A file that cannot be opened reads as an empty string, which is why callers check the result for
// emptiness before using it.
AnsiString ReadFile(const AnsiString& Path) {
    std::ifstream In(Path, std::ios::binary);
    return AnsiString((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
}

} // namespace

TEST(JclFileVersionInfo, WrittenResourceReadsBack) {
    TVersionResourceData Data;
    Data.FileVersionMS = 0x00010008;
    Data.FileFlags = VS_FF_DEBUG | VS_FF_SPECIALBUILD;
    Data.Strings = {
        {"CompanyName", "Keldro"}, {"ProductName", "Keldro \xE9"}, {"ProductVersion", "1.08 BETA"}};
    // Writer and reader are tested as a pair here; E9 in the product name shows that a character
    // beyond ASCII survives the way to UTF-16 and back.
    auto Info = TJclFileVersionInfo::FromResource(WriteVersionResource(Data));
    EXPECT_EQ("Keldro", Info->GetKeyValue(vkCompanyName));
    EXPECT_EQ("Keldro \xE9", Info->GetKeyValue(vkProductName));
    EXPECT_EQ("1.08 BETA", Info->GetKeyValue(vkProductVersion));
    // A key without an entry and the indices 0 and 13 give an empty text, not an error.
    EXPECT_EQ("", Info->GetKeyValue(vkComments));
    EXPECT_EQ("", Info->GetKeyValue(0));
    EXPECT_EQ("", Info->GetKeyValue(13));
    EXPECT_EQ(0x00010008u, Info->GetFixedInfo().dwFileVersionMS);
    EXPECT_EQ((TVersionFileFlags{vfDebug, vfSpecialBuild}), Info->GetFileFlags());
    ASSERT_EQ(1u, Info->GetLanguages().size());
    // The language comes from the string table's key and the translation below from the
    // VarFileInfo block. They are separate data that agree here, with the code page in the high
    // word.
    EXPECT_EQ(0x04B00409u, Info->GetLanguages()[0]);
    ASSERT_EQ(1u, Info->GetTranslations().size());
    EXPECT_EQ(0x04B00409u, Info->GetTranslations()[0]);
    EXPECT_EQ(3, Info->LanguageItems()->GetCount());
    // The object slot of an item carries its language number as a pointer value, so it must not be
    // dereferenced.
    EXPECT_EQ(reinterpret_cast<TObject*>(0x04B00409), Info->LanguageItems()->GetObject(0));
}

TEST(JclFileVersionInfo, TableKeysAndValues) {
    struct Case {
        AnsiString TableKey;
        AnsiString Entry;
        Cardinal Language;
        AnsiString Item;
    };
    // The table key has the language first, yet the number has it in the low word: 040704E4 reads
    // as 0x04E40407. Binary values of 1, 2 and 4 bytes come out as hexadecimal with two digits a
    // byte, the low word being stored first: 5678 then 1234 gives $12345678. The 10 bytes of
    // "Long" are taken as text instead.
    const Case Cases[] = {
        {"040904B0", Text("Comments", "hi"), 0x04B00409, "Comments=hi"},
        {"0x040904B0", Text("Comments", "hi"), 0x04B00409, "Comments=hi"},
        {"040704E4", Binary("Number", Word16(1)), 0x04E40407, "Number=$0001"},
        {"040704E4", Binary("One", "\x7F"), 0x04E40407, "One=$7F"},
        {"040704E4", Binary("Four", Word16(0x5678) + Word16(0x1234)), 0x04E40407, "Four=$12345678"},
        {"040704E4", Binary("Long", Wide("text")), 0x04E40407, "Long=text"},
        {"040704E4", Binary("Empty", ""), 0x04E40407, "Empty="},
        {"040704E4", Text("Blank", ""), 0x04E40407, "Blank="},
    };
    for (const Case& C : Cases) {
        auto Info = TJclFileVersionInfo::FromResource(Resource(C.TableKey, {C.Entry}));
        ASSERT_EQ(1u, Info->GetLanguages().size()) << C.TableKey;
        EXPECT_EQ(C.Language, Info->GetLanguages()[0]) << C.TableKey;
        ASSERT_EQ(1, Info->GetItemList()->GetCount()) << C.Item;
        EXPECT_EQ(C.Item, Info->GetItemList()->Get(0));
    }
}

TEST(JclFileVersionInfo, BadResourcesGiveNoVersionInformation) {
    AnsiString Good = Resource("040904B0", {Text("Comments", "hi")});
    // The headers keep their old lengths, so the blocks at the end now claim bytes that are gone.
    AnsiString Truncated = Good.substr(0, Good.size() - 8);
    // States a value of 2 bytes but holds none.
    AnsiString ShortBinary = Resource("040904B0", {VersionBlock("Two", 0, 2, "")});
    AnsiString BadType = Resource("040904B0", {VersionBlock("T", 7, 0, "")});
    // States 200 UTF-16 units, 400 bytes, where the value has just 4 bytes.
    AnsiString LongText = Resource("040904B0", {VersionBlock("Text", 1, 200, Wide("x"))});
    AnsiString NoNul = Good;
    NoNul.resize(40);
    // Each case must end in the same message, so the text in front is what tells a failing one
    // apart. The signature case is off by one in its last digit.
    const std::pair<const char*, AnsiString> Cases[] = {
        {"empty", ""},
        {"root length 0", AnsiString(8, '\0')},
        {"root not 52 bytes", Resource("040904B0", {}, FixedInfo().substr(0, 48), 48)},
        {"signature differs", Resource("040904B0", {}, FixedInfo(0xFEEF04BC))},
        {"root key", VersionBlock("VS_VERSION", 0, 52, FixedInfo())},
        {"lengths past the end", Truncated},
        {"key without its end", NoNul},
        {"table key of 6 digits", Resource("0409B0", {})},
        {"binary value past its block", ShortBinary},
        {"text value past its block", LongText},
        {"unknown value type", BadType},
    };
    for (const auto& [What, Raw] : Cases)
        ExpectNoVersionInfo(Raw, What);
}

TEST(JclFileVersionInfo, EightBitLayout) {
    // Header: length, value length, key; no type word.
    auto Block = [](const AnsiString& Key, const AnsiString& Value, Word ValueLength,
                    const std::vector<AnsiString>& Children) {
        // The first word is a placeholder for the block's length, which is known only at the end.
        // The key has one byte a character here.
        AnsiString B = Word16(0) + Word16(ValueLength) + Key + '\0';
        // The value starts on a 4-byte boundary counted from the block's start. For "040904E4"
        // that is 4 + 8 + 1 = 13 bytes, padded to 16.
        while (B.size() % 4)
            B += '\0';
        B += Value;
        for (const AnsiString& C : Children) {
            // Padding goes in front of a child, so neither the child's own length nor the parent's
            // includes bytes after the last one.
            while (B.size() % 4)
                B += '\0';
            B += C;
        }
        // Fills in the placeholder, low byte first, now that the children are in.
        B[0] = static_cast<char>(B.size() & 0xFF);
        B[1] = static_cast<char>(B.size() >> 8);
        return B;
    };
    // The explicit count keeps the terminator in the string; the six letters and it make the
    // stated 7 bytes.
    AnsiString Entry = Block("ProductName", AnsiString("Keldro\0", 7), 7, {});
    AnsiString Table = Block("040904E4", "", 0, {Entry});
    AnsiString Strings = Block("StringFileInfo", "", 0, {Table});
    AnsiString Root = Block("VS_VERSION_INFO", FixedInfo(), 52, {Strings});
    // FromResource gets no hint of the layout and has to tell it from the bytes.
    auto Info = TJclFileVersionInfo::FromResource(Root);
    EXPECT_EQ("Keldro", Info->GetKeyValue(vkProductName));
    EXPECT_EQ(0x04E40409u, Info->GetLanguages()[0]);
}

TEST(JclFileVersionInfo, FileErrors) {
    try {
        // The constructor itself must throw, so the next line is reached only when it does not.
        TJclFileVersionInfo Info("C:\\no\\such\\file.exe");
        ADD_FAILURE();
    } catch (const EJclFileVersionInfoError& E) {
        EXPECT_EQ("The file C:\\no\\such\\file.exe does not exist", E.GetMessage());
    }
    // Any file but the program has no version resource here.
    char Path[] = "/tmp/jclverXXXXXX";
    // mkstemp writes the real name over the X characters, so Path has to be a writable array. The
    // file stays empty; it just has to exist, so that the error is about the missing resource and
    // not the missing file.
    int Fd = mkstemp(Path);
    ASSERT_GE(Fd, 0);
    close(Fd);
    EXPECT_THROW(TJclFileVersionInfo Info(Path), EJclFileVersionInfoError);
    unlink(Path);
}

TEST(JclFileVersionInfo, TheProgramsOwnResourceIsFound) {
    AnsiString Description = ReadFile(AnsiString(KELDRO_SOURCE_DIR) + "/resources/.version-info");
    // An empty text means that the description file was not found or could not be read.
    ASSERT_FALSE(Description.empty());
    AnsiString Raw = WriteVersionResource(ReadVersionDescription(Description));
    // Registers the bytes under the null module, where the lookup for the program's own file finds
    // them. The entry outlives this scope and has to be taken out again below.
    RegisterResourceCopy(nullptr, RT_VERSION, MAKEINTRESOURCE(1), Raw.data(), Raw.size());
    TJclFileVersionInfo Info(GetModuleFileNameText(HInstance));
    EXPECT_EQ("Keldro", Info.GetKeyValue(vkProductName));
    EXPECT_EQ("Keldro", Info.GetKeyValue(vkCompanyName));
    EXPECT_EQ("1.8.0.0", Info.GetKeyValue(vkFileVersion));
    EXPECT_EQ("1.08 BETA", Info.GetKeyValue(vkProductVersion));
    VS_FIXEDFILEINFO Fixed = {};
    ASSERT_TRUE(ReadFixedFileVersionInfo(GetModuleFileNameText(HInstance), Fixed));
    EXPECT_EQ(0x00010008u, Fixed.dwFileVersionMS);
    EXPECT_EQ(0u, Fixed.dwFileVersionLS);
    UnregisterResource(nullptr, RT_VERSION, MAKEINTRESOURCE(1));
    // Shows that the answers above came from the registered copy, and that a missing resource is
    // answered with false, not with an exception.
    EXPECT_FALSE(ReadFixedFileVersionInfo(GetModuleFileNameText(HInstance), Fixed));
}

TEST(JclFileVersionInfo, VersionDescriptionErrors) {
    EXPECT_THROW(ReadVersionDescription("FileVersionNumber=1.x"), EConvertError);
    EXPECT_THROW(ReadVersionDescription("no equals sign"), EConvertError);
    // A version has at most four parts, and each must fit 16 bits, so 70000 in the next check is
    // refused for passing 65535.
    EXPECT_THROW(ReadVersionDescription("ProductVersionNumber=1.2.3.4.5"), EConvertError);
    EXPECT_THROW(ReadVersionDescription("ProductVersionNumber=70000"), EConvertError);
    // Covers a comment line and both kinds of line end. The parts left out of 2.3 count as zero,
    // the version number does not become a string entry, and an entry splits at its first equals
    // sign, so A has the value b=c.
    TVersionResourceData D = ReadVersionDescription("# c\r\nProductVersionNumber=2.3\r\nA=b=c\n");
    EXPECT_EQ(0x00020003u, D.ProductVersionMS);
    EXPECT_EQ(0u, D.ProductVersionLS);
    ASSERT_EQ(1u, D.Strings.size());
    EXPECT_EQ("b=c", D.Strings[0].second);
}

namespace {

// The RT_VERSION data of a compiled resource file (.res): entries of
// DataSize (4), HeaderSize (4), type and name (0xFFFF + number, or UTF-16
// text), the rest of the header, then the data, each entry on a 4-byte
// boundary.
AnsiString VersionDataOfResFile(const AnsiString& Res) {
    // The casts through Byte stop bytes from 0x80 up from turning negative and spoiling the
    // combined word.
    auto U16 = [&](std::size_t P) {
        return static_cast<Word>(static_cast<Byte>(Res[P]) | (static_cast<Byte>(Res[P + 1]) << 8));
    };
    auto U32 = [&](std::size_t P) {
        return static_cast<Cardinal>(U16(P)) | (static_cast<Cardinal>(U16(P + 2)) << 16);
    };
    std::size_t P = 0;
    while (P + 8 <= Res.size()) {
        Cardinal DataSize = U32(P), HeaderSize = U32(P + 4);
        // 0xFFFF says that a number follows in place of a type name, and 16 is the number of
        // RT_VERSION.
        bool IsVersion = U16(P + 8) == 0xFFFF && U16(P + 10) == 16;
        // HeaderSize counts from the start of the entry, the two size fields included, so the data
        // begins at P + HeaderSize. Entries of another type, such as the empty one that opens a
        // 32-bit .res file, are stepped over.
        if (IsVersion && P + HeaderSize + DataSize <= Res.size()) return Res.substr(P + HeaderSize, DataSize);
        // Rounds up to the next multiple of 4: a header of 32 and data of 62 bytes end at 94, and
        // the next entry starts at 96.
        P = (P + HeaderSize + DataSize + 3) & ~static_cast<std::size_t>(3);
    }
    return AnsiString();
}

} // namespace

TEST(JclFileVersionInfo, ReadsWhatTheCrossResourceCompilerWrites) {
    const char* Windres = "/usr/bin/x86_64-w64-mingw32-windres";
    if (access(Windres, X_OK) != 0) {
        const char* Ci = std::getenv("CI");
        // On the build server a missing tool is a failure, so that this check cannot drop out
        // unnoticed; elsewhere the test is skipped.
        if (Ci && AnsiString(Ci) == "true") FAIL() << "windres is missing (binutils-mingw-w64-x86-64)";
        GTEST_SKIP() << "windres is missing";
    }
    char Dir[] = "/tmp/jclwindresXXXXXX";
    ASSERT_NE(nullptr, mkdtemp(Dir));
    AnsiString Rc = AnsiString(Dir) + "/v.rc", Res = AnsiString(Dir) + "/v.res";
    {
        // The stream lives in its own block so that it is flushed and closed before windres reads
        // the file.
        std::ofstream Out(Rc);
        Out << "1 VERSIONINFO\n"
               "FILEVERSION 1,8,3,4\n"
               "PRODUCTVERSION 2,0,0,1\n"
               "FILEFLAGSMASK 0x3F\n"
               "FILEFLAGS 0x22\n"
               "FILEOS 0x40004\n"
               "FILETYPE 0x1\n"
               "BEGIN\n"
               "  BLOCK \"StringFileInfo\"\n"
               "  BEGIN\n"
               "    BLOCK \"040904B0\"\n"
               "    BEGIN\n"
               "      VALUE \"CompanyName\", \"Keldro\"\n"
               "      VALUE \"FileDescription\", \"Detector companion\"\n"
               "      VALUE \"FileVersion\", \"1.8.3.4\"\n"
               "      VALUE \"ProductName\", \"Keldro\"\n"
               "      VALUE \"ProductVersion\", \"2.0\"\n"
               "      VALUE \"SpecialBuild\", \"\"\n"
               "    END\n"
               "  END\n"
               "  BLOCK \"VarFileInfo\"\n"
               "  BEGIN\n"
               "    VALUE \"Translation\", 0x409, 1200, 0x407, 1252\n"
               "  END\n"
               "END\n";
    }
    AnsiString Command = AnsiString(Windres) + " -i " + Rc + " -O res -o " + Res + " 2>&1";
    ASSERT_EQ(0, std::system(Command.c_str())) << Command;
    AnsiString Raw = VersionDataOfResFile(ReadFile(Res));
    // Raw already holds the data, so the files can go before the checks start. rmdir takes only an
    // empty directory and must come last.
    unlink(Rc.c_str());
    unlink(Res.c_str());
    rmdir(Dir);
    ASSERT_FALSE(Raw.empty());

    auto Info = TJclFileVersionInfo::FromResource(Raw);
    EXPECT_EQ("Keldro", Info->GetKeyValue(vkCompanyName));
    EXPECT_EQ("Detector companion", Info->GetKeyValue(vkFileDescription));
    EXPECT_EQ("1.8.3.4", Info->GetKeyValue(vkFileVersion));
    EXPECT_EQ("Keldro", Info->GetKeyValue(vkProductName));
    EXPECT_EQ("2.0", Info->GetKeyValue(vkProductVersion));
    EXPECT_EQ("", Info->GetKeyValue(vkSpecialBuild));
    // FILEVERSION 1,8,3,4 fills two numbers of two parts each: 1 and 8 here, 3 and 4 in the next.
    EXPECT_EQ(0x00010008u, Info->GetFixedInfo().dwFileVersionMS);
    EXPECT_EQ(0x00030004u, Info->GetFixedInfo().dwFileVersionLS);
    EXPECT_EQ(0x00020000u, Info->GetFixedInfo().dwProductVersionMS);
    EXPECT_EQ(0x00000001u, Info->GetFixedInfo().dwProductVersionLS);
    // FILEFLAGS 0x22 is the prerelease bit 0x02 together with the special build bit 0x20.
    EXPECT_EQ((TVersionFileFlags{vfPreRelease, vfSpecialBuild}), Info->GetFileFlags());
    ASSERT_EQ(1u, Info->GetLanguages().size());
    EXPECT_EQ(0x04B00409u, Info->GetLanguages()[0]);
    // Two translations but one string table, so the two lists differ in length. The script gives
    // code pages in decimal: 1200 is 0x04B0 and 1252 is 0x04E4.
    ASSERT_EQ(2u, Info->GetTranslations().size());
    EXPECT_EQ(0x04B00409u, Info->GetTranslations()[0]);
    EXPECT_EQ(0x04E40407u, Info->GetTranslations()[1]);
    // Our own writer gives the same answers for the same description.
    TVersionResourceData Data;
    Data.FileVersionMS = 0x00010008;
    Data.FileVersionLS = 0x00030004;
    Data.Strings = {{"CompanyName", "Keldro"}, {"FileVersion", "1.8.3.4"}};
    auto Ours = TJclFileVersionInfo::FromResource(WriteVersionResource(Data));
    EXPECT_EQ(Info->GetKeyValue(vkCompanyName), Ours->GetKeyValue(vkCompanyName));
    EXPECT_EQ(Info->GetKeyValue(vkFileVersion), Ours->GetKeyValue(vkFileVersion));
    EXPECT_EQ(Info->GetFixedInfo().dwFileVersionLS, Ours->GetFixedInfo().dwFileVersionLS);
}

// Every cut and many damaged copies of a good resource either read or are
// refused; none is read past its end (the sanitizer watches).
TEST(JclFileVersionInfo, DamagedResourcesAreReadWithinTheirBytes) {
    // A text, a two-byte number and a longer binary value, so that the damage can strike each of
    // these ways of reading a value.
    AnsiString Good = Resource(
        "040904B0", {Text("CompanyName", "Keldro"), Binary("Two", Word16(7)), Binary("Long", Wide("abc"))});
    auto ReadOrRefuse = [](const AnsiString& Raw) {
        AnsiString Copy(Raw);
        // Spare capacity behind the data could hide a read past its end from the sanitizer, so the
        // copy is asked to give it up.
        Copy.shrink_to_fit();
        try {
            auto Info = TJclFileVersionInfo::FromResource(Copy);
            (void)Info->GetKeyValue(vkCompanyName);
        } catch (const EJclFileVersionInfoError&) {
        }
    };
    // Runs from the empty string to the resource with one byte missing.
    for (std::size_t N = 0; N < Good.size(); ++N)
        ReadOrRefuse(Good.substr(0, N));
    // A fixed seed gives the same damaged copies on each run, so a failure can be repeated.
    std::uint32_t Seed = 12345;
    for (int Round = 0; Round < 4000; ++Round) {
        AnsiString Damaged = Good;
        for (int K = 0; K < 3; ++K) {
            Seed = Seed * 1103515245u + 12345u;
            // Position and new value come from the upper bits, since the low bits of such a
            // generator repeat after short periods. Up to three bytes change in a copy, fewer when
            // positions coincide or a byte gets its old value.
            Damaged[(Seed >> 8) % Damaged.size()] = static_cast<char>(Seed >> 24);
        }
        ReadOrRefuse(Damaged);
    }
}
