// Reading back what the workbook export writes: the compound file's streams
// through its FAT (as any reader must), and the records of a workbook stream.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

std::uint32_t LE32(const std::string& S, size_t Offset);
unsigned LE16(const std::string& S, size_t Offset);
double LEDouble(const std::string& S, size_t Offset);

class TCompoundReader {
public:
    explicit TCompoundReader(const std::string& File);
    // Sector N of the file (512 bytes).
    std::string Sector(std::uint32_t N) const;
    // The chain from Start, cut to Size; fails the test when the chain's
    // length does not match Size.
    std::string Stream(std::uint32_t Start, std::uint32_t Size) const;
    // Directory entry Index (128 bytes).
    std::string Entry(int Index) const;
    // The stream of directory entry Index.
    std::string EntryStream(int Index) const;

    const std::string& File;
    std::vector<std::uint32_t> FatSectors, Fat;
};

struct TBIFFRecord {
    unsigned Id;
    std::string Body;
};

// The records of a workbook stream, up to its end or to zero padding.
std::vector<TBIFFRecord> BIFFRecords(const std::string& Stream);

// A workbook as the export writes it: its globals, and per BOUNDSHEET the
// sheet's name and the records from its BOF to its EOF.
struct TSheetRecords {
    std::string Name;
    std::uint32_t Offset = 0;
    std::vector<TBIFFRecord> Records;
};
struct TWorkbookRecords {
    std::vector<TBIFFRecord> Globals;
    std::vector<TSheetRecords> Sheets;
    // The globals' records of one kind, in order.
    std::vector<TBIFFRecord> All(unsigned Id) const;
};
// Reads the "Book" stream of a compound file; fails the test when a sheet's
// offset does not hold a worksheet BOF.
TWorkbookRecords ReadWorkbook(const std::string& CompoundFile);
