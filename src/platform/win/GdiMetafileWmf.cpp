// Writing a Windows metafile from enhanced records (layouts in Metafile.h).
// The object table of a Windows metafile fills its lowest free slot, so the
// enhanced picture's object ids are mapped onto slots as they come; stock
// objects, which the format does not know, are made once when first used.
#include "platform/win/Gdi.h"
#include "platform/win/Metafile.h"
#include "platform/win/WmfRecords.h"

#include <algorithm>
#include <map>

namespace {

using namespace WmfRecord;

// Little-endian reads within one record; out of range gives 0.
struct TIn {
    const std::uint8_t* P;
    // At is tested against N first, so that N - At cannot wrap below zero. With N = 10, a read of
    // 4 bytes at 8 fails because only 2 are left, and one at 12 fails on the first test.
    std::size_t N;
    bool Has(std::size_t At, std::size_t Len) const { return At <= N && Len <= N - At; }
    std::uint32_t U32(std::size_t At) const {
        if (!Has(At, 4)) return 0;
        // The top byte is made unsigned before the shift: a byte of 0x80 or more moved up 24 bits
        // would not fit the int it is promoted to.
        return P[At] | (P[At + 1] << 8) | (P[At + 2] << 16) | (static_cast<std::uint32_t>(P[At + 3]) << 24);
    }
    std::int32_t I32(std::size_t At) const { return static_cast<std::int32_t>(U32(At)); }
};

// Coordinates here are 32 bits wide and the Windows format stores 16, so values outside the range
// stick to its ends: 40000 becomes 32767, where a plain cast would wrap to -25536.
std::int16_t Short(std::int64_t V) {
    return static_cast<std::int16_t>(std::clamp<std::int64_t>(V, -32768, 32767));
}

class TWmfWriter {
public:
    std::vector<std::uint8_t> Out;
    // Counted in 16-bit words. It starts at 3, the size of a record with no parameters: two words
    // of size and one of function.
    std::uint32_t MaxRecord = 3;
    // One flag per slot. It grows but never shrinks, so its length at the end is the largest
    // number of slots the player needs, which the header has to state.
    std::vector<bool> Used;

    // Appends one record: its size, the function, the parameter words, then raw bytes. Words are
    // written in the order given, so callers must already have them in file order, which for most
    // drawing calls is the reverse of the call's arguments.
    void Record(std::uint16_t Fn, const std::vector<std::int16_t>& Words, const std::uint8_t* Extra = nullptr,
                std::size_t ExtraBytes = 0) {
        // Extra bytes are rounded up to whole words. Two parameter words and 5 extra bytes make 6
        // + 4 + 6 = 16 bytes, so Size is 8. The size counts the record's own header too.
        const std::size_t Bytes = 6 + Words.size() * 2 + (ExtraBytes + 1) / 2 * 2;
        const auto Size = static_cast<std::uint32_t>(Bytes / 2);
        MaxRecord = std::max(MaxRecord, Size);
        Put32(Size);
        Put16(Fn);
        for (std::int16_t W : Words)
            Put16(static_cast<std::uint16_t>(W));
        if (ExtraBytes) {
            Out.insert(Out.end(), Extra, Extra + ExtraBytes);
            // The pad byte makes the data written agree with the rounded size above; without it a
            // reader would step to the wrong place for the next record.
            if (ExtraBytes % 2) Out.push_back(0);
        }
    }
    void Put16(std::uint16_t V) {
        Out.push_back(static_cast<std::uint8_t>(V));
        Out.push_back(static_cast<std::uint8_t>(V >> 8));
    }
    void Put32(std::uint32_t V) {
        Put16(static_cast<std::uint16_t>(V));
        Put16(static_cast<std::uint16_t>(V >> 16));
    }
    // A create record carries no slot number, so this repeats the player's rule of taking the
    // lowest free slot. With slots 0 to 2 in use and 1 then freed, the next object gets 1, not 3.
    int NewSlot() {
        for (std::size_t I = 0; I < Used.size(); ++I)
            if (!Used[I]) {
                Used[I] = true;
                return static_cast<int>(I);
            }
        Used.push_back(true);
        return static_cast<int>(Used.size() - 1);
    }
    // Splits a colour into low and high word, low word first, and drops the top byte. 0x00FF8040
    // gives the words 0x8040 and 0x00FF.
    static std::vector<std::int16_t> Colour(std::uint32_t C) {
        return {static_cast<std::int16_t>(C & 0xFFFF), static_cast<std::int16_t>((C >> 16) & 0xFF)};
    }
    // The pen's width is a point in the format, of which y is unused, hence the fixed 0 after the
    // width. This writes the create record only; the slot is claimed separately by the caller.
    void Pen(std::uint32_t Style, std::int32_t Width, std::uint32_t Color) {
        auto C = Colour(Color);
        Record(META_CREATEPENINDIRECT,
               {static_cast<std::int16_t>(Style & 0xFFFF), Short(Width), 0, C[0], C[1]});
    }
    void Brush(std::uint32_t Style, std::uint32_t Color, std::uint32_t Hatch) {
        auto C = Colour(Color);
        Record(META_CREATEBRUSHINDIRECT, {static_cast<std::int16_t>(Style), C[0], C[1], Short(Hatch)});
    }
    // Height..weight as words, the eight style bytes, the face name.
    void Font(const std::int32_t Head[5], const std::uint8_t Bytes[8], const char* Face) {
        std::vector<std::int16_t> W;
        for (int I = 0; I < 5; ++I)
            W.push_back(Short(Head[I]));
        // Starts out all zero, and the copy loop stops one short of LF_FACESIZE, so the name is
        // zero-terminated and padded however long Face is.
        std::uint8_t Tail[8 + LF_FACESIZE] = {};
        std::copy(Bytes, Bytes + 8, Tail);
        for (int I = 0; I < LF_FACESIZE - 1 && Face[I]; ++I)
            Tail[8 + I] = static_cast<std::uint8_t>(Face[I]);
        Record(META_CREATEFONTINDIRECT, W, Tail, sizeof(Tail));
    }
};

// Rectangle-shaped records: left, top, right, bottom in, reversed out.
std::vector<std::int16_t> BoxWords(const TIn& R, std::size_t At) {
    // A box of left 10, top 20, right 110, bottom 70 comes out as 70, 110, 20, 10.
    return {Short(R.I32(At + 12)), Short(R.I32(At + 8)), Short(R.I32(At + 4)), Short(R.I32(At))};
}

} // namespace

// Makes one pass over the enhanced records, writing translated ones to W.Out, and builds the
// headers last because they need the final size, slot count and largest record. Record types
// without a case are dropped, as are several kinds whose stated lengths do not fit. The result is
// empty when the picture's information cannot be read.
std::vector<std::uint8_t> EnhToWinMetaFileBits(const std::uint8_t* Data, std::size_t Size) {
    TMetaFileInfo Info;
    if (!GetEnhMetaFileInfo(Data, Size, Info)) return {};
    TWmfWriter W;
    std::map<std::uint32_t, int> Slots;       // enhanced id -> slot
    std::map<std::uint32_t, int> StockSlots;  // stock object -> slot
    // Extents are signed 16-bit words in the file, and an extent of 0 would leave nothing to scale
    // by, so both sides are kept within 1 to 32767.
    const int Width = std::clamp(Info.Width, 1, 32767), Height = std::clamp(Info.Height, 1, 32767);
    // The picture's origin: its frame in reference pixels.
    const int OrgX = Short(Info.Bounds.Left), OrgY = Short(Info.Bounds.Top);
    // The window is set before any drawing, so that later coordinates are read in a space of Width
    // by Height units. Parameters are reversed here as well: height comes before width.
    W.Record(META_SETWINDOWORG, {0, 0});
    W.Record(META_SETWINDOWEXT, {Short(Height), Short(Width)});
    (void)OrgX;
    (void)OrgY;

    // The top bit of an id marks a stock object. An id that is neither stock nor known writes
    // nothing, so the earlier selection stays in force.
    auto Select = [&](std::uint32_t Id) {
        if (Id & 0x80000000u) {
            const std::uint32_t Stock = Id & 0x7FFFFFFFu;
            auto It = StockSlots.find(Stock);
            if (It == StockSlots.end()) {
                // Indexed by the stock number itself: WHITE_BRUSH to BLACK_BRUSH are 0 to 4, so
                // GRAY_BRUSH, 2, finds 0x808080.
                static const std::uint32_t Greys[5] = {0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040, 0};
                if (Stock <= BLACK_BRUSH)
                    W.Brush(BS_SOLID, Greys[Stock], 0);
                else if (Stock == NULL_BRUSH)
                    W.Brush(BS_NULL, 0, 0);
                else if (Stock == WHITE_PEN || Stock == BLACK_PEN)
                    W.Pen(PS_SOLID, 1, Stock == WHITE_PEN ? 0xFFFFFF : 0);
                else if (Stock == NULL_PEN)
                    W.Pen(PS_NULL, 0, 0);
                else
                    return; // stock fonts and palettes: the player's defaults stand
                // Reached only after a create record was written. Stock slots are not given back,
                // so a second selection of the same stock object writes just the select record.
                It = StockSlots.emplace(Stock, W.NewSlot()).first;
            }
            W.Record(META_SELECTOBJECT, {static_cast<std::int16_t>(It->second)});
            return;
        }
        auto It = Slots.find(Id);
        if (It != Slots.end()) W.Record(META_SELECTOBJECT, {static_cast<std::int16_t>(It->second)});
    };
    auto Made = [&](std::uint32_t Id) {
        auto Old = Slots.find(Id);
        if (Old != Slots.end()) {
            W.Record(META_DELETEOBJECT, {static_cast<std::int16_t>(Old->second)});
            W.Used[static_cast<std::size_t>(Old->second)] = false;
        }
        Slots[Id] = W.NewSlot();
    };

    // P points at the start of the record, whose type and size take the first 8 bytes. Offsets
    // below therefore begin at 8 and match the layout of the enhanced record.
    EnumEnhMetaFileBits(Data, Size, [&](DWORD Type, const std::uint8_t* P, std::size_t N) {
        const TIn R{P, N};
        switch (Type) {
        case EMR_CREATEPEN:
            // Id, style, width and colour fill bytes 8 to 27. The width is a point, so its y at 20
            // is passed over and the colour is at 24.
            if (!R.Has(8, 20)) break;
            W.Pen(R.U32(12), R.I32(16), R.U32(24));
            Made(R.U32(8));
            break;
        case EMR_CREATEBRUSHINDIRECT:
            if (!R.Has(8, 16)) break;
            W.Brush(R.U32(12), R.U32(16), R.U32(20));
            Made(R.U32(8));
            break;
        case EMR_EXTCREATEFONTINDIRECTW: {
            // The id takes 4 bytes, the numeric fields and style bytes 28, and the name two bytes
            // a character. This check must come first, because the name and style bytes are read
            // straight from P and not through R.
            if (!R.Has(8, 4 + 28 + 2 * LF_FACESIZE)) break;
            std::int32_t Head[5];
            for (int I = 0; I < 5; ++I)
                Head[I] = R.I32(12 + 4 * static_cast<std::size_t>(I));
            char Face[LF_FACESIZE] = {};
            for (int I = 0; I < LF_FACESIZE - 1; ++I) {
                const std::uint16_t C = static_cast<std::uint16_t>(P[40 + 2 * I] | (P[41 + 2 * I] << 8));
                if (!C) break;
                // The target holds one byte per character, so codes up to 255 are kept as they are
                // and higher ones become a question mark.
                Face[I] = C < 256 ? static_cast<char>(C) : '?';
            }
            W.Font(Head, P + 32, Face);
            Made(R.U32(8));
            break;
        }
        case EMR_SELECTOBJECT:
            Select(R.U32(8));
            break;
        case EMR_DELETEOBJECT: {
            // Only ids in Slots are deleted; for others no record is written. Clearing the flag
            // lets the next create record reuse the slot, as the player will.
            auto It = Slots.find(R.U32(8));
            if (It == Slots.end()) break;
            W.Record(META_DELETEOBJECT, {static_cast<std::int16_t>(It->second)});
            W.Used[static_cast<std::size_t>(It->second)] = false;
            Slots.erase(It);
            break;
        }
        case EMR_SAVEDC:
            W.Record(META_SAVEDC, {});
            break;
        case EMR_RESTOREDC:
            // The level stays signed, since a negative one counts back from the latest save: -1
            // restores the last saved state.
            W.Record(META_RESTOREDC, {Short(R.I32(8))});
            break;
        case EMR_SETBKMODE:
            W.Record(META_SETBKMODE, {Short(R.I32(8))});
            break;
        case EMR_SETROP2:
            W.Record(META_SETROP2, {Short(R.I32(8))});
            break;
        case EMR_SETPOLYFILLMODE:
            W.Record(META_SETPOLYFILLMODE, {Short(R.I32(8))});
            break;
        case EMR_SETSTRETCHBLTMODE:
            W.Record(META_SETSTRETCHBLTMODE, {Short(R.I32(8))});
            break;
        case EMR_SETTEXTALIGN:
            // These are flag bits, so the low word is cut out and not clamped; clamping would turn
            // a large value into a different set of flags.
            W.Record(META_SETTEXTALIGN, {static_cast<std::int16_t>(R.U32(8) & 0xFFFF)});
            break;
        case EMR_SETTEXTCOLOR:
        case EMR_SETBKCOLOR:
            W.Record(Type == EMR_SETTEXTCOLOR ? META_SETTEXTCOLOR : META_SETBKCOLOR, TWmfWriter::Colour(R.U32(8)));
            break;
        case EMR_MOVETOEX:
        case EMR_LINETO:
            // The point lies in the record as x at 8 and y at 12 and is written y first: (30, 40)
            // becomes 40, 30.
            W.Record(Type == EMR_MOVETOEX ? META_MOVETO : META_LINETO, {Short(R.I32(12)), Short(R.I32(8))});
            break;
        case EMR_RECTANGLE:
        case EMR_ELLIPSE:
        case EMR_INTERSECTCLIPRECT:
        case EMR_EXCLUDECLIPRECT:
            W.Record(Type == EMR_RECTANGLE         ? META_RECTANGLE
                     : Type == EMR_ELLIPSE         ? META_ELLIPSE
                     : Type == EMR_INTERSECTCLIPRECT ? META_INTERSECTCLIPRECT
                                                   : META_EXCLUDECLIPRECT,
                     BoxWords(R, 8));
            break;
        case EMR_ROUNDRECT: {
            // The corner size follows the box in the enhanced record, and reversal puts it in
            // front: corner height, corner width, then the reversed box.
            std::vector<std::int16_t> Words{Short(R.I32(28)), Short(R.I32(24))};
            auto Box = BoxWords(R, 8);
            Words.insert(Words.end(), Box.begin(), Box.end());
            W.Record(META_ROUNDRECT, Words);
            break;
        }
        case EMR_ARC:
        case EMR_CHORD:
        case EMR_PIE: {
            // The box is followed by the start point at 24 and the end point at 32. Reversed, the
            // end point comes first, then the start point, each with y before x, then the box.
            std::vector<std::int16_t> Words{Short(R.I32(36)), Short(R.I32(32)), Short(R.I32(28)), Short(R.I32(24))};
            auto Box = BoxWords(R, 8);
            Words.insert(Words.end(), Box.begin(), Box.end());
            W.Record(Type == EMR_ARC ? META_ARC : Type == EMR_CHORD ? META_CHORD : META_PIE, Words);
            break;
        }
        case EMR_POLYGON:
        case EMR_POLYLINE: {
            const std::uint32_t Count = R.U32(24);
            // The count has to fit a signed word. Each point takes 8 bytes, so 3 points need 24
            // bytes from offset 28; a record that lacks them is skipped whole.
            if (Count > 0x7FFF || !R.Has(28, static_cast<std::size_t>(Count) * 8)) break;
            std::vector<std::int16_t> Words{static_cast<std::int16_t>(Count)};
            for (std::uint32_t I = 0; I < Count; ++I) {
                // Point lists are data and not call arguments, so they keep their natural order, x
                // before y.
                Words.push_back(Short(R.I32(28 + 8 * static_cast<std::size_t>(I))));
                Words.push_back(Short(R.I32(32 + 8 * static_cast<std::size_t>(I))));
            }
            W.Record(Type == EMR_POLYGON ? META_POLYGON : META_POLYLINE, Words);
            break;
        }
        case EMR_POLYPOLYGON: {
            const std::uint32_t Polys = R.U32(24), Total = R.U32(28);
            // The counts take 4 bytes each and the points 8. Two polygons with 7 points between
            // them need (2 + 14) * 4 = 64 bytes after offset 32. The limits on both numbers keep
            // the product small.
            if (Polys > 0x7FFF || Total > 0x7FFFFF || !R.Has(32, (Polys + static_cast<std::size_t>(Total) * 2) * 4))
                break;
            // Points start behind the last count, at 40 for two polygons, and Point runs on from
            // one polygon to the next without being reset.
            std::size_t Point = 32 + 4 * static_cast<std::size_t>(Polys);
            std::uint64_t Seen = 0;
            for (std::uint32_t K = 0; K < Polys; ++K) {
                const std::uint32_t Count = R.U32(32 + 4 * static_cast<std::size_t>(K));
                Seen += Count;
                // The separate counts need not agree with Total. Once their sum passes it, the
                // loop stops before reading beyond the checked points; polygons already written
                // stay in the output.
                if (Count > 0x7FFF || Seen > Total) break;
                std::vector<std::int16_t> Words{static_cast<std::int16_t>(Count)};
                for (std::uint32_t I = 0; I < Count; ++I, Point += 8) {
                    Words.push_back(Short(R.I32(Point)));
                    Words.push_back(Short(R.I32(Point + 4)));
                }
                W.Record(META_POLYGON, Words);
            }
            break;
        }
        case EMR_EXTTEXTOUTA:
        case EMR_EXTTEXTOUTW: {
            const bool Wide = Type == EMR_EXTTEXTOUTW;
            const std::uint32_t Count = R.U32(44), Off = R.U32(48), Options = R.U32(52), OffDx = R.U32(72);
            // The string's offset counts from the start of the record. It is checked here because
            // the characters are read straight from P below.
            if (Count > 0x7FFF || !R.Has(Off, static_cast<std::size_t>(Count) * (Wide ? 2 : 1))) break;
            std::vector<std::int16_t> Words{Short(R.I32(40)), Short(R.I32(36)), static_cast<std::int16_t>(Count),
                                            static_cast<std::int16_t>(Options & 0xFFFF)};
            // The rectangle is present in the output only with one of these two flags, and a
            // reader decides by the same flags whether to expect it. It is stored left, top,
            // right, bottom, not reversed.
            if (Options & (ETO_OPAQUE | ETO_CLIPPED))
                for (std::size_t I = 0; I < 4; ++I)
                    Words.push_back(Short(R.I32(56 + 4 * I)));
            std::vector<std::uint8_t> Tail;
            for (std::uint32_t I = 0; I < Count; ++I) {
                const std::uint16_t C = Wide ? static_cast<std::uint16_t>(P[Off + 2 * I] | (P[Off + 2 * I + 1] << 8))
                                             : P[Off + I];
                Tail.push_back(C < 256 ? static_cast<std::uint8_t>(C) : '?');
            }
            // The advance widths must begin on a word boundary. Five characters take 5 bytes and 1
            // of padding, then 10 bytes of widths.
            if (Tail.size() % 2) Tail.push_back(0);
            // The widths are optional: with no offset, or with one whose data does not fit, the
            // text is written without them and the player spaces it by the font.
            if (OffDx && R.Has(OffDx, static_cast<std::size_t>(Count) * 4))
                for (std::uint32_t I = 0; I < Count; ++I) {
                    const std::int16_t D = Short(R.I32(OffDx + 4 * static_cast<std::size_t>(I)));
                    Tail.push_back(static_cast<std::uint8_t>(D));
                    Tail.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(D) >> 8));
                }
            W.Record(META_EXTTEXTOUT, Words, Tail.data(), Tail.size());
            break;
        }
        case EMR_STRETCHDIBITS: {
            const std::uint32_t OffBmi = R.U32(48), CbBmi = R.U32(52), OffBits = R.U32(56), CbBits = R.U32(60);
            // The fixed part of the record is 80 bytes, and header and pixels are each found by
            // offset and length. Only bitmaps whose colour table holds RGB values are taken over.
            if (!R.Has(0, 80) || !R.Has(OffBmi, CbBmi) || !R.Has(OffBits, CbBits) || R.U32(64) != DIB_RGB_COLORS)
                break;
            const std::uint32_t Rop = R.U32(68);
            // The raster operation goes low word first: SRCCOPY, 0x00CC0020, gives 0x0020 and
            // 0x00CC. After the colour usage come source height, width, y and x, then the same
            // four for the destination.
            std::vector<std::int16_t> Words{static_cast<std::int16_t>(Rop & 0xFFFF),
                                            static_cast<std::int16_t>(Rop >> 16),
                                            static_cast<std::int16_t>(DIB_RGB_COLORS),
                                            Short(R.I32(44)), Short(R.I32(40)), Short(R.I32(36)), Short(R.I32(32)),
                                            Short(R.I32(76)), Short(R.I32(72)), Short(R.I32(28)), Short(R.I32(24))};
            // Header and pixels may lie apart in the enhanced record, but the Windows record wants
            // the pixels directly behind the header and colour table, so they are joined here.
            std::vector<std::uint8_t> Dib(P + OffBmi, P + OffBmi + CbBmi);
            Dib.insert(Dib.end(), P + OffBits, P + OffBits + CbBits);
            W.Record(META_STRETCHDIB, Words, Dib.data(), Dib.size());
            break;
        }
        default:
            break;
        }
        return true;
    });
    W.Record(0, {}); // end of file

    // Header words: placeable header, then the metafile header.
    std::vector<std::uint8_t> File;
    auto P16 = [&](std::uint16_t V) {
        File.push_back(static_cast<std::uint8_t>(V));
        File.push_back(static_cast<std::uint8_t>(V >> 8));
    };
    auto P32 = [&](std::uint32_t V) {
        P16(static_cast<std::uint16_t>(V));
        P16(static_cast<std::uint16_t>(V >> 16));
    };
    P32(WMF_PLACEABLE_KEY);
    P16(0);
    P16(0);
    P16(0);
    P16(static_cast<std::uint16_t>(Width));
    P16(static_cast<std::uint16_t>(Height));
    // Units per inch: a Width of 192 stands for two inches.
    P16(96);
    P32(0);
    std::uint16_t Sum = 0;
    // The checksum is the exclusive or of the ten words before it, so it can be taken only when
    // all of those are in place and nothing else has been added.
    for (std::size_t I = 0; I < 20; I += 2)
        Sum ^= static_cast<std::uint16_t>(File[I] | (File[I + 1] << 8));
    P16(Sum);
    P16(1);
    P16(9);
    P16(0x0300);
    // The size is in words and covers the 18-byte metafile header and the records, but not the
    // 22-byte placeable header in front. With 40 bytes of records it is 58 / 2 = 29.
    P32(static_cast<std::uint32_t>((18 + W.Out.size()) / 2));
    P16(static_cast<std::uint16_t>(std::min<std::size_t>(W.Used.size(), 0xFFFF)));
    P32(W.MaxRecord);
    P16(0);
    File.insert(File.end(), W.Out.begin(), W.Out.end());
    return File;
}
