/*
 * Exercises a table file engine from creation through field encoding, appending, locking, repair
 * and index upkeep, judging it by the raw bytes on disk as well as by what reads back. A typical
 * case builds field definitions, creates a table in a temporary folder, fills a record buffer
 * field by field and hands it to AppendRecord, or takes a record with LockForEdit and gives it
 * back with RewriteRecord. Exclusive handles are usually closed or flushed before the bytes are
 * judged, because they may hold changes back. Shared access is played by several handles within
 * one process. The index cases compare the record numbers a tag yields in key order. The decimal
 * separator and the locale list are process-wide, so cases that change them put them back.
 */
#include "DbfTestSupport.h"

#include "platform/os/Kernel.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "storage/dbf/DbfFile.h"
#include "storage/dbf/DbfIdxFile.h"
#include "storage/dbf/DbfLang.h"
#include "storage/dbf/DbfMemo.h"
#include "storage/dbf/DbfSearch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// The buffer has the exact length of a stored record, with the deletion flag in byte 0 and the
// first field from byte 1. InitRecord gives the blank state, so a case sets just the fields it
// cares about.
std::vector<Byte> NewRecord(TDbfFile& File) {
    std::vector<Byte> Rec(static_cast<std::size_t>(File.GetRecordSize()));
    File.InitRecord(Rec.data());
    return Rec;
}

// Cuts the stored bytes out of the record without decoding, so padding and alignment stay visible:
// a -5 in a four-wide number comes back as two blanks and "-5". The field must exist, because the
// result of FindField is used unchecked.
AnsiString FieldBytes(TDbfFile& File, const std::vector<Byte>& Rec, const AnsiString& Name) {
    TDbfFieldDef* D = File.FindField(Name);
    return AnsiString(reinterpret_cast<const char*>(Rec.data()) + D->GetOffset(),
                      static_cast<std::size_t>(D->GetSize()));
}

// Builds the whole expected file by hand and compares it byte for byte, so a stray value in a
// reserved byte fails too.
TEST(DbfFile, NewLevel4TableMatchesTheHeaderLayout) {
    TDbfTempDir Dir;
    TDbfFieldDefs Defs;
    Defs.Add("name", ftString, 10);
    CreateDbf(Dir / "t.dbf", xBaseIV, &Defs);
    std::vector<Byte> B = ReadAllBytes(Dir / "t.dbf");
    // 32 bytes of header, 32 for the single field descriptor, one terminator and one end mark make
    // 66.
    ASSERT_EQ(B.size(), 66u);
    std::vector<Byte> Expected(66, 0);
    Expected[0] = 3;
    // Header length as a 16-bit little-endian number: 32 + 32 + 1 = 65, which is also the offset
    // where the first record would start.
    Expected[8] = 65;
    // Record length: one byte of deletion flag plus the ten characters of the field.
    Expected[10] = 11;
    // The language byte is taken from the global default rather than written as a number here; its
    // value is pinned separately at the end.
    Expected[29] = DbfGlobals()->GetDefaultCreateLangId();
    // The name was given as "name" and is stored in capitals; the rest of the name area stays
    // zero.
    std::memcpy(&Expected[32], "NAME", 4);
    // Offset 11 within the descriptor that starts at 32: the native type letter.
    Expected[43] = 'C';
    // Offset 16 within the same descriptor: the field length.
    Expected[48] = 10;
    // The terminator follows the last descriptor directly, at 32 + 32.
    Expected[64] = 0x0D;
    Expected[65] = 0x1A;
    // The date of the header write.
    SYSTEMTIME Now;
    GetLocalTime(&Now);
    // The year is kept as an offset from 1900, so 2024 is stored as 124.
    Expected[1] = static_cast<Byte>(Now.wYear - 1900);
    Expected[2] = static_cast<Byte>(Now.wMonth);
    Expected[3] = static_cast<Byte>(Now.wDay);
    EXPECT_EQ(B, Expected);
    EXPECT_EQ(Expected[29], 0x37); // code page 1252 with locale 0x0409
}

// A memo field changes the version byte and brings a second file, which exists from creation on
// although no memo has been written yet.
TEST(DbfFile, MemoTableGetsVersion8BAndADbtFile) {
    TDbfTempDir Dir;
    TDbfFieldDefs Defs;
    AddDefs(&Defs, "name:S10;notes:M");
    CreateDbf(Dir / "m.dbf", xBaseIV, &Defs);
    EXPECT_EQ(ReadAllBytes(Dir / "m.dbf")[0], 0x8B);
    std::vector<Byte> Memo = ReadAllBytes(Dir / "m.dbt");
    // A fresh memo file is just its header, which fills block 0.
    ASSERT_EQ(Memo.size(), 512u);
    // The first four bytes name the next free block. Block 0 is the header, so the first memo will
    // go to block 1.
    EXPECT_EQ(GetDWordLE(&Memo[0]), 1u);
    // The block length is also kept in the header, so a reader takes it from there.
    EXPECT_EQ(GetWordLE(&Memo[20]), 512);
}

// The first byte of a table depends on the level and on the field types in it: a memo, a FoxPro
// date-time or a FoxPro autoincrement each call for another value.
TEST(DbfFile, VersionBytesByLevel) {
    struct TCase {
        TXBaseVersion Level;
        std::string Layout;
        Byte Version;
    };
    // Levels III and IV share 0x03 when there is no memo, yet both must be recognised when
    // reopened, so opening cannot go by the first byte alone.
    const std::vector<TCase> Cases = {
        {xBaseIII, "a:S5", 0x03},    {xBaseIII, "a:S5;m:M", 0x83}, {xBaseIV, "a:S5", 0x03},
        {xBaseIV, "a:S5;m:M", 0x8B}, {xBaseVII, "a:S5", 0x04},     {xBaseVII, "a:S5;m:M", 0x8C},
        {xFoxPro, "a:S5", 0x02},     {xFoxPro, "a:S5;m:M", 0xF5},  {xFoxPro, "a:S5;t:T", 0x30},
        {xFoxPro, "a:S5;n:A", 0x31},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Layout + " level " + std::to_string(C.Level));
        TDbfTempDir Dir;
        TDbfFieldDefs Defs;
        // The level has to be set before fields are added, because the native type of a field is
        // chosen from it at that point.
        Defs.SetDbfVersion(C.Level);
        AddDefs(&Defs, C.Layout);
        CreateDbf(Dir / "v.dbf", C.Level, &Defs);
        EXPECT_EQ(ReadAllBytes(Dir / "v.dbf")[0], C.Version);
        auto File = OpenDbf(Dir / "v.dbf", pfReadOnly);
        // Opening has to arrive at the level the table was made with, from nothing but the file.
        EXPECT_EQ(File->GetDbfVersion(), C.Level);
        EXPECT_EQ(File->GetFieldDefs()->GetCount(), Defs.GetCount());
    }
}

// One value per native form, written, reopened and read back at each level.
TEST(DbfFile, EveryNativeTypeRoundTripsAtEachLevel) {
    // Native is the storage letter expected for the requested type at that level. Number or Text
    // carries the value, whichever suits the type.
    struct TCase {
        TXBaseVersion Level;
        TFieldType Type;
        Integer Size, Prec;
        char Native;
        double Number; // integers and floats; dates as date-times
        AnsiString Text;
    };
    // A leap day, so a wrong day count shows.
    const TDateTime Day = EncodeDate(2024, 2, 29);
    // The 250 milliseconds check that the date-time forms keep fractions of a second.
    const TDateTime Moment = EncodeDateTime(2023, 7, 14, 13, 45, 30, 250);
    std::vector<TCase> Cases;
    // These eight types exist at all four levels. The ones after the loop depend on the level, or
    // are stored in a different form by it.
    for (TXBaseVersion L : {xBaseIII, xBaseIV, xBaseVII, xFoxPro}) {
        Cases.push_back({L, ftString, 12, 0, 'C', 0, "hello"});
        Cases.push_back({L, ftSmallint, 0, 0, 'N', -42, ""});
        // Level VII has a binary integer; the other levels keep the number as text in an 'N'
        // field.
        Cases.push_back({L, ftInteger, 0, 0, L == xBaseVII ? 'I' : 'N', -123456, ""});
        // Beyond 32 bits, so a path that narrows the value to Integer would be caught.
        Cases.push_back({L, ftLargeint, 0, 0, 'N', 9876543210.0, ""});
        // -3.125 is exact in binary and in three decimals, so it must come back unchanged.
        Cases.push_back({L, ftFloat, 10, 3, 'N', -3.125, ""});
        Cases.push_back({L, ftBoolean, 0, 0, 'L', 1, ""});
        Cases.push_back({L, ftDate, 0, 0, 'D', Day, ""});
        // 703 characters do not fit one 512-byte block, so the memo has to be read back across a
        // block boundary. The different ending shows a cut at the wrong place.
        Cases.push_back({L, ftMemo, 0, 0, 'M', 0, AnsiString(700, 'x') + "end"});
    }
    Cases.push_back({xBaseVII, ftDateTime, 0, 0, '@', Moment, ""});
    Cases.push_back({xBaseVII, ftAutoInc, 0, 0, '+', 1, ""});
    Cases.push_back({xFoxPro, ftDateTime, 0, 0, 'T', Moment, ""});
    Cases.push_back({xFoxPro, ftCurrency, 0, 0, 'Y', 12.3456, ""});
    // The explicit length of 7 keeps the zero byte in the middle; built from a plain C string the
    // text would end after "bin".
    Cases.push_back({xBaseIV, ftBlob, 0, 0, 'B', 0, AnsiString("bin\0ary", 7)});
    // At level IV a date-time lands in a 'D' field, which holds the day alone, so the value tested
    // has no time part.
    Cases.push_back({xBaseIV, ftDateTime, 0, 0, 'D', Day, ""});
    // Here an autoincrement is an ordinary number that the caller supplies, unlike the '+' field
    // of level VII, so a value other than 1 can be written.
    Cases.push_back({xBaseIV, ftAutoInc, 0, 0, 'N', 77, ""});

    for (const TCase& C : Cases) {
        SCOPED_TRACE("level " + std::to_string(C.Level) + " type " + std::to_string(C.Type));
        TDbfTempDir Dir;
        TDbfFieldDefs Defs;
        Defs.SetDbfVersion(C.Level);
        Defs.Add("f", C.Type, C.Size, C.Prec);
        // Checked before the table is made, so a failure points at the choice of type and not at
        // reading or writing.
        ASSERT_EQ(Defs.GetItem(0)->GetNativeFieldType(), C.Native);
        CreateDbf(Dir / "r.dbf", C.Level, &Defs);
        {
            auto File = OpenDbf(Dir / "r.dbf", pfExclusiveOpen);
            auto Rec = NewRecord(*File);
            TDbfFieldDef* F = File->GetFieldDefs()->GetItem(0);
            // The type the file reports may differ from the requested one, since an 'N' field is
            // classed by its width and precision. The buffer passed to EncodeField must match the
            // type named in that call, so the branches go by this type.
            TFieldType T = F->GetFieldType();
            // Memo types go first and by the requested type: their text goes into the memo file
            // through SetMemo and not through EncodeField.
            if (C.Type == ftMemo || C.Type == ftBlob)
                SetMemo(*File, Rec.data(), "F", C.Text);
            else if (T == ftString)
                File->EncodeField(F, T, true, Rec.data(), C.Text.c_str());
            else if (T == ftSmallint) {
                int16_t V = static_cast<int16_t>(C.Number);
                File->EncodeField(F, T, true, Rec.data(), &V);
            } else if (T == ftInteger) {
                Integer V = static_cast<Integer>(C.Number);
                File->EncodeField(F, T, true, Rec.data(), &V);
            } else if (T == ftAutoInc && C.Native == '+') {
                // Filled by the append.
            } else if (T == ftLargeint || T == ftAutoInc) {
                // An autoincrement kept as 'N' is written as a 64-bit number, the same way as a
                // large integer.
                Int64 V = static_cast<Int64>(C.Number);
                File->EncodeField(F, ftLargeint, true, Rec.data(), &V);
            } else if (T == ftBoolean) {
                // Booleans are passed as 16-bit values, not as a one-byte bool; decoding uses the
                // same width.
                int16_t V = 1;
                File->EncodeField(F, T, true, Rec.data(), &V);
            } else if (T == ftFloat || T == ftCurrency) {
                double V = C.Number;
                // Named as ftFloat, the source is a plain double, which suits both the float and
                // the currency field.
                File->EncodeField(F, ftFloat, true, Rec.data(), &V);
            } else if (T == ftBCD) {
                double V = C.Number;
                File->EncodeField(F, ftCurrency, true, Rec.data(), &V);
            } else {
                double V = C.Number;
                // With the flag false, dates and times are exchanged as TDateTime doubles; the
                // decoding below has to use the same setting.
                File->EncodeField(F, T, false, Rec.data(), &V);
            }
            // AppendRecord returns the number of the new record, and numbering starts at 1.
            EXPECT_EQ(File->AppendRecord(Rec.data()), 1);
            File->Close();
        }
        // A second handle, read-only, so the values must come from the file and not from anything
        // the writing handle kept.
        auto File = OpenDbf(Dir / "r.dbf", pfReadOnly);
        ASSERT_EQ(File->GetRecordCount(), 1);
        std::vector<Byte> Rec(static_cast<std::size_t>(File->GetRecordSize()));
        File->ReadRecord(1, Rec.data());
        TDbfFieldDef* F = File->GetFieldDefs()->GetItem(0);
        EXPECT_EQ(F->GetNativeFieldType(), C.Native);
        const TFieldType T = F->GetFieldType();
        if (C.Type == ftMemo || C.Type == ftBlob)
            EXPECT_EQ(GetMemo(*File, Rec.data(), "F"), C.Text);
        else if (T == ftString)
            EXPECT_EQ(GetStr(*File, Rec.data(), "F"), C.Text);
        else if (T == ftSmallint || T == ftInteger || T == ftAutoInc) {
            // Small integers and autoincrements are asked for as ftInteger too, so one 32-bit
            // buffer serves the three types.
            Integer V = 0;
            EXPECT_TRUE(File->DecodeField(F, ftInteger, true, &V, Rec.data()));
            EXPECT_EQ(V, static_cast<Integer>(C.Number));
        } else if (T == ftLargeint) {
            Int64 V = 0;
            EXPECT_TRUE(File->DecodeField(F, ftLargeint, true, &V, Rec.data()));
            EXPECT_EQ(V, static_cast<Int64>(C.Number));
        } else if (T == ftBoolean)
            EXPECT_TRUE(GetBool(*File, Rec.data(), "F"));
        else if (T == ftFloat) {
            double V = 0;
            EXPECT_TRUE(File->DecodeField(F, ftFloat, true, &V, Rec.data()));
            EXPECT_DOUBLE_EQ(V, C.Number);
        } else if (T == ftBCD) {
            // Asked for as ftBCD the field gives its stored integer: 12.3456 times 10000 is
            // 123456.
            int64_t V = 0;
            EXPECT_TRUE(File->DecodeField(F, ftBCD, true, &V, Rec.data()));
            EXPECT_EQ(V, 123456);
        } else {
            double V = 0;
            EXPECT_TRUE(File->DecodeField(F, T, false, &V, Rec.data()));
            // 1e-8 of a day is a little under a millisecond, so the 250 milliseconds of Moment are
            // really checked while rounding in the last digits is forgiven.
            EXPECT_NEAR(V, C.Number, 1e-8);
        }
    }
}

// The binary integer is stored high byte first with its sign bit flipped, so the bytes sort like
// the numbers: -1 is FF FF FF FF and becomes 7F FF FF FF, while 1 becomes 80 00 00 01. Four zero
// bytes stand for null, which is why the value 0 has to be stored as 80 00 00 00.
TEST(DbfFile, LevelSevenIntegerBytes) {
    struct TCase {
        bool Null;
        Integer Value;
        std::vector<Byte> Bytes;
    };
    const std::vector<TCase> Cases = {{false, 0, {0x80, 0, 0, 0}},
                                      {false, -1, {0x7F, 0xFF, 0xFF, 0xFF}},
                                      {false, 1, {0x80, 0, 0, 1}},
                                      {true, 0, {0, 0, 0, 0}}};
    TDbfTempDir Dir;
    TDbfFieldDefs Defs;
    Defs.SetDbfVersion(xBaseVII);
    Defs.Add("i", ftInteger);
    // In create mode opening gives an empty file; the table exists from CreateTable on.
    auto File = OpenDbf(Dir / "i.dbf", pfExclusiveCreate, xBaseVII);
    File->CreateTable(&Defs);
    TDbfFieldDef* F = File->GetFieldDefs()->GetItem(0);
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Value);
        auto Rec = NewRecord(*File);
        // A null source pointer is how a caller writes a null value.
        File->EncodeField(F, ftInteger, true, Rec.data(), C.Null ? nullptr : &C.Value);
        // Byte 0 is the deletion flag, so the four bytes of the field are 1 to 4.
        EXPECT_EQ(std::vector<Byte>(Rec.begin() + 1, Rec.begin() + 5), C.Bytes);
        // Starts at a value that is in no case, so a decode that returned true without storing a
        // result would show.
        Integer Back = 12345;
        EXPECT_EQ(File->DecodeField(F, ftInteger, true, &Back, Rec.data()), !C.Null);
        if (!C.Null) {
            EXPECT_EQ(Back, C.Value);
        }
    }
}

// Covers the limit from both sides: a value that fits is padded on the left, one that does not
// raises an error and leaves the record as it was, rather than being cut to its first or last
// digits.
TEST(DbfFile, NumericTextIsRightAlignedAndTooWideValuesAreRefused) {
    TDbfTempDir Dir;
    TDbfFieldDefs Defs;
    AddDefs(&Defs, "n:I4;f:F8,2;c:S3");
    auto File = OpenDbf(Dir / "n.dbf", pfExclusiveCreate);
    File->CreateTable(&Defs);
    auto Rec = NewRecord(*File);
    TDbfFieldDef* N = File->FindField("N");
    ASSERT_EQ(N->GetNativeFieldType(), 'N');
    ASSERT_EQ(N->GetSize(), 4);
    Integer V = -5;
    File->EncodeField(N, ftInteger, true, Rec.data(), &V);
    EXPECT_EQ(FieldBytes(*File, Rec, "N"), "  -5");
    // Taken after the successful write, so the comparisons below also prove that the "  -5"
    // survives the refused values.
    const std::vector<Byte> Before = Rec;
    V = 123456;
    try {
        File->EncodeField(N, ftInteger, true, Rec.data(), &V);
        FAIL() << "no error";
    } catch (EDbfError& E) {
        // The message carries the value, the field name and the width, so its text is checked as a
        // whole.
        EXPECT_EQ(E.GetMessage(), "Value 123456 does not fit field \"N\" (4 characters).");
    }
    EXPECT_EQ(Rec, Before);
    // The minus sign counts towards the width: "-12345" needs six characters and the field has
    // four.
    V = -12345;
    EXPECT_THROW(File->EncodeField(N, ftInteger, true, Rec.data(), &V), EDbfError);
    // With two decimals this is "123456.50", nine characters for a field of eight.
    double D = 123456.5;
    EXPECT_THROW(File->EncodeField(File->FindField("F"), ftFloat, true, Rec.data(), &D), EDbfError);
    EXPECT_EQ(Rec, Before);
    // A number into a text field is checked the same way.
    V = 1234;
    EXPECT_THROW(File->EncodeField(File->FindField("C"), ftInteger, true, Rec.data(), &V), EDbfError);
    // Exactly as wide as the field, which is still accepted.
    V = 123;
    File->EncodeField(File->FindField("C"), ftInteger, true, Rec.data(), &V);
    EXPECT_EQ(FieldBytes(*File, Rec, "C"), "123");
}

// Writing uses a point under either setting, so files do not depend on the user's locale. Reading
// also accepts the separator currently set, which the second half shows with "1,50".
TEST(DbfFile, FloatTextUsesAPointWhateverTheSeparator) {
    TDbfTempDir Dir;
    TDbfFieldDefs Defs;
    AddDefs(&Defs, "f:F8,2");
    auto File = OpenDbf(Dir / "f.dbf", pfExclusiveCreate);
    File->CreateTable(&Defs);
    TDbfFieldDef* F = File->FindField("F");
    EXPECT_EQ(F->GetFieldType(), ftFloat);
    auto Rec = NewRecord(*File);
    // The separator is a process-wide setting that other cases depend on, so it is put back at the
    // end.
    const char Saved = DecimalSeparator;
    DecimalSeparator = ',';
    double V = 1.5;
    File->EncodeField(F, ftFloat, true, Rec.data(), &V);
    // Written while the separator is a comma, the text still has a point.
    EXPECT_EQ(FieldBytes(*File, Rec, "F"), "    1.50");
    double Back = 0;
    File->DecodeField(F, ftFloat, true, &Back, Rec.data());
    EXPECT_DOUBLE_EQ(Back, 1.5);
    // Places text with a comma directly in the record, as EncodeField would not produce it.
    std::memcpy(Rec.data() + F->GetOffset(), "   1,50 ", 8);
    File->DecodeField(F, ftFloat, true, &Back, Rec.data());
    EXPECT_DOUBLE_EQ(Back, 1.5);
    // Under a point the same bytes are no longer a number, and unreadable text decodes as 0
    // instead of raising an error.
    DecimalSeparator = '.';
    File->DecodeField(F, ftFloat, true, &Back, Rec.data());
    EXPECT_DOUBLE_EQ(Back, 0.0);
    DecimalSeparator = Saved;
}

// Numbers the short route does not take (a plus sign, an exponent) are read
// with their point as the decimal point whatever the separator of the day.
TEST(DbfFile, LongFormNumbersReadTheirPointUnderEitherSeparator) {
    TDbfTempDir Dir;
    TDbfFieldDefs Defs;
    AddDefs(&Defs, "f:F8,2");
    auto File = OpenDbf(Dir / "f.dbf", pfExclusiveCreate);
    File->CreateTable(&Defs);
    TDbfFieldDef* F = File->FindField("F");
    auto Rec = NewRecord(*File);
    const char Saved = DecimalSeparator;
    // Restores the separator on whatever path the case ends, including an early return from an
    // assertion.
    ScopeGuard Restore([Saved] { DecimalSeparator = Saved; });
    struct TCase {
        const char* Stored;
        double Value;
    };
    // Each text is exactly the eight characters of the field. The last one is in ordinary form, so
    // the plain route is checked under both separators too.
    const TCase Cases[] = {{"   +1.50", 1.5}, {"  1.25E2", 125}, {" -2.5e-1", -0.25}, {"    7.75", 7.75}};
    for (const char Separator : {',', '.'}) {
        DecimalSeparator = Separator;
        for (const TCase& C : Cases) {
            SCOPED_TRACE(std::string(C.Stored) + " under '" + Separator + "'");
            std::memcpy(Rec.data() + F->GetOffset(), C.Stored, 8);
            // None of the stored numbers is -1, so a decode that leaves the buffer alone fails the
            // comparison.
            double Back = -1;
            EXPECT_TRUE(File->DecodeField(F, ftFloat, true, &Back, Rec.data()));
            EXPECT_DOUBLE_EQ(Back, C.Value);
        }
    }
}

// A time stamp kept as text (fourteen digits, as another program may write
// it) gives each part from its own digits.
TEST(DbfFile, TextTimeStampsReadEachPartFromItsOwnDigits) {
    TDbfTempDir Dir;
    TDbfFieldDefs Defs;
    AddDefs(&Defs, "t:S14");
    // Redefines the field as if its descriptor had been read from a file, because a 14-wide 'T' is
    // not what Add would choose. It has to happen before the table is created from these
    // definitions.
    Defs.GetItem(0)->SetFromFile('T', 14, 0);
    ASSERT_EQ(Defs.GetItem(0)->GetFieldType(), ftDateTime);
    CreateDbf(Dir / "t.dbf", xBaseIV, &Defs);
    auto File = OpenDbf(Dir / "t.dbf", pfExclusiveOpen);
    TDbfFieldDef* F = File->FindField("T");
    ASSERT_EQ(F->GetNativeFieldType(), 'T');
    ASSERT_EQ(F->GetSize(), 14);
    auto Rec = NewRecord(*File);
    struct TCase {
        const char* Stored;
        TDateTime Value;
    };
    // In the last row month, day, hour, minute and second are 1 to 5, so two parts read from each
    // other's digits would show.
    const TCase Cases[] = {
        {"20230714134530", EncodeDateTime(2023, 7, 14, 13, 45, 30, 0)},
        {"19991231235908", EncodeDateTime(1999, 12, 31, 23, 59, 8, 0)},
        {"20000102030405", EncodeDateTime(2000, 1, 2, 3, 4, 5, 0)},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Stored);
        std::memcpy(Rec.data() + F->GetOffset(), C.Stored, 14);
        double Back = -1;
        EXPECT_TRUE(File->DecodeField(F, ftDateTime, false, &Back, Rec.data()));
        // 1e-9 of a day is less than a tenth of a millisecond; the stored text goes down to whole
        // seconds.
        EXPECT_NEAR(Back, C.Value, 1e-9);
        // Written back, the same digits.
        const double Value = C.Value;
        File->EncodeField(F, ftDateTime, false, Rec.data(), &Value);
        EXPECT_EQ(FieldBytes(*File, Rec, "T"), C.Stored);
    }
}

// Numbers take the digits of C's "%.*f": exact decimal rounding of the binary
// value (2.675 is 2.67499..., 0.125 rounds to even), a minus on negative
// zero, every precision the field allows.
TEST(DbfFile, FloatTextRoundsLikeTheCLibrary) {
    TDbfTempDir Dir;
    TDbfFieldDefs Defs;
    // One width with four precisions, so the same value is rounded at different places and, for
    // the larger ones, outgrows the field at different precisions.
    AddDefs(&Defs, "a:F20,0;b:F20,2;c:F20,3;d:F20,15");
    auto File = OpenDbf(Dir / "f.dbf", pfExclusiveCreate);
    File->CreateTable(&Defs);
    auto Rec = NewRecord(*File);
    // 2.5 and -2.5 test halves at precision 0 and 0.0005 and -0.0015 test them at 3. The last
    // value is 2^52 + 1, where neighbouring doubles are a whole unit apart. 1e15 takes exactly 20
    // characters with three decimals and 32 with fifteen, so it is accepted in C and refused in D.
    const std::vector<double> Values = {0,           -0.0,  0.5,    1.5,     2.5,     -2.5,
                                        2.675,       0.125, 0.0005, -0.0015, 1e-7,    123.4567,
                                        -98765.4321, 1e15,  3e17,   0.1,     1.0 / 3, 4503599627370497.0};
    for (const char* Name : {"A", "B", "C", "D"}) {
        TDbfFieldDef* F = File->FindField(Name);
        for (double V : Values) {
            char Want[400];
            // The width pads on the left but does not cut, so a text longer than the field tells
            // that the value does not fit and an error is due.
            std::snprintf(Want, sizeof(Want), "%*.*f", F->GetSize(), F->GetPrecision(), V);
            if (std::strlen(Want) > static_cast<std::size_t>(F->GetSize())) {
                EXPECT_THROW(File->EncodeField(F, ftFloat, true, Rec.data(), &V), EDbfError)
                    << Name << " " << V;
                continue;
            }
            File->EncodeField(F, ftFloat, true, Rec.data(), &V);
            EXPECT_EQ(FieldBytes(*File, Rec, Name), Want) << Name << " " << V;
        }
    }
}

// Dates as text: four digits of year, two of each other part, zeros in front.
TEST(DbfFile, DateTextHasAFixedWidthPerPart) {
    struct TCase {
        const char* Layout;
        TFieldType Requested;
        TDateTime Value;
        const char* Want;
    };
    // The year 987 needs a zero in front. The third row gives a date-time to an eight-wide field,
    // which keeps the day and drops 23:59:58; the 14-wide rows keep the time.
    const std::vector<TCase> Cases = {
        {"d:D", ftDate, EncodeDate(2024, 2, 29), "20240229"},
        {"d:D", ftDate, EncodeDate(987, 3, 4), "09870304"},
        {"d:D", ftDateTime, EncodeDate(1999, 12, 31) + EncodeTime(23, 59, 58, 0), "19991231"},
        {"d:S14", ftDateTime, EncodeDate(2000, 1, 2) + EncodeTime(3, 4, 5, 0), "20000102030405"},
        {"d:S14", ftDateTime, EncodeDate(9999, 12, 31) + EncodeTime(0, 0, 0, 0), "99991231000000"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Want);
        TDbfTempDir Dir;
        TDbfFieldDefs Defs;
        AddDefs(&Defs, C.Layout);
        auto File = OpenDbf(Dir / "x.dbf", pfExclusiveCreate);
        File->CreateTable(&Defs);
        auto Rec = NewRecord(*File);
        const double Value = C.Value;
        // The requested type says how the double is to be read, while the layout decides what is
        // stored. With a "d:S14" field the result is the full date and time as text.
        File->EncodeField(File->FindField("D"), C.Requested, false, Rec.data(), &Value);
        EXPECT_EQ(FieldBytes(*File, Rec, "D"), C.Want);
    }
}

// Separates three outcomes: a readable value, an empty field (DecodeField returns false), and text
// that makes no sense, which counts as present and reads as 0.
TEST(DbfFile, TextFormsReadAsTheRulesSay) {
    struct TCase {
        const char* Layout;
        const char* Stored;
        TFieldType Requested;
        bool Present;
        double Value;
        const char* Text = nullptr; // ftString: the text read
    };
    // A 'Y' in a logical field is present but reads as false, while 't' is true. February 29 of
    // 2023 does not exist, so the date gives 0 and is still reported as present, as is the "abc"
    // in a number.
    const std::vector<TCase> Cases = {
        {"l:L", "Y", ftBoolean, true, 0},
        {"l:L", "t", ftBoolean, true, 1},
        {"l:L", " ", ftBoolean, false, 0},
        {"d:D", "        ", ftDate, false, 0},
        {"d:D", "20240229", ftDate, true, EncodeDate(2024, 2, 29)},
        {"d:D", "20230229", ftDate, true, 0},
        {"n:I9", "      abc", ftInteger, true, 0},
        // Text keeps its leading blanks; only trailing ones go.
        {"s:S8", "  ab c  ", ftString, true, 0, "  ab c"},
        {"s:S8", "   x", ftString, true, 0, "   x"},
        {"s:S8", "        ", ftString, false, 0, ""},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Stored);
        TDbfTempDir Dir;
        TDbfFieldDefs Defs;
        AddDefs(&Defs, C.Layout);
        auto File = OpenDbf(Dir / "x.dbf", pfExclusiveCreate);
        File->CreateTable(&Defs);
        TDbfFieldDef* F = File->GetFieldDefs()->GetItem(0);
        auto Rec = NewRecord(*File);
        // Copies only the characters given; the rest of the field keeps what InitRecord put there.
        std::memcpy(Rec.data() + F->GetOffset(), C.Stored, std::strlen(C.Stored));
        double Got = -1;
        if (C.Requested == ftBoolean) {
            int16_t B = -1;
            EXPECT_EQ(File->DecodeField(F, ftBoolean, true, &B, Rec.data()), C.Present);
            Got = B;
        } else if (C.Requested == ftInteger) {
            Integer I = -1;
            EXPECT_EQ(File->DecodeField(F, ftInteger, true, &I, Rec.data()), C.Present);
            Got = I;
        } else if (C.Requested == ftString) {
            char Text[16];
            // Filled with a visible character so that a missing terminator or a byte too many
            // shows in the comparison.
            std::memset(Text, '?', sizeof(Text));
            EXPECT_EQ(File->DecodeField(F, ftString, true, Text, Rec.data()), C.Present);
            // The text is compared for the blank field as well: it returns false but must still
            // leave an empty string.
            EXPECT_STREQ(Text, C.Text);
            continue;
        } else
            EXPECT_EQ(File->DecodeField(F, ftDate, false, &Got, Rec.data()), C.Present);
        // For an absent value the contents of the buffer are not checked; the return value is what
        // counts there.
        if (C.Present) {
            EXPECT_DOUBLE_EQ(Got, C.Value);
        }
    }
}

// An 'N' descriptor has no type of its own beyond width and precision. Nine digits reach at most
// 999,999,999 and fit 32 bits; ten digits may not, so from there the type is the 64-bit one. Any
// decimals make it a float.
TEST(DbfFile, SizeRulesOfNumericFields) {
    struct TCase {
        Integer Size, Prec;
        TFieldType Type;
    };
    for (const TCase& C :
         std::vector<TCase>{{3, 0, ftSmallint}, {9, 0, ftInteger}, {10, 0, ftLargeint}, {8, 2, ftFloat}}) {
        TDbfFieldDefs Defs;
        TDbfFieldDef* D = Defs.AddFieldDef();
        D->SetFromFile('N', C.Size, C.Prec);
        EXPECT_EQ(D->GetFieldType(), C.Type) << C.Size;
    }
    TDbfFieldDefs Defs;
    // No level is set on these definitions, and currency is refused; the same call succeeds once
    // the level is xFoxPro.
    EXPECT_THROW(Defs.Add("c", ftCurrency), EDbfError);
    try {
        Defs.Add("g", ftGraphic);
        FAIL();
    } catch (EDbfError& E) {
        // The field name and the number of the type are part of the message.
        EXPECT_EQ(E.GetMessage(), "Cannot create field \"g\", VCL field type 11 not supported by DBF.");
    }
}

// The letter 'B' depends on the level: here it is an eight-byte binary double, while at level IV
// it marks a blob.
TEST(DbfFile, FoxProDoubleAndCurrency) {
    TDbfTempDir Dir;
    TDbfFieldDefs Defs;
    Defs.SetDbfVersion(xFoxPro);
    TDbfFieldDef* B = Defs.AddFieldDef();
    B->SetFieldName("b");
    // Set from the descriptor letter, because adding an ftFloat by type gives an 'N' field even at
    // this level.
    B->SetFromFile('B', 8, 0);
    auto File = OpenDbf(Dir / "b.dbf", pfExclusiveCreate, xFoxPro);
    File->CreateTable(&Defs);
    auto Rec = NewRecord(*File);
    double V = 1.25;
    File->EncodeField(File->FindField("B"), ftFloat, true, Rec.data(), &V);
    File->AppendRecord(Rec.data());
    File->Close();
    File = OpenDbf(Dir / "b.dbf", pfReadOnly);
    EXPECT_EQ(File->FindField("B")->GetFieldType(), ftFloat);
    File->ReadRecord(1, Rec.data());
    double Back = 0;
    EXPECT_TRUE(File->DecodeField(File->FindField("B"), ftFloat, true, &Back, Rec.data()));
    // An exact comparison: the value is stored in binary, so no digits may be lost on the way.
    EXPECT_EQ(Back, 1.25);
}

// A currency field holds the value times 10000 as a little-endian 64-bit integer;
// asked for as currency it reads as the value, asked for as the raw number it reads
// the stored integer untouched.
TEST(DbfFile, CurrencyFieldReadsTheStoredTenThousandths) {
    struct TCase {
        int64_t Stored;
        double Currency;
    };
    // -1 is the smallest step below zero and has all its bytes at FF, so a reader that lost the
    // sign would give a huge positive amount.
    const TCase Cases[] = {{123456, 12.3456}, {-1, -0.0001}, {0, 0.0}, {10000, 1.0}};
    TDbfTempDir Dir;
    TDbfFieldDefs Defs;
    Defs.SetDbfVersion(xFoxPro);
    Defs.Add("y", ftCurrency);
    auto File = OpenDbf(Dir / "y.dbf", pfExclusiveCreate, xFoxPro);
    File->CreateTable(&Defs);
    TDbfFieldDef* F = File->FindField("Y");
    ASSERT_EQ(F->GetNativeFieldType(), 'Y');
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Stored);
        auto Rec = NewRecord(*File);
        // Writes the stored form directly, so that decoding is tested without relying on
        // EncodeField.
        PutQWordLE(Rec.data() + F->GetOffset(), static_cast<uint64_t>(C.Stored));
        double AsCurrency = -99;
        EXPECT_TRUE(File->DecodeField(F, ftCurrency, true, &AsCurrency, Rec.data()));
        EXPECT_DOUBLE_EQ(AsCurrency, C.Currency);
        int64_t AsNumber = -99;
        EXPECT_TRUE(File->DecodeField(F, ftBCD, true, &AsNumber, Rec.data()));
        EXPECT_EQ(AsNumber, C.Stored);
        // And written as currency, the same bytes come back.
        auto Written = NewRecord(*File);
        // 12.3456 is not exact in binary, yet times 10000 it must land on 123456; the byte
        // comparison fails if the product is cut to 123455.
        File->EncodeField(F, ftCurrency, true, Written.data(), &C.Currency);
        EXPECT_EQ(FieldBytes(*File, Written, "Y"), FieldBytes(*File, Rec, "Y"));
    }
}

// The size of the file outranks the count in the header. Here the file has 65 + 3 * 11 + 1 = 99
// bytes, and (99 - 65) / 11 gives 3 whole records whatever the header claims.
TEST(DbfFile, HeaderCountIsCorrectedFromTheFileSize) {
    TDbfTempDir Dir;
    TDbfFieldDefs Defs;
    AddDefs(&Defs, "a:S10");
    {
        auto File = OpenDbf(Dir / "c.dbf", pfExclusiveCreate);
        File->CreateTable(&Defs);
        for (int I = 0; I < 3; ++I) {
            auto Rec = NewRecord(*File);
            File->AppendRecord(Rec.data());
        }
    }
    std::vector<Byte> B = ReadAllBytes(Dir / "c.dbf");
    EXPECT_EQ(GetDWordLE(&B[4]), 3u);
    // Claims two records more than the file holds.
    PutDWordLE(&B[4], 5);
    // Clears the year, so that a rewritten header can be told from an untouched one.
    B[1] = 0;
    WriteAllBytes(Dir / "c.dbf", B);
    auto File = OpenDbf(Dir / "c.dbf", pfExclusiveOpen);
    EXPECT_EQ(File->GetRecordCount(), 3);
    // The bytes are read after closing, when the corrected header is sure to be in the file.
    File->Close();
    B = ReadAllBytes(Dir / "c.dbf");
    EXPECT_EQ(GetDWordLE(&B[4]), 3u);
    EXPECT_NE(B[1], 0); // rewritten with a new date
}

// Opening checks the descriptors before trusting them; a damaged one is refused with a general
// message instead of giving a table with fields in the wrong places.
TEST(DbfFile, BadDescriptorsAreRefused) {
    TDbfTempDir Dir;
    TDbfFieldDefs Defs;
    AddDefs(&Defs, "a:S10;b:S5");
    CreateDbf(Dir / "x.dbf", xBaseIV, &Defs);
    const std::vector<Byte> Good = ReadAllBytes(Dir / "x.dbf");
    struct TCase {
        const char* What;
        std::size_t At;
        Byte Value;
    };
    // The descriptors start at 32 and 64, with the type at offset 11 and the length at offset 16.
    // A length of 200 reaches far past the record of 1 + 10 + 5 = 16 bytes.
    const std::vector<TCase> Cases = {
        {"type X", 32 + 11, 'X'},
        {"empty name", 64, 0},
        {"field beyond the record", 32 + 16, 200},
        {"unknown version", 0, 0x07},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        // Starts again from the good file each time, so exactly one byte is wrong per case.
        std::vector<Byte> B = Good;
        B[C.At] = C.Value;
        WriteAllBytes(Dir / "x.dbf", B);
        try {
            OpenDbf(Dir / "x.dbf", pfReadOnly);
            FAIL() << "opened";
        } catch (EDbfError& E) {
            EXPECT_EQ(E.GetMessage(), "Invalid DBF file.");
        }
    }
}

// Runs one life of a table under exclusive and shared access, checking after each append that the
// file size, the header count and the end mark agree.
TEST(DbfFile, AppendEditDeleteAndEmptyKeepHeaderEndMarkAndMemoInStep) {
    for (TPagedFileMode Mode : {pfExclusiveOpen, pfReadWriteOpen}) {
        SCOPED_TRACE(Mode);
        TDbfTempDir Dir;
        TDbfFieldDefs Defs;
        AddDefs(&Defs, "name:S10;notes:M");
        CreateDbf(Dir / "e.dbf", xBaseIV, &Defs);
        auto File = OpenDbf(Dir / "e.dbf", Mode);
        // With these two, the size for N records is HS + N * RS + 1, the last byte being the end
        // mark.
        const Integer HS = File->GetHeaderSize(), RS = File->GetRecordSize();
        for (int I = 1; I <= 3; ++I) {
            auto Rec = NewRecord(*File);
            SetStr(*File, Rec.data(), "NAME", "row" + std::to_string(I));
            // Memos of 600, 1200 and 1800 characters, made of 'b', 'c' and 'd', so a memo read
            // from the wrong block shows by its letter as well as by its length.
            SetMemo(*File, Rec.data(), "NOTES", AnsiString(600 * I, static_cast<char>('a' + I)));
            EXPECT_EQ(File->AppendRecord(Rec.data()), I);
            // Makes the header on disk current before it is read; without it an exclusive handle
            // may still hold the new count back.
            File->FlushHeader();
            std::vector<Byte> B = ReadAllBytes(Dir / "e.dbf");
            ASSERT_EQ(B.size(), static_cast<std::size_t>(HS + I * RS + 1));
            EXPECT_EQ(B.back(), 0x1A);
            EXPECT_EQ(GetDWordLE(&B[4]), static_cast<Cardinal>(I));
        }
        // Edit record 2, then delete record 3.
        std::vector<Byte> Rec(static_cast<std::size_t>(RS));
        // Locks the record and reads its current contents into the buffer, so fields left alone
        // are written back unchanged.
        File->LockForEdit(2, Rec.data());
        SetStr(*File, Rec.data(), "NAME", "edited");
        // Shorter than the old memo of 1200 characters; the reading below must not find the old
        // remainder behind it.
        SetMemo(*File, Rec.data(), "NOTES", "short");
        File->RewriteRecord(2, Rec.data());
        File->LockForEdit(3, Rec.data());
        // Deleting marks the record and keeps it in the file: the count stays 3 and its memo stays
        // readable. The indexes are told while the buffer still holds the key values, then the
        // marked record is written.
        Rec[0] = '*';
        File->NotifyIndexesDeleted(3, Rec.data());
        File->RewriteRecord(3, Rec.data());
        File->Close();

        File = OpenDbf(Dir / "e.dbf", Mode);
        ASSERT_EQ(File->GetRecordCount(), 3);
        File->ReadRecord(1, Rec.data());
        EXPECT_EQ(GetStr(*File, Rec.data(), "NAME"), "row1");
        EXPECT_EQ(GetMemo(*File, Rec.data(), "NOTES"), AnsiString(600, 'b'));
        File->ReadRecord(2, Rec.data());
        EXPECT_EQ(GetStr(*File, Rec.data(), "NAME"), "edited");
        EXPECT_EQ(GetMemo(*File, Rec.data(), "NOTES"), "short");
        File->ReadRecord(3, Rec.data());
        EXPECT_EQ(Rec[0], '*');
        EXPECT_EQ(GetMemo(*File, Rec.data(), "NOTES"), AnsiString(1800, 'd'));

        // Measured before emptying, as the length the shared table has to keep.
        const std::size_t MemoBefore = ReadAllBytes(Dir / "e.dbt").size();
        // Unlike the deletion mark, this removes the records from the file and sets the count to
        // 0.
        File->DeleteAllRecords();
        EXPECT_EQ(File->GetRecordCount(), 0);
        File->Close();
        std::vector<Byte> B = ReadAllBytes(Dir / "e.dbf");
        ASSERT_EQ(B.size(), static_cast<std::size_t>(HS + 1));
        EXPECT_EQ(B.back(), 0x1A);
        EXPECT_EQ(GetDWordLE(&B[4]), 0u);
        std::vector<Byte> M = ReadAllBytes(Dir / "e.dbt");
        if (Mode == pfExclusiveOpen) {
            // Held exclusively, the memo file starts over.
            EXPECT_EQ(M.size(), 512u);
            EXPECT_EQ(GetDWordLE(&M[0]), 1u);
        } else {
            // Under shared access the memo file keeps its length, since other handles may have it
            // open.
            EXPECT_EQ(M.size(), MemoBefore);
        }
    }
}

// Emptying an exclusively held table must also reset where the next memo goes. If it did not, each
// round would write its eight memos behind those of the round before and the file would grow.
TEST(DbfFile, RepeatedEmptyAndRefillDoesNotGrowTheMemoFile) {
    TDbfTempDir Dir;
    TDbfFieldDefs Defs;
    AddDefs(&Defs, "id:A;notes:M;pattern:B");
    CreateDbf(Dir / "backup.dbf", xBaseIV, &Defs);
    std::size_t FirstSize = 0;
    for (int Round = 0; Round < 5; ++Round) {
        auto File = OpenDbf(Dir / "backup.dbf", pfExclusiveOpen);
        File->DeleteAllRecords();
        for (int I = 0; I < 4; ++I) {
            auto Rec = NewRecord(*File);
            SetMemo(*File, Rec.data(), "NOTES", AnsiString(900, 'n'));
            // 1750 characters need several 512-byte blocks, so both a short and a longer memo are
            // repeated.
            SetMemo(*File, Rec.data(), "PATTERN", AnsiString(1750, '1'));
            File->AppendRecord(Rec.data());
        }
        File->Close();
        const std::size_t Size = ReadAllBytes(Dir / "backup.dbt").size();
        // The first round starts from a new table and sets the size that the four refills must hit
        // exactly.
        if (Round == 0) FirstSize = Size;
        EXPECT_EQ(Size, FirstSize) << Round;
    }
}

// Locks belong to a handle, not to the process, so two handles in one program keep each other out
// just as two programs would.
TEST(DbfFile, TwoHandlesConflictOnARecordLock) {
    TDbfTempDir Dir;
    TDbfFieldDefs Defs;
    AddDefs(&Defs, "a:S10");
    CreateDbf(Dir / "l.dbf", xBaseIV, &Defs);
    auto A = OpenDbf(Dir / "l.dbf", pfReadWriteOpen);
    auto B = OpenDbf(Dir / "l.dbf", pfReadWriteOpen);
    auto Rec = NewRecord(*A);
    EXPECT_EQ(A->AppendRecord(Rec.data()), 1);
    // The other handle sees the append at once.
    EXPECT_EQ(B->GetRecordCount(), 1);
    // A now holds record 1, and B's attempt must fail with an error instead of waiting for good.
    A->LockForEdit(1, Rec.data());
    try {
        B->LockForEdit(1, Rec.data());
        FAIL() << "no conflict";
    } catch (EDbfError& E) {
        EXPECT_EQ(E.GetMessage(), "Record locked.");
    }
    // An append of the other handle skips nothing it does not need to.
    EXPECT_EQ(B->AppendRecord(Rec.data()), 2);
    SetStr(*A, Rec.data(), "A", "mine");
    // Rewriting also releases the record, which is why B can lock it straight afterwards.
    A->RewriteRecord(1, Rec.data());
    // The buffer last held B's blank data or A's edit; LockForEdit fills it anew from the file.
    B->LockForEdit(1, Rec.data());
    EXPECT_EQ(GetStr(*B, Rec.data(), "A"), "mine");
    B->RewriteRecord(1, Rec.data());
    // An exclusive handle takes no locks at all.
    A->Close();
    B->Close();
    auto X = OpenDbf(Dir / "l.dbf", pfExclusiveOpen);
    EXPECT_TRUE(X->LockRecord(1, false));
}

// The next number is kept in the field descriptor, so it goes on counting after the table was
// closed and across access modes.
TEST(DbfFile, AutoIncrementAtLevelSevenCountsInTheHeader) {
    TDbfTempDir Dir;
    TDbfFieldDefs Defs;
    Defs.SetDbfVersion(xBaseVII);
    AddDefs(&Defs, "id:A;name:S10");
    CreateDbf(Dir / "a.dbf", xBaseVII, &Defs);
    // One append per mode, each with a freshly opened handle. The ID is left blank, as the append
    // fills it in.
    for (TPagedFileMode Mode : {pfExclusiveOpen, pfReadWriteOpen}) {
        auto File = OpenDbf(Dir / "a.dbf", Mode);
        auto Rec = NewRecord(*File);
        File->AppendRecord(Rec.data());
    }
    auto File = OpenDbf(Dir / "a.dbf", pfReadOnly);
    ASSERT_EQ(File->GetRecordCount(), 2);
    std::vector<Byte> Rec(static_cast<std::size_t>(File->GetRecordSize()));
    for (Integer N = 1; N <= 2; ++N) {
        File->ReadRecord(N, Rec.data());
        Integer Id = 0;
        EXPECT_TRUE(GetInt(*File, Rec.data(), "ID", Id));
        EXPECT_EQ(Id, N);
    }
    // At this level the descriptors start at byte 68, and the next autoincrement value is at
    // offset 42 of a descriptor. Records 1 and 2 used up their numbers, so it stands at 3.
    EXPECT_EQ(GetDWordLE(ReadAllBytes(Dir / "a.dbf").data() + 68 + 42), 3u);
}

// A handle may not rely on the count or the next ID it saw last, because the other one may have
// moved both on. After each append the whole file must be consistent.
TEST(DbfFile, SharedAppendsOfTwoHandlesKeepCountEndMarkAndAutoIncrement) {
    TDbfTempDir Dir;
    TDbfFieldDefs Defs;
    Defs.SetDbfVersion(xBaseVII);
    AddDefs(&Defs, "id:A;name:S10");
    CreateDbf(Dir / "s.dbf", xBaseVII, &Defs);
    auto A = OpenDbf(Dir / "s.dbf", pfReadWriteOpen);
    auto B = OpenDbf(Dir / "s.dbf", pfReadWriteOpen);
    const Integer HeaderSize = A->GetHeaderSize(), RecordSize = A->GetRecordSize();
    struct TStep {
        char Handle;
        Integer RecNo;
    };
    // Mostly alternating, with B twice in a row, so a handle appends both after the other one's
    // write and after its own.
    const std::vector<TStep> Steps = {{'A', 1}, {'B', 2}, {'A', 3}, {'B', 4}, {'B', 5}, {'A', 6}};
    for (const TStep& Step : Steps) {
        SCOPED_TRACE(Step.RecNo);
        TDbfFile& File = Step.Handle == 'A' ? *A : *B;
        auto Rec = NewRecord(File);
        // The letter of the writing handle is stored, so the reading at the end can tell whose
        // record is whose.
        SetStr(File, Rec.data(), "NAME", std::string(1, Step.Handle));
        EXPECT_EQ(File.AppendRecord(Rec.data()), Step.RecNo);
        const std::vector<Byte> Bytes = ReadAllBytes(Dir / "s.dbf");
        // The header counts what the file holds, and the end mark follows the last record.
        ASSERT_EQ(Bytes.size(), static_cast<std::size_t>(HeaderSize + Step.RecNo * RecordSize + 1));
        EXPECT_EQ(GetDWordLE(Bytes.data() + 4), static_cast<Cardinal>(Step.RecNo));
        EXPECT_EQ(Bytes.back(), 0x1A);
        // The ID equals the record number here, so the next one to be given out is one higher than
        // the record just written.
        EXPECT_EQ(GetDWordLE(Bytes.data() + 68 + 42), static_cast<Cardinal>(Step.RecNo + 1));
    }
    // A writer that claims the next number by its lock alone is passed over.
    TPagedFile Other;
    Other.SetFileName(Dir / "s.dbf");
    Other.SetMode(pfReadWriteOpen);
    Other.OpenFile();
    // A bare TPagedFile does not read a table header, so it must be told both sizes before its
    // record numbers mean the same places as those of A and B.
    Other.SetHeaderSize(HeaderSize);
    Other.SetRecordSize(RecordSize);
    // Holds number 7 without writing anything; the file still ends after record 6.
    ASSERT_TRUE(Other.LockRecord(7, false));
    auto Rec = NewRecord(*B);
    // The append skips the held number and writes record 8. The count becomes 8 too, since it
    // covers the gap left for record 7.
    EXPECT_EQ(B->AppendRecord(Rec.data()), 8);
    EXPECT_EQ(GetDWordLE(ReadAllBytes(Dir / "s.dbf").data() + 4), 8u);
    Other.CloseFile();
    // Every record reads back with its own number, on either handle.
    for (Integer N = 1; N <= 6; ++N) {
        A->ReadRecord(N, Rec.data());
        Integer Id = 0;
        EXPECT_TRUE(GetInt(*A, Rec.data(), "ID", Id));
        EXPECT_EQ(Id, N);
        EXPECT_EQ(GetStr(*A, Rec.data(), "NAME"),
                  std::string(1, Steps[static_cast<std::size_t>(N - 1)].Handle));
    }
}

// A run of shared appends holds the header lock throughout, passes over a
// number another writer holds, writes the count and end mark, and lets go
// of every lock it took at its end (not before: runs nest).
TEST(DbfFile, SharedRunOfAppendsHoldsTheHeaderAndLetsGoOfEveryLockAtItsEnd) {
    TDbfTempDir Dir;
    TDbfFieldDefs Defs;
    AddDefs(&Defs, "name:S10");
    CreateDbf(Dir / "r.dbf", xBaseIV, &Defs);
    auto A = OpenDbf(Dir / "r.dbf", pfReadWriteOpen);
    auto B = OpenDbf(Dir / "r.dbf", pfReadWriteOpen);
    const Integer HeaderSize = A->GetHeaderSize(), RecordSize = A->GetRecordSize();
    TPagedFile Other;
    Other.SetFileName(Dir / "r.dbf");
    Other.SetMode(pfReadWriteOpen);
    Other.OpenFile();
    Other.SetHeaderSize(HeaderSize);
    Other.SetRecordSize(RecordSize);
    // Record 3 is taken before the run begins, so the run meets it in the middle of its numbers.
    ASSERT_TRUE(Other.LockRecord(3, false));
    // Begun twice, so two calls of EndAppends are needed before the run is over.
    A->BeginAppends();
    A->BeginAppends();
    // Record number 0 stands for the header lock; the second argument asks not to wait, so the
    // answer is an immediate false.
    EXPECT_FALSE(B->LockRecord(0, false));
    std::vector<Integer> Numbers;
    auto Rec = NewRecord(*A);
    for (Integer I = 0; I < 70; ++I) {
        SetStr(*A, Rec.data(), "NAME", "n" + std::to_string(I));
        Numbers.push_back(A->AppendRecord(Rec.data()));
    }
    // 70 appends that skip number 3 use 1, 2 and 4 to 71: two plus 68 numbers.
    std::vector<Integer> Expected = {1, 2};
    for (Integer N = 4; N <= 71; ++N)
        Expected.push_back(N);
    EXPECT_EQ(Numbers, Expected);
    A->EndAppends();
    // The inner end changes nothing: the header is still held.
    EXPECT_FALSE(B->LockRecord(0, false));
    A->EndAppends();
    Other.CloseFile();
    const std::vector<Byte> Bytes = ReadAllBytes(Dir / "r.dbf");
    // 71 record places, the skipped number 3 among them, and one end mark.
    ASSERT_EQ(Bytes.size(), static_cast<std::size_t>(HeaderSize + 71 * RecordSize + 1));
    EXPECT_EQ(GetDWordLE(Bytes.data() + 4), 71u);
    EXPECT_EQ(Bytes.back(), 0x1A);
    // Every lock is free again: the header's, the used numbers' and the
    // claimed numbers left over.
    for (Integer N : {0, 1, 2, 4, 64, 67, 71, 72, 131})
        EXPECT_TRUE(B->LockRecord(N, false)) << N;
    // Gives the trial locks back, so that B's own append below is not in its own way.
    for (Integer N : {0, 1, 2, 4, 64, 67, 71, 72, 131})
        B->UnlockRecord(N);
    for (std::size_t I = 0; I < Numbers.size(); ++I) {
        // Reads by the numbers handed out, which proves that a skipped number did not shift the
        // data of the records after it.
        ASSERT_EQ(B->ReadRecord(Numbers[I], Rec.data()), RecordSize);
        EXPECT_EQ(GetStr(*B, Rec.data(), "NAME"), "n" + std::to_string(I));
    }
    // The next append, outside a run, takes the number after the last.
    SetStr(*B, Rec.data(), "NAME", "last");
    EXPECT_EQ(B->AppendRecord(Rec.data()), 72);
}

// What a shared handle keeps from its own append (the count, the record's
// bytes) gives way to another handle's write at once, and an append lets go
// of its own locks only: an edit lock the handle holds stays held.
TEST(DbfFile, SharedAppendKeepsOnlyWhatNoOtherHandleChanged) {
    // Every write on one handle is followed by a read on the other or on itself without a pause,
    // so anything remembered for too long gives a wrong answer here.
    TDbfTempDir Dir;
    TDbfFieldDefs Defs;
    AddDefs(&Defs, "name:S10");
    CreateDbf(Dir / "k.dbf", xBaseIV, &Defs);
    auto A = OpenDbf(Dir / "k.dbf", pfReadWriteOpen);
    auto B = OpenDbf(Dir / "k.dbf", pfReadWriteOpen);
    auto Append = [](TDbfFile& File, const char* Name) {
        auto Rec = NewRecord(File);
        SetStr(File, Rec.data(), "NAME", Name);
        return File.AppendRecord(Rec.data());
    };
    // Checks the number of bytes read as well, so a record beyond the end cannot pass for a blank
    // one.
    auto NameOf = [](TDbfFile& File, Integer RecNo) {
        auto Rec = NewRecord(File);
        EXPECT_EQ(File.ReadRecord(RecNo, Rec.data()), File.GetRecordSize());
        return GetStr(File, Rec.data(), "NAME");
    };
    EXPECT_EQ(Append(*A, "a1"), 1);
    EXPECT_EQ(Append(*A, "a2"), 2);
    EXPECT_EQ(A->GetRecordCount(), 2);
    // Another handle's append shows in the count and behind the old end.
    EXPECT_EQ(Append(*B, "b3"), 3);
    // A remembered a count of 2 from its own append; B's record has to show although A did nothing
    // to refresh it.
    EXPECT_EQ(A->GetRecordCount(), 3);
    EXPECT_EQ(NameOf(*A, 3), "b3");
    // A's own record, rewritten by B before A reads it back.
    EXPECT_EQ(Append(*A, "a4"), 4);
    auto Rec = NewRecord(*B);
    // A has just written record 4 and may still remember its bytes; B changes them before A reads.
    B->LockForEdit(4, Rec.data());
    SetStr(*B, Rec.data(), "NAME", "b4");
    B->RewriteRecord(4, Rec.data());
    EXPECT_EQ(NameOf(*A, 4), "b4");
    // Not rewritten, the record reads back as written.
    EXPECT_EQ(Append(*A, "a5"), 5);
    EXPECT_EQ(NameOf(*A, 5), "a5");
    // A holds record 2 for an edit across its append; record 5 and the header are free again.
    auto Edit = NewRecord(*A);
    // An edit lock taken before the append. If the append released whatever the handle holds, B
    // could then get record 2.
    A->LockForEdit(2, Edit.data());
    EXPECT_EQ(Append(*A, "a6"), 6);
    EXPECT_FALSE(B->LockRecord(2, false));
    // Record 6 is the one A has just appended; its lock and the header's must have ended with the
    // append.
    EXPECT_TRUE(B->LockRecord(6, false));
    EXPECT_TRUE(B->LockRecord(0, false));
    B->UnlockRecord(0);
    B->UnlockRecord(6);
    // Once A lets go of it, the edit lock is free too.
    A->UnlockRecord(2);
    EXPECT_TRUE(B->LockRecord(2, false));
    B->UnlockRecord(2);
    EXPECT_EQ(B->GetRecordCount(), 6);
    EXPECT_EQ(GetDWordLE(ReadAllBytes(Dir / "k.dbf").data() + 4), 6u);
}

// A table may come without the end mark. The new record must start right behind the last one in
// both cases: over the mark if there is one, at the end of the file if not.
TEST(DbfFile, AppendsLandRightWithAndWithoutAnEndMark) {
    struct TCase {
        const char* Name;
        TPagedFileMode Mode;
        bool EndMark; // the file ends with 0x1A before the appends
    };
    const std::vector<TCase> Cases = {
        {"exclusive, marked", pfExclusiveOpen, true},
        {"exclusive, unmarked", pfExclusiveOpen, false},
        {"shared, marked", pfReadWriteOpen, true},
        {"shared, unmarked", pfReadWriteOpen, false},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TDbfTempDir Dir;
        TDbfFieldDefs Defs;
        AddDefs(&Defs, "a:S4");
        CreateDbf(Dir / "m.dbf", xBaseIV, &Defs);
        {
            auto File = OpenDbf(Dir / "m.dbf", pfExclusiveOpen);
            auto Rec = NewRecord(*File);
            SetStr(*File, Rec.data(), "A", "one");
            File->AppendRecord(Rec.data());
        }
        std::vector<Byte> Bytes = ReadAllBytes(Dir / "m.dbf");
        // Taken from the header itself, where bytes 8 and 9 hold the offset of the first record.
        const std::size_t HeaderSize = GetWordLE(Bytes.data() + 8);
        // A record is 5 bytes, the flag and four characters, and one end mark follows.
        ASSERT_EQ(Bytes.size(), HeaderSize + 5 + 1);
        if (!C.EndMark) {
            Bytes.pop_back();
            WriteAllBytes(Dir / "m.dbf", Bytes);
        }
        {
            auto File = OpenDbf(Dir / "m.dbf", C.Mode);
            // Two appends, so the second one meets the end mark written by the first even if the
            // file had none before.
            for (const char* Text : {"two", "tri"}) {
                auto Rec = NewRecord(*File);
                SetStr(*File, Rec.data(), "A", Text);
                File->AppendRecord(Rec.data());
            }
            // Read back through the same handle right after the writes.
            auto Rec = NewRecord(*File);
            File->ReadRecord(2, Rec.data());
            EXPECT_EQ(GetStr(*File, Rec.data(), "A"), "two");
        }
        Bytes = ReadAllBytes(Dir / "m.dbf");
        // Three records and a single mark: a mark left between the records would make the file one
        // byte longer.
        ASSERT_EQ(Bytes.size(), HeaderSize + 3 * 5 + 1);
        EXPECT_EQ(GetDWordLE(Bytes.data() + 4), 3u);
        // Each record begins with a blank, its deletion flag, and pads its text to four
        // characters, so the three stand at fixed distances of five bytes.
        EXPECT_EQ(std::string(Bytes.begin() + static_cast<std::ptrdiff_t>(HeaderSize), Bytes.end()),
                  " one  two  tri \x1A");
    }
}

// A crash in the middle of an append leaves part of a record behind the
// last whole one; other readers take that part for a record. A writable open
// puts the end mark back over it; a read-only one leaves the file alone, and
// whatever follows an end mark is another program's business.
TEST(DbfFile, AWritableOpenCutsOffATornAppend) {
    struct TCase {
        const char* Name;
        TPagedFileMode Mode;
        std::string Tail;     // behind the two whole records
        std::string Expected; // the records' area afterwards
    };
    // The tail of three bytes is less than a record of five, so the count stays 2 in each row.
    // What matters is the first byte behind the whole records: an end mark, or nothing at all,
    // leaves the file as it is.
    const std::vector<TCase> Cases = {
        {"exclusive, torn", pfExclusiveOpen, " th", " one  two \x1A"},
        {"shared, torn", pfReadWriteOpen, " th", " one  two \x1A"},
        {"read-only, torn", pfReadOnly, " th", " one  two  th"},
        // A crash that grew the file by zeros before the record reached it.
        {"exclusive, torn by zeros", pfExclusiveOpen, std::string(3, '\0'), " one  two \x1A"},
        {"shared, torn by zeros", pfReadWriteOpen, std::string(3, '\0'), " one  two \x1A"},
        {"exclusive, end mark then junk", pfExclusiveOpen, "\x1Ajk", " one  two \x1Ajk"},
        {"exclusive, no end mark", pfExclusiveOpen, "", " one  two "},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TDbfTempDir Dir;
        TDbfFieldDefs Defs;
        AddDefs(&Defs, "a:S4");
        CreateDbf(Dir / "t.dbf", xBaseIV, &Defs);
        {
            auto File = OpenDbf(Dir / "t.dbf", pfExclusiveOpen);
            for (const char* Text : {"one", "two"}) {
                auto Rec = NewRecord(*File);
                SetStr(*File, Rec.data(), "A", Text);
                File->AppendRecord(Rec.data());
            }
        }
        std::vector<Byte> Bytes = ReadAllBytes(Dir / "t.dbf");
        const std::size_t HeaderSize = GetWordLE(Bytes.data() + 8);
        // Cuts off the end mark that closing wrote, leaving exactly two records of five bytes to
        // hang the tail on.
        Bytes.resize(HeaderSize + 2 * 5);
        Bytes.insert(Bytes.end(), C.Tail.begin(), C.Tail.end());
        WriteAllBytes(Dir / "t.dbf", Bytes);
        {
            // Opening alone does the repair; no record is written in this block.
            auto File = OpenDbf(Dir / "t.dbf", C.Mode);
            EXPECT_EQ(File->GetRecordCount(), 2);
        }
        Bytes = ReadAllBytes(Dir / "t.dbf");
        // The count was right before the repair and must not be disturbed by it.
        EXPECT_EQ(GetDWordLE(Bytes.data() + 4), 2u);
        EXPECT_EQ(std::string(Bytes.begin() + static_cast<std::ptrdiff_t>(HeaderSize), Bytes.end()), C.Expected);
    }
}

// The lock field is recognised by its name and is filled in by the append. With four bytes there
// is little room, and anything written beyond them would land in the field right behind it.
TEST(DbfFile, ShortLockFieldIsWrittenOnlyWithinItself) {
    TDbfTempDir Dir;
    TDbfFieldDefs Defs;
    AddDefs(&Defs, "_dbaselock:S4;after:S6");
    CreateDbf(Dir / "k.dbf", xBaseIV, &Defs);
    auto File = OpenDbf(Dir / "k.dbf", pfExclusiveOpen);
    ASSERT_NE(File->GetLockField(), nullptr);
    auto Rec = NewRecord(*File);
    SetStr(*File, Rec.data(), "AFTER", "intact");
    File->AppendRecord(Rec.data());
    File->ReadRecord(1, Rec.data());
    EXPECT_EQ(GetStr(*File, Rec.data(), "AFTER"), "intact");
    // The lock field starts at byte 1, and its first two bytes read 1 after one append.
    EXPECT_EQ(GetWordLE(Rec.data() + 1), 1);
}

// Both lengths are kept in 16 bits in the header, so a larger table would wrap around and describe
// another layout.
TEST(DbfFile, CreationRefusesHeadersAndRecordsBeyondSixteenBits) {
    struct TCase {
        Integer Fields, Size;
        const char* Message;
    };
    // The header needs 32 + 2100 * 32 + 1 = 67233 bytes in the first row. In the second the header
    // is small enough, but the record needs 1 + 300 * 255 = 76501.
    const std::vector<TCase> Cases = {
        {2100, 1, "Cannot create table: header of 67233 bytes exceeds 65535."},
        {300, 255, "Cannot create table: record of 76501 bytes exceeds 65535."},
    };
    for (const TCase& C : Cases) {
        TDbfTempDir Dir;
        TDbfFieldDefs Defs;
        for (Integer I = 0; I < C.Fields; ++I)
            Defs.Add("f" + std::to_string(I), ftString, C.Size);
        auto File = OpenDbf(Dir / "big.dbf", pfExclusiveCreate);
        try {
            File->CreateTable(&Defs);
            FAIL();
        } catch (EDbfError& E) {
            EXPECT_EQ(E.GetMessage(), C.Message);
        }
        File->Close();
        // The sizes are checked before anything is written, so the file made by opening is still
        // empty.
        EXPECT_EQ(ReadAllBytes(Dir / "big.dbf").size(), 0u);
    }
}

// FileCP is what the header says and UseCP is what texts are converted with. A language byte of 0
// names no code page, and 1252 is used in its place.
TEST(DbfFile, CodePageOfTheHeader) {
    struct TCase {
        Byte LangId;
        Integer FileCP, UseCP;
    };
    for (const TCase& C : std::vector<TCase>{{0x57, 1252, 1252}, {0x02, 850, 850}, {0x00, 0, 1252}}) {
        TDbfTempDir Dir;
        TDbfFieldDefs Defs;
        AddDefs(&Defs, "a:S1");
        CreateDbf(Dir / "cp.dbf", xBaseIV, &Defs);
        std::vector<Byte> B = ReadAllBytes(Dir / "cp.dbf");
        // Byte 29 holds the language; changing it in the file avoids depending on the default at
        // creation.
        B[29] = C.LangId;
        WriteAllBytes(Dir / "cp.dbf", B);
        auto File = OpenDbf(Dir / "cp.dbf", pfReadOnly);
        EXPECT_EQ(File->GetFileCodePage(), C.FileCP);
        EXPECT_EQ(File->GetUseCodePage(), C.UseCP);
    }
}

// --- index files of the table ---

// The records of an index file's selected tag in key order.
std::vector<Integer> IndexOrder(TIndexFile* Index) {
    // First places the index before its first key, so Next has to be called once to reach it. The
    // walk moves the position of the index and leaves it at the end, so callers select their tag
    // before calling and rely on no position afterwards.
    std::vector<Integer> Out;
    Index->First();
    while (Index->Next())
        Out.push_back(Index->CurrentRecord());
    return Out;
}

// Copies the names in the order of the list, so a comparison checks the order in which the indexes
// were attached too.
std::vector<AnsiString> IndexNames(TDbfFile& File) {
    std::vector<AnsiString> Out;
    for (Integer I = 0; I < File.GetIndexNames()->GetCount(); ++I)
        Out.push_back(File.GetIndexNames()->Get(I));
    return Out;
}

// Builds the option set from a list, so that a case can name its options within a call.
TIndexOptions Options(std::initializer_list<TIndexOption> List) {
    TIndexOptions O;
    for (TIndexOption I : List)
        O.Include(I);
    return O;
}

// A table of NAME and CODE with the given rows, held exclusively.
std::unique_ptr<TDbfFile> IndexTable(TDbfTempDir& Dir,
                                     const std::vector<std::pair<AnsiString, AnsiString>>& Rows,
                                     TPagedFileMode Mode = pfExclusiveOpen) {
    // The rows become records 1, 2, 3 in the order given, and the cases below count on these
    // numbers. The file name is fixed, so a folder takes one such table.
    TDbfFieldDefs Defs;
    AddDefs(&Defs, "name:S10;code:S4");
    CreateDbf(Dir / "t.dbf", xBaseIV, &Defs);
    auto File = OpenDbf(Dir / "t.dbf", Mode);
    for (const auto& Row : Rows) {
        auto Rec = NewRecord(*File);
        SetStr(*File, Rec.data(), "NAME", Row.first);
        SetStr(*File, Rec.data(), "CODE", Row.second);
        File->AppendRecord(Rec.data());
    }
    return File;
}

// Returns the record number, or lets the error of a refusing index through to the caller.
Integer Append(TDbfFile& File, const AnsiString& Name, const AnsiString& Code) {
    auto Rec = NewRecord(File);
    SetStr(File, Rec.data(), "NAME", Name);
    SetStr(File, Rec.data(), "CODE", Code);
    return File.AppendRecord(Rec.data());
}

// The production index is the .mdx file named after the table. A mark in the table's header says
// that it exists, and that is what makes a later open look for it.
TEST(DbfFileIndexes, ProductionIndexOpensWithTheTableAndStaysInStep) {
    TDbfTempDir Dir;
    {
        // Record 1 is delta, 2 is alpha and 3 is charlie; bravo becomes 4 and, after reopening,
        // echo 5.
        auto File = IndexTable(Dir, {{"delta", "D"}, {"alpha", "A"}, {"charlie", "C"}});
        File->AttachIndex("BYNAME", "NAME", TIndexOptions(), true);
        File->AttachIndex("BYCODE", "CODE", Options({ixDescending}), true);
        ASSERT_NE(File->GetMdxFile(), nullptr);
        // Byte 28 of the header is the mark for the production index. It is set in memory as soon
        // as the first tag is made.
        EXPECT_EQ(File->GetHeader()[28], 1);
        EXPECT_EQ(IndexNames(*File), (std::vector<AnsiString>{"BYNAME", "BYCODE"}));
        // Appended after the tags exist, so the keys arrive one at a time and not by the first
        // fill.
        Append(*File, "bravo", "B");
    }
    EXPECT_TRUE(FileExists(Dir / "t.mdx"));
    EXPECT_EQ(ReadAllBytes(Dir / "t.dbf")[28], 1);
    // Reopened, the table finds its production index by itself and keeps it.
    auto File = OpenDbf(Dir / "t.dbf", pfExclusiveOpen);
    TIndexFile* Mdx = File->GetMdxFile();
    ASSERT_NE(Mdx, nullptr);
    EXPECT_EQ(IndexNames(*File), (std::vector<AnsiString>{"BYNAME", "BYCODE"}));
    // Tag names are found whatever their case, and the answer is the file holding the tag, not the
    // tag.
    EXPECT_EQ(File->FindIndexFile("byname"), Mdx);
    EXPECT_EQ(File->FindIndexFile("nothing"), nullptr);
    Append(*File, "echo", "E");
    // An index file walks its selected tag, so the tag has to be chosen before the order is read.
    ASSERT_TRUE(Mdx->SelectTagByName("BYNAME"));
    EXPECT_EQ(IndexOrder(Mdx), (std::vector<Integer>{2, 4, 3, 1, 5}));
    ASSERT_TRUE(Mdx->SelectTagByName("BYCODE"));
    // Descending by code: E, D, C, B, A are records 5, 1, 3, 4, 2.
    EXPECT_EQ(IndexOrder(Mdx), (std::vector<Integer>{5, 1, 3, 4, 2}));
    // Emptying the table empties every tag.
    File->DeleteAllRecords();
    EXPECT_EQ(IndexOrder(Mdx), std::vector<Integer>());
}

// A refused key must leave no trace. BYNAME is attached first and so takes its new key before
// BYCODE finds the duplicate, which means that key has to be taken back.
TEST(DbfFileIndexes, KeyViolationNamesTheRecordHoldingTheKey) {
    struct TCase {
        const char* Step;
        bool Edit; // rewrite record 3 instead of appending
        const char* Code;
        const char* Message;
    };
    const std::vector<TCase> Cases = {
        {"append", false, "AA",
         "Key violation. (Key already present in file).\r\nIndex: BYCODE\r\nRecord=1 Key='AA'."},
        {"append", false, "BB",
         "Key violation. (Key already present in file).\r\nIndex: BYCODE\r\nRecord=2 Key='BB'."},
        {"edit", true, "AA",
         "Key violation. (Key already present in file).\r\nIndex: BYCODE\r\nRecord=1 Key='AA'."},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Step + AnsiString(" ") + C.Code);
        TDbfTempDir Dir;
        auto File = IndexTable(Dir, {{"one", "AA"}, {"two", "BB"}, {"three", "CC"}});
        File->AttachIndex("BYNAME", "NAME", TIndexOptions(), true);
        // The ixPrimary option is what makes a repeated key an error.
        File->AttachIndex("BYCODE", "CODE", Options({ixPrimary}), true);
        try {
            if (C.Edit) {
                auto Rec = NewRecord(*File);
                File->LockForEdit(3, Rec.data());
                // Changes the name as well, so that the edit touches both tags and there is
                // something to undo in BYNAME.
                SetStr(*File, Rec.data(), "NAME", "changed");
                SetStr(*File, Rec.data(), "CODE", C.Code);
                File->RewriteRecord(3, Rec.data());
            } else
                Append(*File, "four", C.Code);
            ADD_FAILURE() << "accepted";
        } catch (EDbfError& E) {
            // The number in the message is that of the record already holding the key, not of the
            // one being written.
            EXPECT_EQ(E.GetMessage(), C.Message);
        }
        // No tag keeps a key of the refused change.
        TIndexFile* Mdx = File->GetMdxFile();
        Mdx->SelectTagByName("BYNAME");
        // one, three, two in order. A leftover "four" would add record 4 in front, and a leftover
        // "changed" would move record 3 to the front.
        EXPECT_EQ(IndexOrder(Mdx), (std::vector<Integer>{1, 3, 2}));
        Mdx->SelectTagByName("BYCODE");
        EXPECT_EQ(IndexOrder(Mdx), (std::vector<Integer>{1, 2, 3}));
    }
}

// The name alone decides where an index goes: one with the .ndx ending gets a file to itself, any
// other in the table is a tag of the production file.
TEST(DbfFileIndexes, AttachingByName) {
    struct TCase {
        const char* Name;
        const char* Expression;
        bool Create;
        const char* Error; // "" when it succeeds
        std::vector<AnsiString> Names;
        bool MdxLeft;
    };
    // An expression is enough to make a missing index, even with Create false. Without one there
    // is nothing to build from, so the index is reported as missing even with Create true. A tag
    // name is stored in capitals, a file name as given. A comparison yields neither text nor a
    // number and cannot be a key.
    const std::vector<TCase> Cases = {
        {"BYNAME", "NAME", false, "", {"BYNAME"}, true},
        {"byname", "name", true, "", {"BYNAME"}, true},
        {"NOPE", "", false, "Index \"NOPE\" does not exist.", {}, false},
        {"NOPE", "", true, "Index \"NOPE\" does not exist.", {}, false},
        {"other.ndx", "", false, "Index \"other.ndx\" does not exist.", {}, false},
        {"BAD", "NAME = 'x'", true, "Invalid index type: can only be string or float.", {}, false},
        {"code.ndx", "CODE", true, "", {"code.ndx"}, false},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TDbfTempDir Dir;
        auto File = IndexTable(Dir, {{"b", "2"}, {"a", "1"}});
        try {
            File->AttachIndex(C.Name, C.Expression, TIndexOptions(), C.Create);
            // Reached when nothing was thrown, so a row that expects an error fails here.
            EXPECT_STREQ(C.Error, "");
        } catch (Exception& E) {
            EXPECT_EQ(E.GetMessage(), C.Error);
        }
        EXPECT_EQ(IndexNames(*File), C.Names);
        // A file made for a failed index is gone again.
        EXPECT_EQ(FileExists(Dir / "t.mdx"), C.MdxLeft);
        // The table must not keep an object for a file that was removed again.
        EXPECT_EQ(File->GetMdxFile() != nullptr, C.MdxLeft);
        if (!C.Names.empty()) {
            TIndexFile* Index = File->FindIndexFile(C.Names[0]);
            ASSERT_NE(Index, nullptr);
            // The key "a" is in record 2, so a correctly filled index gives 2 before 1.
            EXPECT_EQ(IndexOrder(Index), (std::vector<Integer>{2, 1}));
        }
    }
}

// Without a file name there is nowhere to put an .mdx file, so the index has to follow the table's
// memory mode.
TEST(DbfFileIndexes, MemoryTableKeepsItsIndexInMemory) {
    TDbfFieldDefs Defs;
    AddDefs(&Defs, "name:S10;code:S4");
    TDbfFile File;
    File.SetMode(pfMemoryCreate);
    File.Open();
    File.CreateTable(&Defs);
    Append(File, "b", "1");
    Append(File, "a", "2");
    // Two records are already there and must be picked up by the first fill; the one appended
    // afterwards comes in as a single key.
    File.AttachIndex("BYNAME", "NAME", TIndexOptions(), true);
    ASSERT_NE(File.GetMdxFile(), nullptr);
    EXPECT_EQ(File.GetMdxFile()->GetMode(), pfMemoryCreate);
    Append(File, "c", "3");
    EXPECT_EQ(IndexOrder(File.GetMdxFile()), (std::vector<Integer>{2, 1, 3}));
}

// The streams are owned by the caller and not by the table, so the table and its memos can be
// closed and opened again without a file on disk.
TEST(DbfFileMemo, MemoryTableKeepsItsMemosOnAHeldStream) {
    for (TXBaseVersion Version : {xBaseIII, xBaseIV, xFoxPro}) {
        SCOPED_TRACE(static_cast<int>(Version));
        TMemoryStream Table, Memos;
        // Stale bytes of an earlier table: creating starts the memo file afresh.
        Memos.Write("stale", 5);
        Integer Block = 0;
        const AnsiString Text(700, 'q');
        {
            TDbfFieldDefs Defs;
            // The definitions and the file each have a level of their own, and both are set so
            // that the fields suit the table they go into.
            Defs.SetDbfVersion(Version);
            AddDefs(&Defs, "name:S10;notes:M");
            TDbfFile File;
            File.SetDbfVersion(Version);
            File.SetStream(&Table);
            // Given before Open, so that the memo file is built on this stream and not on one of
            // the table's own.
            File.SetMemoStream(&Memos);
            File.SetMode(pfMemoryCreate);
            File.Open();
            File.CreateTable(&Defs);
            TMemoFile* Memo = File.GetMemoFile();
            ASSERT_NE(Memo, nullptr);
            EXPECT_EQ(Memo->GetStream(), &Memos);
            TMemoryStream Src;
            Src.Write(Text.data(), static_cast<Integer>(Text.size()));
            // Block is 0 on entry, which asks for a new memo, and comes back as the block where it
            // starts.
            Memo->WriteMemo(Block, 0, &Src);
            // Block 0 belongs to the memo file's header, so a stored memo has a higher number.
            EXPECT_GT(Block, 0);
            File.Close();
        }
        // The streams outlive the file object; a new one finds the memo again.
        ASSERT_GT(Memos.GetSize(), 512);
        TDbfFile File;
        File.SetStream(&Table);
        File.SetMemoStream(&Memos);
        File.SetMode(pfMemoryOpen);
        File.Open();
        TMemoFile* Memo = File.GetMemoFile();
        ASSERT_NE(Memo, nullptr);
        EXPECT_EQ(Memo->GetStream(), &Memos);
        TMemoryStream Dest;
        Memo->ReadMemo(Block, &Dest);
        AnsiString Read(static_cast<std::size_t>(Dest.GetSize()), '\0');
        // Reads start at the stream's current position, so it is moved back to the beginning of
        // the memo.
        Dest.SetPosition(0);
        Dest.Read(Read.data(), static_cast<Integer>(Read.size()));
        EXPECT_EQ(Read, Text);
    }
}

// A table with a memo field may be opened with a stream that holds nothing yet. The memo file is
// then set up at that point instead of the open failing.
TEST(DbfFileMemo, EmptyHeldStreamGetsAMemoFileAtOpen) {
    TMemoryStream Table, Memos;
    {
        TDbfFieldDefs Defs;
        AddDefs(&Defs, "notes:M");
        TDbfFile File;
        // No memo stream is given here, so Memos is still empty when the table is opened again.
        File.SetStream(&Table);
        File.SetMode(pfMemoryCreate);
        File.Open();
        File.CreateTable(&Defs);
        File.Close();
    }
    TDbfFile File;
    File.SetStream(&Table);
    File.SetMemoStream(&Memos);
    File.SetMode(pfMemoryOpen);
    File.Open();
    ASSERT_NE(File.GetMemoFile(), nullptr);
    EXPECT_EQ(File.GetMemoFile()->GetStream(), &Memos);
    EXPECT_EQ(File.GetMemoFile()->GetBlockLen(), 512);
    File.Close();
    // After closing, at least the header block has to be in the stream the caller holds.
    EXPECT_GE(Memos.GetSize(), 512);
}

// The table's header still claims a production index whose file is gone. The owner may decide
// between dropping the claim for good and keeping it, in which case the table is marked so that
// the mismatch stays known.
TEST(DbfFileIndexes, MissingProductionIndexAsksTheOwner) {
    struct TCase {
        const char* Name;
        bool Handler;
        bool DeleteLink;
        Byte Flag;     // header byte 28 in the file afterwards
        bool Unusable; // the table marks its header unusable
    };
    // Without a handler the result equals that of agreeing: the link is dropped and the byte goes
    // to 0. Keeping the link leaves the byte at 1 and makes the header unusable.
    const std::vector<TCase> Cases = {
        {"no handler", false, true, 0, false},
        {"drop the link", true, true, 0, false},
        {"keep the link", true, false, 1, true},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TDbfTempDir Dir;
        // The table is a temporary that is destroyed at the end of the statement, which closes
        // both files before the index file is deleted.
        IndexTable(Dir, {{"a", "1"}})->AttachIndex("BYNAME", "NAME", TIndexOptions(), true);
        ASSERT_TRUE(DeleteFile(Dir / "t.mdx"));
        Integer Asked = 0;
        auto File = std::make_unique<TDbfFile>();
        File->SetFileName(Dir / "t.dbf");
        File->SetMode(pfExclusiveOpen);
        if (C.Handler)
            File->SetOnIndexMissing([&](bool& DeleteLink) {
                ++Asked;
                // The proposal on entry is to drop the link, so a handler that does nothing agrees
                // to it.
                EXPECT_TRUE(DeleteLink);
                DeleteLink = C.DeleteLink;
            });
        File->Open();
        EXPECT_EQ(Asked, C.Handler ? 1 : 0);
        EXPECT_EQ(File->GetHeaderUnusable(), C.Unusable);
        EXPECT_EQ(File->GetMdxFile(), nullptr);
        // Closes the table first, so that byte 28 is read as it finally stands in the file.
        File.reset();
        EXPECT_EQ(ReadAllBytes(Dir / "t.dbf")[28], C.Flag);
    }
}

// Undoing a failed tag must be limited to that tag when the file has others, whereas a file made
// just for the failed tag is deleted.
TEST(DbfFileIndexes, FailedTagLeavesTheOtherTagsOfTheProductionFile) {
    TDbfTempDir Dir;
    auto File = IndexTable(Dir, {{"x", "1"}, {"x", "2"}});
    File->AttachIndex("BYCODE", "CODE", TIndexOptions(), true);
    // The expression ends after the plus sign, so it fails to parse and the tag cannot be filled.
    EXPECT_THROW(File->AttachIndex("BROKEN", "NAME +", TIndexOptions(), true), Exception);
    EXPECT_EQ(IndexNames(*File), (std::vector<AnsiString>{"BYCODE"}));
    ASSERT_NE(File->GetMdxFile(), nullptr);
    EXPECT_EQ(IndexOrder(File->GetMdxFile()), (std::vector<Integer>{1, 2}));
}

TEST(DbfFileIndexes, DistinctTagBuiltOverRepeatedKeysKeepsTheFirstRecord) {
    TDbfTempDir Dir;
    // Records 1 and 3 share the code K; J in record 2 sorts before it.
    auto File = IndexTable(Dir, {{"a", "K"}, {"b", "J"}, {"c", "K"}});
    File->AttachIndex("BYNAME", "NAME", TIndexOptions(), true);
    // Building a distinct tag over repeated keys raises no error, unlike appending one: the later
    // record is left out.
    File->AttachIndex("BYCODE", "CODE", Options({ixPrimary}), true);
    TIndexFile* Mdx = File->GetMdxFile();
    // Rebuilt together, the refused key keeps its record out of the distinct
    // tag only.
    for (const char* Step : {"made", "rebuilt"}) {
        SCOPED_TRACE(Step);
        // The first pass looks at the tag as it was made; the second rebuilds both tags before the
        // same checks.
        if (Step[0] == 'r') File->RebuildIndexes();
        Mdx->SelectTagByName("BYCODE");
        EXPECT_EQ(IndexOrder(Mdx), (std::vector<Integer>{2, 1}));
        Mdx->SelectTagByName("BYNAME");
        // The record refused by BYCODE must still be in BYNAME, so a refusal may not end the
        // feeding of the other tag.
        EXPECT_EQ(IndexOrder(Mdx), (std::vector<Integer>{1, 2, 3}));
    }
}

// A rebuild reads the table from the first record on and does not depend on what the index held
// before.
TEST(DbfFileIndexes, RebuildIndexFeedsEveryRecord) {
    TDbfTempDir Dir;
    auto File = IndexTable(Dir, {{"b", "2"}});
    File->AttachIndex("BYNAME", "NAME", TIndexOptions(), true);
    TIndexFile* Mdx = File->GetMdxFile();
    // Records written while the index was not attached are missing from it...
    File->RemoveIndexLink(Mdx);
    Append(*File, "a", "1");
    Append(*File, "c", "3");
    File->AddIndexLink(Mdx);
    // Linking does not bring the index up to date, so records 2 and 3 are absent.
    EXPECT_EQ(IndexOrder(Mdx), (std::vector<Integer>{1}));
    // ... until it is rebuilt, by tag name or whole.
    File->RebuildIndex(Mdx, "BYNAME");
    EXPECT_EQ(IndexOrder(Mdx), (std::vector<Integer>{2, 1, 3}));
    // An empty name means the whole file. A second rebuild must give the same order and not add
    // the keys twice.
    File->RebuildIndex(Mdx, "");
    EXPECT_EQ(IndexOrder(Mdx), (std::vector<Integer>{2, 1, 3}));
    try {
        File->RebuildIndex(Mdx, "NONE");
        ADD_FAILURE();
    } catch (EDbfError& E) {
        EXPECT_EQ(E.GetMessage(), "Index \"NONE\" does not exist.");
    }
}

// An index file whose fill fails with an engine error at one record.
class TFailingIndex : public TIndexFile {
public:
    // FFailAt is a record number, so the error comes at a known point of the fill and the records
    // before it are already in.
    TFailingIndex(TDbfFile* File, Integer FailAt) : TIndexFile(File), FFailAt(FailAt) {}
    // Throws before calling the base class, so the failing record leaves nothing in the index.
    // Other records are inserted as usual.
    bool Insert(Integer RecNo, const Byte* Buffer, AnsiString& KeyText) override {
        if (RecNo == FFailAt) throw EDbfError("no room");
        return TIndexFile::Insert(RecNo, Buffer, KeyText);
    }

private:
    Integer FFailAt;
};

// An error other than a repeated key ends the rebuild. A half-filled tag would answer searches
// wrongly, so it is removed, and a file that holds nothing else goes with it.
TEST(DbfFileIndexes, RebuildFailingWithAnEngineErrorDropsThePartlyFilledTag) {
    struct TCase {
        const char* FileName;
        bool FileStays; // a multiple-index file keeps its other tags
    };
    for (const TCase& C : std::vector<TCase>{{"t.mdx", true}, {"one.ndx", false}}) {
        SCOPED_TRACE(C.FileName);
        TDbfTempDir Dir;
        auto File = IndexTable(Dir, {{"b", "2"}, {"a", "1"}, {"c", "3"}});
        // Lives on the stack and is declared after the table, so it is destroyed before the table
        // it refers to. Record 2 is the one that fails, with record 1 already entered.
        TFailingIndex Index(File.get(), 2);
        Index.SetFileName(Dir / C.FileName);
        Index.SetMode(pfExclusiveCreate);
        Index.OpenIndex();
        // Makes the tag without feeding the records; otherwise the error would come here, outside
        // the try block.
        Index.CreateTag("CODE", "BYCODE", TIndexOptions());
        if (C.FileStays) Index.CreateTag("NAME", "BYNAME", TIndexOptions());
        try {
            // For the .mdx file just BYNAME is rebuilt, so BYCODE has to survive. The empty name
            // rebuilds the single-index file as a whole.
            File->RebuildIndex(&Index, C.FileStays ? "BYNAME" : "");
            ADD_FAILURE();
        } catch (EDbfError& E) {
            EXPECT_EQ(E.GetMessage(), "no room");
        }
        EXPECT_EQ(FileExists(Dir / C.FileName), C.FileStays);
        if (C.FileStays) {
            ASSERT_EQ(Index.GetTagCount(), 1);
            EXPECT_EQ(Index.GetTagName(0), "BYCODE");
            EXPECT_FALSE(Index.SelectTagByName("BYNAME"));
        }
    }
}

// The definitions are derived from the indexes attached and not from the calls that made them, so
// they show the stored form of names, expressions and options.
TEST(DbfFileIndexes, IndexDefinitionsOfTheAttachedIndexes) {
    TDbfTempDir Dir;
    auto File = IndexTable(Dir, {{"a", "1"}});
    File->AttachIndex("BYNAME", "name", TIndexOptions(), true);
    File->AttachIndex("BYCODE", "CODE", Options({ixDescending, ixPrimary}), true);
    File->AttachIndex("single.ndx", "CODE+NAME", Options({ixUnique}), true);
    TDbfIndexDefs Defs;
    File->FillIndexDefs(&Defs);
    struct TWant {
        const char* IndexFile;
        const char* SortField;
        std::vector<TIndexOption> Options;
    };
    // The expression "name" comes back in capitals, as does the file name single.ndx. ixExpression
    // is present in each definition although no call asked for it.
    const std::vector<TWant> Want = {
        {"BYNAME", "NAME", {ixExpression}},
        {"BYCODE", "CODE", {ixExpression, ixDescending, ixPrimary}},
        {"SINGLE.NDX", "CODE+NAME", {ixExpression, ixUnique}},
    };
    // An assertion and not an expectation, because the loop takes as many items as are wanted
    // here.
    ASSERT_EQ(Defs.GetCount(), static_cast<Integer>(Want.size()));
    for (std::size_t I = 0; I < Want.size(); ++I) {
        SCOPED_TRACE(Want[I].IndexFile);
        TDbfIndexDef* Def = Defs.GetItem(static_cast<Integer>(I));
        EXPECT_EQ(Def->GetIndexFile(), Want[I].IndexFile);
        EXPECT_EQ(Def->GetSortField(), Want[I].SortField);
        TIndexOptions O;
        for (TIndexOption X : Want[I].Options)
            O.Include(X);
        EXPECT_TRUE(Def->GetOptions() == O);
        EXPECT_TRUE(Def->GetTemporary());
    }
}

// Closing an index keeps its file; deleting one removes the file, or the tag and then the file
// once no tag is left.
TEST(DbfFileIndexes, CloseAndDeleteIndexes) {
    TDbfTempDir Dir;
    auto File = IndexTable(Dir, {{"a", "1"}});
    File->AttachIndex("BYNAME", "NAME", TIndexOptions(), true);
    File->AttachIndex("code.ndx", "CODE", TIndexOptions(), true);
    // The production file stays while the table is open.
    EXPECT_FALSE(File->CloseIndex("BYNAME"));
    EXPECT_TRUE(File->CloseIndex("code.ndx"));
    EXPECT_FALSE(File->CloseIndex("code.ndx"));
    EXPECT_EQ(IndexNames(*File), (std::vector<AnsiString>{"BYNAME"}));
    EXPECT_TRUE(FileExists(Dir / "code.ndx"));
    // Attached again, the single-index file still holds its keys.
    File->OpenIndex("code.ndx");
    EXPECT_EQ(IndexOrder(File->FindIndexFile("code.ndx")), (std::vector<Integer>{1}));
    File->DeleteIndex("code.ndx");
    EXPECT_FALSE(FileExists(Dir / "code.ndx"));
    // Dropping the last tag drops the production file and its mark.
    File->DeleteIndex("BYNAME");
    EXPECT_EQ(File->GetMdxFile(), nullptr);
    EXPECT_FALSE(FileExists(Dir / "t.mdx"));
    // Cleared together with the file, so the next open does not look for an index that is gone.
    EXPECT_EQ(File->GetHeader()[28], 0);
    try {
        File->DeleteIndex("BYNAME");
        ADD_FAILURE();
    } catch (EDbfError& E) {
        EXPECT_EQ(E.GetMessage(), "Index \"BYNAME\" does not exist.");
    }
}

// Making a tag reads the whole table and changes its header, so a shared handle needs the table to
// itself for that time.
TEST(DbfFileIndexes, SharedTableIsHeldExclusivelyWhileATagIsMade) {
    TDbfTempDir Dir;
    // Creates the table without an index and closes it at once, so no exclusive handle is left to
    // keep the shared ones out.
    IndexTable(Dir, {{"b", "2"}, {"a", "1"}})->Close();
    {
        // Alone, a shared handle switches to exclusive access and back.
        auto File = OpenDbf(Dir / "t.dbf", pfReadWriteOpen);
        File->AttachIndex("BYNAME", "NAME", TIndexOptions(), true);
        EXPECT_TRUE(File->IsSharedMode());
        EXPECT_EQ(IndexOrder(File->GetMdxFile()), (std::vector<Integer>{2, 1}));
        // An append after the switch back, which shows that the index was reopened along with the
        // table and still takes keys.
        Append(*File, "0", "0");
        EXPECT_EQ(IndexOrder(File->GetMdxFile()), (std::vector<Integer>{3, 2, 1}));
    }
    // With another handle open the tag cannot be made, and nothing is left of it.
    auto A = OpenDbf(Dir / "t.dbf", pfReadWriteOpen);
    auto B = OpenDbf(Dir / "t.dbf", pfReadWriteOpen);
    try {
        A->AttachIndex("BYCODE", "CODE", TIndexOptions(), true);
        ADD_FAILURE();
    } catch (EDbfError& E) {
        EXPECT_EQ(E.GetMessage(), "Exclusive access is required for this operation.");
    }
    // The first tag must still be there for A: a refused request for exclusive access may not cost
    // it the index it had.
    EXPECT_EQ(IndexNames(*A), (std::vector<AnsiString>{"BYNAME"}));
    // Both handles keep the production index in step with their appends.
    Append(*B, "c", "3");
    Append(*A, "00", "4");
    // Record 4 is "c" and record 5 is "00", giving "0", "00", "a", "b", "c". Each handle must also
    // see the key that the other one added.
    EXPECT_EQ(IndexOrder(A->GetMdxFile()), (std::vector<Integer>{3, 5, 2, 1, 4}));
    EXPECT_EQ(IndexOrder(B->GetMdxFile()), (std::vector<Integer>{3, 5, 2, 1, 4}));
}

// Keys sorted by a locale cannot be searched or extended without it. The event lets the owner
// refuse the index, open it without further changes, or go over to comparing bytes.
TEST(DbfFileIndexes, CollationOfALocaleTheSystemLacksAsksTheLocaleEvent) {
    TDbfTempDir Dir;
    {
        TDbfFieldDefs Defs;
        AddDefs(&Defs, "name:S10;code:S4");
        auto File = std::make_unique<TDbfFile>();
        File->SetFileName(Dir / "t.dbf");
        File->SetMode(pfExclusiveCreate);
        // Set before Open, as the header and the order of the index keys are derived from it when
        // the table is created.
        File->SetFileLangId(0x58); // weighted collation, locale 0x0809
        File->Open();
        File->CreateTable(&Defs);
        File->AttachIndex("BYNAME", "NAME", TIndexOptions(), true);
        Append(*File, "a", "1");
    }
    TLCIDList* List = DbfLCIDList();
    // The list holds locale numbers as pointer values, hence the cast. The position is kept so
    // that the entry can go back to the same place.
    const Integer At = List->IndexOf(reinterpret_cast<Pointer>(std::uintptr_t(0x0809)));
    ASSERT_GE(At, 0);
    // The list is global to the process; from here on the locale counts as missing for every table
    // that is opened.
    List->Delete(At);
    struct TCase {
        TLocaleSolution Solution;
        bool Opened;
        bool KeysKept; // later appends reach the index
    };
    // The rows share one table and their order matters. The first appends nothing as it has no
    // index, the second appends a record that the index does not take, and the third rebuilds the
    // index over everything.
    for (const TCase& C :
         std::vector<TCase>{{lsNotOpen, false, false}, {lsNoEdit, true, false}, {lsBinary, true, true}}) {
        SCOPED_TRACE(static_cast<int>(C.Solution));
        std::vector<TLocaleError> Asked;
        auto File = std::make_unique<TDbfFile>();
        File->SetFileName(Dir / "t.dbf");
        File->SetMode(pfExclusiveOpen);
        File->SetOnLocaleError([&](TLocaleError Error, TLocaleSolution& Solution) {
            Asked.push_back(Error);
            Solution = C.Solution;
        });
        File->Open();
        // Exactly one question per open, and with the right reason.
        EXPECT_EQ(Asked, (std::vector<TLocaleError>{leNotAvailable}));
        EXPECT_EQ(File->GetMdxFile() != nullptr, C.Opened);
        if (File->GetMdxFile()) {
            const Integer RecNo = Append(*File, "b", "2");
            const auto Order = IndexOrder(File->GetMdxFile());
            // Counts the new record in the walk: 0 when the index is closed to changes, 1 when it
            // follows them. A higher number would mean a key entered twice.
            EXPECT_EQ(std::count(Order.begin(), Order.end(), RecNo), C.KeysKept ? 1 : 0);
            // Brings in the record that the row before left out, so the index is complete for the
            // last open.
            if (C.KeysKept) File->RebuildIndex(File->GetMdxFile(), "");
        }
    }
    List->Insert(At, reinterpret_cast<Pointer>(std::uintptr_t(0x0809)));
    // With the locale known again the index opens without a question.
    auto File = std::make_unique<TDbfFile>();
    File->SetFileName(Dir / "t.dbf");
    File->SetMode(pfExclusiveOpen);
    bool AskedAgain = false;
    File->SetOnLocaleError([&](TLocaleError, TLocaleSolution&) { AskedAgain = true; });
    File->Open();
    EXPECT_FALSE(AskedAgain);
    EXPECT_NE(File->GetMdxFile(), nullptr);
}

} // namespace

namespace {

// The index files' "being changed" marks: on the disk from the first key
// change until the file is consistent again, and an index that opens marked
// is rebuilt from the table.
TEST(DbfFileIndexes, AnIndexCutOffWhileChangingIsRebuiltOnOpen) {
    struct TCase {
        const char* Name;
        TPagedFileMode Mode;
        bool Single;
    };
    const std::vector<TCase> Cases = {
        {"exclusive .mdx", pfExclusiveOpen, false},
        {"exclusive single-index file", pfExclusiveOpen, true},
        {"shared .mdx", pfReadWriteOpen, false},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TDbfTempDir Dir;
        // In the single-index case the name of the index is also its file name, while a tag is
        // found by its own name within t.mdx.
        const AnsiString IndexName = C.Single ? "t.ndx" : "BYNAME";
        const AnsiString IndexPath = Dir / (C.Single ? "t.ndx" : "t.mdx");
        // The mark has a different place in the two kinds of file: byte 245 in the .ndx and byte
        // 47 in the .mdx.
        const std::size_t MarkAt = C.Single ? 245 : 47;
        // The temporary table closes at the end of the statement, so the index file on disk is
        // complete and unmarked.
        IndexTable(Dir, {{"m", "1"}, {"c", "2"}})->AttachIndex(IndexName, "NAME", TIndexOptions(), true);
        EXPECT_EQ(ReadAllBytes(IndexPath)[MarkAt], 0) << "a closed index is consistent";
        auto File = OpenDbf(Dir / "t.dbf", C.Mode);
        // The production file opens with the table; a single-index file has to be asked for.
        if (C.Single) File->OpenIndex(IndexName);
        Append(*File, "a", "3");
        Append(*File, "z", "4");
        // Held alone the index keeps its pages and its mark until flushed;
        // shared, every change ends consistent.
        EXPECT_EQ(ReadAllBytes(IndexPath)[MarkAt], C.Mode == pfExclusiveOpen ? 1 : 0);
        // What a crash now would leave: the files as they are on the disk.
        TDbfTempDir Copy;
        for (const char* Name : {"t.dbf", "t.mdx", "t.ndx"})
            if (FileExists(Dir / Name)) WriteAllBytes(Copy / Name, ReadAllBytes(Dir / Name));
        if (C.Mode != pfExclusiveOpen) {
            // A shared change cut off half-way leaves the mark set.
            std::vector<Byte> Bytes = ReadAllBytes(Copy / (C.Single ? "t.ndx" : "t.mdx"));
            // Sets the mark by hand, because a finished shared change leaves none behind for the
            // copy to show.
            Bytes[MarkAt] = 1;
            WriteAllBytes(Copy / (C.Single ? "t.ndx" : "t.mdx"), Bytes);
        }
        // Closing writes what was held back and clears the mark in the original files.
        File.reset();
        EXPECT_EQ(ReadAllBytes(IndexPath)[MarkAt], 0);
        // Opening the copy meets the set mark. The index has to be rebuilt from the table's
        // records before anyone walks it.
        auto Again = OpenDbf(Copy / "t.dbf", C.Mode);
        if (C.Single) Again->OpenIndex(IndexName);
        TIndexFile* Index = Again->FindIndexFile(IndexName);
        ASSERT_NE(Index, nullptr);
        // a, c, m, z are records 3, 2, 1, 4; the two late records are there although the copied
        // index may lack their keys.
        EXPECT_EQ(IndexOrder(Index), (std::vector<Integer>{3, 2, 1, 4}));
        // Closed before the file is read, after which the rebuilt index must count as consistent
        // again.
        Again.reset();
        EXPECT_EQ(ReadAllBytes(Copy / (C.Single ? "t.ndx" : "t.mdx"))[MarkAt], 0);
    }
}

} // namespace
