#pragma once

class QAbstractItemView;

// The station's list windows walk their rows with the mouse wheel: a turn over the view's rows
// becomes an Up or Down arrow key on the view, one row a notch.
void WheelMovesCurrentRow(QAbstractItemView* view);
