#pragma once

#include <QByteArray>

class QTextDocument;

// The object's long notes as they are stored (NotesText): a rich-text (RTF) document that other
// installations read and write as well. The notes the editor holds are stored as they were read
// when they say the same (text and formats): another program's RTF, with whatever this one does
// not read, is not rewritten for nothing. Otherwise the editor's document is written anew.
QByteArray NotesTextToStore(const QByteArray& stored, const QTextDocument& edited);
