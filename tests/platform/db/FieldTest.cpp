// Field classes: conversions and their error texts, range checks, display
// texts, blob fields and their streams, calculated and lookup fields.
#include "platform/db/ArrayDataSetSupport.h"
#include "platform/db/BlobField.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/FieldTypes.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

namespace {

// One row of every scalar type the system uses, opened with default fields.
class FieldTest : public ::testing::Test {
public:
    // Each test gets a fresh data set holding one row of nulls. Format settings are restored first
    // because the expected texts, such as "$3.50" and "7/4/2023", depend on them. The row is left
    // in edit mode, so tests can call field setters at once; a test that posts must call Edit
    // again before changing anything more.
    void SetUp() override {
        RestoreDefaultFormatSettings();
        DS = std::make_unique<TArrayDataSet>();
        DS->SetName("T");
        TFieldDefs* D = DS->GetFieldDefs();
        D->Add("I", ftInteger);
        D->Add("S", ftSmallint);
        D->Add("W", ftWord);
        D->Add("L", ftLargeint);
        D->Add("F", ftFloat);
        D->Add("C", ftCurrency);
        D->Add("B", ftBCD, 2);
        D->Add("Bool", ftBoolean);
        D->Add("D", ftDate);
        D->Add("Tm", ftTime);
        D->Add("DT", ftDateTime);
        D->Add("Str", ftString, 5);
        D->Add("WS", ftWideString, 5);
        D->Add("Memo", ftMemo);
        D->Add("Pic", ftGraphic);
        D->Add("Bytes", ftVarBytes, 4);
        D->Add("TS", ftTimeStamp);
        D->Add("Fmt", ftFMTBcd, 4);
        DS->AddRow({});
        DS->Open();
        DS->Edit();
    }
    TField* F(const char* Name) { return DS->FieldByName(Name); }
    std::unique_ptr<TArrayDataSet> DS;
};

// Turns the outcome of an action into one comparable string, class name first. EDatabaseError has
// its own handler with a fixed prefix, so a descendant of it would be reported under that name
// too; other exceptions give their own class name. An action that throws nothing yields "no
// error", which makes a missing exception show up as a plain text mismatch.
std::string ErrorOf(const std::function<void()>& Run) {
    try {
        Run();
    } catch (EDatabaseError& E) {
        return std::string("EDatabaseError: ") + E.what();
    } catch (Exception& E) {
        return E.ClassName() + ": " + E.what();
    }
    return "no error";
}

} // namespace

TEST_F(FieldTest, DefaultFieldClassesAndSizes) {
    struct Case {
        const char* Name;
        TClass Class;
        TFieldType Type;
        // Bytes in the record buffer, not the declared size. A string of 5 takes 6 with its
        // terminator. A wide string of 5 takes 16: a 4-byte count, 10 bytes of characters and 2
        // more. Four variable bytes take 6 because a 2-byte length comes first. Blob fields report
        // 0.
        Integer DataSize;
    };
    const Case Cases[] = {
        {"I", TIntegerField::ClassRef(), ftInteger, 4},
        {"S", TSmallintField::ClassRef(), ftSmallint, 2},
        {"W", TWordField::ClassRef(), ftWord, 2},
        {"L", TLargeintField::ClassRef(), ftLargeint, 8},
        {"F", TFloatField::ClassRef(), ftFloat, 8},
        {"C", TCurrencyField::ClassRef(), ftCurrency, 8},
        {"B", TBCDField::ClassRef(), ftBCD, 34},
        {"Bool", TBooleanField::ClassRef(), ftBoolean, 2},
        {"D", TDateField::ClassRef(), ftDate, 4},
        {"Tm", TTimeField::ClassRef(), ftTime, 4},
        {"DT", TDateTimeField::ClassRef(), ftDateTime, 8},
        {"Str", TStringField::ClassRef(), ftString, 6},
        {"WS", TWideStringField::ClassRef(), ftWideString, 16},
        {"Memo", TMemoField::ClassRef(), ftMemo, 0},
        {"Pic", TGraphicField::ClassRef(), ftGraphic, 0},
        {"Bytes", TVarBytesField::ClassRef(), ftVarBytes, 6},
        {"TS", TSQLTimeStampField::ClassRef(), ftTimeStamp, 16},
        {"Fmt", TFMTBCDField::ClassRef(), ftFMTBcd, 34},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        TField* Field = F(C.Name);
        // Compares the exact class, so a descendant or a base class would fail here, which an Is<>
        // test would not notice for a descendant.
        EXPECT_EQ(Field->ClassType(), C.Class);
        EXPECT_EQ(Field->GetDataType(), C.Type);
        EXPECT_EQ(Field->GetDataSize(), C.DataSize);
        EXPECT_EQ(Field->GetFieldKind(), fkData);
        EXPECT_TRUE(Field->IsNull());
    }
    EXPECT_TRUE(F("Memo")->IsBlob());
    EXPECT_FALSE(F("Str")->IsBlob());
    EXPECT_EQ(F("I")->GetAlignment(), taRightJustify);
    EXPECT_EQ(F("Str")->GetAlignment(), taLeftJustify);
}

// Writes one value per field, posts and refreshes, then reads everything back, so the getters see
// what went through the native form in the record and not a value held by the field object.
// Several values sit at an edge: 65535 is the largest word, the large integer does not fit 32
// bits, and 29 February exists only in a leap year.
TEST_F(FieldTest, ValuesRoundTripThroughTheRecord) {
    F("I")->SetAsInteger(-123456);
    F("S")->SetAsInteger(-5);
    F("W")->SetAsInteger(65535);
    F("L")->SetAsLargeInt(1234567890123LL);
    F("F")->SetAsFloat(2.5);
    F("C")->SetAsCurrency(Currency(12.34));
    F("B")->SetAsCurrency(Currency(-7.25));
    F("Bool")->SetAsBoolean(true);
    F("D")->SetAsDateTime(EncodeDate(2024, 2, 29));
    F("Tm")->SetAsDateTime(EncodeTime(13, 14, 15, 500));
    F("DT")->SetAsDateTime(EncodeDate(1999, 12, 31) + EncodeTime(23, 59, 58, 0));
    F("Str")->SetAsString("abcdefgh");
    F("WS")->SetAsWideString(u"\u00e9t\u00e9!!!");
    F("Fmt")->SetAsString("123.4567");
    DS->Post();
    DS->Refresh();
    EXPECT_EQ(F("I")->GetAsInteger(), -123456);
    EXPECT_EQ(F("S")->GetAsInteger(), -5);
    EXPECT_EQ(F("W")->GetAsInteger(), 65535);
    EXPECT_EQ(F("L")->GetAsLargeInt(), 1234567890123LL);
    EXPECT_DOUBLE_EQ(F("F")->GetAsFloat(), 2.5);
    EXPECT_EQ(F("C")->GetAsCurrency(), Currency(12.34));
    EXPECT_EQ(F("B")->GetAsCurrency(), Currency(-7.25));
    EXPECT_TRUE(F("Bool")->GetAsBoolean());
    EXPECT_DOUBLE_EQ(F("D")->GetAsDateTime(), EncodeDate(2024, 2, 29));
    // Times are stored in whole milliseconds and come back as a fraction of a day, so the last
    // bits may differ. The tolerance of 1e-9 day is about 0.09 ms, still finer than one stored
    // step.
    EXPECT_NEAR(F("Tm")->GetAsDateTime(), EncodeTime(13, 14, 15, 500), 1e-9);
    EXPECT_NEAR(F("DT")->GetAsDateTime(), EncodeDate(1999, 12, 31) + EncodeTime(23, 59, 58, 0), 1e-9);
    EXPECT_EQ(F("Str")->GetAsString(), "abcde") << "cut to the field's size";
    // The limit counts characters, not bytes: six were assigned and five remain, although the
    // accented letters need more than one byte in UTF-8.
    EXPECT_EQ(F("WS")->GetAsWideString(), u"\u00e9t\u00e9!!");
    EXPECT_EQ(F("Fmt")->GetAsString(), "123.4567");
    // GetValue keeps the field's own type in the variant, so a smallint does not widen to an
    // integer and a date does not turn into a plain double.
    EXPECT_EQ(VarType(F("I")->GetValue()), varInteger);
    EXPECT_EQ(VarType(F("S")->GetValue()), varSmallint);
    EXPECT_EQ(VarType(F("D")->GetValue()), varDate);
    EXPECT_EQ(VarType(F("Bool")->GetValue()), varBoolean);
}

// A field may be modified only when neither it nor its data set is read-only.
TEST_F(FieldTest, CanModifyHonoursReadOnly) {
    struct Case {
        bool FieldReadOnly, DataSetReadOnly, Expected;
    } Cases[] = {{false, false, true}, {true, false, false}, {false, true, false}, {true, true, false}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(testing::Message() << "field " << C.FieldReadOnly << ", data set " << C.DataSetReadOnly);
        // Both flags are set on every pass, so no case inherits a setting from the one before it.
        F("I")->SetReadOnly(C.FieldReadOnly);
        DS->SetReadOnly(C.DataSetReadOnly);
        EXPECT_EQ(F("I")->GetCanModify(), C.Expected);
    }
}

TEST_F(FieldTest, ConversionErrorsCarryTheirMessageTexts) {
    struct Case {
        const char* Name;
        // The action receives the fixture as an argument, so the lambdas in the table need no
        // captures.
        std::function<void(FieldTest*)> Run;
        std::string Error;
    };
    // The errors come from different layers. Number and boolean texts are rejected by the field,
    // which names itself in the message, and so are accesses as an unsupported type. A bad date
    // text surfaces as the converter's own EConvertError, and a bad variant as a cast error that
    // mentions Int64, neither of them naming the field.
    const std::vector<Case> Cases = {
        {"integer text", [](FieldTest* T) { T->F("I")->SetAsString("12x"); },
         "EDatabaseError: '12x' is not a valid integer value for field 'I'"},
        {"float text", [](FieldTest* T) { T->F("F")->SetAsString("1.2.3"); },
         "EDatabaseError: '1.2.3' is not a valid floating point value for field 'F'"},
        {"boolean text", [](FieldTest* T) { T->F("Bool")->SetAsString("maybe"); },
         "EDatabaseError: 'maybe' is not a valid boolean value for field 'Bool'"},
        {"integer as date", [](FieldTest* T) { T->F("I")->GetAsDateTime(); },
         "EDatabaseError: Cannot access field 'I' as type DateTime"},
        {"boolean as float", [](FieldTest* T) { T->F("Bool")->SetAsFloat(1); },
         "EDatabaseError: Cannot access field 'Bool' as type Float"},
        {"date text", [](FieldTest* T) { T->F("D")->SetAsString("31/31/2020"); },
         "EConvertError: '31/31/2020' is not a valid date"},
        {"variant text into integer", [](FieldTest* T) { T->F("I")->SetValue("abc"); },
         "EVariantTypeCastError: Could not convert variant of type (String) into type (Int64)"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        EXPECT_EQ(ErrorOf([&] { C.Run(this); }), C.Error);
    }
}

// A refused value must leave no trace: the old value stays, the data set is not marked modified
// and OnChange does not fire. The same check has to hold whichever setter the value comes through,
// be it integer, text or variant.
TEST_F(FieldTest, IntegerRangeChecksRefuseAndLeaveTheRecordUnchanged) {
    auto* Contrast = static_cast<TIntegerField*>(F("I"));
    // Range errors name the field by its display label, so the messages below say Contrast and not
    // I. Fields S and W have no label set and appear under their field names.
    Contrast->SetDisplayLabel("Contrast");
    Contrast->SetMinValue(1);
    Contrast->SetMaxValue(30);
    Contrast->SetAsInteger(12);
    // Posting 12 and editing again gives a known old value together with a cleared modified flag;
    // without this the flag would already be set by the assignment of 12.
    DS->Post();
    DS->Edit();
    int Changes = 0;
    // Attached only after the starting value is stored, so the counter begins at 0 and counts just
    // the attempts below.
    Contrast->OnChange = [&Changes](TField*) { ++Changes; };
    struct Case {
        const char* Name;
        std::function<void()> Run;
        std::string Error;
    };
    const std::vector<Case> Cases = {
        {"below", [&] { Contrast->SetAsInteger(0); },
         "EDatabaseError: 0 is not a valid value for field 'Contrast'. The allowed range is 1 to 30"},
        {"above", [&] { Contrast->SetAsInteger(31); },
         "EDatabaseError: 31 is not a valid value for field 'Contrast'. The allowed range is 1 to 30"},
        {"as text", [&] { Contrast->SetAsString("-4"); },
         "EDatabaseError: -4 is not a valid value for field 'Contrast'. The allowed range is 1 to 30"},
        {"as variant", [&] { Contrast->SetValue(100); },
         "EDatabaseError: 100 is not a valid value for field 'Contrast'. The allowed range is 1 to 30"},
        {"smallint type range", [&] { F("S")->SetAsInteger(40000); },
         "EDatabaseError: 40000 is not a valid value for field 'S'. The allowed range is -32768 to 32767"},
        {"word type range", [&] { F("W")->SetAsInteger(-1); },
         "EDatabaseError: -1 is not a valid value for field 'W'. The allowed range is 0 to 65535"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        EXPECT_EQ(ErrorOf(C.Run), C.Error);
        EXPECT_EQ(Contrast->GetAsInteger(), 12);
        EXPECT_FALSE(DS->GetModified());
        EXPECT_EQ(Changes, 0);
    }
    // The limits are inclusive: 30 equals the maximum and is accepted, firing OnChange once.
    Contrast->SetAsInteger(30);
    EXPECT_EQ(Contrast->GetAsInteger(), 30);
    EXPECT_EQ(Changes, 1);
    EXPECT_TRUE(DS->GetModified());
}

TEST_F(FieldTest, FloatRangeChecks) {
    auto* Fl = static_cast<TFloatField*>(F("F"));
    Fl->SetMinValue(0.5);
    Fl->SetMaxValue(1.5);
    EXPECT_EQ(ErrorOf([&] { Fl->SetAsFloat(2); }),
              "EDatabaseError: 2 is not a valid value for field 'F'. The allowed range is 0.5 to 1.5");
    // The row began with nulls, so a refused first value leaves the field null and not 0.
    EXPECT_TRUE(Fl->IsNull());
}

// Separates the three texts of a field: the display text, the text offered for editing, and the
// plain string value. Formats and the OnGetText and OnSetText handlers act on the first two only.
TEST_F(FieldTest, TextsAndDisplayTexts) {
    F("I")->SetAsInteger(1234);
    static_cast<TNumericField*>(F("I"))->SetDisplayFormat("#,##0");
    EXPECT_EQ(F("I")->GetDisplayText(), "1,234");
    EXPECT_EQ(F("I")->GetText(), "1,234") << "without an edit format the display format edits too";
    static_cast<TNumericField*>(F("I"))->SetEditFormat("0");
    EXPECT_EQ(F("I")->GetText(), "1234");

    F("C")->SetAsFloat(3.5);
    EXPECT_EQ(F("C")->GetDisplayText(), "$3.50");
    // The edit text keeps the two decimals but drops the currency sign that the display text
    // shows.
    EXPECT_EQ(F("C")->GetText(), "3.50");

    auto* B = static_cast<TBooleanField*>(F("Bool"));
    // The text for true comes first, then the one for false. Input is matched without regard to
    // case and may be just the beginning of a text, so "n" gives No and "YE" gives Yes.
    B->SetDisplayValues("Yes;No");
    B->SetText("n");
    EXPECT_FALSE(B->GetAsBoolean());
    // Tells a stored false apart from a cleared field; empty input further down does clear it.
    EXPECT_FALSE(B->IsNull());
    EXPECT_EQ(B->GetDisplayText(), "No");
    B->SetText("YE");
    EXPECT_EQ(B->GetAsString(), "Yes");
    B->SetText("");
    EXPECT_TRUE(B->IsNull());

    F("D")->SetAsDateTime(EncodeDate(2023, 7, 4));
    EXPECT_EQ(F("D")->GetDisplayText(), "7/4/2023");
    static_cast<TDateTimeField*>(F("D"))->SetDisplayFormat("yyyy-mm-dd");
    EXPECT_EQ(F("D")->GetDisplayText(), "2023-07-04");
    // The display format has no effect on the edit text, which stays in the default date form.
    // This differs from the numeric field above, where the display format stands in until an edit
    // format is set.
    EXPECT_EQ(F("D")->GetText(), "7/4/2023");

    F("Str")->OnGetText = [](TField* Sender, AnsiString& Text, bool DisplayText) {
        // Reads through GetAsString, which does not call this handler again; GetText or
        // GetDisplayText here would recurse. The flag tells which of the two texts is wanted.
        Text = (DisplayText ? "show:" : "edit:") + Sender->GetAsString();
    };
    F("Str")->SetAsString("ab");
    EXPECT_EQ(F("Str")->GetDisplayText(), "show:ab");
    EXPECT_EQ(F("Str")->GetText(), "edit:ab");
    // A set-text handler takes over the assignment: the field stores what the handler writes, here
    // "xyxy", which still fits the size of 5.
    F("Str")->OnSetText = [](TField* Sender, const AnsiString& Text) { Sender->SetAsString(Text + Text); };
    F("Str")->SetText("xy");
    EXPECT_EQ(F("Str")->GetAsString(), "xyxy");
    // The memo has no value in this test and reads in lower case, while a picture with content
    // reads "(GRAPHIC)" in BlobFieldStreamsAndFiles.
    EXPECT_EQ(F("Memo")->GetDisplayText(), "(memo)");
}

TEST_F(FieldTest, ClearAndNullVariants) {
    F("I")->SetAsInteger(5);
    EXPECT_FALSE(F("I")->IsNull());
    F("I")->SetValue(Null());
    EXPECT_TRUE(F("I")->IsNull());
    EXPECT_TRUE(VarIsNull(F("I")->GetValue()));
    // A null reads as an empty string instead of raising an error, and in the other direction an
    // empty string assigned to a number clears it.
    EXPECT_EQ(F("I")->GetAsString(), "");
    F("I")->SetAsString("");
    EXPECT_TRUE(F("I")->IsNull());
    F("Str")->SetAsString("x");
    F("Str")->Clear();
    EXPECT_TRUE(F("Str")->IsNull());
}

// During OnValidate the field's getters return the proposed value, although it is not stored yet.
// Throwing from the handler abandons the assignment: 11 is seen by the handler, then the field
// reads 7 again.
TEST_F(FieldTest, OnValidateSeesTheNewValueAndCanRefuseIt) {
    Integer Seen = 0;
    F("I")->SetAsInteger(1);
    F("I")->OnValidate = [&Seen](TField* Sender) {
        Seen = Sender->GetAsInteger();
        if (Seen > 10) throw EDatabaseError("too big");
    };
    F("I")->SetAsInteger(7);
    EXPECT_EQ(Seen, 7);
    EXPECT_THROW(F("I")->SetAsInteger(11), EDatabaseError);
    EXPECT_EQ(Seen, 11);
    EXPECT_EQ(F("I")->GetAsInteger(), 7);
}

TEST_F(FieldTest, StringFieldsAndTransliteration) {
    auto* S = static_cast<TStringField*>(F("Str"));
    EXPECT_TRUE(S->GetTransliterate());
    // Switching to fixed text changes the reported data type as well, so code that branches on
    // GetDataType sees ftFixedChar from here on.
    S->SetFixedChar(true);
    EXPECT_EQ(S->GetDataType(), ftFixedChar);
    S->SetAsString("ab  ");
    EXPECT_EQ(S->GetAsString(), "ab") << "fixed text loses trailing blanks";
    // A string field stores the number as text and parses it again when read as an integer.
    S->SetAsInteger(42);
    EXPECT_EQ(S->GetAsInteger(), 42);
}

TEST_F(FieldTest, VarBytesKeepTheirLengthAndBinaryContent) {
    // The length is given explicitly because the content starts with a zero byte; built from the
    // bare literal, the string would be empty.
    F("Bytes")->SetAsString(std::string("\0\1\2", 3));
    EXPECT_EQ(F("Bytes")->GetAsString(), std::string("\0\1\2", 3));
    const Variant V = F("Bytes")->GetValue();
    ASSERT_TRUE(VarIsArray(V));
    // Elements count from 0, so a high bound of 2 means three bytes, the length that was assigned
    // and not the declared size of 4.
    EXPECT_EQ(VarArrayHighBound(V, 1), 2);
    F("Bytes")->SetAsString("123456");
    EXPECT_EQ(F("Bytes")->GetAsString(), "1234");
    // A stored length beyond the buffer is not trusted.
    DS->CellFor(F("Bytes")).Bytes = std::string("\xff\xff"
                                                "abcd",
                                                6);
    // The first two bytes are the length and claim 65535, but only four data bytes belong to the
    // field, so the read stops after "abcd".
    EXPECT_EQ(F("Bytes")->GetAsString(), "abcd");
}

// Follows a blob edit through its stages: writing only fills the stream, and freeing the stream is
// what marks the field and the data set as modified, fires OnChange and notifies linked data
// sources. Code that writes through such a stream must therefore free it before it relies on the
// new state or posts.
TEST_F(FieldTest, BlobStreamWrittenInReadWriteModeMarksTheFieldAndFiresItsChange) {
    auto* Memo = static_cast<TBlobField*>(F("Memo"));
    Memo->SetAsString("hello world");
    // The assignment above counts as a change, so the flag is reset to make sure that the later
    // check sees the stream's effect alone.
    Memo->SetModified(false);
    std::vector<std::string> Log;
    TDataSource Src;
    Src.SetDataSet(DS.get());
    // The link writes into Log through a pointer, so Log is declared first and outlives it.
    TRecordingLink Link(&Log, "L");
    Link.SetDataSource(&Src);
    int Changes = 0;
    Memo->OnChange = [&Changes](TField*) { ++Changes; };

    TStream* S = DS->CreateBlobStream(Memo, bmReadWrite);
    // Read-write mode starts from the existing content at position 0: five bytes are replaced and
    // " world" stays behind them.
    S->WriteBuffer("HELLO", 5);
    EXPECT_EQ(Changes, 0) << "nothing happens before the stream is released";
    EXPECT_FALSE(Memo->GetModified());
    S->Free();
    EXPECT_TRUE(Memo->GetModified());
    EXPECT_EQ(Changes, 1);
    EXPECT_EQ(Log, (std::vector<std::string>{"L:deFieldChange(Memo)"}));
    EXPECT_EQ(Memo->GetAsString(), "HELLO world");
    EXPECT_TRUE(DS->GetModified());

    // A read stream changes nothing.
    S = DS->CreateBlobStream(Memo, bmRead);
    // Writing to a read stream reports 0 bytes written and does not throw.
    EXPECT_EQ(S->Write("x", 1), 0);
    S->Free();
    EXPECT_EQ(Changes, 1);

    // Taken just before posting, so the later comparison counts only the blob closed by Post.
    const int Closed = DS->CloseBlobCalls;
    DS->Post();
    EXPECT_FALSE(Memo->GetModified()) << "posting frees the field buffers";
    EXPECT_EQ(DS->CloseBlobCalls, Closed + 1) << "and closes the modified blob";
    EXPECT_EQ(Memo->GetAsString(), "HELLO world");
    // Post has left edit mode, and asking for a writable stream fails at creation, before anything
    // could be written.
    EXPECT_EQ(ErrorOf([&] { DS->CreateBlobStream(Memo, bmWrite); }),
              "EDatabaseError: T: Dataset not in edit or insert mode");
}

TEST_F(FieldTest, BlobFieldStreamsAndFiles) {
    auto* Pic = static_cast<TBlobField*>(F("Pic"));
    EXPECT_EQ(Pic->GetBlobType(), ftGraphic);
    TMemoryStream In;
    // Embedded zero bytes would end the literal early, so its length of 5 is passed along.
    const std::string Bytes("BM\0\0\xff", 5);
    In.WriteBuffer(Bytes.data(), static_cast<LongInt>(Bytes.size()));
    // The stream still stands at its end after the write, yet all 5 bytes arrive, so loading does
    // not start from the current position.
    Pic->LoadFromStream(&In);
    EXPECT_EQ(Pic->GetBlobSize(), 5);
    TMemoryStream Out;
    Pic->SaveToStream(&Out);
    // Stops the test on a wrong size, since the next line reads 5 bytes straight from the stream's
    // memory.
    ASSERT_EQ(Out.GetSize(), 5);
    EXPECT_EQ(std::string(static_cast<const char*>(Out.GetMemory()), 5), Bytes);
    EXPECT_EQ(Pic->GetDisplayText(), "(GRAPHIC)");
    Pic->Clear();
    EXPECT_TRUE(Pic->IsNull());
}

// Main has two stored fields, ID and Ref, and two derived ones. Twice is filled by OnCalcFields as
// double the ID. Name takes Ref, finds the row of Names with that Key and returns its Text, so the
// row {20, 3} gives 40 and "three". The steps then check when these values are renewed: on fetch,
// at Edit, after a change to a data field, and after Post.
TEST(FieldKinds, CalculatedAndLookupFieldsTakeTheirValuesAtTheDocumentedMoments) {
    TArrayDataSet Names;
    Names.SetName("Names");
    Names.GetFieldDefs()->Add("Key", ftInteger);
    Names.GetFieldDefs()->Add("Text", ftString, 10);
    Names.AddRow({1, "one"});
    Names.AddRow({2, "two"});
    Names.AddRow({3, "three"});
    // The lookup source is opened before Main, whose first fetch already needs its rows.
    Names.Open();

    TArrayDataSet DS;
    DS.SetName("Main");
    DS.GetFieldDefs()->Add("ID", ftInteger);
    DS.GetFieldDefs()->Add("Ref", ftInteger);
    DS.AddRow({10, 1});
    DS.AddRow({20, 3});
    // Because fields are created by hand, the derived ones can take part. Each gets its name, kind
    // and lookup settings before SetDataSet attaches it, which is also the moment when the name is
    // checked for duplicates.
    auto* Id = new TIntegerField(&DS);
    Id->SetFieldName("ID");
    Id->SetDataSet(&DS);
    auto* Ref = new TIntegerField(&DS);
    Ref->SetFieldName("Ref");
    Ref->SetDataSet(&DS);
    auto* Twice = new TIntegerField(&DS);
    Twice->SetFieldName("Twice");
    Twice->SetFieldKind(fkCalculated);
    Twice->SetDataSet(&DS);
    auto* Name = new TStringField(&DS);
    Name->SetFieldName("Name");
    Name->SetFieldKind(fkLookup);
    Name->SetLookupDataSet(&Names);
    Name->SetKeyFields("Ref");
    Name->SetLookupKeyFields("Key");
    Name->SetLookupResultField("Text");
    Name->SetDataSet(&DS);
    int Calcs = 0;
    DS.OnCalcFields = [&Calcs](TDataSet* D) {
        ++Calcs;
        D->FieldByName("Twice")->SetAsInteger(D->FieldByName("ID")->GetAsInteger() * 2);
    };

    DS.Open();
    // Derived values have no place in the stored record; they take space in a separate calculated
    // area, and such a field reports number -1.
    EXPECT_GT(DS.GetCalcFieldsSize(), 0);
    EXPECT_EQ(Twice->GetFieldNo(), -1);
    EXPECT_EQ(Twice->GetAsInteger(), 20) << "computed when the record was fetched";
    EXPECT_EQ(Name->GetAsString(), "one");
    DS.Next();
    EXPECT_EQ(Twice->GetAsInteger(), 40);
    EXPECT_EQ(Name->GetAsString(), "three");

    // Editing: computed at Edit and again after each change of a data field.
    Calcs = 0;
    DS.Edit();
    EXPECT_EQ(Calcs, 1);
    Ref->SetAsInteger(2);
    // One assignment causes one recalculation, which also repeats the lookup, so Ref 2 shows "two"
    // before anything is posted.
    EXPECT_EQ(Calcs, 2);
    EXPECT_EQ(Name->GetAsString(), "two");
    Id->SetAsInteger(7);
    EXPECT_EQ(Twice->GetAsInteger(), 14);
    DS.Post();
    EXPECT_EQ(Name->GetAsString(), "two");
    EXPECT_EQ(Twice->GetAsInteger(), 14);

    // Without AutoCalcFields the values wait for the next fetch.
    DS.SetAutoCalcFields(false);
    DS.Edit();
    Id->SetAsInteger(8);
    // ID is already 8 while Twice still holds 7 * 2; posting brings the record in again and gives
    // 16.
    EXPECT_EQ(Twice->GetAsInteger(), 14);
    DS.Post();
    EXPECT_EQ(Twice->GetAsInteger(), 16);

    // A key without a match looks up nothing.
    DS.Edit();
    Ref->SetAsInteger(99);
    DS.Post();
    // The lookup result becomes null, so the text of the earlier match does not linger.
    EXPECT_TRUE(Name->IsNull());
    // Closes Main while the lookup source and the counter used by the handler still exist.
    DS.Close();
}

TEST(FieldKinds, LookupFieldWithoutItsInformationStopsTheOpen) {
    TArrayDataSet DS;
    DS.SetName("Main");
    DS.GetFieldDefs()->Add("ID", ftInteger);
    auto* Name = new TStringField(&DS);
    Name->SetFieldName("Name");
    Name->SetFieldKind(fkLookup);
    Name->SetDataSet(&DS);
    // Attaching the unfinished lookup field raised nothing; its missing data set and keys are
    // noticed only when the data set opens.
    EXPECT_EQ(ErrorOf([&] { DS.Open(); }),
              "EDatabaseError: Main: Lookup information for field 'Name' is incomplete");
}

TEST(FieldKinds, FieldNamesAreUniqueInADataSet) {
    TArrayDataSet DS;
    DS.SetName("Main");
    auto* A = new TIntegerField(&DS);
    A->SetFieldName("A");
    A->SetDataSet(&DS);
    auto* B = new TIntegerField(&DS);
    B->SetFieldName("a");
    // The comparison ignores case, so "a" collides with "A". The refused field stays outside the
    // data set and the count remains 1.
    EXPECT_EQ(ErrorOf([&] { B->SetDataSet(&DS); }), "EDatabaseError: Main: Duplicate field name 'a'");
    EXPECT_EQ(DS.GetFieldCount(), 1);
    A->SetIndex(0);
    B->Free();
    // Freeing an attached field also removes it from the data set's list, so no dangling entry is
    // left; freeing B, which never got in, leaves the list alone.
    A->Free();
    EXPECT_EQ(DS.GetFieldCount(), 0);
}

// What a descendant finds in its buffers: the native forms.
TEST_F(FieldTest, NativeBufferForms) {
    F("D")->SetAsDateTime(EncodeDate(2000, 1, 2));
    F("Tm")->SetAsDateTime(EncodeTime(1, 2, 3, 4));
    F("DT")->SetAsDateTime(EncodeDate(2000, 1, 2) + EncodeTime(0, 0, 1, 0));
    F("Bool")->SetAsBoolean(true);
    F("B")->SetAsCurrency(Currency(1.5));
    F("WS")->SetAsWideString(u"ab");
    // Returns a copy of the cell's bytes. Where data() is taken straight from the result, the
    // temporary lives until the end of that memcpy statement.
    auto Native = [this](const char* Name) { return DS->CellFor(F(Name)).Bytes; };
    auto AsInt = [](const AnsiString& B) {
        Integer V;
        // Copied byte by byte because string storage gives no promise of alignment for an integer.
        std::memcpy(&V, B.data(), 4);
        return V;
    };
    const TTimeStamp Stamp = DateTimeToTimeStamp(EncodeDate(2000, 1, 2));
    EXPECT_EQ(AsInt(Native("D")), Stamp.Date);
    // A time is the number of milliseconds since midnight: 01:02:03.004 is 3723 seconds and 4 ms,
    // or 3723004.
    EXPECT_EQ(AsInt(Native("Tm")), ((1 * 60 + 2) * 60 + 3) * 1000 + 4);
    double MSecs;
    std::memcpy(&MSecs, Native("DT").data(), 8);
    // A date with time is one double in milliseconds, the day number times the length of a day;
    // one second past midnight adds 1000.
    EXPECT_DOUBLE_EQ(MSecs, static_cast<double>(Stamp.Date) * MSecsPerDay + 1000);
    Word B;
    std::memcpy(&B, Native("Bool").data(), 2);
    EXPECT_NE(B, 0);
    TBcd Bcd;
    ASSERT_EQ(Native("B").size(), sizeof(TBcd));
    std::memcpy(&Bcd, Native("B").data(), sizeof(Bcd));
    EXPECT_EQ(BcdToStr(Bcd), "1.5");
    // The scale stays 2 although the value needs one decimal and its text shows just "1.5".
    EXPECT_EQ(BcdScale(Bcd), 2) << "the field's Size gives the decimals";
    const AnsiString W = Native("WS");
    EXPECT_EQ(AsInt(W), 4) << "a 32-bit byte count";
    // Two characters take two bytes each, low byte first, which is the 4 that the count before
    // them states.
    EXPECT_EQ(W.substr(4, 4), std::string("a\0b\0", 4));
}

TEST_F(FieldTest, BadNativeValuesAreReadWithinTheirBuffers) {
    F("WS")->SetAsWideString(u"ab");
    TArrayCell& Cell = DS->CellFor(F("WS"));
    const Integer Huge = 0x7FFFFFF0;
    // Only the count in front is overwritten; the characters stay, so the cell now claims far more
    // data than it has.
    std::memcpy(Cell.Bytes.data(), &Huge, 4);
    EXPECT_EQ(F("WS")->GetAsWideString().size(), 5u) << "the count is held to the field's size";
    F("Str")->SetAsString("abc");
    // A text without its terminator stops at the buffer's end.
    DS->CellFor(F("Str")).Bytes = "xxxxxxxxxxxx";
    // The buffer has 6 bytes, 5 for text and 1 for the terminator. Without a terminator all 6 are
    // read, one more than the field's size, and the other six of the twelve are ignored.
    EXPECT_EQ(F("Str")->GetAsString(), "xxxxxx");
}
