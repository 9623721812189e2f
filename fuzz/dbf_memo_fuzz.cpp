// Feeds arbitrary bytes to the memo readers as a ".dbt" (dBase III, IV, VII)
// or ".fpt" file: every block reads as a memo no longer than the file, and
// writing a memo either works and reads back or is refused with EDbfError.
#include "platform/rtl/Stream.h"
#include "storage/dbf/DbfMemo.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    if (Size < 1) return 0;
    const TXBaseVersion Levels[] = {xBaseIII, xBaseIV, xBaseVII, xFoxPro};
    const TXBaseVersion Level = Levels[Data[0] % 4];
    TMemoryStream Stream;
    if (Size > 1) Stream.WriteBuffer(Data + 1, static_cast<LongInt>(Size - 1));
    std::unique_ptr<TMemoFile> Memo;
    if (Level == xFoxPro)
        Memo = std::make_unique<TFoxProMemoFile>(Level, 0);
    else
        Memo = std::make_unique<TDbaseMemoFile>(Level, 0);
    Memo->SetStream(&Stream);
    Memo->SetMode(pfMemoryOpen);
    Memo->Open();
    const Integer BlockLen = Memo->GetBlockLen();
    const Int64 FileSize = Stream.GetSize();
    TMemoryStream Out;
    for (Integer Block = 0; Block < 16; ++Block) {
        Memo->ReadMemo(Block, &Out);
        if (Out.GetSize() > FileSize) abort();
    }
    TStringStream Text(AnsiString(700, 'w'));
    Integer Block = 0;
    try {
        Memo->WriteMemo(Block, 0, &Text);
    } catch (EDbfError&) {
        if (BlockLen >= 8) abort();
        return 0;
    }
    if (Block > 0) {
        Memo->ReadMemo(Block, &Out);
        if (Out.GetSize() != 700) abort();
    }
    Memo->Close();
    return 0;
}
