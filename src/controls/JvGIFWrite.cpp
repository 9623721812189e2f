// Writing the GIF byte format (the layout is in JvGIF.h).
#include "controls/JvGIF.h"

#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"

#include <algorithm>
#include <cstring>

// Builds the complete GIF in memory, so an exception in Run leaves the target stream untouched.
struct TGIFWriter {
    TJvGIFImage& Image;
    TGIFBytes Out;

    void Byte1(Integer B) { Out.push_back(static_cast<Byte>(B)); }
    void Word2(Integer W) {
        Byte1(W & 0xFF);
        Byte1((W >> 8) & 0xFF);
    }
    // Entries past T.Count are written as black: with 5 colours and 8 entries the last three are
    // zeros, which keeps the table at the size its header bits announce.
    void Table(const TGIFColorTable& T, Integer Entries) {
        for (Integer I = 0; I < Entries; ++I)
            for (int C = 0; C < 3; ++C)
                Byte1(I < T.Count ? T.Colors[I][C] : 0);
    }
    // Each line one sub-block of at most 255 bytes; empty lines skipped.
    void SubBlocks(const TStrings* Lines) {
        if (Lines != nullptr)
            for (Integer I = 0; I < Lines->GetCount(); ++I) {
                const AnsiString L = Lines->Get(I);
                // An empty line would write the length 0, which ends the block list and cuts off
                // the lines after it.
                if (L.empty()) continue;
                const std::size_t N = std::min<std::size_t>(L.size(), 255);
                Byte1(static_cast<Integer>(N));
                Out.insert(Out.end(), L.begin(), L.begin() + static_cast<std::ptrdiff_t>(N));
            }
        // The terminator is written even when Lines is null.
        Byte1(0);
    }

    void Run() {
        TGIFData& G = *Image.FData;
        if (Image.FItems.empty()) throw EInvalidGraphicOperation("No GIF Data to write");
        // Has to run before the frame loop, which copies ZipData as it stands.
        Image.EncodeAllFrames(false);
        // Comments are extension blocks, which only version 89a knows.
        if (G.Comment->GetCount() > 0) Image.FVersion = 2;
        Out.insert(Out.end(), {'G', 'I', 'F'});
        const char* Version = Image.FVersion == 2 ? "89a" : "87a";
        Out.insert(Out.end(), Version, Version + 3);
        Image.RecalcScreenSize();
        Word2(Image.FScreenWidth);
        Word2(Image.FScreenHeight);
        Integer Packed = 0;
        const Integer GlobalCount = G.ColorMap.Count;
        if (GlobalCount > 0) {
            if (GlobalCount < 2 || GlobalCount > 256 || (GlobalCount & (GlobalCount - 1)) != 0)
                throw EInvalidGraphicOperation("Wrong number of colors; must be a power of 2");
            const Integer Bits = ColorsToBits(GlobalCount);
            // With 8 bits this is 0x80 + 0x70 + 7 = 0xF7: table present, colour resolution and
            // table size each stored minus one.
            Packed = 0x80 + (Bits - 1) * 16 + (Bits - 1);
        }
        Byte1(Packed);
        Integer Background = 0;
        if (Image.FBackgroundColor != clNone) {
            const COLORREF Want = ColorToRGB(Image.FBackgroundColor) & 0xFFFFFF;
            // The format stores an index, so the colour is searched in the global table and the
            // first match wins. No background colour or no match gives index 0.
            for (Integer I = 0; I < GlobalCount; ++I)
                if (static_cast<COLORREF>(G.ColorMap.Colors[I][0] | (G.ColorMap.Colors[I][1] << 8) |
                                          (G.ColorMap.Colors[I][2] << 16)) == Want) {
                    Background = I;
                    break;
                }
        }
        Byte1(Background);
        Byte1(G.AspectRatio);
        Table(G.ColorMap, GlobalCount);
        // A single frame gets no loop block. The bytes after the name are 03 01, the count low
        // byte first and 00, the layout LoopingFrom reads.
        if (Image.FLooping && Image.FItems.size() > 1) {
            Byte1(0x21);
            Byte1(0xFF);
            Byte1(0x0B);
            Out.insert(Out.end(), {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'});
            Byte1(3);
            Byte1(1);
            Word2(Image.FRepeatCount);
            Byte1(0);
        }
        // Indexed by the extension kind, so the order must follow that enumeration; it is the
        // reverse of the switch in the reader's Extension.
        static constexpr Byte Labels[] = {0xF9, 0x01, 0xFF, 0xFE};
        for (TJvGIFFrame* F : Image.FItems) {
            for (const auto& E : F->FExtensions) {
                Byte1(0x21);
                Byte1(Labels[E->Kind]);
                // Fixed already begins with its size byte, so nothing goes between the label and
                // it.
                Out.insert(Out.end(), E->Fixed, E->Fixed + E->FixedSize());
                if (E->Kind != etGraphic) SubBlocks(E->Data.get());
            }
            const TGIFItem& I = *F->FItem;
            Byte1(0x2C);
            Word2(F->FTopLeft.x);
            Word2(F->FTopLeft.y);
            Word2(I.Width);
            Word2(I.Height);
            Integer P = 0;
            const Integer Bits = ColorsToBits(F->GetColorTable().Count);
            // Unlike the screen header, only the low three bits carry the table size here: 256
            // local colours with interlacing give 0x80 + 7 + 0x40 = 0xC7.
            if (F->FLocalColors) P = 0x80 + (Bits - 1);
            if (F->FInterlaced) P += 0x40;
            Byte1(P);
            if (F->FLocalColors) Table(F->GetColorTable(), 1 << Bits);
            // ZipData starts with the code size byte and carries its own sub-block lengths, so no
            // framing is added.
            Out.insert(Out.end(), I.ZipData.begin(), I.ZipData.end());
        }
        // Written behind the last frame, because the reader gives comments that precede an image
        // to that frame.
        if (G.Comment->GetCount() > 0) {
            Byte1(0x21);
            Byte1(0xFE);
            SubBlocks(G.Comment);
        }
        Byte1(';');
    }
};

void TJvGIFImage::WriteGIF(TStream* Stream, bool WithLength) {
    TGIFWriter W{*this, {}};
    W.Run();
    if (WithLength) {
        const std::uint32_t N = static_cast<std::uint32_t>(W.Out.size());
        // The length is known only once Run has finished, and shifting fixes its byte order on any
        // machine.
        const Byte Len[4] = {Byte(N), Byte(N >> 8), Byte(N >> 16), Byte(N >> 24)};
        Stream->WriteBuffer(Len, 4);
    }
    Stream->WriteBuffer(W.Out.data(), static_cast<LongInt>(W.Out.size()));
}

void TJvGIFImage::SaveToStream(TStream* Stream) {
    WriteGIF(Stream, false);
}

void TJvGIFImage::WriteData(TStream* Stream) {
    WriteGIF(Stream, true);
}
