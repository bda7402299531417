// Built by the test core_cannot_include_repair only, with the core library's include path: the
// core header is found, the repair header must not be.
#include "core/PdfDictionary.h"
#include "repair/PDF_Repair.h"
