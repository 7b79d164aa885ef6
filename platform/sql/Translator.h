#pragma once

// T-SQL -> the embedded station's batches. See Translator.cpp for the subset and its rules.
#include "sql/Batch.h"

namespace sql::detail {

// The translation of a batch, from the cache when the same text (and the same registered
// database code) was translated before. Throws sql::Error naming the construct it refuses.
BatchPtr translate(const QString& text);
BatchPtr translateUncached(const QString& text);
void clearTranslationCache();

} // namespace sql::detail
