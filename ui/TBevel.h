#pragma once

#include <QColor>
#include <QRect>

class QPainter;

// One-pixel 3-D edges as the window's controls draw them: a raised edge has its light colour
// on the top and left lines, a sunken one on the bottom and right.
void DrawEdge(QPainter& painter, const QRect& rect, const QColor& topLeft,
              const QColor& bottomRight);
