// Feeds arbitrary text to the link label's tag parser and lays the tree out
// at every width from 1 to 400 pixels: parsing must accept anything, and
// layout must neither crash nor loop.
#include "controls/JvLinkLabelParser.h"
#include "controls/JvLinkLabelRenderer.h"
#include "platform/os/PlatformOS.h"
#include "platform/vcl/Graphics.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

class TEchoHandler : public IDynamicNodeHandler {
public:
    // Dynamic areas get the caption's first bytes as markup of their own.
    explicit TEchoHandler(AnsiString Text) : FText(std::move(Text)) {}
    void SupplyDynamicText(AnsiString& Source, TDynamicNode*) override { Source = FText; }

private:
    AnsiString FText;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    // Longer captions only repeat what short ones exercise, at many times the cost.
    if (Size > 2048) return 0;
    static bool Initialized = [] {
        InitPlatformOS();
        return true;
    }();
    (void)Initialized;
    static TBitmap Bitmap(410, 64);
    AnsiString Text(reinterpret_cast<const char*>(Data), Size);
    TEchoHandler Handler(Text.substr(0, 16));
    TDefaultParser Parser;
    Parser.SetDynamicNodeHandler(&Handler);
    ResetCounters();
    std::unique_ptr<TNodeTree> Tree = Parser.Parse(Text);
    TDefaultRenderer Renderer;
    TCanvas* Canvas = Bitmap.GetCanvas();
    for (int Width = 1; Width <= 400; ++Width) {
        Renderer.PaintTree(Canvas, TRect{0, 0, Width, 63}, Tree.get());
        // Single links repaint as the label does on hover.
        auto Links = Tree->EnumerateNodes(TLinkNode::ClassRef());
        while (Links->HasNext()) {
            auto Link = static_cast<TLinkNode*>(Links->GetNext());
            Link->State = lsHot;
            Renderer.PaintNode(Canvas, TRect{0, 0, Width, 63}, Link);
            Link->AreaText();
        }
        Tree->HitTestClass(TPoint{Width / 2, 5}, TLinkNode::ClassRef());
    }
    return 0;
}
