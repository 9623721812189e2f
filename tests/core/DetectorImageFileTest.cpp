/*
 * Checks the detector image's byte layout in both directions against a map written by hand. The
 * one test fills an image with distinct values, builds the expected 3372 bytes from the record
 * table and literal offsets, and adds the closing sum last, since it covers every byte before it.
 * The builder's output must equal those bytes, and the parser must recover the image's values from
 * them. Moving a field therefore means changing the map here as well.
 */
#include "core/DetectorImageFile.h"

#include "CoreTestSupport.h"
#include "core/PatternGrid.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// The image's byte map written out independently of the builder: where each
// record, setting, constant and the sum lie.
struct TRecordPlace {
    // Offset of the first of the 250 packed pattern bytes; the mode settings and markers lie at
    // negative offsets from it.
    int Base;
    int Slot;
    Byte Mode;                                 // DF BA Mode at b-16..b-14; 0: no mode record
    std::vector<std::pair<int, Byte>> Trailer; // offsets from the file start
};
// In file order, which is not slot order: slots 9 to 12 lie between 1 and 2. The five records with
// a mode must stay first and in mode order, because the test uses the row number as the argument
// of ModeOf.
const TRecordPlace Records[] = {
    {42, 1, 0x08, {{294, 0x12}, {296, 0x01}}},
    {336, 9, 0x04, {{586, 0x2C}, {587, 0x8F}, {588, 0x0E}, {590, 1}}},
    {630, 10, 0x05, {{880, 0x2C}, {881, 0x8F}, {882, 0x0F}, {884, 1}}},
    {924, 11, 0x06, {{1174, 0x2C}, {1175, 0x8F}, {1176, 0x10}, {1178, 1}}},
    {1218, 12, 0x07, {{1468, 0x2C}, {1469, 0x8F}, {1470, 0x11}}},
    {1518, 2, 0, {{1770, 0x13}}},
    {1784, 3, 0, {{2034, 0x2C}, {2035, 0x8F}, {2036, 0x14}}},
    {2050, 4, 0, {{2300, 0x2C}, {2301, 0x8F}, {2302, 0x15}}},
    {2316, 5, 0, {{2566, 0x2C}, {2567, 0x8F}, {2568, 0x16}}},
    {2582, 6, 0, {{2832, 0x2C}, {2833, 0x8F}, {2834, 0x17}}},
    {2848, 7, 0, {{3098, 0x2C}, {3099, 0x8F}, {3100, 0x18}}},
    {3114, 8, 0, {{3364, 0x2C}, {3365, 0x8F}, {3366, 0x19}}},
};

// Values that differ from each other and from the constants around them.
TModeValues ModeOf(int K) {
    // K must be 0 to 4. "Long" and "Multi" each appear twice, so two modes share one code.
    const char* Responses[] = {"Normal", "Long", "Smooth", "Pitch Hold", "Long"};
    const char* Tones[] = {"1", "2", "4", "Multi", "Multi"};
    return TModeValues{20 + K,
                       AnsiString(Responses[K]),
                       AnsiString(Tones[K]),
                       K % 2 == 0,
                       5 + K,
                       10 + K,
                       K == 1 || K == 3,
                       K >= 2,
                       K != 2,
                       K == 0 || K == 4};
}

} // namespace

TEST(DetectorImageFile, EveryByteLiesWhereTheMapPutsIt) {
    TDetectorImage Image;
    Image.Preferences = TPreferenceValues{13, true, false, true, true};
    Image.Universal = TUniversalValues{true, 21, -3, 29, 41, 27, 7};
    for (int K = 0; K < LiveModeCount; ++K)
        Image.Modes[static_cast<std::size_t>(K)] = ModeOf(K);
    for (Integer Slot = 1; Slot <= PatternSlotCount; ++Slot)
        Image.SlotPatterns[static_cast<std::size_t>(Slot)] = StripedPattern(Slot);

    std::vector<Byte> Want(3372, 0);
    // A later Put overwrites an earlier one, and at() throws on an offset outside the image.
    auto Put = [&](int At, Byte V) { Want.at(static_cast<std::size_t>(At)) = V; };
    Put(0, 0x48);
    Put(1, 0x01);
    Put(2, 0xCD);
    Put(3, 0xBA);
    for (int R = 0; R < 12; ++R) {
        const TRecordPlace& P = Records[R];
        Put(P.Base - 2, 0x24);
        // The expected cells come from PackPattern itself, so this proves where they lie, not how
        // they are packed.
        const TPackedPattern Packed = PackPattern(StripedPattern(P.Slot));
        for (int I = 0; I < 250; ++I)
            Put(P.Base + I, Packed[static_cast<std::size_t>(I)]);
        for (auto [At, V] : P.Trailer)
            Put(At, V);
        if (P.Mode == 0) continue;
        Put(P.Base - 16, 0xDF);
        Put(P.Base - 15, 0xBA);
        Put(P.Base - 14, P.Mode);
        const TModeValues M = ModeOf(R);
        const int Codes[] = {0, 1, 2, 3, 1}, ToneCodes[] = {0, 1, 2, 3, 3};
        Put(P.Base - 28, static_cast<Byte>(*M.VolumeGain));
        Put(P.Base - 27, static_cast<Byte>(Codes[R]));
        Put(P.Base - 26, static_cast<Byte>(ToneCodes[R]));
        // Stored inverted, as Ground is below: true is written as 0.
        Put(P.Base - 25, *M.ToneIdSounds ? 0 : 1);
        Put(P.Base - 24, static_cast<Byte>(*M.Variability));
        Put(P.Base - 23, static_cast<Byte>(*M.Limits));
        Put(P.Base - 22, *M.RecoveryFast ? 1 : 0);
        Put(P.Base - 21, *M.RecoveryDeep ? 1 : 0);
        Put(P.Base - 19, *M.Ground ? 0 : 1);
        Put(P.Base - 17, *M.TrashDensity ? 1 : 0);
    }
    // Settings and constants in the gap between the fifth record's trailer, ending at 1470, and
    // the sixth record's marker at 1516. The 0xFD at 1474 is the -3 set above, as a signed byte.
    const std::pair<int, Byte> Rest[] = {
        {1472, 1},  {1473, 21}, {1474, 0xFD}, {1475, 0x1E}, {1476, 29},   {1477, 41},   {1478, 0x1E},
        {1479, 27}, {1480, 7},  {1481, 0x05}, {1482, 0x01}, {1483, 0x01}, {1486, 0x30}, {1487, 0xE3},
        {1490, 1},  {1497, 0},  {1498, 1},    {1499, 1},    {1501, 13},   {1502, 0x48}, {1503, 0x06},
    };
    for (auto [At, V] : Rest)
        Put(At, V);
    std::int32_t Sum = 0;
    // Bytes are added as signed values, so 0xCD counts as -51. The sum's own four bytes are left
    // out.
    for (int I = 0; I < 3368; ++I)
        Sum += static_cast<std::int8_t>(Want[static_cast<std::size_t>(I)]);
    // Low byte first; the cast to unsigned keeps the shift well defined for a negative sum.
    for (int I = 0; I < 4; ++I)
        Put(3368 + I, static_cast<Byte>(static_cast<std::uint32_t>(Sum) >> (8 * I)));

    const std::vector<Byte> Got = BuildDetectorImageFile(Image);
    ASSERT_EQ(Got.size(), Want.size());
    for (std::size_t I = 0; I < Want.size(); ++I)
        ASSERT_EQ(int(Got[I]), int(Want[I])) << "byte " << I;

    // And the reader takes every value from the same places.
    const auto Back = ParseDetectorImageFile(Want);
    ASSERT_TRUE(Back.has_value());
    EXPECT_TRUE(Back->Preferences == Image.Preferences);
    EXPECT_TRUE(Back->Universal == Image.Universal);
    for (int K = 0; K < LiveModeCount; ++K)
        EXPECT_TRUE(Back->Modes[static_cast<std::size_t>(K)] == Image.Modes[static_cast<std::size_t>(K)])
            << K;
    for (Integer Slot = 1; Slot <= PatternSlotCount; ++Slot)
        EXPECT_TRUE(Back->SlotPatterns[static_cast<std::size_t>(Slot)] == StripedPattern(Slot)) << Slot;
}
