// The themed painter: draws with the system's visual themes, and does what
// the standard painter does wherever a theme part cannot be opened.
#pragma once

#include "ui/foundation/cxStandardLookAndFeelPainter.h"
#include "ui/foundation/dxUxTheme.h"

class TcxWinXPLookAndFeelPainterMeta : public TcxStandardLookAndFeelPainterMeta {
public:
    using TcxStandardLookAndFeelPainterMeta::TcxStandardLookAndFeelPainterMeta;
};

class TcxWinXPLookAndFeelPainter : public TcxStandardLookAndFeelPainter {
public:
    using MetaType = TcxWinXPLookAndFeelPainterMeta;
    K_CLASS(TcxWinXPLookAndFeelPainter, TcxStandardLookAndFeelPainter)
protected:
    TcxWinXPLookAndFeelPainter() = default;
};
