// A bar code and a chart on a sheet of their own, drawn as a prepared page
// draws them: a bar code at one pixel per module, and a chart of four
// months' finds from its memo lines.
// A button under the sheet opens each object's editor.
//
// Layout (client 560 x 392): the sheet 544 x 340 at 8, 8; the buttons under it.
#pragma once

#include "platform/vcl/Forms.h"

#include <memory>

class TButton;
class TPaintBox;
class TfrBarCodeView;
class TfrChartView;

class TReportAddInsForm : public TForm {
    K_CLASS(TReportAddInsForm, TForm)
public:
    explicit TReportAddInsForm(TComponent* AOwner = nullptr);
    ~TReportAddInsForm() override;

    TPaintBox* Sheet = nullptr;
    TButton* BarCodeButton = nullptr;
    TButton* ChartButton = nullptr;
    std::unique_ptr<TfrBarCodeView> BarCode;
    std::unique_ptr<TfrChartView> Chart;

private:
    void PaintSheet();
};
