/*
 * Holds the one table of entry points; its entries start empty.
 */
#include "report/designer/frDesignerEntries.h"

TfrDesignerEntries frDesignerEntries;
