// Forward declarations of the control foundation's classes.
#pragma once

// Lets headers name these classes through pointers or references without including their
// definitions. The alias at the end makes a painter class a plain pointer to a constant meta
// object, so code can choose and compare painters without creating one.
class TcxInterfacedPersistent;
class TcxComponent;
class TcxObjectList;
class TcxRegisteredClassList;
class TcxRegisteredClasses;
class TcxAutoWidthItem;
class TcxAutoWidthObject;
class TcxCanvas;
class TcxScreenCanvas;
class TcxRegion;
class TcxCustomStyle;
class TcxStyle;
class TcxStyleRepository;
class TcxCustomStyles;
class TcxStyles;
class TcxCustomStyleSheet;
class TdxThemeChangedNotificator;
class TcxSystemPaletteChangedNotifier;
class TcxLookAndFeel;
class TcxLookAndFeelController;
class TcxCustomLookAndFeelPainter;
class TcxCustomLookAndFeelPainterMeta;
class TcxStandardLookAndFeelPainter;
class TcxFlatLookAndFeelPainter;
class TcxUltraFlatLookAndFeelPainter;
class TcxWinXPLookAndFeelPainter;
class TcxRadioButtonImageList;
using TcxLookAndFeelPainterClass = const TcxCustomLookAndFeelPainterMeta*;
