// TPsExcelOLEStream: wraps a workbook stream into a compound document of
// 512-byte sectors holding exactly four entries: the root, the workbook
// stream "Book" and the two property-set streams. Write only; no small-stream
// storage, no nested storages. All numbers little-endian.
//
// File layout (W = WorkbookSize / 512, at least 8; D DIF sectors, F FAT
// sectors; sector n lies at 512 + 512 n):
//   header                      512 bytes at offset 0
//   sectors 0 .. W-1            "Book", padded with zeros
//   W .. W+7                    summary information (4096 bytes)
//   W+8 .. W+15                 document summary information (4096 bytes)
//   W+16 .. W+15+D              DIF sectors: 127 FAT sector numbers each,
//                               the last entry links to the next DIF sector
//   next F sectors              FAT: 128 entries per sector
//   SectorCount = W+16+D+F      the directory sector
//
// Header:
//   0   8  D0 CF 11 E0 A1 B1 1A E1      40  4  directory sectors, 0
//   8  16  class id, zero                44  4  F
//  24   2  0x003E minor version          48  4  SectorCount (directory)
//  26   2  3 major version               52  4  0 transaction signature
//  28   2  0xFFFE byte order             56  4  4096 small-stream cutoff
//  30   2  9 (sector 2^9)                60  4  0xFFFFFFFE no small FAT
//  32   2  6 (small sector 2^6)          64  4  0 small FAT sectors
//  34   6  zero                          68  4  FirstDIFSector
//                                        72  4  D
//  76 436  109 FAT sector numbers, 0xFFFFFFFF past F
//
// Directory entry (128 bytes):
//   0  64  name, UTF-16 with its terminating zero
//  64   2  name length in bytes, the zero included
//  66   1  type: 5 root, 2 stream          67  1  colour: 1 black
//  68   4  left sibling                     72  4  right sibling
//  76   4  child                            80 16  class id
//  96   4  state bits                      100  8  creation time
// 108   8  modification time               116  4  start sector
// 120   4  size                            124  4  zero
#pragma once

#include "platform/rtl/Persistent.h"
#include "platform/rtl/Types.h"

#include <cstdint>
#include <memory>

class TFileStream;
class TStream;

constexpr std::uint32_t OLE_FREE_SECTOR = 0xFFFFFFFFu;
constexpr std::uint32_t OLE_END_OF_CHAIN = 0xFFFFFFFEu;
constexpr std::uint32_t OLE_FAT_SECTOR = 0xFFFFFFFDu;
constexpr std::uint32_t OLE_DIF_SECTOR = 0xFFFFFFFCu;

class TPsExcelOLEStream : public TPersistent {
    K_CLASS(TPsExcelOLEStream, TPersistent)
public:
    // Creates and opens the temporary workbook file ("PsRB..." in the
    // temporary directory, created exclusively).
    TPsExcelOLEStream();
    // Closes and deletes the temporary file; never fails.
    ~TPsExcelOLEStream() override;

    // The caller writes the workbook stream here.
    TFileStream* GetWorkbookFile() const { return FWorkbookFile.get(); }
    const AnsiString& GetWorkbookFileName() const { return FWorkbookFileName; }

    // Requires: Output set, empty and at its start. Writes the compound file.
    void Save();

    TStream* Output = nullptr;

    // The layout of the last Save (or ComputeLayout).
    void ComputeLayout();
    Int64 WorkbookSize = 0;
    Int64 SectorCount = 0;
    Int64 FATSectorCount = 0;
    Int64 DIFSectorCount = 0;
    std::uint32_t FirstDIFSector = OLE_END_OF_CHAIN;

private:
    void WriteHeader();
    void WriteWorkbook();
    void WriteTail();

    AnsiString FWorkbookFileName;
    std::unique_ptr<TFileStream> FWorkbookFile;
};
