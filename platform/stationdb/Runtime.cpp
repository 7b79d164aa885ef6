#include "Functions.h"
#include "Procedures.h"
#include "Runtime.h"

#include "sql/Connection.h"
#include "sql/Extensions.h"

#include <mutex>

namespace stationdb {

void registerExtensions() {
    static std::once_flag once;
    std::call_once(once, [] {
        using sql::Extensions::registerProcedure;
        using sql::Extensions::registerScalarFunction;
        using sql::Extensions::registerTableFunction;

        registerScalarFunction(QStringLiteral("Hex"), 1,
                               [](const QVariantList& a) { return hex(a.value(0)); });
        registerScalarFunction(QStringLiteral("RPAD"), 3, [](const QVariantList& a) {
            return rightPad(a.value(0), a.value(1), a.value(2));
        });
        registerScalarFunction(QStringLiteral("FillCharLeft"), 3, [](const QVariantList& a) {
            return fillCharLeft(a.value(0), a.value(1), a.value(2));
        });

        registerTableFunction(QStringLiteral("EventsHistory"), procedures::eventsHistorySql);
        registerTableFunction(QStringLiteral("EventsHistoryByDBId"),
                              procedures::eventsHistoryByDbIdSql);

        registerProcedure(QStringLiteral("ManageSelectableArchive"),
                          [](sql::Connection& c, const QVariantList&, sql::ProcedureResult&) {
                              procedures::manageSelectableArchive(c);
                          });
        registerProcedure(QStringLiteral("ToTempTable"),
                          [](sql::Connection& c, const QVariantList& a, sql::ProcedureResult&) {
                              procedures::toTempTable(c, a);
                          });
        registerProcedure(QStringLiteral("ToTempTableByEvent"),
                          [](sql::Connection& c, const QVariantList& a, sql::ProcedureResult&) {
                              procedures::toTempTableByEvent(c, a);
                          });
        registerProcedure(QStringLiteral("ToTempTableByObjId"),
                          [](sql::Connection& c, const QVariantList& a, sql::ProcedureResult&) {
                              procedures::toTempTableByObjId(c, a);
                          });
        registerProcedure(QStringLiteral("ToTempTableByObjNum"),
                          [](sql::Connection& c, const QVariantList& a, sql::ProcedureResult&) {
                              procedures::toTempTableByObjNum(c, a);
                          });
        registerProcedure(QStringLiteral("CopyRows"),
                          [](sql::Connection& c, const QVariantList& a, sql::ProcedureResult&) {
                              procedures::copyRows(c, a);
                          });
        registerProcedure(QStringLiteral("IsForwardedEventCycle"),
                          [](sql::Connection& c, const QVariantList& a, sql::ProcedureResult& out) {
                              out.returnValue = procedures::isForwardedEventCycle(c, a);
                          });
    });
}

} // namespace stationdb
