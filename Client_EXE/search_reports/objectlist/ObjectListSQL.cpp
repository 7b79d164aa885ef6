// The object-list statements: the printed list, its CSV file and the map markers. They share
// the criteria and permission rules of the search statement.
#include "ObjectSearchSQL.h"
#include "ObjectSearchSQLParts.h"

using namespace search_sql;

namespace {

// A field name from the stored field lists becomes a column name only when it is one the
// statement offers, so a changed settings row cannot put its own SQL into the statement.
bool IsOffered(const QString& field) {
    // The comparison is exact and case-sensitive: "city" passes, "City" does not. Columns the
    // derived table has but the list leaves out, such as phone or groupid, are refused too. Both
    // builders that take field names must ask here first, because they splice the name into the
    // SQL unquoted.
    return ObjectReportFieldNames().contains(field);
}

// The derived table of the report and the CSV statement, with the city, street and region
// restrictions in its WHERE.
void AddListDerivedTable(TSqlText& s, const TObjectCriteria& c, const TSearchContext& context) {
    // SQL Server accepts an ORDER BY inside a derived table only together with TOP, hence TOP(100)
    // PERCENT; the final row order still comes from the outer ORDER BY. The left joins keep
    // objects that have no group, destination, city, street or region. The vState join has a
    // constant condition, so the one settings row is attached to every object, and
    // reacttoeachevent 0, 1 or 2 picks its val1, val2 or val3; any other value gives NULL. Notes
    // are cut at 8000 characters, in a type that SELECT DISTINCT can compare.
    s << QStringLiteral("FROM (SELECT  ") << QStringLiteral(" TOP(100) PERCENT ")
      << QStringLiteral("  o.id, receivernr, linenr, objectid, mainsubgroup, subgroup, ") + nl
      << QStringLiteral("REPLACE(receivernr + '-' + linenr + '-' + dbo.Hex(objectid) + '-' + "
                        "dbo.Hex(subgroup), "
                        "'_', '?') objectnr, o.name, u.groupname groupname, address, c.name city, "
                        "s.name street, "
                        "r.name region, contract, transinstdate, ")
      << QStringLiteral("contract2, ")
      << QStringLiteral("groupid, phone, des.name AS 'destination' , latitude, longitude, ") + nl
      << QStringLiteral("CASE WHEN o.reacttoeachevent = 0 THEN vState.val1") + nl
      << QStringLiteral("WHEN o.reacttoeachevent = 1 THEN vState.val2") + nl
      << QStringLiteral("WHEN o.reacttoeachevent = 2 THEN vState.val3") + nl
      << QStringLiteral("END as objectstate ") + nl << QStringLiteral(", reacttoeachevent") + nl
      << QStringLiteral(", CAST(o.notes AS VARCHAR(8000)) notes") + nl
      << QStringLiteral("FROM ") + nl << QStringLiteral("objects") + nl << QStringLiteral(" o") + nl
      << QStringLiteral("LEFT JOIN objectgroups u ON u.id = groupid") + nl
      << QStringLiteral("LEFT JOIN destinations des ON des.id = o.destination") + nl
      << QStringLiteral("LEFT JOIN cities c ON c.id = city") + nl
      << QStringLiteral("LEFT JOIN streets s ON s.id = street") + nl
      << QStringLiteral("LEFT JOIN regions r ON r.id = region") + nl
      << QStringLiteral("LEFT JOIN variables vState ON (vState.title = 'ObjectStateColorsNames')") +
             nl
      << QStringLiteral("WHERE ");
    // WHERE has just been written, so the first lookup passes an empty joiner and the next two
    // pass " AND". Whichever call stands first needs the empty one. The aliases c, s and r exist
    // only inside this derived table.
    AddLookupAsTyped(s, c.City, QStringLiteral("c.name"), context, QString());
    AddLookupAsTyped(s, c.Street, QStringLiteral("s.name"), context, QStringLiteral(" AND"));
    AddLookupAsTyped(s, c.Region, QStringLiteral("r.name"), context, QStringLiteral(" AND"));
    s << QStringLiteral("ORDER BY receivernr, linenr, objectid, mainsubgroup, subgroup) ob") + nl;
}

// An object with three contact persons becomes three joined rows here. The report and CSV columns
// all come from ob, so their SELECT DISTINCT folds the three back into one.
void AddListJoins(TSqlText& s, const TObjectCriteria& c, const TSearchContext& context,
                  const QString& typesJoin) {
    // The alias obt exists only when types were chosen. AddListConditions hands the same TypeIds
    // to AddTypes, so both must keep following that one list.
    if (!c.TypeIds.isEmpty())
        s << typesJoin + nl;
    // The cpc join reads cp.category, so it has to come after the cp join.
    s << QStringLiteral("LEFT JOIN corresppersons cp ON (cp.objectid=ob.id)") + nl
      << UserJoin(context) + nl << receiveJoin + nl << permissionJoin + nl
      << QStringLiteral("LEFT JOIN personcategories cpc ON cpc.id = cp.category") + nl;
}

// Conditions are appended as plain text. The pieces written here after AddNumberParts open with
// AND, so that call has to stay first.
void AddListConditions(TSqlText& s, const TObjectCriteria& c, const TSearchContext& context) {
    AddNumberParts(s, c, c.ExactNumber);
    // Without the subgroup option only the rows marked as main subgroup remain.
    if (!c.Subgroups)
        s << QStringLiteral("AND mainsubgroup = 'Yes'");
    // This clause is appended whatever the criteria hold, so a search with no criteria is still
    // limited to what the context may see.
    s << QStringLiteral(" AND ") + VisibleClause(context);
    AddTypes(s, c.TypeIds);
    AddContains(s, QStringLiteral(" AND "), QStringLiteral("ob.name"), c.Name);
    AddCondition(s, c.GroupCondition);
    AddContains(s, QStringLiteral(" AND "), QStringLiteral("ob.address"), c.Address);
    // The ob. prefix is needed: corresppersons also has name and phone columns, and a bare name
    // would be ambiguous.
    AddContains(s, QStringLiteral("AND "), QStringLiteral("ob.phone"), c.Phone);
    AddContains(s, QStringLiteral("AND "), QStringLiteral("ob.contract"), c.Contract);
    AddContains(s, QStringLiteral("AND "), QStringLiteral("ob.transinstdate"),
                DateAsStored(c.TransInstDate));
    AddCondition(s, c.DestinationCondition);
    // The person criteria test the same joined cp row, so one contact has to meet them together. A
    // name found on one contact and a phone found on another do not make the object match. The
    // brackets in cp.[key] are there because KEY is a reserved word in Transact-SQL.
    AddContains(s, QStringLiteral("AND "), QStringLiteral("cp.name"), c.PersonName);
    AddContains(s, QStringLiteral("AND "), QStringLiteral("cp.phone"), c.PersonPhone);
    AddContains(s, QStringLiteral("AND "), QStringLiteral("cp.[key]"), c.PersonKey);
    AddCategory(s, c.PersonCategory, context);
    AddContains(s, QStringLiteral("AND "), QStringLiteral("ob.contract2"), c.Contract2);
    AddObjectState(s, c.ObjectStateCondition);
}

// Everything of the report and the CSV statement after their columns; they differ only in how
// they write the types join.
TSearchStatement FinishList(TSqlText& s, const TObjectCriteria& c, const TSearchContext& context,
                            const QString& typesJoin) {
    // The caller has already written the SELECT columns into s, ending in a space, because the
    // next text starts directly with FROM. The derived table defines ob, the joins refer to ob,
    // and the conditions refer to both, which fixes the order of these calls.
    AddListDerivedTable(s, c, context);
    AddListJoins(s, c, context, typesJoin);
    AddListConditions(s, c, context);
    // Position 2 is the padded data line in the report and the first accepted field in the CSV
    // statement, so the operator's choice of first field decides the sorting. A CSV request needs
    // at least one offered field for that position to exist.
    s << QStringLiteral(" ORDER BY 2");
    return s.Result();
}

} // namespace

// Each name here must also be a column of the derived table in AddListDerivedTable, since the
// builders write it as ob.<name>. Adding a field means changing both places.
const QStringList& ObjectReportFieldNames() {
    static const QStringList names = {
        QStringLiteral("objectnr"),      QStringLiteral("name"),      QStringLiteral("groupname"),
        QStringLiteral("address"),       QStringLiteral("contract"),  QStringLiteral("destination"),
        QStringLiteral("latitude"),      QStringLiteral("longitude"), QStringLiteral("objectstate"),
        QStringLiteral("transinstdate"), QStringLiteral("city"),      QStringLiteral("region"),
        QStringLiteral("street"),        QStringLiteral("contract2"), QStringLiteral("notes")};
    return names;
}

const QStringList& ObjectExportFieldNames() {
    static const QStringList names = [] {
        QStringList list = ObjectReportFieldNames();
        // Moves street from index 12 to index 11, where region stands, so the order city, region,
        // street becomes city, street, region. The other fields keep their places.
        list.move(list.indexOf(QStringLiteral("street")), list.indexOf(QStringLiteral("region")));
        return list;
    }();
    return names;
}

// Builds one text column per object by chaining the fields. For name with width 10 and city with
// width 8 the column is '' + RPAD(name, 10, ' ') + RPAD(city, 8, ' '), each name wrapped in its
// NULL test.
TSearchStatement BuildObjectReportSQL(const TObjectCriteria& c, const TSearchContext& context,
                                      const QList<QPair<QString, int>>& fields) {
    TSqlText s;
    // The empty string gives the first "+" something to attach to, and leaves a valid column when
    // no field is accepted.
    s << QStringLiteral("SELECT DISTINCT ") << QStringLiteral(" ob.id, '' ");
    for (const auto& [field, width] : fields) {
        // A refused field is dropped together with its width, so the fields after it move left.
        if (!IsOffered(field))
            continue;
        // In SQL a NULL joined with + would by default turn the whole line into NULL, so a missing
        // value is replaced by an empty string first. The width is an int and can add nothing but
        // a number to the statement.
        s << QStringLiteral("+ dbo.RPAD(CASE WHEN ob.") + field +
                 QStringLiteral(" IS NOT NULL THEN ob.") + field +
                 QStringLiteral(" ELSE '' END, ") + QString::number(width) +
                 QStringLiteral(", ' ') ");
    }
    s << QStringLiteral(" data ");
    return FinishList(s, c, context,
                      QStringLiteral("LEFT JOIN objecttypes obt ON (obt.objectid = ob.id)"));
}

// The result has ob.id as its first column and then one column per accepted field, in the order
// given. A refused field leaves no empty column, so later ones move up by one.
TSearchStatement BuildObjectCsvSQL(const TObjectCriteria& c, const TSearchContext& context,
                                   const QStringList& fields) {
    TSqlText s;
    s << QStringLiteral("SELECT DISTINCT ") << QStringLiteral(" ob.id ");
    for (const QString& field : fields) {
        if (!IsOffered(field))
            continue;
        // The field name is repeated as the alias, because a CASE expression has no column name of
        // its own. For city this writes ", CASE WHEN ob.city IS NOT NULL THEN ob.city ELSE '' END
        // city ".
        s << QStringLiteral(", CASE WHEN ob.") + field + QStringLiteral(" IS NOT NULL THEN ob.") +
                 field + QStringLiteral(" ELSE '' END ") + field + QStringLiteral(" ");
    }
    return FinishList(s, c, context,
                      QStringLiteral("LEFT JOIN objecttypes obt ON obt.objectid = ob.id"));
}

// Unlike the list statements, the derived table here passes city, street and region on as ids and
// has no WHERE. Their names are joined and filtered outside it. The state text comes from the
// caller's names: 1 gives Special, 2 gives Unguarded, and everything else, NULL included, gives
// Normal.
TSearchStatement BuildObjectMarkerSQL(const TObjectCriteria& c, const TSearchContext& context,
                                      const TStateNames& states) {
    TSqlText s;
    s << QStringLiteral(
             "SELECT DISTINCT  ob.objectnr, ob.name, ob.groupname, ob.address, ob.contract, "
             "ob.transinstdate, ob.groupid, ob.phone, ob.destination, ob.latitude, ob.longitude, "
             "ob.notes") +
             nl
      << QStringLiteral("FROM (SELECT  ") << QStringLiteral(" TOP(100) PERCENT ")
      << QStringLiteral("  o.id, receivernr, linenr, objectid, mainsubgroup, subgroup, ") + nl
      << QStringLiteral("REPLACE(receivernr + '-' + linenr + '-' + dbo.Hex(objectid) + '-' + "
                        "dbo.Hex(subgroup), "
                        "'_', '?') objectnr,")
      << QStringLiteral(" name, u.groupname groupname, address, contract, transinstdate, groupid, "
                        "city, street, "
                        "region, phone, destination, latitude, longitude, CONVERT(varchar(8000), "
                        "notes) notes, ")
      // The guard-state criterion reads reacttoeachevent from this table.
      << QStringLiteral("reacttoeachevent, ") + nl << QStringLiteral("CASE") + nl
      << QStringLiteral("  WHEN reacttoeachevent = 1 THEN ") + Literal(states.Special) + nl
      << QStringLiteral("  WHEN reacttoeachevent = 2 THEN ") + Literal(states.Unguarded) + nl
      << QStringLiteral("  ELSE ") + Literal(states.Normal) + nl
      << QStringLiteral("END objectstate") + nl
      << QStringLiteral("FROM ") + QStringLiteral("objects") + QStringLiteral(" o") + nl
      << QStringLiteral("LEFT JOIN objectgroups u ON u.id = groupid") + nl
      << QStringLiteral("ORDER BY receivernr, linenr, objectid, mainsubgroup, subgroup) ob") + nl;
    if (!c.TypeIds.isEmpty())
        s << QStringLiteral("LEFT JOIN objecttypes obt ON obt.objectid = ob.id") + nl;
    // The rg, cit and st joins supply the names that the three lookups below filter on.
    s << QStringLiteral("LEFT JOIN corresppersons cp ON (cp.objectid=ob.id)") + nl
      << UserJoin(context) + nl << receiveJoin + nl << permissionJoin + nl
      << QStringLiteral("LEFT JOIN regions rg ON rg.id = ob.region") + nl
      << QStringLiteral("LEFT JOIN cities cit ON cit.id = ob.city") + nl
      << QStringLiteral("LEFT JOIN streets st ON st.id = ob.street") + nl
      << QStringLiteral("LEFT JOIN personcategories cpc ON cpc.id = cp.category") + nl;
    // The exact-number option is not used for markers; this statement passes false whatever
    // c.ExactNumber says.
    AddNumberParts(s, c, false);
    if (!c.Subgroups)
        s << QStringLiteral("AND mainsubgroup = 'Yes'");
    s << QStringLiteral(" AND ") + VisibleClause(context);
    AddTypes(s, c.TypeIds);
    AddContains(s, QStringLiteral(" AND "), QStringLiteral("ob.name"), c.Name);
    AddCondition(s, c.GroupCondition);
    // Conditions already precede these lookups, so the first one takes " AND" as well, unlike in
    // AddListDerivedTable.
    AddLookupAsTyped(s, c.City, QStringLiteral("cit.name"), context, QStringLiteral(" AND"));
    AddLookupAsTyped(s, c.Street, QStringLiteral("st.name"), context, QStringLiteral(" AND"));
    AddLookupAsTyped(s, c.Region, QStringLiteral("rg.name"), context, QStringLiteral(" AND"));
    AddContains(s, QStringLiteral(" AND "), QStringLiteral("ob.address"), c.Address);
    AddContains(s, QStringLiteral("AND "), QStringLiteral("ob.phone"), c.Phone);
    AddContains(s, QStringLiteral("AND "), QStringLiteral("ob.contract"), c.Contract);
    AddContains(s, QStringLiteral("AND "), QStringLiteral("ob.transinstdate"),
                DateAsStored(c.TransInstDate));
    AddCondition(s, c.DestinationCondition);
    AddContains(s, QStringLiteral("AND "), QStringLiteral("cp.name"), c.PersonName);
    AddContains(s, QStringLiteral("AND "), QStringLiteral("cp.phone"), c.PersonPhone);
    AddContains(s, QStringLiteral("AND "), QStringLiteral("cp.[key]"), c.PersonKey);
    AddCategory(s, c.PersonCategory, context);
    // The state criterion is the last one here. Contract2 is not filtered, and this derived table
    // does not offer that column.
    AddObjectState(s, c.ObjectStateCondition);
    // Sorts by objectnr, the first selected column.
    s << QStringLiteral(" ORDER BY 1");
    return s.Result();
}
