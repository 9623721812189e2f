/*
 * Exercises the animated cursor reader and writer on RIFF files put together in memory from
 * chunks. Load feeds the bytes to a TJvAni through a memory stream, Save takes them out again, and
 * the tests then look at steps, rates, hot spots, texts, the timer and conversions to a bitmap, an
 * icon and a GIF. Frames are filled with one colour, so the centre pixel tells which image a step
 * shows. One test reads a file written by a Python script instead, so that a mistake shared by the
 * C++ builders and the reader would come to light.
 */
#include "controls/JvAni.h"

#include "AniBuilderSupport.h"
#include "OutsideTool.h"
#include "controls/JvGIF.h"

#include "platform/os/PlatformOS.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Icons.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <unistd.h>

namespace {

// Writing leaves the stream at its end, so it is rewound before loading. The stream dies on
// return, which means the animation must have taken in everything it needs by then.
std::unique_ptr<TJvAni> Load(const TBytes& Bytes) {
    auto A = std::make_unique<TJvAni>();
    TMemoryStream S;
    S.Write(Bytes.data(), static_cast<LongInt>(Bytes.size()));
    S.SetPosition(0);
    A->LoadFromStream(&S);
    return A;
}

TBytes Save(TJvAni* A) {
    TMemoryStream S;
    A->SaveToStream(&S);
    TBytes B(static_cast<std::size_t>(S.GetSize()));
    S.SetPosition(0);
    S.ReadBuffer(B.data(), static_cast<LongInt>(B.size()));
    return B;
}

// Returns the message of the Exception that F raises. The text for the case where nothing is
// raised differs from the messages expected below, so a missing error fails the comparison; other
// exception types pass through.
std::string MessageOf(const std::function<void()>& F) {
    try {
        F();
    } catch (const Exception& E) {
        return E.GetMessage();
    }
    return "(nothing raised)";
}

// Three 32 x 32 images: red, green, blue.
TBytes Frames() {
    // IconFile takes its colour as 0xRRGGBB, unlike COLORREF, which is 0xBBGGRR: 0xFF0000 here is
    // read back as RGB(255, 0, 0).
    return ListChunk("fram",
                     {Chunk("icon", IconFile(32, 32, 0xFF0000)), Chunk("icon", IconFile(32, 32, 0x00FF00)),
                      Chunk("icon", IconFile(32, 32, 0x0000FF))});
}

// Drops the top byte so that the pixel compares equal to an RGB() value.
COLORREF CentreOf(TIcon* Icon) {
    return Icon->PixelAt(Icon->GetWidth() / 2, Icon->GetHeight() / 2) & 0xFFFFFF;
}

class JvAniTest : public ::testing::Test {
protected:
    void SetUp() override { InitPlatformOS(); }
};

} // namespace

TEST_F(JvAniTest, TheSequenceDecidesTheSteps) {
    struct Case {
        bool WithSequence;
        Integer Steps;
        std::vector<COLORREF> Shown;
    };
    const COLORREF R = RGB(255, 0, 0), G = RGB(0, 255, 0), B = RGB(0, 0, 255);
    for (const Case& C : {Case{true, 5, {R, B, G, B, R}}, Case{false, 3, {R, G, B}}}) {
        auto A = C.WithSequence
                     ? Load(AniFile({AniHeader(3, 5, 6), Chunk("seq ", Values({0, 2, 1, 2, 0})), Frames()}))
                     : Load(AniFile({AniHeader(3, 3, 6), Frames()}));
        EXPECT_EQ(A->GetImageCount(), 3);
        ASSERT_EQ(A->GetStepCount(), C.Steps);
        EXPECT_EQ(A->GetCurrentStep(), 0);
        for (Integer I = 0; I < C.Steps; ++I)
            EXPECT_EQ(CentreOf(A->StepFrames(I)->GetIcon()), C.Shown[static_cast<std::size_t>(I)]) << I;
        // An index on either side of the range gives null and does not raise.
        EXPECT_EQ(A->StepFrames(C.Steps), nullptr);
        EXPECT_EQ(A->StepFrames(-1), nullptr);
    }
}

TEST_F(JvAniTest, RatesBecomeTimerIntervals) {
    auto A = Load(AniFile({AniHeader(3, 3, 0), Chunk("rate", Values({0, 6, 10})), Frames()}));
    struct Case {
        Integer Step;
        Cardinal Interval;
    };
    // Each tick moves on and takes the next step's interval.
    A->SetPlaying(true);
    // AdvanceStep is called directly, so the test does not wait for the timer. From step 0 it goes
    // to step 1 (rate 6, 100 ms), step 2 (rate 10, 166 ms) and round to step 0, whose rate of 0
    // also gives 100 ms.
    for (const Case& C : {Case{1, 100}, Case{2, 166}, Case{0, 100}}) {
        A->AdvanceStep(nullptr);
        EXPECT_EQ(A->GetCurrentStep(), C.Step);
        EXPECT_EQ(A->GetTimer()->GetInterval(), C.Interval) << C.Step;
        EXPECT_TRUE(A->GetPlaying());
    }
    // The interval is rate x 100 div 6, as rates count sixtieths of a second: 10 gives 1000 div 6
    // = 166. A rate of 0 is taken as 100 ms, since the formula would give no delay.
    EXPECT_EQ(TJvAni::RateToInterval(0), 100u);
    EXPECT_EQ(TJvAni::RateToInterval(6), 100u);
    EXPECT_EQ(TJvAni::RateToInterval(10), 166u);
}

TEST_F(JvAniTest, CursorsKeepTheirHotSpotAndIconsGetTheirCentre) {
    // The cursor carries its hot spot (3, 7) in its entry. The 16 x 16 icon has none, so it gets
    // half its size, (8, 8).
    auto A = Load(
        AniFile({AniHeader(2, 2, 6), ListChunk("fram", {Chunk("icon", IconFile(32, 32, 0xFF0000, true, 3, 7)),
                                                        Chunk("icon", IconFile(16, 16, 0x00FF00))})}));
    ASSERT_EQ(A->GetImageCount(), 2);
    EXPECT_FALSE(A->StepFrames(0)->GetIsIcon());
    EXPECT_EQ(A->StepFrames(0)->GetHotSpot(), (TPoint{3, 7}));
    EXPECT_TRUE(A->StepFrames(1)->GetIsIcon());
    EXPECT_EQ(A->StepFrames(1)->GetHotSpot(), (TPoint{8, 8}));
    EXPECT_EQ(A->GetSourceColorCount(), 0); // 24-bit images count no colours
}

TEST_F(JvAniTest, TheSourceColourCountComesFromTheImagesDepth) {
    // HotY is picked to look like a depth of its own. In the first row, taking the entry's 8 for
    // the depth would give 256 colours, while the image's real 4 bits give 16. Depths of 1, 4 and
    // 8 give two to that power; 24 gives 0.
    struct Case {
        bool Cursor;
        int HotY, Bits;
        Word Colors;
    };
    // A cursor's hot spot sits where an icon's entry keeps its depth.
    for (const Case& C : {Case{true, 8, 4, 16}, Case{true, 4, 8, 256}, Case{true, 1, 24, 0},
                          Case{false, 0, 1, 2}, Case{false, 0, 4, 16}, Case{false, 0, 8, 256}}) {
        auto A = Load(
            AniFile({AniHeader(1, 1, 6),
                     ListChunk("fram", {Chunk("icon", IconFile(32, 32, 0, C.Cursor, 2, C.HotY, C.Bits))})}));
        EXPECT_EQ(A->GetSourceColorCount(), C.Colors) << C.Cursor << " " << C.Bits;
    }
}

TEST_F(JvAniTest, OddChunksAndUnknownListsAreReadPast) {
    TBytes Odd = IconFile(32, 32, 0x00FF00);
    Odd.push_back(0xEE); // an odd size: a pad byte follows
    auto A =
        Load(AniFile({ListChunk("xtra", {Chunk("abcd", {1, 2, 3})}), AniHeader(2, 2, 6), Chunk("junk", {9}),
                      ListChunk("fram", {Chunk("icon", Odd), Chunk("icon", IconFile(32, 32, 0x0000FF))})}));
    ASSERT_EQ(A->GetImageCount(), 2);
    // The second image only reads correctly if the pad after the odd-sized first icon was skipped;
    // otherwise its chunk header would be read one byte off.
    EXPECT_EQ(CentreOf(A->IconImages(1)), RGB(0, 0, 255));
}

TEST_F(JvAniTest, TextsAreReadFromTheInfoList) {
    auto A = Load(
        AniFile({ListChunk("INFO", {Chunk("INAM", {'S', 'p', 'i', 'n', 0}), Chunk("IART", {'M', 'e', 0})}),
                 AniHeader(3, 3, 6), Frames()}));
    // The closing zero belongs to the chunk but not to the text: five bytes give four characters.
    EXPECT_EQ(A->GetNameText(), "Spin");
    EXPECT_EQ(A->GetArtistText(), "Me");
}

TEST_F(JvAniTest, OverlongHeadersAndShortTablesAreTakenSafely) {
    // A 40-byte header (the rest passed over), a "seq " chunk claiming four
    // entries in a file that ends after two, one entry outside the images.
    TBytes Long = Chunk("anih", Values({36, 3, 4, 0, 0, 0, 0, 6, 1, 0xDEADBEEF}));
    TBytes Seq = Chunk("seq ", Values({1, 7, 2, 0}));
    Seq[4] = 16;
    TBytes File = AniFile({Long, Chunk("rate", Values({12})), Frames()});
    // Only the 8-byte chunk header and two of the four entries are appended, after the rest of the
    // file was built, so the data runs out in the middle of the table.
    File.insert(File.end(), Seq.begin(), Seq.begin() + 8 + 8);
    auto A = Load(File);
    EXPECT_EQ(A->GetHeader().JifRate, 6u);
    EXPECT_EQ(A->GetHeader().Flags, 1u);
    // The entries actually read decide the step count, not the 4 in the header.
    ASSERT_EQ(A->GetStepCount(), 2); // the entries that were there
    EXPECT_EQ(A->StepFrames(0)->GetRate(), 12);
    EXPECT_EQ(CentreOf(A->StepFrames(0)->GetIcon()), RGB(0, 255, 0));
    EXPECT_EQ(A->StepFrames(1), nullptr); // image 7 does not exist
    // A step without an image can still be made current; the size is then 0 and returns to 32 with
    // a step that has one.
    A->SetCurrentStep(1);
    EXPECT_EQ(A->GetWidth(), 0);
    A->SetCurrentStep(0);
    EXPECT_EQ(A->GetWidth(), 32);
}

TEST_F(JvAniTest, StepsPastTheRatesTakeTheDefaultRate) {
    // The rate table has one entry for three steps, so steps 1 and 2 fall back on the header's 9.
    auto A = Load(AniFile({AniHeader(3, 3, 9), Chunk("rate", Values({3})), Frames()}));
    ASSERT_EQ(A->GetStepCount(), 3);
    EXPECT_EQ(A->StepFrames(0)->GetRate(), 3);
    EXPECT_EQ(A->StepFrames(1)->GetRate(), 9);
    EXPECT_EQ(A->StepFrames(2)->GetRate(), 9);
    A->SetPlaying(true);
    A->AdvanceStep(nullptr);
    EXPECT_EQ(A->GetTimer()->GetInterval(), 150u); // 9 x 100 div 6
}

TEST_F(JvAniTest, StepsBecomeAStrip) {
    auto A = Load(AniFile({AniHeader(3, 3, 6), Frames()}));
    TBitmap B;
    // Assigning to a bitmap lays the steps side by side: 3 x 32 = 96 wide, with the frame centres
    // at 16, 48 and 80. The strip built with true as its third argument runs downwards instead.
    B.Assign(A.get());
    EXPECT_EQ(B.GetWidth(), 96);
    EXPECT_EQ(B.GetHeight(), 32);
    EXPECT_EQ(B.PixelAt(16, 16) & 0xFFFFFF, RGB(255, 0, 0));
    EXPECT_EQ(B.PixelAt(48, 16) & 0xFFFFFF, RGB(0, 255, 0));
    EXPECT_EQ(B.PixelAt(80, 16) & 0xFFFFFF, RGB(0, 0, 255));
    TBitmap V;
    A->BuildStripBitmap(&V, clWhite, true, false);
    EXPECT_EQ(V.GetWidth(), 32);
    EXPECT_EQ(V.GetHeight(), 96);
    TIcon I;
    // An icon takes a single frame, so its width is 32 and not the strip's 96.
    I.Assign(A.get());
    EXPECT_EQ(I.GetWidth(), 32);
}

TEST_F(JvAniTest, SavingAndReadingBackKeepsEverything) {
    auto A = Load(AniFile({ListChunk("INFO", {Chunk("INAM", {'N', 0})}), AniHeader(2, 3, 4),
                           Chunk("rate", Values({1, 2, 3})), Chunk("seq ", Values({1, 0, 1})),
                           ListChunk("fram", {Chunk("icon", IconFile(32, 32, 0xFF0000, true, 5, 6)),
                                              Chunk("icon", IconFile(32, 32, 0x00FF00))})}));
    // Set after loading, so the save has to write both a text that came from a file and one that
    // came from the setter.
    A->SetArtistText("Someone");
    const TBytes F = Save(A.get());
    // The outer size counts the whole file.
    EXPECT_EQ(Le32(F, 4), F.size());
    auto B = Load(F);
    EXPECT_EQ(B->GetRates(), (std::vector<std::uint32_t>{1, 2, 3}));
    EXPECT_EQ(B->GetSequence(), (std::vector<std::uint32_t>{1, 0, 1}));
    EXPECT_EQ(B->GetHeader().Steps, 3u);
    EXPECT_EQ(B->GetHeader().JifRate, 4u);
    EXPECT_EQ(B->GetNameText(), "N");
    EXPECT_EQ(B->GetArtistText(), "Someone");
    // The cursor came back as an icon resource: its hot spot is the centre.
    EXPECT_TRUE(B->StepFrames(1)->GetIsIcon());
    // Step 1 shows image 0 by the sequence 1, 0, 1. That image was loaded as a cursor with hot
    // spot (5, 6), which the save does not keep.
    EXPECT_EQ(B->StepFrames(1)->GetHotSpot(), (TPoint{16, 16}));
    // A second file replaces the first.
    TMemoryStream S;
    // This file has neither a sequence nor texts, so the empty results below show that loading
    // clears the old values and does not merely overwrite those it finds.
    const TBytes Other = AniFile({AniHeader(3, 3, 6), Frames()});
    S.Write(Other.data(), static_cast<LongInt>(Other.size()));
    S.SetPosition(0);
    B->LoadFromStream(&S);
    EXPECT_EQ(B->GetImageCount(), 3);
    EXPECT_TRUE(B->GetSequence().empty());
    EXPECT_EQ(B->GetNameText(), "");
}

TEST_F(JvAniTest, ErrorsCarryTheirTexts) {
    TBytes NotAcon = AniFile({AniHeader(3, 3, 6), Frames()});
    // Byte 8 is the first letter of the form type, after "RIFF" and the four-byte size.
    NotAcon[8] = 'X';
    const struct {
        TBytes File;
        const char* Message;
    } Cases[] = {
        {NotAcon, "Stream read error"},
        {AniFile({AniHeader(3, 3, 6, 0), Frames()}), "Stream read error"},
        {AniFile({AniHeader(0, 3, 6), Frames()}), "Stream read error"},
        {AniFile({AniHeader(3, 3, 6)}), "Stream read error"},
        {TBytes{'R', 'I', 'F'}, "Stream read error"},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(MessageOf([&] { Load(C.File); }), C.Message);
    // An animation without any frame cannot be saved. Setting a size and the clipboard calls raise
    // as well, with the texts used for icons.
    TJvAni Empty;
    TMemoryStream S;
    EXPECT_EQ(MessageOf([&] { Empty.SaveToStream(&S); }), "Invalid image");
    EXPECT_EQ(MessageOf([&] { Empty.SetWidth(1); }), "Cannot change the size of an icon");
    EXPECT_EQ(MessageOf([&] { Empty.SaveToClipboardFormat(); }), "Clipboard does not support Icons");
    EXPECT_EQ(MessageOf([&] { Empty.LoadFromClipboardFormat(CF_BITMAP); }),
              "Clipboard does not support Icons");
    // The class is registered under the extension without its dot, which lets TPicture pick it by
    // file name.
    EXPECT_EQ(TPicture::FindGraphicClass("ani"), TJvAni::ClassRef());
}

TEST_F(JvAniTest, AGifTakesTheStepsWithTheirDelays) {
    auto A = Load(AniFile({AniHeader(3, 3, 0), Chunk("rate", Values({0, 6, 10})), Frames()}));
    TJvGIFImage G;
    G.Assign(A.get());
    ASSERT_EQ(G.GetCount(), 3);
    // The delays are the intervals for rates 0, 6 and 10, so the GIF gets 100 ms for a rate of 0
    // as the timer does.
    EXPECT_EQ(G.GetFrame(0)->GetAnimationDelay(), 100);
    EXPECT_EQ(G.GetFrame(1)->GetAnimationDelay(), 100);
    EXPECT_EQ(G.GetFrame(2)->GetAnimationDelay(), 166);
    EXPECT_EQ(G.GetBackgroundColor(), clWindow);
    EXPECT_EQ(G.GetFrame(2)->GetBitmap()->PixelAt(16, 16) & 0xFFFFFF, RGB(0, 0, 255));
}

TEST_F(JvAniTest, AFileAssembledByAnIndependentScriptReads) {
    TScratchDir Dir;
    std::string Log;
    // A frame is 22 bytes of directory, 40 of header, 1024 of pixels and 64 of mask, 1150 in all.
    // The script adds one byte to make the size odd, and chunk() then pads it, so the reader meets
    // a pad after every frame.
    const int Rc = RunPython(Dir, R"PY(import struct, sys
def chunk(cid, body):
    out = cid + struct.pack('<I', len(body)) + body
    return out + (b'\0' if len(body) % 2 else b'')
def icon(w, h, rgb, cursor=False, hot=(0, 0)):
    xor = b''.join(bytes((rgb & 255, (rgb >> 8) & 255, rgb >> 16, 255)) for _ in range(w * h))
    mask = b'\0' * (((w + 31) // 32) * 4 * h)
    bmp = struct.pack('<IiiHHIIiiII', 40, w, 2 * h, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0) + xor + mask
    a, b = (hot if cursor else (1, 32))
    entry = struct.pack('<BBBBHHII', w, h, 0, 0, a, b, len(bmp), 22)
    return struct.pack('<HHH', 0, 2 if cursor else 1, 1) + entry + bmp
def odd(b):
    return b + b'\x77'  # one trailing byte makes the chunk's size odd
frames = [icon(16, 16, 0xFF8000, True, (2, 9)), icon(16, 16, 0x0080FF), icon(16, 16, 0x123456, True, (15, 0))]
body = b'ACON'
body += chunk(b'LIST', b'zzzz' + chunk(b'what', b'\1\2\3'))
body += chunk(b'anih', struct.pack('<9I', 36, 3, 4, 16, 16, 32, 1, 7, 1))
body += chunk(b'rate', struct.pack('<4I', 3, 0, 9, 12))
body += chunk(b'seq ', struct.pack('<4I', 2, 0, 1, 0))
body += chunk(b'LIST', b'fram' + b''.join(chunk(b'icon', odd(f)) for f in frames))
open(sys.argv[1], 'wb').write(chunk(b'RIFF', body))
)PY",
                             "'" + Dir.File("a.ani") + "'", Log);
    // Only a Python that cannot be executed counts as a missing tool. When the script itself
    // fails, the next line reports it with the log.
    if (Rc != 0 && ::access(Python.c_str(), X_OK) != 0) OUTSIDE_TOOL_MISSING() << "no " << Python;
    ASSERT_EQ(Rc, 0) << Log;
    TJvAni A;
    A.LoadFromFile(Dir.File("a.ani"));
    ASSERT_EQ(A.GetImageCount(), 3);
    ASSERT_EQ(A.GetStepCount(), 4);
    struct Want {
        COLORREF Centre;
        TPoint Hot;
        Integer Rate;
        Cardinal Interval;
    };
    // The steps follow the sequence 2, 0, 1, 0, while rates belong to steps and not to images:
    // image 0 appears twice, once with rate 0 (100 ms) and once with rate 12 (200 ms). Image 1 is
    // a plain icon, hence the centre (8, 8).
    const Want Steps[] = {{RGB(0x12, 0x34, 0x56), {15, 0}, 3, 50},
                          {RGB(0xFF, 0x80, 0x00), {2, 9}, 0, 100},
                          {RGB(0x00, 0x80, 0xFF), {8, 8}, 9, 150},
                          {RGB(0xFF, 0x80, 0x00), {2, 9}, 12, 200}};
    for (Integer I = 0; I < 4; ++I) {
        TJvIconFrame* F = A.StepFrames(I);
        ASSERT_NE(F, nullptr);
        EXPECT_EQ(CentreOf(F->GetIcon()), Steps[I].Centre) << I;
        EXPECT_EQ(F->GetHotSpot(), Steps[I].Hot) << I;
        EXPECT_EQ(F->GetRate(), Steps[I].Rate) << I;
        EXPECT_EQ(TJvAni::RateToInterval(static_cast<std::uint32_t>(F->GetRate())), Steps[I].Interval) << I;
    }
}

TEST_F(JvAniTest, AFileWithoutAHeaderSavesAsAReadableFile) {
    // Loading works without an "anih" chunk. The save must then fill in a header of its own, with
    // the size of nine 32-bit fields, 36, and the lowest flag bit set, so that the result loads
    // again.
    auto A = Load(AniFile({Frames()}));
    ASSERT_EQ(A->GetImageCount(), 3);
    auto B = Load(Save(A.get()));
    EXPECT_EQ(B->GetImageCount(), 3);
    EXPECT_EQ(B->GetHeader().Flags & 1, 1u);
    EXPECT_EQ(B->GetHeader().Size, 36u);
}

// Every chunk of odd size is followed by one zero pad byte when saved, so
// that the next chunk starts on an even offset: the texts here are 3 and 8
// bytes with their zeros, and the icon chunks follow whatever they hold.
TEST_F(JvAniTest, SavedOddChunksAreFollowedByAPadByte) {
    auto A = Load(AniFile({AniHeader(3, 3, 6), Frames()}));
    A->SetNameText("AB");
    A->SetArtistText("Someone");
    const TBytes F = Save(A.get());
    const std::string Text(F.begin(), F.end());
    const std::size_t Name = Text.find("INAM");
    ASSERT_NE(Name, std::string::npos);
    EXPECT_EQ(Le32(F, Name + 4), 3u);
    // The length is given because a string made from the literal alone would stop at the first
    // zero. The size field above says 3, without the pad, yet the next chunk starts 8 + 3 + 1 = 12
    // bytes on.
    EXPECT_EQ(Text.substr(Name + 8, 4), std::string("AB\0\0", 4)) << "the text, its zero, the pad";
    EXPECT_EQ(Text.substr(Name + 12, 4), "IART");
    EXPECT_EQ(Le32(F, Name + 16), 8u);
    // The list counts the pad: its type, 8 + 3 + 1, 8 + 8.
    ASSERT_GE(Name, 12u);
    EXPECT_EQ(Text.substr(Name - 12, 4), "LIST");
    EXPECT_EQ(Le32(F, Name - 8), 4u + 12u + 16u);
    EXPECT_EQ(Text.substr(Name - 4, 4), "INFO");
    // Walking the chunks with the pad rule ends exactly at the end of the file.
    std::size_t At = 12;
    // Starts behind "RIFF", the size and the form type, and visits the outer chunks only: a LIST
    // is passed over whole by its size. A pad left out or counted twice would put the walk out of
    // step, so it would most likely not end on the file size.
    while (At + 8 <= F.size()) {
        const std::uint32_t Size = Le32(F, At + 4);
        At += 8 + Size + (Size & 1);
    }
    EXPECT_EQ(At, F.size());
    // Reading back shows that the pad byte does not end up in the texts.
    auto B = Load(F);
    EXPECT_EQ(B->GetNameText(), "AB");
    EXPECT_EQ(B->GetArtistText(), "Someone");
}
