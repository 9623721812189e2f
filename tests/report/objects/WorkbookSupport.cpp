/*
 * Turns the bytes of a saved workbook into records a test can search. TCompoundReader loads the
 * sector table in its constructor, because Stream follows that table from sector to sector;
 * ReadWorkbook then takes one directory entry's stream and cuts it into the globals and a record
 * list per sheet. The reader holds a reference to the file's string, which must outlive it. A
 * number read past the end throws std::out_of_range.
 */
#include "WorkbookSupport.h"

#include <gtest/gtest.h>

#include <cstring>

std::uint32_t LE32(const std::string& S, size_t Offset) {
    std::uint32_t V = 0;
    // Starts at the highest byte, so the bytes 34 12 00 00 give 0x1234.
    for (int I = 3; I >= 0; --I)
        V = (V << 8) | static_cast<unsigned char>(S.at(Offset + I));
    return V;
}

unsigned LE16(const std::string& S, size_t Offset) {
    return static_cast<unsigned char>(S.at(Offset)) | static_cast<unsigned char>(S.at(Offset + 1)) << 8;
}

double LEDouble(const std::string& S, size_t Offset) {
    std::uint64_t Bits = LE32(S, Offset) | std::uint64_t(LE32(S, Offset + 4)) << 32;
    double D;
    std::memcpy(&D, &Bits, sizeof(D));
    return D;
}

TCompoundReader::TCompoundReader(const std::string& F) : File(F) {
    const std::uint32_t Fats = LE32(F, 44);
    // The header has room for 109 table sectors, from offset 76 to its end at 512; further ones
    // come from the chain below.
    for (std::uint32_t I = 0; I < Fats && I < 109; ++I)
        FatSectors.push_back(LE32(F, 76 + 4 * I));
    std::uint32_t Dif = LE32(F, 68);
    for (std::uint32_t K = 0; K < LE32(F, 72); ++K) {
        const std::string S = Sector(Dif);
        // Slot 127, at offset 508, links to the next sector of this chain and is no table entry.
        for (int I = 0; I < 127 && FatSectors.size() < Fats; ++I)
            FatSectors.push_back(LE32(S, 4 * I));
        Dif = LE32(S, 508);
    }
    for (std::uint32_t N : FatSectors) {
        const std::string S = Sector(N);
        for (int I = 0; I < 128; ++I)
            Fat.push_back(LE32(S, 4 * I));
    }
}

std::string TCompoundReader::Sector(std::uint32_t N) const {
    return File.substr(512 + 512 * size_t(N), 512);
}

std::string TCompoundReader::Stream(std::uint32_t Start, std::uint32_t Size) const {
    std::string Data;
    // Any marker but the end of the chain lies outside the table, so at() throws on it.
    for (std::uint32_t N = Start; N != 0xFFFFFFFEu; N = Fat.at(N)) {
        Data += Sector(N);
        if (Data.size() > File.size()) break; // a loop in the chain
    }
    // Data is made of whole sectors, so a Size that is no multiple of 512 fails here.
    EXPECT_EQ(Data.size(), Size);
    return Data.substr(0, Size);
}

std::string TCompoundReader::Entry(int Index) const {
    // One sector holds four entries of 128 bytes, so Index runs from 0 to 3.
    return Sector(LE32(File, 48)).substr(128 * size_t(Index), 128);
}

std::string TCompoundReader::EntryStream(int Index) const {
    const std::string E = Entry(Index);
    return Stream(LE32(E, 116), LE32(E, 120));
}

std::vector<TBIFFRecord> BIFFRecords(const std::string& S) {
    std::vector<TBIFFRecord> Out;
    for (size_t At = 0; At + 4 <= S.size();) {
        const unsigned Id = LE16(S, At), Length = LE16(S, At + 2);
        if (Id == 0 && Length == 0) break; // the padding after the last record
        Out.push_back({Id, S.substr(At + 4, Length)});
        At += 4 + Length;
    }
    return Out;
}

std::vector<TBIFFRecord> TWorkbookRecords::All(unsigned Id) const {
    std::vector<TBIFFRecord> Out;
    for (const TBIFFRecord& R : Globals)
        if (R.Id == Id) Out.push_back(R);
    return Out;
}

TWorkbookRecords ReadWorkbook(const std::string& CompoundFile) {
    TWorkbookRecords W;
    TCompoundReader Reader(CompoundFile);
    const std::string Book = Reader.EntryStream(1);
    for (size_t At = 0; At + 4 <= Book.size();) {
        const unsigned Id = LE16(Book, At), Length = LE16(Book, At + 2);
        W.Globals.push_back({Id, Book.substr(At + 4, Length)});
        At += 4 + Length;
        if (Id == 0x000A) break;
    }
    // In the body the offset takes bytes 0 to 3, byte 6 is the name's length and the name starts
    // at byte 7.
    for (const TBIFFRecord& R : W.All(0x0085)) {
        TSheetRecords S;
        S.Offset = LE32(R.Body, 0);
        S.Name = R.Body.substr(7, static_cast<unsigned char>(R.Body.at(6)));
        EXPECT_EQ(LE16(Book, S.Offset), 0x0809u) << S.Name;
        EXPECT_EQ(LE16(Book, S.Offset + 6), 0x0010u) << S.Name;
        for (size_t At = S.Offset; At + 4 <= Book.size();) {
            const unsigned Id = LE16(Book, At), Length = LE16(Book, At + 2);
            S.Records.push_back({Id, Book.substr(At + 4, Length)});
            At += 4 + Length;
            if (Id == 0x000A) break;
        }
        W.Sheets.push_back(std::move(S));
    }
    return W;
}
