#pragma once

#include <QColor>

// The colours of all artwork: calm teal and slate on light aqua.
namespace ArtPalette {

// Content areas: a soft vertical gradient.
inline const QColor kBackgroundTop(248, 252, 252);
inline const QColor kBackgroundBottom(228, 241, 242);

// The tool-button band along the top of the large windows.
inline const QColor kToolbarTop(252, 254, 254);
inline const QColor kToolbarBottom(224, 240, 241);
inline const QColor kToolbarLine(150, 196, 200);

// The brand panel on the left of the large windows and the splash.
inline const QColor kBrandTop(31, 99, 111);
inline const QColor kBrandBottom(19, 63, 73);
inline const QColor kBrandText(255, 255, 255);
inline const QColor kBrandSoftText(189, 230, 231);

// Action areas behind the text buttons. Exactly the buttons' hover key colour, so a picture
// that shows its key-coloured background in one state and not in the other looks the same.
inline const QColor kActionArea(189, 230, 231);
inline const QColor kActionLine(140, 194, 198);

inline const QColor kSlateText(35, 64, 74);
inline const QColor kMutedText(92, 124, 132);
inline const QColor kAccentLine(42, 127, 140);

// Glyph colours.
inline const QColor kTeal(42, 127, 140);
inline const QColor kTealDark(24, 84, 94);
inline const QColor kBlue(47, 104, 150);
inline const QColor kBlueDark(29, 69, 104);
inline const QColor kAmber(232, 176, 75);
inline const QColor kAmberDark(168, 114, 32);
inline const QColor kRed(196, 74, 66);
inline const QColor kGreen(58, 150, 92);
inline const QColor kSlate(70, 94, 104);
inline const QColor kPaper(255, 255, 255);
inline const QColor kPaperEdge(120, 146, 154);
inline const QColor kSteel(214, 225, 229);

} // namespace ArtPalette
