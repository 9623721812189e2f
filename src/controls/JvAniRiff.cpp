// Reading and writing the RIFF "ACON" file (the layout is in JvAni.h).
#include "controls/JvAni.h"

#include "platform/rtl/Stream.h"
#include "platform/vcl/Icons.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

[[noreturn]] void ReadError() {
    throw EReadError("Stream read error");
}

// A cursor over the file's bytes that never reads past them.
struct TRiffReader {
    // A reference, so the byte vector must outlive the reader.
    const std::vector<Byte>& D;
    std::size_t Pos = 0;

    // The comparison keeps the unsigned subtraction from wrapping should Pos lie past the end.
    std::size_t Left() const { return Pos < D.size() ? D.size() - Pos : 0; }
    // All or nothing: on failure neither the target nor Pos changes.
    bool Read(void* To, std::size_t N) {
        if (Left() < N) return false;
        std::memcpy(To, D.data() + Pos, N);
        Pos += N;
        return true;
    }
    // Id receives four characters without a terminating zero, so it is compared with Is and not as
    // a string. The size bytes 24 00 00 00 (hex) give 36.
    bool Header(char (&Id)[4], std::uint32_t& Size) {
        Byte H[8];
        if (!Read(H, 8)) return false;
        std::memcpy(Id, H, 4);
        Size = H[4] | (H[5] << 8) | (H[6] << 16) | (std::uint32_t(H[7]) << 24);
        return true;
    }
    // The count is 64 bits wide so that a size of 0xFFFFFFFF rounded up by Even arrives as
    // 0x100000000 and fails the test, instead of wrapping to 0.
    bool Skip(std::uint64_t N) {
        if (Left() < N) return false;
        Pos += static_cast<std::size_t>(N);
        return true;
    }
    void SkipPad(std::uint32_t Size) {
        // A pad byte absent at the very end of the data is tolerated.
        if ((Size & 1) && Left() > 0) ++Pos;
    }
    // Size entries of 4 bytes as far as they are there, then the pad.
    std::vector<std::uint32_t> Values(std::uint32_t Size) {
        std::vector<std::uint32_t> V;
        const std::uint32_t Count = Size / 4;
        // The list grows only as bytes are found, so a huge stated size does not lead to a huge
        // allocation. A size of 10 yields two values, and the two bytes left over are skipped
        // below.
        for (std::uint32_t I = 0; I < Count && Left() >= 4; ++I) {
            const Byte* P = D.data() + Pos;
            V.push_back(P[0] | (P[1] << 8) | (P[2] << 16) | (std::uint32_t(P[3]) << 24));
            Pos += 4;
        }
        // Whatever the count left over (and the pad) is passed.
        Skip(std::min<std::uint64_t>(Size - 4ull * V.size(), Left()));
        SkipPad(Size);
        return V;
    }
};

std::uint32_t Le32(const Byte* P) {
    return P[0] | (P[1] << 8) | (P[2] << 16) | (std::uint32_t(P[3]) << 24);
}

// The space a chunk's contents take up with the pad: 5 becomes 6 and 4 stays 4. Widening before
// adding 1 keeps the largest size from wrapping.
std::uint64_t Even(std::uint32_t Size) {
    return (static_cast<std::uint64_t>(Size) + 1) & ~std::uint64_t(1);
}

// Exactly four characters are compared, so the trailing space in "seq " counts.
bool Is(const char (&Id)[4], const char* Want) {
    return std::memcmp(Id, Want, 4) == 0;
}

Word ColorsOfBits(std::uint32_t Bits) {
    switch (Bits) {
    case 1:
        return 2;
    case 4:
        return 16;
    case 8:
        return 256;
    default:
        // Other depths count as 0, so they never raise the maximum kept in FSourceColorCount.
        return 0;
    }
}

// Appends chunks and patches their sizes when they end.
struct TRiffWriter {
    std::vector<Byte> Out;
    // Offsets of the size fields of chunks not yet ended, innermost last. Each Begin needs its
    // End, in nested order.
    std::vector<std::size_t> Open;

    void Bytes(const void* P, std::size_t N) {
        const auto* B = static_cast<const Byte*>(P);
        Out.insert(Out.end(), B, B + N);
    }
    void U32(std::uint32_t V) {
        const Byte B[4] = {Byte(V), Byte(V >> 8), Byte(V >> 16), Byte(V >> 24)};
        Bytes(B, 4);
    }
    void Begin(const char* Id) {
        Bytes(Id, 4);
        Open.push_back(Out.size());
        // Holds the place of the size, which End fills in.
        U32(0);
    }
    void End() {
        const std::size_t At = Open.back();
        Open.pop_back();
        // The 4 bytes of the size field itself are not counted. Contents of "ab" and a zero give a
        // size of 3; the pad added afterwards is left out of this size but is counted by the
        // enclosing chunk.
        const std::uint32_t Size = static_cast<std::uint32_t>(Out.size() - At - 4);
        for (int I = 0; I < 4; ++I)
            Out[At + static_cast<std::size_t>(I)] = Byte(Size >> (8 * I));
        if (Size & 1) Out.push_back(0);
    }
};

} // namespace

void TJvAni::ReadRiffStream(const std::vector<Byte>& Data) {
    TRiffReader R{Data};
    char Id[4];
    std::uint32_t Size = 0;
    char Form[4];
    // The signature is checked before EmptyAni, so data of another kind is refused with the
    // present animation still intact. The outer size is not used: chunks are read until the data
    // ends.
    if (!R.Header(Id, Size) || !Is(Id, "RIFF") || !R.Read(Form, 4) || !Is(Form, "ACON")) ReadError();
    EmptyAni();
    // A "seq " chunk sets the step count, otherwise there is one step per image; the header's own
    // step count is not consulted. Four entries over three images make four steps.
    bool HaveSequence = false;
    while (R.Header(Id, Size)) {
        if (Is(Id, "anih")) {
            // The header holds 36 bytes; a longer chunk's rest is passed over.
            Byte H[36] = {};
            const std::size_t Take = std::min<std::size_t>(Size, 36);
            // Data that ends early stops the loop without an error; what was read so far is kept
            // if it holds at least one usable image.
            if (!R.Read(H, Take)) break;
            // Copies the bytes straight over the nine 32-bit fields, which relies on their order
            // in TAniHeader and on a little-endian machine. Fields beyond a short chunk are zero.
            std::memcpy(&FHeader, H, 36);
            if (!R.Skip(Size - Take)) break;
            R.SkipPad(Size);
            if (!(FHeader.Flags & 1) || FHeader.Frames == 0) ReadError();
        } else if (Is(Id, "rate")) {
            FRates = R.Values(Size);
        } else if (Is(Id, "seq ")) {
            FSequence = R.Values(Size);
            HaveSequence = true;
            FStepCount = static_cast<Integer>(FSequence.size());
        } else if (Is(Id, "LIST")) {
            std::uint64_t Remaining = Even(Size);
            char Type[4];
            if (!R.Read(Type, 4)) break;
            // The list type just read is part of the list's size, so its 4 bytes are taken off; a
            // size below 4 leaves nothing.
            Remaining = Remaining >= 4 ? Remaining - 4 : 0;
            // Fixed before the entries are read, so the position after the list does not depend on
            // how far the inner loop gets. It is capped at the end of the data.
            const std::size_t ListEnd =
                R.Pos + static_cast<std::size_t>(std::min<std::uint64_t>(Remaining, R.Left()));
            if (Is(Type, "fram") || Is(Type, "INFO")) {
                const bool Frames = Is(Type, "fram");
                char Sub[4];
                std::uint32_t SubSize = 0;
                // Remaining counts down the list's own bytes, so that chunks following the list
                // are not taken for its entries.
                while (Remaining >= 8 && R.Header(Sub, SubSize)) {
                    Remaining -= 8;
                    if (Frames && Is(Sub, "icon")) {
                        if (R.Left() < SubSize) break;
                        // The unique_ptr frees the frame if reading its icon throws. The rate
                        // given here is not what playback uses: StepFrames goes by FRates and
                        // FHeader.
                        auto Frame = std::make_unique<TJvIconFrame>(static_cast<Integer>(FHeader.JifRate));
                        ReadIconChunk(Frame.get(), Data.data() + R.Pos, SubSize);
                        FImages.push_back(Frame.release());
                        R.Pos += SubSize;
                    } else if (!Frames && (Is(Sub, "INAM") || Is(Sub, "IART"))) {
                        if (SubSize > Remaining || R.Left() < SubSize) break;
                        AnsiString Text(reinterpret_cast<const char*>(Data.data() + R.Pos),
                                        std::min<std::size_t>(SubSize, 255));
                        // The text ends at its first zero byte, or is taken whole if it has none:
                        // the five bytes "Bear" and zero give "Bear".
                        Text = Text.substr(0, Text.find('\0'));
                        (Is(Sub, "INAM") ? FName : FArtist) = Text;
                        R.Pos += SubSize;
                    } else if (!R.Skip(SubSize)) {
                        // Leaves only the loop over this list; the outer loop goes on behind it.
                        break;
                    }
                    R.SkipPad(SubSize);
                    const std::uint64_t Used = Even(SubSize);
                    // Stops at zero because an entry may claim more than the list holds, and the
                    // unsigned difference would wrap.
                    Remaining = Remaining >= Used ? Remaining - Used : 0;
                }
            }
            // The rest of the list, whatever its type.
            if (R.Pos < ListEnd) R.Pos = ListEnd;
        } else if (!R.Skip(Even(Size))) {
            break;
        }
    }
    // ReadIconChunk leaves FIcon null for an image it cannot use. Such frames are removed here, so
    // later code can rely on every image having an icon. The vector holds plain pointers, hence
    // the delete.
    std::erase_if(FImages, [](TJvIconFrame* F) {
        if (F->FIcon != nullptr) return false;
        delete F;
        return true;
    });
    // Counted after the removal, so that every step has an image.
    if (!HaveSequence) FStepCount = static_cast<Integer>(FImages.size());
    FHeader.Frames = static_cast<std::uint32_t>(FImages.size());
    if (FImages.empty()) ReadError();
}

// Fills the frame from a complete icon or cursor file. Returning early leaves FIcon null, which
// tells ReadRiffStream to discard the frame.
void TJvAni::ReadIconChunk(TJvIconFrame* Frame, const Byte* Bytes, std::uint32_t Size) {
    // A copy, because the type word of a cursor is changed below and the caller's data is const.
    std::vector<Byte> Copy(Bytes, Bytes + Size);
    if (Copy.size() < 6) return;
    const Word Type = static_cast<Word>(Copy[2] | (Copy[3] << 8));
    if (Type == 1)
        Frame->FIsIcon = true;
    else if (Type == 2)
        Copy[2] = 1; // a cursor loads as an icon; its hot spot is kept here
    else
        return;
    const Word Count = static_cast<Word>(Copy[4] | (Copy[5] << 8));
    // Directory entries are 16 bytes each after a 6-byte header, so the first needs 22 bytes in
    // all. A count larger than the data allows ends the loop early.
    for (Word I = 0; I < Count && 6u + 16u * I + 16u <= Copy.size(); ++I) {
        const Byte* E = Copy.data() + 6 + 16 * I;
        // The depth is the image's own: where an icon's entry keeps its depth
        // a cursor's keeps the hot spot.
        const std::size_t At = Le32(E + 12);
        // At is tested against the size first, so the subtraction cannot wrap. Sixteen bytes must
        // be there because the bit count sits at offsets 14 and 15 of a bitmap header, whose
        // leading size field is at least 40. The result is the maximum over all images of the
        // file.
        if (At <= Copy.size() && Copy.size() - At >= 16 && Le32(Copy.data() + At) >= 40)
            FSourceColorCount =
                std::max(FSourceColorCount, ColorsOfBits(Copy[At + 14] | (Copy[At + 15] << 8)));
        // Entry bytes 0A 00 05 00 (hex) give the hot spot 10, 5. With several entries the last
        // one's stays. For an icon these bytes are not a hot spot, and the value is replaced
        // below.
        Frame->FHotSpot = TPoint{E[4] | (E[5] << 8), E[6] | (E[7] << 8)};
    }
    auto Icon = std::make_unique<TIcon>();
    try {
        TMemoryStream S;
        S.Write(Copy.data(), static_cast<LongInt>(Copy.size()));
        // Writing leaves the position at the end, and loading starts from the current position.
        S.SetPosition(0);
        Icon->LoadFromStream(&S);
    } catch (const Exception&) {
        return; // an image the icon cannot read is left out
    }
    // An icon has no hot spot of its own, so its centre is used: 16, 16 for 32 x 32.
    if (Frame->FIsIcon) Frame->FHotSpot = TPoint{Icon->GetWidth() / 2, Icon->GetHeight() / 2};
    Frame->FIcon = Icon.release();
}

void TJvAni::WriteRiffStream(TStream* Stream) {
    // The file is assembled in memory because sizes are patched after the contents are known; the
    // stream gets it in one write at the end.
    TRiffWriter W;
    W.Begin("RIFF");
    W.Bytes("ACON", 4);
    if (!FName.empty() || !FArtist.empty()) {
        W.Begin("LIST");
        W.Bytes("INFO", 4);
        if (!FName.empty()) {
            W.Begin("INAM");
            // The extra byte is the terminating zero, which belongs to the stored text and its
            // size.
            W.Bytes(FName.c_str(), FName.size() + 1);
            W.End();
        }
        if (!FArtist.empty()) {
            W.Begin("IART");
            W.Bytes(FArtist.c_str(), FArtist.size() + 1);
            W.End();
        }
        W.End();
    }
    // Adjusted on a copy, so saving does not alter the header that GetHeader returns.
    TAniHeader H = FHeader;
    H.Frames = static_cast<std::uint32_t>(FImages.size());
    // Every image is written as an icon resource, and a reader needs the
    // flag that says so (a file read without a header has none).
    H.Flags |= 1;
    if (H.Size == 0) H.Size = 36;
    W.Begin("anih");
    for (std::uint32_t V :
         {H.Size, H.Frames, H.Steps, H.Width, H.Height, H.BitCount, H.Planes, H.JifRate, H.Flags})
        W.U32(V);
    W.End();
    if (!FRates.empty()) {
        W.Begin("rate");
        for (std::uint32_t V : FRates)
            W.U32(V);
        W.End();
    }
    if (!FSequence.empty()) {
        W.Begin("seq ");
        for (std::uint32_t V : FSequence)
            W.U32(V);
        W.End();
    }
    W.Begin("LIST");
    W.Bytes("fram", 4);
    for (TJvIconFrame* F : FImages) {
        TMemoryStream S;
        // Needs an icon in every frame, which both ReadRiffStream and Assign see to.
        F->FIcon->SaveToStream(&S);
        W.Begin("icon");
        W.Bytes(S.GetMemory(), static_cast<std::size_t>(S.GetSize()));
        W.End();
    }
    W.End();
    W.End();
    // The outer size counts its own header too.
    const std::uint32_t Total = static_cast<std::uint32_t>(W.Out.size());
    // Overwrites the size that End stored at offset 4, which was 8 less: a file of 1000 bytes gets
    // 1000 instead of 992.
    for (int I = 0; I < 4; ++I)
        W.Out[4 + static_cast<std::size_t>(I)] = Byte(Total >> (8 * I));
    Stream->WriteBuffer(W.Out.data(), static_cast<LongInt>(W.Out.size()));
}
