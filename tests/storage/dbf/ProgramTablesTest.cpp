// The program's five tables (and the migration copy of the backup table):
// created at level IV with memos in ".dbt", filled, closed, reopened and
// read back value by value.
#include "DbfTestSupport.h"

#include "platform/rtl/DateTime.h"
#include "storage/dbf/DbfFile.h"

#include <gtest/gtest.h>

namespace {

// Returns ten field definitions, ending in ";" so callers can append more straight away. Each stem
// has at most nine characters, so a one-digit suffix still fits the ten characters a dBase IV
// field name may have: "aresponse" becomes "aresponse4".
std::string Modes(const std::string& Suffix) {
    return "recdeep" + Suffix + ":L;recfast" + Suffix + ":L;trashdens" + Suffix + ":L;ground" + Suffix +
           ":L;avolgain" + Suffix + ":I;aresponse" + Suffix + ":S20;anooftone" + Suffix + ":S20;atoneidsn" +
           Suffix + ":L;atoneidva" + Suffix + ":I;atoneidli" + Suffix + ":I;";
}

// Builds the layout both backup tables share. The counts expected in the test follow from it: 17
// leading fields and 10 unnumbered mode fields, four groups of 1 + 10, six "patternmy" fields and
// the last two give 79. The result ends in ";", which lets backup.dbf append its six user fields
// and reach 85.
std::string BackupBak() {
    std::string S =
        "id:A;name:S100;date:D;descript:M;contrast:I;ppmode:L;showsens:L;showmodinf:L;displtout:L;"
        "sens:L;smanlvl:I;sautolvl:I;audiotrlvl:I;audiovolim:I;audiotrpit:I;ncancel:I;patterncm:B;" +
        Modes("");
    for (int K = 1; K <= 4; ++K)
        S += "patternmm" + std::to_string(K) + ":B;" + Modes(std::to_string(K));
    for (int K = 1; K <= 6; ++K)
        S += "patternmy" + std::to_string(K) + ":B;";
    return S + "patternsf:B;patternqm:B;";
}

// The order matters as well as the names, because the test derives its values from the field
// index. The parts add up to 64 fields: 10 leading, 21 logical, 3 text, 23 integer and 7 reserve
// fields at the end.
std::string Patterns() {
    std::string S =
        "id:A;date:D;name:S100;descript:B;pattern:B;location:S100;soilcond:S100;emi:S100;trash:S100;"
        "iron:S100;";
    for (const char* B :
         {"cladcoins", "agcoins",   "aucoins",   "aujewelry", "aunuggets", "agjewelry", "buttons",
          "bullets",   "beltplat",  "relics",    "airon",     "other",     "foil",      "pulltabs",
          "btails",    "crowncaps", "screwcaps", "nails",     "riron",     "ironcoins", "rother"})
        S += std::string(B) + ":L;";
    S += "author:S100;modes:S20;dpattern:S100;";
    for (const char* I : {"sensmode",   "mansenslvl", "autsenslvl", "treshvolvl", "vollimit",   "volumegain",
                          "response",   "idnotones",  "idsounds",   "idvariabil", "idlimits",   "treshpitch",
                          "recdeep",    "recfast",    "trashdens",  "ground",     "noisecancl", "contrast",
                          "pinpntmode", "showsens",   "showmodinf", "disptout",   "discarea"})
        S += std::string(I) + ":I;";
    return S + "rString1:S100;rString2:S100;rString3:S100;rInt1:I;rInt2:I;rInt3:I;rDate:D";
}

// Makes a repeatable text of 1750 characters, so the reading passes can rebuild it instead of
// storing it. Since 7 leaves remainder 1 when divided by 3, a "1" stands wherever I + Seed is
// divisible by 3: Seed 1 sets positions 2, 5, 8 and so on. Neighbouring seeds differ, while seeds
// three apart give the same text.
AnsiString PatternText(int Seed) {
    AnsiString P(1750, '0');
    for (std::size_t I = 0; I < P.size(); ++I)
        if ((I * 7 + static_cast<std::size_t>(Seed)) % 3 == 0) P[I] = '1';
    return P;
}

TEST(ProgramTables, CreateFillReopenAndReadBack) {
    struct TTable {
        const char* File;
        std::string Layout;
        // Stated by hand rather than taken from the parsed layout, so a field lost or added in the
        // layout strings is noticed. It also bounds the index loops below.
        Integer Fields;
    };
    const std::vector<TTable> Tables = {
        {"prefer.dbf", "id:S40;date:D;descript:M;contrast:I;ppmode:L;showsens:L;showmodinf:L;displtout:L", 8},
        {"uniset.dbf",
         "id:S40;date:D;descript:M;sens:L;smanlvl:I;sautolvl:I;audiotrlvl:I;audiovolim:I;audiotrpit:I;"
         "ncancel:I",
         10},
        {"modes.dbf",
         "id:A;date:D;name:S100;descript:B;pattern:B;recdeep:L;recfast:L;trashdens:L;ground:L;avolgain:I;"
         "aresponse:S20;anooftones:S20;atoneidsnd:L;atoneidvar:I;atoneidlim:I",
         15},
        {"patterns.dbf", Patterns(), 64},
        {"backup.dbf",
         BackupBak() + "username:S80;usernick:S80;usercntry:S40;userage:S3;useravatar:B;print:L", 85},
        {"backup.bak.dbf", BackupBak(), 79},
    };
    for (const TTable& T : Tables) {
        SCOPED_TRACE(T.File);
        TDbfTempDir Dir;
        TDbfFieldDefs Defs;
        AddDefs(&Defs, T.Layout);
        ASSERT_EQ(Defs.GetCount(), T.Fields);
        CreateDbf(Dir / T.File, xBaseIV, &Defs);
        const Integer Rows = 3;
        // Fill, then reopen twice: once to check, once more as the next start would.
        for (int Pass = 0; Pass < 3; ++Pass) {
            // Pass 0 writes, passes 1 and 2 only compare. All three open the file for writing, so
            // a change made merely by opening or closing it would show up in the last pass.
            auto File = OpenDbf(Dir / T.File, pfReadWriteOpen);
            ASSERT_EQ(File->GetDbfVersion(), xBaseIV);
            ASSERT_EQ(File->GetFieldDefs()->GetCount(), T.Fields);
            std::vector<Byte> Rec(static_cast<std::size_t>(File->GetRecordSize()));
            if (Pass == 0) {
                for (Integer N = 1; N <= Rows; ++N) {
                    File->InitRecord(Rec.data());
                    for (Integer I = 0; I < T.Fields; ++I) {
                        TDbfFieldDef* D = File->GetFieldDefs()->GetItem(I);
                        const AnsiString& Name = D->GetFieldName();
                        switch (D->GetNativeFieldType()) {
                        case 'C':
                            // The row number goes into the hundreds and the field index below it,
                            // which keeps values distinct while a table has at most 100 fields.
                            // The text is cut to the field's width: "userage" has index 82 and
                            // size 3, so row 1 stores "v18" instead of "v182".
                            SetStr(*File, Rec.data(), Name,
                                   ("v" + std::to_string(N * 100 + I)).substr(0, D->GetSize()));
                            break;
                        case 'N':
                            // One field gets a negative number so that the sign is covered too.
                            // The others hold the row in the tens and I % 7 in the units: row 2,
                            // field 4 gives 24. The name is compared in upper case although the
                            // layout spells it in lower case.
                            SetInt(*File, Rec.data(), Name, Name == "SAUTOLVL" ? -3 : N * 10 + I % 7);
                            break;
                        case 'L':
                            SetBool(*File, Rec.data(), Name, (N + I) % 2 == 0);
                            break;
                        case 'D':
                            SetDate(*File, Rec.data(), Name, EncodeDate(2020, 1, 1) + N + I);
                            break;
                        case 'M':
                        case 'B':
                            // Text memos and binary fields take the same route, with a seed that
                            // changes from row to row and from field to field.
                            SetMemo(*File, Rec.data(), Name, PatternText(N + I));
                            break;
                        default:
                            // Leaves the whole test, so a field type without a case here never
                            // reaches the reading passes.
                            FAIL() << Name;
                        }
                    }
                    // Record numbers start at 1 and follow the order of appending; ReadRecord
                    // below relies on the same numbering.
                    EXPECT_EQ(File->AppendRecord(Rec.data()), N);
                }
                continue;
            }
            ASSERT_EQ(File->GetRecordCount(), Rows);
            for (Integer N = 1; N <= Rows; ++N) {
                File->ReadRecord(N, Rec.data());
                for (Integer I = 0; I < T.Fields; ++I) {
                    TDbfFieldDef* D = File->GetFieldDefs()->GetItem(I);
                    const AnsiString& Name = D->GetFieldName();
                    SCOPED_TRACE(Name);
                    Integer V = 0;
                    switch (D->GetNativeFieldType()) {
                    case 'C':
                        EXPECT_EQ(GetStr(*File, Rec.data(), Name),
                                  ("v" + std::to_string(N * 100 + I)).substr(0, D->GetSize()));
                        break;
                    case 'N':
                        // The result tells whether the field holds a number at all; V is compared
                        // separately, so an empty field is not mistaken for a zero.
                        EXPECT_TRUE(GetInt(*File, Rec.data(), Name, V));
                        EXPECT_EQ(V, Name == "SAUTOLVL" ? -3 : N * 10 + I % 7);
                        break;
                    case 'L':
                        EXPECT_EQ(GetBool(*File, Rec.data(), Name), (N + I) % 2 == 0);
                        break;
                    case 'D':
                        EXPECT_EQ(GetDate(*File, Rec.data(), Name), EncodeDate(2020, 1, 1) + N + I);
                        break;
                    // Only "M" and "B" can arrive here, because pass 0 stops the test at other
                    // types.
                    default:
                        EXPECT_EQ(GetMemo(*File, Rec.data(), Name), PatternText(N + I));
                        break;
                    }
                }
            }
        }
        // The auto-generated id is a plain number below level VII, so the table reopens.
        auto File = OpenDbf(Dir / T.File, pfReadOnly);
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the layout begins with "id:A". The tables whose id is declared as "S40" skip the check.
        if (TDbfFieldDef* Id = File->FindField("ID"); Id && T.Layout.rfind("id:A", 0) == 0) {
            EXPECT_EQ(Id->GetNativeFieldType(), 'N');
            EXPECT_EQ(Id->GetSize(), 11);
        }
    }
}

} // namespace
