/*
 * Checks the clipboard by writing in one format and reading back, through text, registered formats
 * and bitmaps. Writes sit between OpenClipboard and CloseClipboard, and each session empties the
 * clipboard first, so what an earlier test left does not count. Reads are made after closing.
 */
#include "platform/win/Clipboard.h"
#include "platform/win/Gdi.h"

#include <gtest/gtest.h>

TEST(ClipboardTest, TextIsOfferedAsAnsiAndWide) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_TRUE(SetClipboardText("Caf\xE9"));
    EXPECT_TRUE(CloseClipboard());
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    AnsiString Text;
    EXPECT_TRUE(GetClipboardText(Text));
    EXPECT_EQ(Text, "Caf\xE9");
    std::vector<BYTE> Wide;
    ASSERT_TRUE(GetClipboardBytes(CF_UNICODETEXT, Wide));
    // Four characters and the terminator, two bytes each, make 10 bytes.
    ASSERT_EQ(Wide.size(), 10u);
    // The fourth character occupies bytes 6 and 7, low byte first.
    EXPECT_EQ(Wide[6] | (Wide[7] << 8), 0xE9);
    // The reverse: wide text in, 8-bit text out.
    OpenClipboard(nullptr);
    EmptyClipboard();
    const char16_t W[] = u"\u20AC1";
    SetClipboardBytes(CF_UNICODETEXT, W, sizeof(W));
    CloseClipboard();
    EXPECT_TRUE(GetClipboardText(Text));
    // The euro sign U+20AC is 0x80 in Windows code page 1252. The literal is split because "\x801"
    // would be read as one hex escape.
    EXPECT_EQ(Text, "\x80"
                    "1");
}

TEST(ClipboardTest, WritingNeedsAnOpenClipboardAndOneOwnerAtATime) {
    EXPECT_FALSE(SetClipboardText("x")) << "not open";
    // Made-up handle values that stand for two different owners; no window is created for them.
    HWND A = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x111)),
         B = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x222));
    ASSERT_TRUE(OpenClipboard(A));
    EXPECT_FALSE(OpenClipboard(B)) << "another window has it open";
    EmptyClipboard();
    // Emptying is what makes the window that opened the clipboard its owner.
    EXPECT_EQ(GetClipboardOwner(), A);
    UINT Custom = RegisterClipboardFormatA("Keldro Pattern");
    // Format names ignore case, so the second registration returns the first one's number.
    EXPECT_EQ(RegisterClipboardFormatA("keldro pattern"), Custom);
    EXPECT_GE(Custom, 0xC000u);
    BYTE Data[3] = {1, 2, 3};
    EXPECT_TRUE(SetClipboardBytes(Custom, Data, 3));
    CloseClipboard();
    EXPECT_EQ(CountClipboardFormats(), 1);
    EXPECT_EQ(EnumClipboardFormats(0), Custom);
    // Enumeration starts from 0 and returns 0 after the last format.
    EXPECT_EQ(EnumClipboardFormats(Custom), 0u);
    char Name[32];
    EXPECT_GT(GetClipboardFormatNameA(Custom, Name, sizeof(Name)), 0);
    std::vector<BYTE> Out;
    EXPECT_TRUE(GetClipboardBytes(Custom, Out));
    EXPECT_EQ(Out, std::vector<BYTE>({1, 2, 3}));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT)) << "emptied before";
}

TEST(ClipboardTest, BitmapsAreCopied) {
    HBITMAP B = CreateCompatibleBitmap(nullptr, 3, 2);
    HDC DC = CreateCompatibleDC(nullptr);
    HGDIOBJ Old = SelectObject(DC, B);
    SetPixel(DC, 1, 1, RGB(1, 2, 3));
    SelectObject(DC, Old);
    OpenClipboard(nullptr);
    EmptyClipboard();
    EXPECT_TRUE(SetClipboardBitmap(B));
    CloseClipboard();
    // The original is gone before the read, so the pixel checked below can only come from the
    // clipboard's copy.
    DeleteObject(B);
    HBITMAP Got = GetClipboardBitmap();
    ASSERT_NE(Got, nullptr);
    Old = SelectObject(DC, Got);
    EXPECT_EQ(GetPixel(DC, 1, 1), RGB(1, 2, 3));
    SelectObject(DC, Old);
    // The returned bitmap is the caller's to delete, and the clipboard still offers CF_BITMAP
    // afterwards.
    DeleteObject(Got);
    DeleteDC(DC);
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));
}
