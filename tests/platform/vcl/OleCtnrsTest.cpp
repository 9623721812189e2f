// The document holder keeps the bytes it is given and writes them back
// unchanged; damaged streams are refused without touching what it holds.
#include "platform/vcl/OleCtnrs.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Graphics.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Goes through a real stream, so the result is exactly what SaveToStream wrote, head included. An
// exception from SaveToStream passes straight through, which lets the test of an empty container
// check the refusal by calling this helper.
std::vector<Byte> Saved(const TOleContainer& C) {
    TMemoryStream S;
    C.SaveToStream(&S);
    std::vector<Byte> Bytes(size_t(S.GetSize()));
    std::memcpy(Bytes.data(), S.GetMemory(), Bytes.size());
    return Bytes;
}

void Load(TOleContainer& C, const std::vector<Byte>& Bytes) {
    TMemoryStream S;
    if (!Bytes.empty()) S.WriteBuffer(Bytes.data(), Integer(Bytes.size()));
    // Writing leaves the stream at its end. Without going back to 0 the container would find no
    // bytes to read.
    S.SetPosition(0);
    C.LoadFromStream(&S);
}

// A document in the container's own form: four letters, a four-byte count with the lowest byte
// first, then that many bytes. Here 3, 0, 0, 0 means 3, followed by DE AD 00. The closing zero
// shows that content is counted and not ended by a zero byte.
const std::vector<Byte> Held = {'K', 'O', 'L', 'E', 3, 0, 0, 0, 0xDE, 0xAD, 0x00};

} // namespace

TEST(OleContainerTest, HeldBytesRoundTripUnchanged) {
    TOleContainer C;
    EXPECT_FALSE(C.HasObject());
    // Holding nothing has no stream form. A head with count 0 means an empty document, so saving
    // must throw here instead of writing one.
    EXPECT_THROW(Saved(C), EInvalidOperation);
    Load(C, Held);
    EXPECT_TRUE(C.HasObject());
    EXPECT_EQ(C.GetData(), (std::vector<Byte>{0xDE, 0xAD, 0x00}));
    EXPECT_EQ(Saved(C), Held);
    // Loading replaces: an empty document is still a document.
    Load(C, {'K', 'O', 'L', 'E', 0, 0, 0, 0});
    EXPECT_TRUE(C.HasObject());
    EXPECT_TRUE(C.GetData().empty());
    C.DestroyObject();
    EXPECT_FALSE(C.HasObject());
}

TEST(OleContainerTest, DamagedStreamsAreRefusedAndChangeNothing) {
    // In order: no bytes at all, a head cut after three letters, a wrong first letter, a count of
    // 4 with only 3 bytes behind it, a count that is -1 when read as signed, and the largest
    // signed 32-bit count with a single byte behind it.
    const std::vector<std::vector<Byte>> Bad = {
        {},
        {'K', 'O', 'L'},
        {'X', 'O', 'L', 'E', 0, 0, 0, 0},
        {'K', 'O', 'L', 'E', 4, 0, 0, 0, 1, 2, 3},
        {'K', 'O', 'L', 'E', 0xFF, 0xFF, 0xFF, 0xFF},
        {'K', 'O', 'L', 'E', 0xFF, 0xFF, 0xFF, 0x7F, 1},
    };
    for (const auto& Bytes : Bad) {
        TOleContainer C;
        // Each case starts from a fresh container that already holds a document, so the comparison
        // after the refusal shows that the old bytes survived that one case.
        Load(C, Held);
        EXPECT_THROW(Load(C, Bytes), EReadError) << Bytes.size();
        EXPECT_EQ(Saved(C), Held);
    }
}

TEST(OleContainerTest, NothingCanBeMadeOrOpenedButTheExtentIsKept) {
    TOleContainer C;
    EXPECT_FALSE(C.InsertObjectDialog());
    EXPECT_FALSE(C.HasObject());
    // Neither call has a result to check. With no object held they must simply return, since an
    // exception would fail the test.
    C.DoVerb(ovPrimary);
    C.Run();
    C.SetExtent(TPoint{2540, 1270});
    EXPECT_EQ(C.GetExtent().X, 2540);
    EXPECT_EQ(C.GetExtent().Y, 1270);
}

TEST(OleContainerTest, AHeldDocumentDrawsAPlaceholderAndNoneDrawsNothing) {
    TBitmap B(40, 30);
    TCanvas* Canvas = B.GetCanvas();
    Canvas->GetBrush()->SetColor(clWhite);
    Canvas->FillRect(TRect{0, 0, 40, 30});
    TOleContainer C;
    // Nothing is held yet, so the middle of the rectangle must keep the white it was filled with.
    C.DrawContent(Canvas, TRect{5, 5, 35, 25});
    EXPECT_EQ(Canvas->GetPixel(20, 15), clWhite);
    Load(C, Held);
    C.DrawContent(Canvas, TRect{5, 5, 35, 25});
    // The top left corner belongs to the placeholder, while the right and bottom edges are
    // exclusive: (35, 25) is the first point outside and stays white, as does (2, 2).
    EXPECT_EQ(Canvas->GetPixel(5, 5), clGray);
    EXPECT_NE(Canvas->GetPixel(20, 15), clWhite);
    EXPECT_EQ(Canvas->GetPixel(2, 2), clWhite);
    EXPECT_EQ(Canvas->GetPixel(35, 25), clWhite);
}

namespace {

std::vector<Byte> StoredForm(const TOleContainer& C) {
    TMemoryStream S;
    C.SaveStoredForm(&S);
    std::vector<Byte> Bytes(size_t(S.GetSize()));
    // A foreign document of no bytes is stored as no bytes, and an empty vector may have a null
    // data pointer, so the copy is skipped.
    if (!Bytes.empty()) std::memcpy(Bytes.data(), S.GetMemory(), Bytes.size());
    return Bytes;
}

// Loads the first Count bytes of Bytes as a document of that size.
void LoadCounted(TOleContainer& C, const std::vector<Byte>& Bytes, Int64 Count) {
    TMemoryStream S;
    if (!Bytes.empty()) S.WriteBuffer(Bytes.data(), Integer(Bytes.size()));
    S.SetPosition(0);
    C.LoadStoredForm(&S, Count);
    EXPECT_EQ(S.GetPosition(), Count) << "exactly the document's bytes are read";
}

} // namespace

// Told how many bytes a document takes, the container keeps whatever they
// are: its own form only when it fills them exactly, anything else as
// another program's, written back bare as stored and in the kept form
// through its own stream form, which loads to the same document.
TEST(OleContainerTest, ACountedDocumentIsKeptAsItIsAndWrittenBackSo) {
    // Own form needs the count to equal the bytes after the eight-byte head. Count 1 with two
    // bytes behind it and count 9 with one byte are both foreign, and so is F8 FF FF FF, which is
    // -8 as a signed number. Bytes that begin with the kept head are foreign too: given with a
    // count, they are content and are not unwrapped.
    const struct {
        const char* Name;
        std::vector<Byte> Bytes;
        bool Own;
    } Cases[] = {
        {"own form", Held, true},
        {"own empty form", {'K', 'O', 'L', 'E', 0, 0, 0, 0}, true},
        {"another program's", {0xD0, 0xCF, 0x11, 0xE0, 9, 8, 7}, false},
        {"nothing", {}, false},
        {"own head, short count", {'K', 'O', 'L', 'E', 1, 0, 0, 0, 5, 6}, false},
        {"own head, long count", {'K', 'O', 'L', 'E', 9, 0, 0, 0, 5}, false},
        {"own head, negative count", {'K', 'O', 'L', 'E', 0xF8, 0xFF, 0xFF, 0xFF}, false},
        {"kept head", {'K', 'O', 'L', 'F', 1, 0, 0, 0, 0x5A}, false},
    };
    for (const auto& K : Cases) {
        SCOPED_TRACE(K.Name);
        TOleContainer C;
        std::vector<Byte> More = K.Bytes;
        More.push_back(0xEE); // the next record's first byte stays unread
        LoadCounted(C, More, Int64(K.Bytes.size()));
        EXPECT_TRUE(C.HasObject());
        EXPECT_EQ(C.IsForeign(), !K.Own);
        EXPECT_EQ(StoredForm(C), K.Bytes);
        // For the container's own form the stored and kept forms are the same bytes, so the checks
        // of the wrapped form below do not apply.
        if (K.Own) {
            EXPECT_EQ(Saved(C), K.Bytes);
            continue;
        }
        EXPECT_EQ(C.GetData(), K.Bytes);
        const std::vector<Byte> Kept = Saved(C);
        // Must stop the test when it fails, because the next check reads four bytes from the
        // start.
        ASSERT_GE(Kept.size(), 8u);
        EXPECT_EQ(std::vector<Byte>(Kept.begin(), Kept.begin() + 4), (std::vector<Byte>{'K', 'O', 'L', 'F'}));
        TOleContainer Back;
        // Loaded without a count this time: the KOLF head alone tells the container to unwrap the
        // content and mark it foreign again.
        Load(Back, Kept);
        EXPECT_TRUE(Back.IsForeign());
        EXPECT_EQ(Back.GetData(), K.Bytes);
        EXPECT_EQ(StoredForm(Back), K.Bytes);
        Back.DestroyObject();
        EXPECT_FALSE(Back.IsForeign());
    }
}

TEST(OleContainerTest, ACountPastTheBytesLeftIsRefusedAndChangesNothing) {
    TOleContainer C;
    Load(C, Held);
    // Five is one more than the four bytes in the stream, and -1 is no size at all. 1 shifted by
    // 40 has 32 zero low bits, so cutting it to 32 bits would turn it into an acceptable 0.
    for (Int64 Count : {Int64(5), Int64(-1), Int64(1) << 40}) {
        SCOPED_TRACE(Count);
        TMemoryStream S;
        S.WriteBuffer("abcd", 4);
        S.SetPosition(0);
        EXPECT_THROW(C.LoadStoredForm(&S, Count), EReadError);
        EXPECT_FALSE(C.IsForeign());
        EXPECT_EQ(Saved(C), Held);
    }
}

TEST(OleContainerTest, OwnFormsAreKnownByTheirHeadAndNoServicesExist) {
    EXPECT_FALSE(OleServicesPresent());
    const struct {
        std::vector<Byte> Bytes;
        bool Own;
    } Cases[] = {
        {{'K', 'O', 'L', 'E', 0}, true},
        {{'K', 'O', 'L', 'F'}, true},
        {{'K', 'O', 'L'}, false},
        {{'K', 'O', 'L', 'X', 0}, false},
        {{}, false},
    };
    for (const auto& K : Cases) {
        TMemoryStream S;
        // Two bytes stand before the form, so the check has to look from the current position, not
        // from the start, and has to put the position back to 2 afterwards. Four letters are
        // enough for a yes; no count need follow.
        S.WriteBuffer("xy", 2);
        if (!K.Bytes.empty()) S.WriteBuffer(K.Bytes.data(), Integer(K.Bytes.size()));
        S.SetPosition(2);
        EXPECT_EQ(IsOleContainerForm(&S), K.Own) << K.Bytes.size();
        EXPECT_EQ(S.GetPosition(), 2);
    }
}
