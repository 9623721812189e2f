#include "VclTestSupport.h"

#include "platform/rtl/ScopeGuard.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Icons.h"
#include "platform/win/Clipboard.h"

namespace {

// A bitmap that also travels as its width in a format of its own.
class TWidthBitmap : public TBitmap {
    K_CLASS(TWidthBitmap, TBitmap)
public:
    using TBitmap::TBitmap;
    static UINT Format() {
        static const UINT F = RegisterClipboardFormatA("Keldro test width");
        return F;
    }
    void LoadFromClipboardFormat(UINT AFormat) override {
        std::vector<BYTE> Data;
        if (AFormat != Format() || !GetClipboardBytes(AFormat, Data) || Data.empty())
            throw EInvalidGraphic("Unsupported clipboard format");
        SetSize(Data[0], 1);
    }
    void SaveToClipboardFormat() override {
        TBitmap::SaveToClipboardFormat();
        const BYTE W = static_cast<BYTE>(GetWidth());
        SetClipboardBytes(Format(), &W, 1);
    }
};

} // namespace

TEST_F(TVclTest, PicturesPasteTheFirstRegisteredFormatOnTheClipboard) {
    TPicture::RegisterClipboardFormat(TWidthBitmap::Format(), TWidthBitmap::ClassRef());
    ScopeGuard Unregister([] { TPicture::UnregisterGraphicClass(TWidthBitmap::ClassRef()); });
    EXPECT_EQ(TPicture::ClipboardFormatOf(TWidthBitmap::ClassRef()), TWidthBitmap::Format());
    EXPECT_EQ(TPicture::ClipboardFormatOf(TBitmap::ClassRef()), static_cast<UINT>(CF_BITMAP));
    EXPECT_EQ(TPicture::ClipboardFormatOf(TIcon::ClassRef()), 0u);

    // The graphic puts both formats under one open; its own comes first.
    TWidthBitmap W(7, 2);
    Clipboard()->SetAsText("old");
    Clipboard()->Assign(&W);
    EXPECT_FALSE(Clipboard()->HasFormat(CF_TEXT));
    EXPECT_TRUE(Clipboard()->HasFormat(CF_BITMAP));
    EXPECT_TRUE(Clipboard()->HasFormat(TWidthBitmap::Format()));
    TPicture P;
    P.Assign(Clipboard());
    ASSERT_NE(dynamic_cast<TWidthBitmap*>(P.GetGraphic()), nullptr);
    EXPECT_EQ(P.GetGraphic()->GetWidth(), 7);
    EXPECT_EQ(P.GetGraphic()->GetHeight(), 1); // read from its own format

    // A plain bitmap pastes as a bitmap.
    TBitmap B(3, 4);
    Clipboard()->Assign(&B);
    P.Assign(Clipboard());
    EXPECT_EQ(P.GetGraphic()->ClassType(), TBitmap::ClassRef());
    EXPECT_EQ(P.GetGraphic()->GetHeight(), 4);

    // Without a format a picture reads, pasting fails and nothing changes.
    Clipboard()->SetAsText("text only");
    try {
        P.Assign(Clipboard());
        FAIL() << "pasted text as a picture";
    } catch (const EInvalidGraphic& E) {
        EXPECT_EQ(E.GetMessage(), "Unsupported clipboard format");
    }
    EXPECT_EQ(P.GetGraphic()->GetHeight(), 4);

    // Unregistered, the class's format is no longer read.
    Unregister.Dismiss();
    TPicture::UnregisterGraphicClass(TWidthBitmap::ClassRef());
    EXPECT_FALSE(TPicture::SupportsClipboardFormat(TWidthBitmap::Format()));
    EXPECT_TRUE(TPicture::SupportsClipboardFormat(CF_BITMAP));
}

TEST_F(TVclTest, GraphicsWithoutAClipboardFormatAreRefused) {
    Clipboard()->SetAsText("kept");
    TIcon I;
    EXPECT_THROW(Clipboard()->Assign(&I), EConvertError);
    EXPECT_EQ(Clipboard()->GetAsText(), "kept");
    EXPECT_THROW(I.LoadFromClipboardFormat(CF_BITMAP), EInvalidGraphic);
}
