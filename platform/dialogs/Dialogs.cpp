// TEMPORARY, to be replaced by the Dialog Manager: only here so that the program links
// while that work is on another branch. It shows nothing and returns at once.
#include "Dialogs.h"

DialogItemIndex Alert(SInt16, ModalFilterUPP) { return 1; }
