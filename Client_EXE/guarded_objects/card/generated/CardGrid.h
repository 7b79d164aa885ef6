#pragma once

class QTableView;

// A list of the card's pages as the card shows its lists: whole rows selected one at a time,
// nothing edited in the cells, the current row light blue with black text, every other row
// tinted.
void PaintCardGrid(QTableView* grid);
