// Feeds arbitrary text to the dBase expression compiler, bound to a small
// in-memory table: compiling either succeeds or raises one of the engine's
// errors, and a compiled expression evaluates on a blank and a filled record
// without reading outside its operands.
#include "platform/rtl/Exceptions.h"
#include "storage/dbf/DbfFile.h"
#include "storage/dbf/DbfParser.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// Compiles the same text with the plain parser and with the index parser, and evaluates each
// result on two record buffers of one table. That table is built in memory on the first input and
// kept for the whole process, and both parsers are bound to its file. The first input byte carries
// the parser options and the rest is the expression, so a single byte compiles an empty text.
struct TTable {
    TDbfFile File;
    std::vector<Byte> Blank, Filled;
    TTable() {
        File.SetMode(pfMemoryCreate);
        File.Open();
        TDbfFieldDefs Defs;
        Defs.Add("NAME", ftString, 12);
        Defs.Add("N", ftInteger);
        Defs.Add("PRICE", ftFloat, 10, 2);
        Defs.Add("BORN", ftDate);
        Defs.Add("PAID", ftBoolean);
        Defs.Add("NOTES", ftMemo);
        File.CreateTable(&Defs);
        Blank.resize(static_cast<std::size_t>(File.GetRecordSize()));
        File.InitRecord(Blank.data());
        // Starting from the initialised blank record leaves BORN, PAID and NOTES blank here, as
        // only the three fields below are encoded.
        Filled = Blank;
        const char* Name = "Zebra*ab";
        File.EncodeField(File.FindField("NAME"), ftString, false, Filled.data(), Name);
        const Integer N = -12345;
        File.EncodeField(File.FindField("N"), ftInteger, false, Filled.data(), &N);
        const double Price = 12345.67;
        File.EncodeField(File.FindField("PRICE"), ftFloat, false, Filled.data(), &Price);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    static TTable* Table = new TTable();
    if (Size < 1) return 0;
    const std::uint8_t Flags = Data[0];
    const AnsiString Text(reinterpret_cast<const char*>(Data + 1), Size - 1);
    for (int Kind = 0; Kind < 2; ++Kind) {
        std::unique_ptr<TDbfParser> Parser(Kind ? new TDbfIndexParser(&Table->File)
                                                : new TDbfParser(&Table->File));
        // The try block sits inside the loop, so a text the plain parser refuses is still given to
        // the index parser.
        try {
            // Bits 0 to 2 of the flags set one option each: a first byte of 5 turns on fields in
            // place and pattern equals but not ignoring case.
            Parser->SetFieldsInPlace(Flags & 1);
            Parser->SetIgnoreCase(Flags & 2);
            Parser->SetPatternEquals(Flags & 4);
            Parser->ParseExpression(Text);
            Parser->EvaluateRecord(Table->Blank.data());
            Parser->EvaluateRecord(Table->Filled.data());
            Parser->GetResultWidth();
            // Flips the option after compiling and evaluates without parsing again, so an
            // expression compiled under one setting also has to work under the other.
            Parser->SetFieldsInPlace(!(Flags & 1));
            Parser->EvaluateRecord(Table->Filled.data());
        } catch (const Exception&) {
        }
    }
    return 0;
}
