/*
 * Builds the icon from a path under g_strAppFolder at each call.
 */
#include "dialogs/AppIcon.h"

#include "app/AppState.h"

QIcon LoadAppIcon()
{
    return QIcon(g_strAppFolder + QStringLiteral("/Dovrel_Pdf.png"));
}
