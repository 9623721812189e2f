/*
 * Stores and fetches memos, the variable-length texts that table records refer to by block number.
 * TMemoFile does the block work, while the dBase and FoxPro classes read and set the header fields
 * and the stated memo length in their own layouts. Open must come first, since it settles the
 * block length and sizes the buffer. ReadMemo and WriteMemo share that buffer, and GetMemoSize
 * looks at whatever block it holds. WriteMemo hands back the block number that ReadMemo later
 * needs.
 */
#include "storage/dbf/DbfMemo.h"

#include "platform/rtl/Stream.h"

#include <algorithm>
#include <cstring>

namespace {

// Serves both as the size of the header and as the block length used when none is given.
constexpr Integer MemoHeaderSize = 512;
// A block must hold at least the 8-byte start of a memo.
constexpr Integer MinBlockLen = 8;

} // namespace

TMemoFile::TMemoFile(TXBaseVersion ADbfVersion, Integer AMemoRecordSize)
    : FDbfVersion(ADbfVersion), FMemoRecordSize(AMemoRecordSize) {}

void TMemoFile::Open() {
    if (FOpened) return;
    SetRecordsAfterHeader(false);
    FShortReads = 0;
    OpenFile();
    SetHeaderSize(MemoHeaderSize);
    if (FDbfVersion == xBaseIII && dynamic_cast<TDbaseMemoFile*>(this)) {
        FHeader[16] = 3;
        SetHeaderModified();
    }
    SetVirtualLocks(false);
    if (IsCreateMode()) {
        const Integer Asked = FMemoRecordSize;
        // The first memo goes behind the header: blocks of 64 bytes give 512 / 64 = 8, while
        // blocks of 512 bytes or more give 1.
        SetNextFreeBlock(Asked <= 0 || Asked > MemoHeaderSize ? 1 : MemoHeaderSize / Asked);
        SetBlockLen(Asked <= 0 ? MemoHeaderSize : Asked);
        WriteHeader();
    }
    // A FoxPro header with block length 0 is repaired on opening, because ReadMemo and WriteMemo
    // refuse lengths under 8.
    if (dynamic_cast<TFoxProMemoFile*>(this) && GetBlockLen() == 0) {
        SetBlockLen(MemoHeaderSize);
        WriteHeader();
    }
    SetRecordSize(GetBlockLen());
    // At least 8 bytes, because GetMemoSize reads the first eight whatever the block length is.
    // The two spare bytes are the ones ReadMemo zeroes behind a block.
    FBuffer.assign(static_cast<std::size_t>(std::max(GetBlockLen(), MinBlockLen)) + 2, 0);
    FOpened = true;
}

void TMemoFile::Close() {
    if (!FOpened) return;
    CloseFile();
    FBuffer.clear();
    FOpened = false;
}

void TMemoFile::ReadMemo(Integer BlockNo, TStream* Dest) {
    // Dest is emptied before any check, so an early return leaves an empty memo and not old
    // content. A block number of 0 or less means no memo and is not counted as a short read.
    Dest->SetSize(0);
    Dest->SetPosition(0);
    const Integer BlockLen = GetBlockLen();
    if (BlockNo <= 0) return;
    if (BlockLen < MinBlockLen || !FOpened) {
        ++FShortReads;
        return;
    }
    if (static_cast<Integer>(FBuffer.size()) < BlockLen + 2)
        FBuffer.assign(static_cast<std::size_t>(BlockLen) + 2, 0);
    Byte* Buf = FBuffer.data();
    // Widened before multiplying, since a block number times the block length can exceed 32 bits.
    const Int64 Start = Int64(BlockNo) * BlockLen;
    Integer Got = ReadBlock(Buf, BlockLen, Start);
    if (Got <= 0) {
        ++FShortReads;
        return;
    }
    // Clears what an earlier, longer read left behind, so that it cannot pass for a stated length
    // or a terminator.
    std::memset(Buf + Got, 0, static_cast<std::size_t>(BlockLen - Got) + 2);
    const Integer Stated = GetMemoSize();
    if (Stated != -1) {
        // A stated length is never trusted beyond what the file holds.
        const Int64 Available = std::max<Int64>(0, GetStream()->GetSize() - Start - 8);
        const Int64 Length = std::clamp<Int64>(Stated, 0, Available);
        if (Stated > Available) ++FShortReads;
        if (Length == 0) return;
        Dest->SetSize(Length);
        Dest->SetPosition(0);
        Int64 Left = Length;
        Integer From = std::min(8, BlockLen);
        // The first block gives up 8 bytes to the prefix. With 512-byte blocks a memo of 1000
        // bytes takes 504 from the first block and 496 from the second.
        Integer Take = static_cast<Integer>(std::min<Int64>(Left, std::max(Got - From, 0)));
        Dest->Write(Buf + From, Take);
        Left -= Take;
        Int64 Pos = Start + BlockLen;
        while (Left > 0) {
            Got = ReadBlock(Buf, BlockLen, Pos);
            if (Got <= 0) break;
            Take = static_cast<Integer>(std::min<Int64>(Left, Got));
            Dest->Write(Buf, Take);
            Left -= Take;
            Pos += BlockLen;
        }
        // Dest was sized in advance, so the part that could not be read is cut off again.
        if (Left > 0) Dest->SetSize(Length - Left);
        Dest->SetPosition(0);
        return;
    }
    // Terminated: 1A followed by 1A or 0.
    Int64 Pos = Start;
    bool LastWasEof = false;
    for (;;) {
        // The terminator may straddle two blocks. Its first 1A was then already written as the
        // last byte of the previous block and is taken back here.
        if (LastWasEof && (Buf[0] == 0x1A || Buf[0] == 0)) {
            Dest->SetSize(Dest->GetSize() - 1);
            break;
        }
        // A lone 1A inside the data is kept: the search goes on to a real terminator.
        const Byte* Eof = nullptr;
        for (Integer I = 0; I + 1 < BlockLen; ++I)
            if (Buf[I] == 0x1A && (Buf[I + 1] == 0x1A || Buf[I + 1] == 0)) {
                Eof = Buf + I;
                break;
            }
        if (Eof) {
            Dest->Write(Buf, static_cast<LongInt>(Eof - Buf));
            break;
        }
        Dest->Write(Buf, Got);
        // A short block is the end of the file: the text so far is kept and the missing terminator
        // counted.
        if (Got < BlockLen) {
            ++FShortReads;
            break;
        }
        LastWasEof = Buf[BlockLen - 1] == 0x1A;
        Pos += BlockLen;
        Got = ReadBlock(Buf, BlockLen, Pos);
        if (Got <= 0) {
            ++FShortReads;
            break;
        }
        std::memset(Buf + Got, 0, static_cast<std::size_t>(BlockLen - Got) + 2);
    }
    Dest->SetPosition(0);
}

// BlockNo goes in as the memo's present place and comes out as the place to store in the record, 0
// for an empty memo. The old place is reused if ReadSize shows it has enough blocks; otherwise the
// memo goes to the end of the file and its old blocks are left as they are. BlockNo may already
// have changed when an exception is thrown, so the caller must not store it then.
void TMemoFile::WriteMemo(Integer& BlockNo, Integer ReadSize, TStream* Src) {
    const Int64 Size = Src->GetSize();
    if (Size <= 0) {
        BlockNo = 0;
        return;
    }
    const Integer BlockLen = GetBlockLen();
    // Without a block length the memo cannot be placed: refuse rather than lose it.
    if (BlockLen < MinBlockLen || !FOpened) throw EDbfError(STRING_MEMO_BLOCK_LENGTH, {GetFileName()});
    if (static_cast<Integer>(FBuffer.size()) < BlockLen + 2)
        FBuffer.assign(static_cast<std::size_t>(BlockLen) + 2, 0);
    const bool DBase3 = FDbfVersion == xBaseIII;
    const Integer Prefix = DBase3 ? 0 : 8;
    Integer Trailer = DBase3 ? 2 : 0;
    // Rounds up to whole blocks, prefix and terminator included. In dBase III with 512-byte
    // blocks, 510 bytes fit one block and 511 need two.
    const Int64 Needed = (Size + Prefix + Trailer + BlockLen - 1) / BlockLen;
    const Int64 Held = (Int64(std::max(ReadSize, 0)) + BlockLen - 1) / BlockLen;
    const bool Append = Held < Needed || BlockNo <= 0;
    if (Append) {
        // The header is read again under the lock, so that a block number written by another user
        // is seen before a place is chosen.
        LockRecord(0, true);
        ReadHeader();
        // The next free block of a sound file is the block after its end; a
        // header that says otherwise is damaged, and trusting it would write
        // over other memos or far beyond the end.
        const Int64 HeaderBlocks = (MemoHeaderSize + BlockLen - 1) / BlockLen;
        const Int64 EndBlock =
            std::max<Int64>(HeaderBlocks, (GetStream()->GetSize() + BlockLen - 1) / BlockLen);
        const Int64 Stated = GetNextFreeBlock();
        BlockNo = static_cast<Integer>(Stated == EndBlock ? Stated : std::min<Int64>(EndBlock, 0x7FFFFFFF));
        if (BlockNo <= 0) BlockNo = 1;
    }
    Byte* Buf = FBuffer.data();
    std::memset(Buf, ' ', static_cast<std::size_t>(BlockLen));
    if (!DBase3) {
        if (dynamic_cast<TFoxProMemoFile*>(this)) {
            PutDWordBE(Buf, 1);
            PutDWordBE(Buf + 4, static_cast<Cardinal>(Size));
        } else {
            PutDWordLE(Buf, 0x0008FFFF);
            // The dBase length includes the 8 prefix bytes, which GetMemoSize subtracts again; the
            // FoxPro length above counts the text alone.
            PutDWordLE(Buf + 4, static_cast<Cardinal>(Size + 8));
        }
    }
    Src->SetPosition(0);
    Int64 Block = BlockNo;
    Integer Fill = Prefix;
    for (;;) {
        Integer Got = Src->Read(Buf + Fill, BlockLen - Fill);
        Got = std::max(Got, 0);
        Integer InBlock = Fill + Got;
        // The first block carries the prefix even when no data fits beside it.
        bool Added = Got > 0 || Fill > 0;
        // The terminator is added only once the source has run out within this block. After 511
        // bytes of a dBase III memo one 1A fills the block and the other opens the next, the split
        // that ReadMemo joins again.
        while (InBlock < BlockLen && Trailer > 0 && Got < BlockLen - Fill) {
            Buf[InBlock++] = 0x1A;
            --Trailer;
            Added = true;
        }
        if (!Added) break;
        std::memset(Buf + InBlock, ' ', static_cast<std::size_t>(BlockLen - InBlock));
        WriteBlock(Buf, BlockLen, Block * BlockLen);
        ++Block;
        Fill = 0;
    }
    if (Append) {
        // Block is now one past the last block written. The header goes out after the data and is
        // flushed before the lock is released, so the next writer finds the new number.
        SetNextFreeBlock(static_cast<Integer>(Block));
        WriteHeader();
        FlushHeader();
        UnlockRecord(0);
    }
    // A memo not all on disk would be read back cut short: its record must
    // not point at it.
    if (GetWriteError()) {
        const Integer Code = GetWriteErrorCode();
        // Cleared so that this failure is not reported again by the next write.
        ResetError();
        throw EDbfWriteError(STRING_WRITE_ERROR, Code);
    }
}

// Drops every memo and leaves just the blocks the header needs, so block numbers still held in
// records no longer lead to their text. The file ends exactly at block Next, the place where
// WriteMemo then appends.
void TMemoFile::Truncate() {
    if (!FOpened) return;
    const Integer BlockLen = GetBlockLen();
    if (BlockLen < MinBlockLen) return;
    const Integer Next = BlockLen >= MemoHeaderSize ? 1 : MemoHeaderSize / BlockLen;
    GetStream()->SetSize(Int64(Next) * BlockLen);
    // The stream was resized directly, so the remembered size has to be set to match.
    FCachedSize = Int64(Next) * BlockLen;
    FNeedRecalc = true;
    SetNextFreeBlock(Next);
    WriteHeader();
    FlushHeader();
}

Integer TDbaseMemoFile::GetBlockLen() {
    if (FDbfVersion == xBaseIII) return 512;
    // A header too short to hold the field gives 0, which ReadMemo and WriteMemo treat as
    // unusable.
    return FHeader.size() >= 22 ? GetWordLE(&FHeader[20]) : 0;
}

Integer TDbaseMemoFile::GetMemoSize() {
    // Without this marker the memo has no stated length, and -1 sends ReadMemo to search for a
    // terminator.
    if (GetDWordLE(FBuffer.data()) != 0x0008FFFF) return -1;
    const auto Stated = static_cast<Integer>(GetDWordLE(FBuffer.data() + 4));
    return std::max(Stated - 8, 0);
}

Integer TDbaseMemoFile::GetNextFreeBlock() {
    return FHeader.size() >= 4 ? static_cast<Integer>(GetDWordLE(FHeader.data())) : 0;
}

// Changes only the header in memory; WriteHeader must follow to bring it to the file.
void TDbaseMemoFile::SetNextFreeBlock(Integer BlockNo) {
    if (FHeader.size() >= 4) PutDWordLE(FHeader.data(), static_cast<Cardinal>(BlockNo));
}

void TDbaseMemoFile::SetBlockLen(Integer BlockLen) {
    if (FHeader.size() >= 22) PutWordLE(&FHeader[20], static_cast<Word>(BlockLen));
}

Integer TFoxProMemoFile::GetBlockLen() {
    return FHeader.size() >= 8 ? GetWordBE(&FHeader[6]) : 0;
}

Integer TFoxProMemoFile::GetMemoSize() {
    const auto Stated = static_cast<Integer>(GetDWordBE(FBuffer.data() + 4));
    // A length above 0x7FFFFFFF turns negative in the cast and becomes 0. This also keeps -1 from
    // being returned, so FoxPro memos are not searched for a terminator.
    return std::max(Stated, 0);
}

Integer TFoxProMemoFile::GetNextFreeBlock() {
    return FHeader.size() >= 4 ? static_cast<Integer>(GetDWordBE(FHeader.data())) : 0;
}

void TFoxProMemoFile::SetNextFreeBlock(Integer BlockNo) {
    if (FHeader.size() >= 4) PutDWordBE(FHeader.data(), static_cast<Cardinal>(BlockNo));
}

void TFoxProMemoFile::SetBlockLen(Integer BlockLen) {
    // The field is 16 bits wide and stored high byte first, at offset 6, where dBase has it low
    // byte first at offset 20.
    if (FHeader.size() >= 8) PutWordBE(&FHeader[6], static_cast<Word>(BlockLen));
}
