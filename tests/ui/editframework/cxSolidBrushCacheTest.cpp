/*
 * Checks a bounded cache that hands out one solid brush per colour and drops an entry when a new
 * colour finds it full. System colours bypass it, and a change of the system colours empties it.
 */
#include "ui/editframework/cxSolidBrushCache.h"

#include "platform/win/Gdi.h"
#include "platform/win/SysColors.h"
#include "platform/win/Windows.h"
#include "ui/foundation/cxSystemPaletteChangedNotifier.h"

#include <gtest/gtest.h>

namespace {

TEST(cxSolidBrushCache, SameColourSameBrush) {
    TcxSolidBrushCache Cache(4);
    HBRUSH A = Cache.GetBrush(0x123456);
    EXPECT_NE(A, nullptr);
    EXPECT_EQ(Cache.GetBrush(0x123456), A);
    EXPECT_EQ(Cache.GetDepth(), 1);
    LOGBRUSH LB{};
    ASSERT_NE(GetObject(A, sizeof(LB), &LB), 0);
    EXPECT_EQ(LB.lbColor, 0x123456u);
}

TEST(cxSolidBrushCache, SystemColoursAreNeverCached) {
    TcxSolidBrushCache Cache(4);
    // The system's own brush is returned and the depth stays 0, so system colours take no room
    // from others.
    EXPECT_EQ(Cache.GetBrush(clBtnFace), GetSysColorBrush(COLOR_BTNFACE));
    EXPECT_EQ(Cache.GetDepth(), 0);
}

TEST(cxSolidBrushCache, FullCacheEvictsTheLeastUsed) {
    TcxSolidBrushCache Cache(3);
    for (TColor C : {0x10, 0x20, 0x30})
        Cache.GetBrush(C);
    Cache.GetBrush(0x10);
    Cache.GetBrush(0x30);
    // By now 0x10 and 0x30 have been asked for twice and 0x20 once, so 0x20 makes way in the full
    // cache of three.
    Cache.GetBrush(0x40);
    EXPECT_EQ(Cache.GetDepth(), 3);
    EXPECT_FALSE(Cache.IsCached(0x20));
    for (TColor C : {0x10, 0x30, 0x40})
        EXPECT_TRUE(Cache.IsCached(C));
}

TEST(cxSolidBrushCache, EvictedBrushStaysUsableForThePaintStep) {
    TcxSolidBrushCache Cache(2);
    HBRUSH First = Cache.GetBrush(0x01);
    Cache.GetBrush(0x02);
    Cache.GetBrush(0x03);
    EXPECT_FALSE(Cache.IsCached(0x01));
    LOGBRUSH LB{};
    EXPECT_NE(GetObject(First, sizeof(LB), &LB), 0) << "a brush handed out is not deleted by the next miss";
}

TEST(cxSolidBrushCache, PaletteChangeEmptiesTheCache) {
    TcxSolidBrushCache Cache(8);
    Cache.GetBrush(0x111111);
    Cache.GetBrush(0x222222);
    // SendMessage returns after the window has handled the message, so the depth can be checked at
    // once.
    SendMessage(GetSystemPaletteListenerWindow(), WM_SYSCOLORCHANGE, 0, 0);
    EXPECT_EQ(Cache.GetDepth(), 0);
    EXPECT_EQ(Cache.GetBrush(clWindow), GetSysColorBrush(COLOR_WINDOW));
}

TEST(cxSolidBrushCache, SharedCacheHoldsOneHundredTwentyEight) {
    EXPECT_EQ(SolidBrushCache()->GetMaxDepth(), 128);
}

} // namespace
