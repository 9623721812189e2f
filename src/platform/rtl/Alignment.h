// Horizontal alignment of text, shared by fields, controls and reports.
#pragma once

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
