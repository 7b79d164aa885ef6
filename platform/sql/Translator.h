#pragma once

// T-SQL -> the embedded station's batches. See Translator.cpp for the subset and its rules.
#include "sql/Batch.h"

namespace sql::detail {

class ColumnTypes;

// The translation of a batch, from the cache when the same text (and the same registered
// database code) was translated before. Throws sql::Error naming the construct it refuses.
BatchPtr translate(const QString& text);
BatchPtr translateUncached(const QString& text);
// The translation with the column types of one connection's schema (not cached here: the
// connection keeps its own cache, since another station's tables may differ).
BatchPtr translateWithTypes(const QString& text, ColumnTypes* types);
void clearTranslationCache();

} // namespace sql::detail
