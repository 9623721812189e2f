// The designer window's pictures: tool-bar glyphs, the colour-button strip,
// the insert-fields glyph and the position box's images, drawn from shape
// tables on the transparent olive of the tool bars.
#include "report/designer/frDesign.h"

#include "report/engine/frGlyphShapes.h"
#include "report/engine/frSpeedButton.h"

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/ImgList.h"

#include <vector>

namespace {

// The key colour for transparency. It has to equal the background that frPaintGlyphShapes leaves
// around the shapes, because the mask for ImageList1 is cut from pixels of exactly this colour.
constexpr TColor Olive = frGlyphBackground;

using TGlyphShape = TfrGlyphShape;
// One row of the picture table. The component name is the only link to the form and is resolved at
// run time, so the compiler won't notice when a button is renamed and its row is not.
struct TGlyph {
    const char* Button;
    // Order counts: ZB1 and ZB2 hold the same silver and teal squares and differ only in which
    // comes first. A shape is a kind letter, four coordinates, a colour and a text; only the 't'
    // entries carry a text, and they leave the second pair of coordinates at 0.
    std::vector<TGlyphShape> Shapes;
};

// TColor keeps blue in the high byte and red in the low one, the reverse of web notation: 0x800000
// is blue 128, hence navy, and 0x000080 is red 128, hence maroon.
const TColor Navy = TColor(0x800000), Teal = TColor(0x808000), Maroon = TColor(0x000080), Paper = clWhite;

// Coordinates stay between 0 and 15, inside the 16 by 16 bitmap that BuildGlyphs makes for each
// row. The order of the rows has no effect, since each button name occurs once.
const TGlyph Glyphs[] = {
    {"FileBtn1", {{'r', 3, 1, 13, 15, Paper, ""}}},
    {"FileBtn2", {{'r', 1, 3, 7, 6, TColor(0x00C0FF), ""}, {'r', 1, 5, 15, 14, TColor(0x00C0FF), ""}}},
    {"FileBtn3", {{'r', 1, 1, 15, 15, Navy, ""}, {'r', 4, 2, 12, 7, Paper, ""}, {'r', 5, 10, 11, 15, clSilver, ""}}},
    {"FileBtn4", {{'r', 3, 1, 13, 15, Paper, ""}, {'e', 6, 6, 13, 13, clBlack, ""}, {'l', 12, 12, 15, 15, clBlack, ""}}},
    {"CutB", {{'l', 4, 1, 10, 10, clBlack, ""}, {'l', 11, 1, 5, 10, clBlack, ""}, {'e', 2, 10, 7, 15, Navy, ""},
              {'e', 9, 10, 14, 15, Navy, ""}}},
    {"CopyB", {{'r', 1, 1, 9, 11, Paper, ""}, {'r', 6, 5, 15, 15, Paper, ""}}},
    {"PstB", {{'r', 2, 2, 12, 15, TColor(0x004080), ""}, {'r', 6, 6, 15, 15, Paper, ""}}},
    {"UndoB", {{'l', 3, 6, 12, 6, Navy, ""}, {'l', 3, 6, 6, 3, Navy, ""}, {'l', 3, 6, 6, 9, Navy, ""},
               {'l', 12, 6, 12, 12, Navy, ""}}},
    {"RedoB", {{'l', 3, 6, 12, 6, Navy, ""}, {'l', 12, 6, 9, 3, Navy, ""}, {'l', 12, 6, 9, 9, Navy, ""},
               {'l', 3, 6, 3, 12, Navy, ""}}},
    {"ZB1", {{'r', 1, 1, 10, 10, clSilver, ""}, {'r', 5, 5, 15, 15, Teal, ""}}},
    {"ZB2", {{'r', 5, 5, 15, 15, Teal, ""}, {'r', 1, 1, 10, 10, clSilver, ""}}},
    {"SelAllB", {{'r', 1, 1, 7, 7, Paper, ""}, {'r', 9, 1, 15, 7, Paper, ""}, {'r', 1, 9, 7, 15, Paper, ""},
                 {'r', 9, 9, 15, 15, Paper, ""}}},
    {"PgB1", {{'r', 2, 1, 12, 15, Paper, ""}, {'t', 8, 5, 0, 0, TColor(0x008000), "+"}}},
    {"PgB4", {{'r', 1, 2, 15, 14, clBtnFace, ""}, {'f', 2, 3, 14, 5, Navy, ""}}},
    {"PgB2", {{'r', 2, 1, 12, 15, Paper, ""}, {'l', 6, 8, 15, 8, clRed, ""}}},
    {"PgB3", {{'r', 2, 1, 14, 15, Paper, ""}, {'l', 4, 5, 12, 5, clBlack, ""}, {'l', 4, 8, 12, 8, clBlack, ""},
              {'l', 4, 11, 10, 11, clBlack, ""}}},
    {"GB1", {{'l', 1, 4, 15, 4, clGray, ""}, {'l', 1, 8, 15, 8, clGray, ""}, {'l', 1, 12, 15, 12, clGray, ""},
             {'l', 4, 1, 4, 15, clGray, ""}, {'l', 8, 1, 8, 15, clGray, ""}, {'l', 12, 1, 12, 15, clGray, ""}}},
    {"GB2", {{'l', 1, 4, 15, 4, clGray, ""}, {'l', 4, 1, 4, 15, clGray, ""}, {'r', 4, 4, 12, 12, Teal, ""}}},
    {"GB3", {{'l', 1, 4, 15, 4, clGray, ""}, {'l', 4, 1, 4, 15, clGray, ""}, {'r', 4, 4, 13, 13, Paper, ""},
             {'l', 8, 8, 14, 14, clRed, ""}}},
    {"HelpBtn", {{'t', 4, 1, 0, 0, Navy, "?"}}},
    {"ClB2", {{'t', 4, 0, 0, 0, clBlack, "A"}}},
    {"HlB1", {{'r', 1, 3, 15, 13, clYellow, ""}, {'t', 4, 1, 0, 0, clRed, "!"}}},
    {"AlB1", {{'l', 2, 3, 14, 3, clBlack, ""}, {'l', 2, 6, 10, 6, clBlack, ""}, {'l', 2, 9, 14, 9, clBlack, ""},
              {'l', 2, 12, 10, 12, clBlack, ""}}},
    {"AlB2", {{'l', 2, 3, 14, 3, clBlack, ""}, {'l', 6, 6, 14, 6, clBlack, ""}, {'l', 2, 9, 14, 9, clBlack, ""},
              {'l', 6, 12, 14, 12, clBlack, ""}}},
    {"AlB3", {{'l', 2, 3, 14, 3, clBlack, ""}, {'l', 4, 6, 12, 6, clBlack, ""}, {'l', 2, 9, 14, 9, clBlack, ""},
              {'l', 4, 12, 12, 12, clBlack, ""}}},
    {"AlB8", {{'l', 2, 3, 14, 3, clBlack, ""}, {'l', 2, 6, 14, 6, clBlack, ""}, {'l', 2, 9, 14, 9, clBlack, ""},
              {'l', 2, 12, 14, 12, clBlack, ""}}},
    {"AlB4", {{'t', 4, 1, 0, 0, clBlack, "T"}, {'l', 13, 2, 13, 14, Navy, ""}}},
    {"AlB5", {{'l', 2, 8, 14, 8, clBlack, ""}, {'l', 2, 2, 14, 2, clGray, ""}, {'l', 2, 14, 14, 14, clGray, ""}}},
    {"AlB6", {{'l', 2, 3, 14, 3, clBlack, ""}, {'l', 2, 14, 14, 14, clGray, ""}}},
    {"AlB7", {{'l', 2, 2, 14, 2, clGray, ""}, {'l', 2, 13, 14, 13, clBlack, ""}}},
    {"FrB1", {{'r', 2, 2, 14, 14, Paper, ""}, {'f', 2, 2, 14, 4, clBlack, ""}}},
    {"FrB2", {{'r', 2, 2, 14, 14, Paper, ""}, {'f', 2, 2, 4, 14, clBlack, ""}}},
    {"FrB3", {{'r', 2, 2, 14, 14, Paper, ""}, {'f', 2, 12, 14, 14, clBlack, ""}}},
    {"FrB4", {{'r', 2, 2, 14, 14, Paper, ""}, {'f', 12, 2, 14, 14, clBlack, ""}}},
    {"FrB5", {{'r', 2, 2, 14, 14, Paper, ""}, {'r', 3, 3, 13, 13, Paper, ""}}},
    {"FrB6", {{'f', 2, 2, 14, 14, Paper, ""}}},
    {"ClB1", {{'r', 2, 2, 14, 11, clSilver, ""}}},
    {"ClB3", {{'r', 2, 2, 14, 11, Paper, ""}}},
    {"StB1", {{'l', 1, 4, 15, 4, clBlack, ""}, {'l', 1, 8, 4, 8, clBlack, ""}, {'l', 6, 8, 9, 8, clBlack, ""},
              {'l', 11, 8, 15, 8, clBlack, ""}, {'f', 1, 11, 15, 13, clBlack, ""}}},
    {"OB1", {{'l', 4, 2, 4, 13, clBlack, ""}, {'l', 4, 2, 12, 10, clBlack, ""}, {'l', 4, 13, 7, 10, clBlack, ""},
             {'l', 7, 10, 12, 10, clBlack, ""}}},
    {"OB2", {{'r', 1, 2, 15, 14, Paper, ""}, {'t', 4, 1, 0, 0, clBlack, "A"}}},
    {"OB3", {{'r', 1, 4, 15, 12, Teal, ""}}},
    {"OB4", {{'r', 1, 2, 15, 14, TColor(0xFFC080), ""}, {'e', 3, 4, 8, 9, clYellow, ""},
             {'l', 2, 13, 14, 6, TColor(0x008000), ""}}},
    {"OB5", {{'r', 1, 1, 11, 11, Paper, ""}, {'r', 5, 5, 15, 15, Paper, ""}}},
    {"OB6", {{'l', 2, 14, 14, 2, clBlack, ""}, {'l', 3, 14, 14, 3, clBlack, ""}}},
    {"Align1", {{'l', 2, 1, 2, 15, clBlack, ""}, {'f', 3, 3, 12, 6, Teal, ""}, {'f', 3, 9, 8, 12, Teal, ""}}},
    {"Align2", {{'l', 8, 1, 8, 15, clBlack, ""}, {'f', 3, 3, 13, 6, Teal, ""}, {'f', 5, 9, 11, 12, Teal, ""}}},
    {"Align3", {{'f', 5, 5, 11, 11, Teal, ""}, {'l', 1, 8, 15, 8, clGray, ""}}},
    {"Align4", {{'f', 1, 5, 4, 11, Teal, ""}, {'f', 6, 5, 10, 11, Teal, ""}, {'f', 12, 5, 15, 11, Teal, ""}}},
    {"Align5", {{'l', 13, 1, 13, 15, clBlack, ""}, {'f', 3, 3, 12, 6, Teal, ""}, {'f', 7, 9, 12, 12, Teal, ""}}},
    {"Align6", {{'l', 1, 2, 15, 2, clBlack, ""}, {'f', 3, 3, 6, 12, Teal, ""}, {'f', 9, 3, 12, 8, Teal, ""}}},
    {"Align7", {{'l', 1, 8, 15, 8, clBlack, ""}, {'f', 3, 3, 6, 13, Teal, ""}, {'f', 9, 5, 12, 11, Teal, ""}}},
    {"Align8", {{'f', 5, 5, 11, 11, Teal, ""}, {'l', 8, 1, 8, 15, clGray, ""}}},
    {"Align9", {{'f', 5, 1, 11, 4, Teal, ""}, {'f', 5, 6, 11, 10, Teal, ""}, {'f', 5, 12, 11, 15, Teal, ""}}},
    {"Align10", {{'l', 1, 13, 15, 13, clBlack, ""}, {'f', 3, 3, 6, 12, Teal, ""}, {'f', 9, 7, 12, 12, Teal, ""}}},
};

} // namespace

// Needs the buttons, Image1 and Image2 to exist already: buttons are found by name, the images are
// used directly. It is a once-per-form step, because each call creates another ImageList1 under
// the same name and VCL wants component names unique within an owner.
void TfrDesignerForm::BuildGlyphs() {
    for (const TGlyph& G : Glyphs) {
        // The cast gives null both for a name the form doesn't have and for a component of another
        // class. Such a row is skipped and the remaining buttons still get their glyphs.
        auto* Btn = dynamic_cast<TfrSpeedButton*>(FindComponent(G.Button));
        if (!Btn) continue;
        // Destroyed at the end of each pass, so a button can't go on using this pointer; SetGlyph
        // has to take what it needs during the call.
        TBitmap Glyph;
        // A new bitmap is 0 by 0, so it must get its size before anything is painted on its
        // canvas.
        Glyph.SetSize(16, 16);
        frPaintGlyphShapes(Glyph.GetCanvas(), 16, 16, G.Shapes);
        Btn->SetGlyph(&Glyph);
    }
    // The colour buttons' strip: for the font, fill and frame colour one
    // column of 32 pixels each, the glyph and its disabled look; the pure
    // red bar is where the colour tools show the button's colour.
    TBitmap* Strip = Image1->GetPicture()->GetBitmap();
    // GetBitmap hands back the picture's own bitmap, so painting on it changes Image1 without
    // assigning anything back. The width is three columns of two 16-pixel cells: 3 * 32 = 96.
    Strip->SetSize(96, 16);
    // Column n starts at 32 * n and its disabled cell 16 further on. For the fill colour, n = 1:
    // the box starts at 34 = 32 + 2 and its disabled twin at 50 = 48 + 2. The bars follow suit at
    // 33 and 49. Disabled bars are gray and no other shape here names red, so red marks nothing
    // but the live bars.
    frPaintGlyphShapes(Strip->GetCanvas(), 96, 16,
                       {{'t', 4, 0, 0, 0, clBlack, "A"}, {'f', 1, 13, 15, 15, TColor(0x0000FF), ""},
                        {'t', 20, 0, 0, 0, clGray, "A"}, {'f', 17, 13, 31, 15, clGray, ""},
                        {'r', 34, 1, 46, 11, clSilver, ""}, {'f', 33, 13, 47, 15, TColor(0x0000FF), ""},
                        {'r', 50, 1, 62, 11, clBtnFace, ""}, {'f', 49, 13, 63, 15, clGray, ""},
                        {'r', 66, 1, 78, 11, clWhite, ""}, {'f', 65, 13, 79, 15, TColor(0x0000FF), ""},
                        {'r', 82, 1, 94, 11, clBtnFace, ""}, {'f', 81, 13, 95, 15, clGray, ""}});
    // Painted in place like the strip, but as a single 16-pixel cell with no disabled twin.
    TBitmap* Fields = Image2->GetPicture()->GetBitmap();
    Fields->SetSize(16, 16);
    frPaintGlyphShapes(Fields->GetCanvas(), 16, 16,
          {{'r', 1, 1, 15, 15, clWhite, ""}, {'f', 2, 2, 14, 5, Navy, ""}, {'l', 3, 8, 12, 8, clBlack, ""},
           {'l', 3, 11, 12, 11, clBlack, ""}});
    // The position box's images: 0 a cross for the position, 1 a frame for
    // the size.
    ImageList1 = new TImageList(this);
    ImageList1->SetName("ImageList1");
    // Size comes before the images: changing the width or height of a VCL image list clears what
    // it holds.
    ImageList1->SetWidth(15);
    ImageList1->SetHeight(15);
    // An image's index is simply its turn in this loop, so a further image belongs at the end, or
    // the existing indexes shift. Both vectors spell out their type because the element type of
    // the outer braces can't be deduced from bare nested lists.
    for (const std::vector<TGlyphShape>& Shapes :
         {std::vector<TGlyphShape>{{'l', 7, 1, 7, 14, Maroon, ""}, {'l', 1, 7, 14, 7, Maroon, ""}},
          std::vector<TGlyphShape>{{'r', 2, 2, 13, 13, clWhite, ""}, {'l', 9, 9, 14, 14, Maroon, ""}}}) {
        TBitmap Image;
        // Must match the list's 15 by 15. An image list divides an added bitmap by its image
        // width, so a bitmap 30 wide would count as two images and move the indexes.
        Image.SetSize(15, 15);
        frPaintGlyphShapes(Image.GetCanvas(), 15, 15, Shapes);
        // Pixels equal to Olive become transparent, so a shape drawn in that colour would vanish
        // from the image.
        ImageList1->AddMasked(&Image, Olive);
    }
}
