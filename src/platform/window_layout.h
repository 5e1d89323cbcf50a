#pragma once
// Windows placed in twips that still fit the desktop's font and, where they may, grow: the design
// is scaled as far as its most cramped caption needs, and the controls of a window that grows
// follow the edges they belong to.
#include <QList>

class QWidget;

namespace window_layout {

// How far a control's two edges along one axis move as the window grows along it, each as a
// share of the growth: {0, 0} stays, {0, 1} stretches, {1, 1} keeps to the far edge.
struct Share {
  double near;
  double far;
};
inline constexpr Share kStays{0, 0};
inline constexpr Share kStretches{0, 1};
inline constexpr Share kMoves{1, 1};

// Grows with the window in proportion to where it stands in it, as a row of boxes that widen
// together does; taken from the control's place in its window now.
Share spreadAcross(const QWidget* control);

struct Follow {
  QWidget* control;
  Share across;
  Share down;
};

// Scales the window's size and the places of its controls by the most room that a caption of a
// button, label or check box lacks in a font larger than the design's; at the designed font
// nothing moves.
void fitFont(QWidget* window);

// A designed length in pixels as fitFont has scaled the window.
int px(const QWidget* window, int twips);

// The window's size now becomes its minimum; as it grows, each control listed follows its shares
// of the growth, and the others stay where they are.
void followEdges(QWidget* window, const QList<Follow>& follows);

}  // namespace window_layout
