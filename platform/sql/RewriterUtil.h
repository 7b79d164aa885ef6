/*
 * Declares the free functions that classify, search, split and render unit lists; they take their
 * lists by const reference, so changing a list is left to the caller.
 */
#pragma once

// Helpers shared by the rewriter's expression and statement halves.
#include "sql/Rewriter.h"

namespace sql::detail {

bool kw(const Unit& u, const char* upper);
bool isReservedWord(const Token& t);
bool isOperand(const Unit& u);
bool isArith(const Unit& u);
bool isComparison(const Units& us, int i);
bool kwAt(const Units& us, int i, const char* upper);
// Passing -1 as end is the same as leaving it out, so check a computed bound first.
int findTop(const Units& us, const char* word, int from = 0, int end = -1);
QList<QPair<int, int>> splitTop(const Units& us, int begin, int end);
QString rawText(const Units& us);
QString typeText(const Units& us, int begin, int end);
bool isTextType(const QString& upperName);
Unit wordUnit(const char* word);
Unit nameUnit(const QString& name);

} // namespace sql::detail
