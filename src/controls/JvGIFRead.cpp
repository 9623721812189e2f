// Reading the GIF byte format (the layout is in JvGIF.h).
#include "controls/JvGIF.h"

#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"

#include <algorithm>
#include <cstring>
#include <memory>

// While true, a frame whose image data breaks off inside a sub-block is kept and marked corrupt;
// when false, ReadImage raises EReadError for it. Other reads past the end raise in both cases.
bool GIFTolerateCorruption = true;

namespace {

[[noreturn]] void ReadError() {
    throw EReadError("Stream read error");
}

TColor ColorOf(const TGIFColorTable& T, Integer I) {
    return static_cast<TColor>(T.Colors[I][0] | (T.Colors[I][1] << 8) | (T.Colors[I][2] << 16));
}

} // namespace

// A cursor over the complete GIF data in memory. It holds references only, so the image and the
// bytes must outlive it. Pos never passes D.size(): each read either checks the space left or
// clips to it, and the subtractions D.size() - Pos rely on that.
struct TGIFReader {
    TJvGIFImage& Image;
    const TGIFBytes& D;
    std::size_t Pos = 0;

    bool AtEnd() const { return Pos >= D.size(); }
    Byte Byte1() {
        if (AtEnd()) ReadError();
        return D[Pos++];
    }
    Word Word2() {
        // The low byte is fetched in its own statement because C++ does not fix the order in which
        // the operands of | are evaluated; bytes 0x2C 0x01 give 0x012C, or 300.
        const Byte Lo = Byte1();
        return static_cast<Word>(Lo | (Byte1() << 8));
    }
    void Bytes(void* To, std::size_t N) {
        if (D.size() - Pos < N) ReadError();
        std::memcpy(To, D.data() + Pos, N);
        Pos += N;
    }
    // The next non-zero byte, or 0 at the end.
    Byte Separator() {
        while (!AtEnd()) {
            const Byte B = D[Pos++];
            if (B != 0) return B;
        }
        return 0;
    }
    void ColorTable(TGIFColorTable& T, Integer Bits) {
        T = TGIFColorTable{};
        // Both callers pass a three-bit field plus one, so Bits is 1 to 8, Count 2 to 256 and the
        // table takes 6 to 768 bytes.
        T.Count = 1 << Bits;
        Bytes(T.Colors, 3 * static_cast<std::size_t>(T.Count));
    }
    // Sub-blocks up to the terminator (or the end of the data), one line each.
    void SubBlocks(TStringList& Lines) {
        while (!AtEnd()) {
            const Byte N = D[Pos++];
            if (N == 0) return;
            // A last block cut off by the end of the data is kept as a shorter line, whereas
            // ReadImage drops such a block from the image data.
            const std::size_t Take = std::min<std::size_t>(N, D.size() - Pos);
            Lines.Add(AnsiString(reinterpret_cast<const char*>(D.data() + Pos), Take));
            Pos += Take;
        }
    }

    // Expects the '!' to be consumed already. The fixed part starts with its own size byte, which
    // is why later code reads its fields from offset 1.
    std::unique_ptr<TExtension> Extension() {
        const Byte Label = Byte1();
        auto E = std::make_unique<TExtension>();
        switch (Label) {
        case 0xF9:
            E->Kind = etGraphic;
            break;
        case 0x01:
            E->Kind = etPlainText;
            break;
        case 0xFF:
            E->Kind = etApplication;
            break;
        case 0xFE:
            E->Kind = etComment;
            break;
        default: {
            static const char Hex[] = "0123456789abcdef";
            // The two nibbles give two hex digits, so label 0xAB is reported as "ab".
            throw EInvalidGraphicOperation(AnsiString("Unrecognized extension block: ") + Hex[Label >> 4] +
                                           Hex[Label & 15]);
        }
        }
        Bytes(E->Fixed, static_cast<std::size_t>(E->FixedSize()));
        // Graphic extensions leave Data null; the writer makes the same distinction.
        if (E->Kind != etGraphic) {
            E->Data = std::make_unique<TStringList>();
            SubBlocks(*E->Data);
        }
        return E;
    }

    void LoopingFrom(const TExtension& E) {
        if (std::memcmp(E.Fixed + 1, "NETSCAPE2.0", 11) != 0 && std::memcmp(E.Fixed + 1, "ANIMEXTS1.0", 11) != 0)
            return;
        if (!E.Data || E.Data->GetCount() == 0) return;
        const AnsiString& L = E.Data->Get(0);
        // The first sub-block must be the byte 1 followed by a little-endian repeat count: 01 05
        // 00 means 5. A missing, shorter or different block leaves the looping fields alone.
        if (L.size() < 3 || static_cast<Byte>(L[0]) != 1) return;
        Image.FLooping = true;
        const Word Count = static_cast<Word>(static_cast<Byte>(L[1]) | (static_cast<Byte>(L[2]) << 8));
        Image.FRepeatCount = std::min(Count, MaxGIFRepeatCount);
    }

    // Reads one image after its ',' separator. The code stream is only collected here, not
    // decoded. F.FExtensions must already be filled, because the last step applies them.
    void ReadImage(TJvGIFFrame& F) {
        TGIFItem& I = *F.FItem;
        const Word Left = Word2(), Top = Word2(), W = Word2(), H = Word2();
        const Byte Packed = Byte1();
        I.PackedFields = Packed;
        F.FInterlaced = (Packed & 0x40) != 0;
        if (Packed & 0x80) {
            F.FLocalColors = true;
            // Packed 0x87 announces a local table of 7 + 1 = 8 bits, or 256 entries. Without a
            // local table BitsPerPixel keeps the value Run took from the global one.
            I.BitsPerPixel = (Packed & 7) + 1;
            ColorTable(I.ColorMap, I.BitsPerPixel);
        } else {
            I.ColorMap = TGIFColorTable{};
        }
        // The code stream: the code size byte and whole sub-blocks.
        const std::size_t Start = Pos;
        // Steps over the code size byte, and raises if there is none; Start keeps it inside
        // ZipData.
        Byte1();
        while (!AtEnd()) {
            const Byte N = D[Pos];
            if (N == 0) {
                ++Pos;
                break;
            }
            // N bytes must follow the length byte at Pos. If they don't, ZipData ends before that
            // length byte, and moving Pos to the end makes Run stop after this frame.
            if (D.size() - Pos - 1 < N) {
                F.FCorrupt = true;
                I.ZipData.assign(D.begin() + static_cast<std::ptrdiff_t>(Start), D.begin() + static_cast<std::ptrdiff_t>(Pos));
                Pos = D.size();
                break;
            }
            Pos += 1 + N;
        }
        if (!F.FCorrupt) I.ZipData.assign(D.begin() + static_cast<std::ptrdiff_t>(Start), D.begin() + static_cast<std::ptrdiff_t>(Pos));
        if (F.FCorrupt && !GIFTolerateCorruption) ReadError();
        // A zero width or height is replaced by the screen's.
        I.Width = W != 0 ? W : Image.FScreenWidth;
        I.Height = H != 0 ? H : Image.FScreenHeight;
        F.FTopLeft = TPoint{Left, Top};
        ApplyGraphicControls(F);
    }

    void ApplyGraphicControls(TJvGIFFrame& F) {
        // A reference, not a copy: when the frame has no local table, MakeUnique changes the
        // global table that other frames share.
        TGIFColorTable& Table = F.FLocalColors ? F.FItem->ColorMap : Image.FData->ColorMap;
        for (const auto& E : F.FExtensions) {
            if (E->Kind != etGraphic) continue;
            const Byte Flags = E->Fixed[1];
            const Word Delay = static_cast<Word>(E->Fixed[2] | (E->Fixed[3] << 8));
            // Hundredths of a second become milliseconds, capped to fit a Word: 7000 gives 70000
            // and is stored as 65535. With several graphic extensions the longest delay wins,
            // while the disposal comes from the last.
            F.FAnimationDelay = static_cast<Word>(std::max<Integer>(F.FAnimationDelay, std::min<Integer>(Delay * 10, 0xFFFF)));
            F.FDisposal = static_cast<Byte>((Flags >> 2) & 7);
            const Byte Index = E->Fixed[4];
            // Bit 0 says that a transparent index is given. An index outside the table leaves the
            // transparent colour as it was.
            if ((Flags & 1) && Index < Table.Count) {
                MakeUnique(Table, Index);
                F.FTransparentColor = ColorOf(Table, Index);
            } else if (!(Flags & 1)) {
                F.FTransparentColor = clNone;
            }
        }
    }

    // The transparent entry must not share its colour with another entry:
    // its blue steps until it is unique.
    static void MakeUnique(TGIFColorTable& T, Integer Index) {
        // Blue walks down to 0 and then up to 255, so it meets every value. At most 255 other
        // entries can hold a value, so one of the 256 is free and the loop ends. With 10 and 9
        // taken, a blue of 10 becomes 8.
        int Step = -1;
        auto Clash = [&] {
            for (Integer I = 0; I < T.Count; ++I)
                if (I != Index && std::memcmp(T.Colors[I], T.Colors[Index], 3) == 0) return true;
            return false;
        };
        while (Clash()) {
            Byte& Blue = T.Colors[Index][2];
            if (Blue == 0)
                Step = 1;
            else if (Blue == 255)
                Step = -1;
            Blue = static_cast<Byte>(Blue + Step);
        }
    }

    void Run(bool Decode) {
        TGIFData& G = *Image.FData;
        char Sig[6];
        // Checked before Bytes so that very short data is reported as an unknown version and not
        // as a read error.
        if (D.size() < 6) throw EInvalidGraphicOperation("Unknown GIF version");
        Bytes(Sig, 6);
        if (std::memcmp(Sig, "GIF", 3) != 0) throw EInvalidGraphicOperation("Unknown GIF version");
        if (std::memcmp(Sig + 3, "87a", 3) == 0)
            Image.FVersion = 1;
        else if (std::memcmp(Sig + 3, "89a", 3) == 0)
            Image.FVersion = 2;
        else
            throw EInvalidGraphicOperation("Unknown GIF version");
        Image.FScreenWidth = Word2();
        Image.FScreenHeight = Word2();
        const Byte Packed = Byte1();
        const Byte Background = Byte1();
        G.AspectRatio = Byte1();
        // Packed 0xF7 gives 7 + 1 = 8 bits per pixel and 8 colour resolution bits; its top bit
        // says that a global table follows.
        G.BitsPerPixel = (Packed & 7) + 1;
        G.ColorResBits = ((Packed >> 4) & 7) + 1;
        if (Packed & 0x80) {
            ColorTable(G.ColorMap, G.BitsPerPixel);
            if (Background < G.ColorMap.Count) Image.FBackgroundColor = ColorOf(G.ColorMap, Background);
        }
        Byte Sep = Separator();
        while (Sep != 0 && Sep != ';' && !AtEnd()) {
            // Extensions wait here until the next image takes them over; the list starts empty for
            // every round.
            std::vector<std::unique_ptr<TExtension>> Run;
            while (Sep == '!') {
                std::unique_ptr<TExtension> E = Extension();
                // Extensions ahead of a plain text block belong to that text, so they must not
                // reach the next image. The text block itself is not kept either.
                if (E->Kind == etPlainText) Run.clear();
                if (E->Kind == etApplication) LoopingFrom(*E);
                if (E->Kind == etGraphic || E->Kind == etComment) Run.push_back(std::move(E));
                // When the data ends without a trailer, ';' stands in for it.
                Sep = AtEnd() ? Byte(';') : Separator();
            }
            if (Sep == ',') {
                auto F = std::make_unique<TJvGIFFrame>(&Image);
                if (G.ColorMap.Count > 0) {
                    const Integer Count = G.ColorMap.Count;
                    if (Count < 2 || Count > 256 || (Count & (Count - 1)) != 0)
                        throw EInvalidGraphicOperation("Wrong number of colors; must be a power of 2");
                    F->FItem->BitsPerPixel = ColorsToBits(Count);
                }
                // Must come before ReadImage, which reads the delay, disposal and transparency
                // from these extensions.
                F->FExtensions = std::move(Run);
                ReadImage(*F);
                // Until release the unique_ptr frees the frame if ReadImage throws; from here on
                // the image's list holds the raw pointer.
                Image.FItems.push_back(F.release());
                Sep = AtEnd() ? Byte(';') : Separator();
                // Unknown bytes after an image end the reading quietly and keep the frames read so
                // far.
                if (Sep != '!' && Sep != ',' && Sep != ';') Sep = 0;
            } else {
                // Extensions with no image behind them: their comments become the comment of the
                // whole image, unless it has one, with a blank-line entry between blocks.
                TStrings* Comment = G.Comment;
                if (Comment->GetCount() == 0 && !Run.empty()) {
                    for (const auto& E : Run) {
                        if (E->Kind != etComment || !E->Data) continue;
                        if (Comment->GetCount() > 0) Comment->Add("\r\n\r\n");
                        Comment->AddStrings(E->Data.get());
                    }
                } else if (Sep != 0 && Sep != ';') {
                    ReadError();
                }
            }
        }
        if (!Image.FItems.empty()) {
            Image.FFrameIndex = 0;
            if (Decode) {
                try {
                    Image.FItems[0]->GetBitmap();
                } catch (...) {
                    // If the first frame can't be decoded it is freed and removed before the
                    // exception goes on, so the list holds no dangling pointer and the index stays
                    // valid.
                    delete Image.FItems[0];
                    Image.FItems.erase(Image.FItems.begin());
                    Image.FFrameIndex = Image.FItems.empty() ? -1 : 0;
                    throw;
                }
            }
        }
    }
};

// Takes exactly Size bytes from the stream before parsing, so the stream position does not depend
// on where the GIF ends. A size of zero or less leaves the reset image. An exception from Run
// skips the change notice.
void TJvGIFImage::ReadGIF(TStream* Stream, Int64 Size, bool Decode) {
    ResetImage();
    if (Size > 0) {
        TGIFBytes Bytes(static_cast<std::size_t>(Size));
        Stream->ReadBuffer(Bytes.data(), static_cast<LongInt>(Size));
        TGIFReader Reader{*this, Bytes};
        Reader.Run(Decode);
        for (TJvGIFFrame* F : FItems)
            FCorrupt = FCorrupt || F->FCorrupt;
    }
    SetModified(true);
    Changed(this);
}

void TJvGIFImage::LoadFromStream(TStream* Stream) {
    ReadGIF(Stream, Stream->GetSize() - Stream->GetPosition(), true);
}

void TJvGIFImage::ReadData(TStream* Stream) {
    std::uint32_t Length = 0;
    // The length is taken in host byte order, which on a little-endian machine matches the
    // low-byte-first length of WriteGIF.
    Stream->ReadBuffer(&Length, 4);
    // A length beyond the data is cut to what is there.
    const Int64 Left = Stream->GetSize() - Stream->GetPosition();
    ReadGIF(Stream, std::min<Int64>(Length, Left), true);
}
