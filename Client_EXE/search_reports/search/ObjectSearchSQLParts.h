#pragma once

#include "ObjectSearchSQL.h"

// Pieces shared by the object search statements; used only by their builders.
namespace search_sql {

extern const QString nl;
extern const QString receiveJoin;
extern const QString permissionJoin;

QString UserJoin(const TSearchContext& context);
// The objects the operator may see.
QString VisibleClause(const TSearchContext& context);
QString Literal(const QString& value);
bool IsAllText(const QString& text, const TSearchContext& context);
// A lookup combo: the picked item's condition (noItem without one), or the typed text
// matched anywhere in the upper-cased column.
void AddLookup(TSqlText& s, const TLookupChoice& choice, const QString& column,
               const TSearchContext& context,
               const QString& noItem = QStringLiteral(" AND (1=1) "));
void AddCategory(TSqlText& s, const TLookupChoice& choice, const TSearchContext& context);
// The same for the list statements: typed text matched as typed.
void AddLookupAsTyped(TSqlText& s, const TLookupChoice& choice, const QString& column,
                      const TSearchContext& context, const QString& prefix);
void AddContains(TSqlText& s, const QString& prefix, const QString& column, const QString& typed);
void AddCondition(TSqlText& s, const QString& condition);
void AddTypes(TSqlText& s, const QList<qint64>& typeIds);
void AddObjectState(TSqlText& s, const QString& condition);
QString DateAsStored(const QString& typed);
void AddNumberParts(TSqlText& s, const TObjectCriteria& c, bool exact);

} // namespace search_sql
