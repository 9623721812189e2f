// Our GIF files against two independent readers (PIL and ImageMagick), and
// files written by PIL against our reader.
#include "controls/JvGIF.h"

#include "ImageToolsSupport.h"
#include "OutsideTool.h"

#include "platform/os/PlatformOS.h"
#include "platform/rtl/Stream.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <unistd.h>

namespace {

const std::string Convert = "/usr/bin/convert";

// Draws in 24 bits and converts afterwards, so a palette format is made from the finished picture
// and not pixel by pixel. Color is called row by row from the top, which matters for callers that
// draw random numbers in it.
template <class F> std::unique_ptr<TBitmap> MakeBitmap(int W, int H, TPixelFormat Format, F Color) {
    auto B = std::make_unique<TBitmap>(W, H);
    B->SetPixelFormat(pf24bit);
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X)
            B->GetCanvas()->SetPixel(X, Y, Color(X, Y));
    B->SetPixelFormat(Format);
    return B;
}

// The picture as R, G, B bytes, rows from the top.
TBytes RgbOf(TBitmap* B) {
    TBytes Out;
    for (int Y = 0; Y < B->GetHeight(); ++Y)
        for (int X = 0; X < B->GetWidth(); ++X) {
            // A COLORREF keeps red in its low byte, so shifts of 0, 8 and 16 give R, G, B. Navy,
            // 0x800000, becomes 0, 0, 128, the byte order of PPM and of ImageMagick's rgb output.
            const COLORREF C = B->PixelAt(X, Y);
            Out.insert(Out.end(), {Byte(C), Byte(C >> 8), Byte(C >> 16)});
        }
    return Out;
}

std::unique_ptr<TJvGIFImage> LoadFile(const std::string& Path) {
    const TBytes Bytes = ReadBytes(Path);
    auto G = std::make_unique<TJvGIFImage>();
    TMemoryStream S;
    S.Write(Bytes.data(), static_cast<LongInt>(Bytes.size()));
    // Writing leaves the position at the end; without the rewind the reader would find no data.
    S.SetPosition(0);
    G->LoadFromStream(&S);
    return G;
}

// Exits with 3 when PIL cannot be imported. An uncaught Python error exits with 1, so the caller
// can tell a missing module from a failed conversion.
const char* const PilDump = R"PY(import sys
try:
    from PIL import Image
except ImportError:
    sys.exit(3)
im = Image.open(sys.argv[1])
im.convert('RGB').save(sys.argv[2], 'PPM')
)PY";

// The pixels of a binary PPM file ("P6", width, height, 255, RGB bytes).
TBytes PpmPixels(const TBytes& P) {
    // Counts the four separators that follow P6, width, height and 255, then stops. For a 37 x 11
    // picture the header "P6 37 11 255" with its separators is 13 bytes, so the pixels start at
    // 13. Stopping at four keeps pixel bytes of value 10 or 32 from being taken for separators.
    // Each field must end in a single separator, with no comment in the header.
    std::size_t Pos = 0;
    for (int Fields = 0; Fields < 4 && Pos < P.size(); ++Pos)
        if (P[Pos] == ' ' || P[Pos] == '\n') ++Fields;
    return TBytes(P.begin() + static_cast<std::ptrdiff_t>(Pos), P.end());
}

class JvGIFOutsideTest : public ::testing::Test {
protected:
    void SetUp() override { InitPlatformOS(); }
};

} // namespace

TEST_F(JvGIFOutsideTest, IndependentReadersDecodeOurFilesToTheSamePixels) {
    // The fixed seed gives the same noise on each run.
    std::mt19937 Rng(11);
    struct Case {
        const char* Name;
        std::unique_ptr<TBitmap> Bitmap;
    };
    // The first three pictures fit their palettes: noise has 4 levels a channel, so at most 64
    // colours. The last has a different colour at each of its 64 x 48 = 3072 pixels, more than the
    // 256 a GIF colour table holds, so saving must reduce it.
    Case Cases[] = {
        {"mono", MakeBitmap(37, 11, pf1bit, [](int X, int Y) { return (X * Y) % 5 ? clWhite : clBlack; })},
        {"sixteen",
         MakeBitmap(30, 20, pf4bit, [](int X, int Y) { return (X / 3 + Y) % 2 ? clRed : clNavy; })},
        {"noise", MakeBitmap(160, 120, pf8bit,
                             [&](int, int) { return RGB(Rng() % 4 * 85, Rng() % 4 * 85, Rng() % 4 * 85); })},
        {"truecolour",
         MakeBitmap(64, 48, pf24bit, [](int X, int Y) { return RGB(X * 4, Y * 5, (X ^ Y) * 3); })},
    };
    TScratchDir Dir;
    for (Case& C : Cases) {
        TJvGIFImage G;
        G.Assign(C.Bitmap.get());
        const std::string Gif = Dir.File(std::string(C.Name) + ".gif");
        {
            TMemoryStream S;
            G.SaveToStream(&S);
            S.SaveToFile(Gif);
        }
        // Our own reading is the reference: what the file holds after reduction.
        const TBytes Want = RgbOf(LoadFile(Gif)->CurrentBitmap());
        // Palette pictures must come back exactly. The 24-bit one loses colours on saving, so it
        // is compared between readers but not with its source.
        if (C.Bitmap->GetPixelFormat() != pf24bit) {
            EXPECT_EQ(Want, RgbOf(C.Bitmap.get())) << C.Name;
        }

        std::string Log;
        const int Rc = RunPython(Dir, PilDump, "'" + Gif + "' '" + Gif + ".pil.ppm'", Log);
        // Tested before the assertion on Rc, so that a missing module is reported as a missing
        // tool and not as a failed script.
        if (Rc == ModuleMissing) OUTSIDE_TOOL_MISSING() << "python3-pil missing";
        ASSERT_EQ(Rc, 0) << Log;
        EXPECT_EQ(PpmPixels(ReadBytes(Gif + ".pil.ppm")), Want) << C.Name << " (PIL)";

        if (::access(Convert.c_str(), X_OK) != 0) OUTSIDE_TOOL_MISSING() << "no " << Convert;
        Log.clear();
        // The rgb: output is bare pixel bytes without a header, so the file is compared whole.
        ASSERT_EQ(RunCommand(Convert + " '" + Gif + "' rgb:'" + Gif + ".rgb'", Log), 0) << Log;
        EXPECT_EQ(ReadBytes(Gif + ".rgb"), Want) << C.Name << " (ImageMagick)";
    }
}

TEST_F(JvGIFOutsideTest, FilesWrittenByPilReadToPilsPixels) {
    TScratchDir Dir;
    std::string Log;
    // Writes five GIF files and PIL's own reading of each. The truncated file is the first two
    // thirds of whole.gif. PIL's tolerance for cut files is switched on after the four intact
    // files are dumped, so damage in those would still raise an error.
    const int Rc = RunPython(Dir, R"PY(import sys, os
try:
    from PIL import Image, ImageFile
except ImportError:
    sys.exit(3)
d = sys.argv[1]
def picture(w, h, colours):
    im = Image.new('P', (w, h))
    pal = []
    for i in range(colours):
        pal += [(i * 37) % 256, (i * 91 + 5) % 256, (i * 13 + 200) % 256]
    im.putpalette(pal)
    im.putdata([((x * 7 + y * 3) ^ (x // 5)) % colours for y in range(h) for x in range(w)])
    return im
def dump(path, out, frame=0):
    im = Image.open(path)
    im.seek(frame)
    im.convert('RGB').save(out, 'PPM')
picture(61, 43, 64).save(os.path.join(d, 'interlaced.gif'), interlace=True)
picture(20, 17, 16).save(os.path.join(d, 'transparent.gif'), transparency=3)
frames = [picture(24, 24, 8), picture(24, 24, 8).rotate(90)]
frames[0].save(os.path.join(d, 'looping.gif'), save_all=True, append_images=frames[1:], loop=0, duration=[70, 120])
picture(200, 100, 256).save(os.path.join(d, 'whole.gif'), interlace=False)
data = open(os.path.join(d, 'whole.gif'), 'rb').read()
open(os.path.join(d, 'truncated.gif'), 'wb').write(data[:len(data) * 2 // 3])
for n in ['interlaced', 'transparent', 'looping', 'whole']:
    dump(os.path.join(d, n + '.gif'), os.path.join(d, n + '.ppm'))
ImageFile.LOAD_TRUNCATED_IMAGES = True
dump(os.path.join(d, 'truncated.gif'), os.path.join(d, 'truncated.ppm'))
)PY",
                             "'" + Dir.Path() + "'", Log);
    if (Rc == ModuleMissing) OUTSIDE_TOOL_MISSING() << "python3-pil missing";
    ASSERT_EQ(Rc, 0) << Log;
    // Without ImageMagick the PIL comparison still runs for each file.
    const bool HaveConvert = ::access(Convert.c_str(), X_OK) == 0;
    for (const char* Name : {"interlaced", "transparent", "looping", "whole"}) {
        const std::string Gif = Dir.File(std::string(Name) + ".gif");
        auto G = LoadFile(Gif);
        EXPECT_FALSE(G->GetCorrupt()) << Name;
        const TBytes Ours = RgbOf(G->CurrentBitmap());
        EXPECT_EQ(Ours, PpmPixels(ReadBytes(Dir.File(std::string(Name) + ".ppm")))) << Name << " (PIL)";
        // ImageMagick's first frame is the second reference.
        if (!HaveConvert) continue;
        Log.clear();
        // The [0] picks the first frame; looping.gif has two, and both would otherwise be written
        // out.
        ASSERT_EQ(RunCommand(Convert + " '" + Gif + "[0]' rgb:'" + Gif + ".rgb'", Log), 0) << Log;
        EXPECT_EQ(ReadBytes(Gif + ".rgb"), Ours) << Name << " (ImageMagick)";
    }
    auto I = LoadFile(Dir.File("interlaced.gif"));
    EXPECT_TRUE(I->GetFrame(0)->GetInterlaced());
    auto T = LoadFile(Dir.File("transparent.gif"));
    EXPECT_TRUE(T->GetTransparent());
    // The file was saved with transparent index 3, whose palette entry works out as 111, 278 % 256
    // = 22, 239.
    EXPECT_EQ(T->GetFrame(0)->GetTransparentColor(),
              static_cast<TColor>(RGB(3 * 37, (3 * 91 + 5) % 256, 3 * 13 + 200)));
    auto L = LoadFile(Dir.File("looping.gif"));
    EXPECT_EQ(L->GetCount(), 2);
    EXPECT_TRUE(L->GetLooping());
    EXPECT_EQ(L->GetRepeatCount(), 0);
    EXPECT_EQ(L->GetFrame(0)->GetAnimationDelay(), 70);
    EXPECT_EQ(L->GetFrame(1)->GetAnimationDelay(), 120);
    // A file cut short: the rows that arrived match, the rest is index 0.
    auto Cut = LoadFile(Dir.File("truncated.gif"));
    EXPECT_TRUE(Cut->GetCorrupt());
    const TBytes Ours = RgbOf(Cut->CurrentBitmap());
    const TBytes Pil = PpmPixels(ReadBytes(Dir.File("truncated.ppm")));
    // The sizes must agree before the loop below indexes the pictures side by side.
    ASSERT_EQ(Ours.size(), Pil.size());
    const TBytes Whole = PpmPixels(ReadBytes(Dir.File("whole.ppm")));
    // Length of the leading part that equals the intact picture. The file is not interlaced, so
    // rows arrive from the top and a cut loses the bottom. The picture has 200 x 100 x 3 = 60000
    // bytes, so more than 20000, about 33 rows, must have survived, and not all of them.
    std::size_t Same = 0;
    while (Same < Ours.size() && Ours[Same] == Whole[Same])
        ++Same;
    EXPECT_GT(Same, Ours.size() / 3);
    EXPECT_LT(Same, Ours.size());
    // Just the surviving part is compared with PIL, since two readers need not fill the lost rows
    // alike.
    EXPECT_EQ(TBytes(Ours.begin(), Ours.begin() + static_cast<std::ptrdiff_t>(Same)),
              TBytes(Pil.begin(), Pil.begin() + static_cast<std::ptrdiff_t>(Same)));
}

TEST_F(JvGIFOutsideTest, OurAnimatedTransparentFilesReadTheSameOutside) {
    auto A = MakeBitmap(12, 8, pf8bit, [](int X, int Y) { return (X + Y) % 3 ? clYellow : clNavy; });
    auto B = MakeBitmap(12, 8, pf8bit, [](int X, int) { return X < 6 ? clGreen : clWhite; });
    TJvGIFImage G;
    G.AppendFrame(A.get());
    G.AppendFrame(B.get());
    G.GetFrame(0)->SetTransparentColor(clNavy);
    G.GetFrame(0)->SetAnimationDelay(70);
    G.GetFrame(1)->SetAnimationDelay(120);
    G.SetLooping(true);
    G.SetRepeatCount(0);
    TScratchDir Dir;
    const std::string Gif = Dir.File("anim.gif");
    {
        TMemoryStream S;
        G.SaveToStream(&S);
        S.SaveToFile(Gif);
    }
    auto Back = LoadFile(Gif);
    ASSERT_EQ(Back->GetCount(), 2);
    // Both frames are read back through our own reader first; these bytes are then the reference
    // for the outside tools.
    const TBytes Frame0 = RgbOf(Back->GetFrame(0)->GetBitmap()),
                 Frame1 = RgbOf(Back->GetFrame(1)->GetBitmap());
    EXPECT_EQ(Frame0, RgbOf(A.get()));
    EXPECT_EQ(Frame1, RgbOf(B.get()));

    std::string Log;
    // The transparency entry is an index, and PIL's palette is a flat list, hence the factor 3.
    // The second frame's delay can be read only after the seek to it.
    const int Rc = RunPython(Dir, R"PY(import sys
try:
    from PIL import Image
except ImportError:
    sys.exit(3)
im = Image.open(sys.argv[1])
navy = im.getpalette()[3 * im.info['transparency']:3 * im.info['transparency'] + 3]
print(im.n_frames, im.info.get('loop'), im.info.get('duration'), navy)
im.convert('RGB').save(sys.argv[1] + '.0.ppm')
im.seek(1)
print(im.info.get('duration'))
im.convert('RGB').save(sys.argv[1] + '.1.ppm')
)PY",
                             "'" + Gif + "'", Log);
    if (Rc == ModuleMissing) OUTSIDE_TOOL_MISSING() << "python3-pil missing";
    ASSERT_EQ(Rc, 0) << Log;
    // Two frames, loop count 0, 70 milliseconds and navy as the transparent colour; then the
    // second frame's 120.
    EXPECT_EQ(Log, "2 0 70 [0, 0, 128]\n120\n");
    EXPECT_EQ(PpmPixels(ReadBytes(Gif + ".0.ppm")), Frame0) << "PIL";
    EXPECT_EQ(PpmPixels(ReadBytes(Gif + ".1.ppm")), Frame1) << "PIL";

    if (::access(Convert.c_str(), X_OK) != 0) OUTSIDE_TOOL_MISSING() << "no " << Convert;
    for (int F : {0, 1}) {
        Log.clear();
        const std::string Out = Gif + "." + std::to_string(F) + ".rgb";
        ASSERT_EQ(RunCommand(Convert + " '" + Gif + "[" + std::to_string(F) + "]' rgb:'" + Out + "'", Log), 0)
            << Log;
        EXPECT_EQ(ReadBytes(Out), F == 0 ? Frame0 : Frame1) << "ImageMagick frame " << F;
    }
    Log.clear();
    ASSERT_EQ(RunCommand("/usr/bin/identify -format '%T\\n' '" + Gif + "'", Log), 0) << Log;
    EXPECT_EQ(Log, "7\n12\n"); // hundredths
    Log.clear();
    // The grep finds one line for each of the two frames.
    ASSERT_EQ(RunCommand("/usr/bin/identify -verbose '" + Gif + "' | grep Iterations", Log), 0) << Log;
    EXPECT_EQ(Log, "  Iterations: 0\n  Iterations: 0\n"); // 0: for ever
}
