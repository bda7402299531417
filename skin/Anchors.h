#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

#include <cmath>

// How a control follows a dialog that grows beyond its template size: the share of the width and
// of the height gained by which each of its edges moves (0 stays, 1 follows the right or bottom
// edge, 0.5 keeps the control centred in what it spans).
struct Anchors {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};

inline constexpr Anchors kStayTopLeft{};
inline constexpr Anchors kStretchRight{0, 0, 1, 0};
inline constexpr Anchors kFollowBottomLeft{0, 1, 0, 1};
inline constexpr Anchors kFollowBottomCentre{0.5, 1, 0.5, 1};
inline constexpr Anchors kFollowBottomRight{1, 1, 1, 1};

inline bool StaysTopLeft(const Anchors& a)
{
    return a.left == 0 && a.top == 0 && a.right == 0 && a.bottom == 0;
}

// How far each edge of such a control moves (left, top, right, bottom) for a growth. Each
// edge's share is rounded on its own, so growing step by step ends where one step would.
inline QMargins EdgeShifts(QSize growth, const Anchors& a)
{
    const auto share = [](double part, int whole) { return static_cast<int>(std::lround(part * whole)); };
    return QMargins(share(a.left, growth.width()), share(a.top, growth.height()), share(a.right, growth.width()),
                    share(a.bottom, growth.height()));
}

inline QRect MoveEdges(const QRect& place, const QMargins& shifts)
{
    return place.adjusted(shifts.left(), shifts.top(), shifts.right(), shifts.bottom());
}
