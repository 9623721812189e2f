// The grid's picture cells: a stored value the image properties cannot draw
// (larger than any picture may be, damaged, no picture at all) shows as the
// image editor's placeholder in its cell, over any number of paints, and no
// paint raises into a box; the cells beside it draw as before.
#include "GridTestSupport.h"
#include "PictureSamples.h"
#include "platform/vcl/Dialogs.h"
#include "platform/win/Windows.h"
#include "ui/data/cxCustomData.h"
#include "ui/data/cxDataStorage.h"
#include "ui/editors/cxImage.h"
#include "ui/grid/cxCustomGridRecord.h"
#include "ui/grid/cxGridRows.h"
#include "ui/grid/cxGridTableDataCellViewInfo.h"
#include "ui/grid/cxGridTableView.h"

#include <vector>

namespace {

// The fixture puts one table view with a text column and a picture column into a grid, one record
// per entry of Rows. While it lives, each message box is answered here and its text kept in Boxes,
// so a test proves that no box came up by finding Boxes empty.
class TGridPictureCellsTest : public TGridTest {
protected:
    void SetUp() override {
        TGridTest::SetUp();
        // The responder is in place before the grid gets its view, so a box raised by the very
        // first paint is recorded too.
        Previous = SetDialogResponder([this](const TDialogRequest& R, TDialogAnswer& A) {
            // Answered up to a bound: a loop of boxes fails the test rather
            // than running on.
            if (R.Kind != dkMessageBox || Boxes.size() >= 8) return false;
            // With eight texts stored, a ninth box is declined by the test above and never reaches
            // this line.
            Boxes.push_back(R.Text);
            A = TDialogAnswer(IDOK);
            return true;
        });
        Grid->SetBounds(0, 0, 380, 290);
        auto* Level = new TcxGridLevel(Form);
        Grid->GetRootLevel()->AddChild(Level);
        View = cxCreateGridComponent<TcxGridTableView>(Form);
        View->SetName("ViewPictures");
        Level->SetGridView(View);
        static_cast<TcxGridTableOptionsView*>(View->GetOptionsView())->SetGroupByBox(false);
        // Four rows of 60 pixels take 240 of the grid's 290, which leaves 50 for the header and
        // the borders. PictureCell finds a cell only for a row that has a view info, so all four
        // rows should fit.
        static_cast<TcxGridTableOptionsView*>(View->GetOptionsView())->SetDataRowHeight(60);
        TcxGridColumn* Name = View->CreateColumn();
        Name->SetName("ViewPicturesName");
        Name->SetWidth(120);
        Picture = View->CreateColumn();
        Picture->SetName("ViewPicturesPicture");
        Picture->SetPropertiesClass(TcxImageProperties::ClassRef());
        auto* P = static_cast<TcxImageProperties*>(Picture->GetProperties());
        P->SetGraphicClassName("TJPEGImage");
        P->SetStretch(true);
        Picture->SetWidth(120);
        // The values as a picture field gives them: the file's bytes.
        TcxCustomDataController* D = View->GetDataController();
        // Both value types are chosen while there are no records, so the bytes set below go
        // straight into string values.
        D->ChangeValueTypeClass(0, cxValueTypeClass<TcxStringValueType>());
        D->ChangeValueTypeClass(1, cxValueTypeClass<TcxStringValueType>());
        D->SetRecordCount(Integer(Rows.size()));
        for (Integer R = 0; R < Integer(Rows.size()); ++R) {
            D->SetValue(R, 0, Variant(AnsiString(Rows[R].What)));
            D->SetValue(R, 1, Variant(Rows[R].Bytes));
        }
        Pump();
    }
    void TearDown() override {
        // The responder captures this fixture, so it is taken out before the base class tears down
        // the grid and before the fixture itself is gone.
        SetDialogResponder(Previous);
        TGridTest::TearDown();
    }
    // Walks from the record to its view info, on to the picture column's cell and then to that
    // cell's edit view info. A missing step or an editor of another kind gives nullptr, which
    // callers have to check.
    TcxImageViewInfo* PictureCell(Integer Row) {
        TcxCustomGridRecord* R = View->GetViewData()->GetRecord(Row);
        if (!R || !R->GetViewInfo()) return nullptr;
        auto* Cell =
            dynamic_cast<TcxGridTableDataCellViewInfo*>(R->GetViewInfo()->GetCellViewInfoByItem(Picture));
        return Cell ? dynamic_cast<TcxImageViewInfo*>(Cell->GetEditViewInfo()) : nullptr;
    }

    // Drawn is the expectation: true means an empty NotDrawn text and no placeholder in the cell.
    struct TRow {
        const char* What;
        AnsiString Bytes;
        bool Drawn;
    };
    // The order matters: the test asks for the messages of rows 1 and 2 by number.
    const std::vector<TRow> Rows{{"small", picture_samples::SmallJpeg(), true},
                                 {"10,000 x 10,000", picture_samples::TooLargeJpeg(), false},
                                 {"damaged", picture_samples::DamagedJpeg(), false},
                                 {"garbage", picture_samples::GarbageBytes(), false}};
    TcxGridTableView* View = nullptr;
    TcxGridColumn* Picture = nullptr;
    std::vector<AnsiString> Boxes;
    TDialogResponder Previous;
};

TEST_F(TGridPictureCellsTest, CellsThatCannotBeDrawnShowThePlaceholderWithoutABoxOverRepeatedPaints) {
    HWND Site = View->GetSite()->GetHandle();
    // Several full repaints are forced, because a value that fails once must not raise a box on a
    // later paint either.
    for (int I = 0; I < 5; ++I) {
        InvalidateRect(Site, nullptr, TRUE);
        Pump();
    }
    // The conditional keeps back() from being called on an empty vector, since the message may be
    // built from either state.
    EXPECT_TRUE(Boxes.empty()) << (Boxes.empty() ? AnsiString() : Boxes.back());
    for (Integer Row = 0; Row < Integer(Rows.size()); ++Row) {
        SCOPED_TRACE(Rows[Row].What);
        TcxImageViewInfo* V = PictureCell(Row);
        ASSERT_TRUE(V);
        EXPECT_EQ(Rows[Row].Drawn, V->NotDrawn.empty()) << V->NotDrawn;
        // Without a usable picture there is no picture rectangle, so the whole client area is
        // examined. Otherwise the picture's rectangle is cut to the client area, so no pixel
        // outside the cell is read.
        TRect P = !V->Picture || IsPictureEmpty(V->Picture) ? V->ClientRect : V->GetPictureRect(), R;
        IntersectRect(&R, &P, &V->ClientRect);
        EXPECT_EQ(!Rows[Row].Drawn,
                  picture_samples::ShowsPlaceholder(
                      R, V->BackgroundColor, [Site](int X, int Y) { return TestWindowPixel(Site, X, Y); }));
    }
    // The pointers are used unchecked here because the ASSERT_TRUE in the loop above ends the test
    // if any row has no picture cell.
    EXPECT_EQ(
        AnsiString(
            "The picture (10,000 x 10,000 pixels) is larger than 8,192 x 8,192 pixels and cannot be drawn."),
        PictureCell(1)->NotDrawn);
    EXPECT_EQ(AnsiString("The picture cannot be drawn: JPEG error #41."), PictureCell(2)->NotDrawn);
    // The grid scrolled and painted again: still no box.
    View->GetDataController()->ChangeFocusedRowIndex(3);
    for (int I = 0; I < 5; ++I) {
        InvalidateRect(Site, nullptr, TRUE);
        Pump();
    }
    EXPECT_TRUE(Boxes.empty());
}

} // namespace
