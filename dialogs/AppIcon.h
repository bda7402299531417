#pragma once

#include <QIcon>

// The program's icon: "Dovrel_Pdf.png" beside the programs in the application folder. A missing
// file gives no icon; nothing is reported.
QIcon LoadAppIcon();
