/*
 * Keeps one process-wide registry as a read-only snapshot behind a mutex. Each registration copies
 * the current snapshot, raises its generation, changes the copy and publishes it, so a reader
 * holding an older snapshot can go on using it without a lock.
 */
#include "sql/Extensions.h"

#include "sql/CodeRegistry.h"
#include "sql/SqliteFunctions.h"

#include <QMutex>

namespace sql {

namespace {
QMutex registryMutex;
// Hands out a reference to the shared pointer itself, so callers hold registryMutex while they use
// it.
std::shared_ptr<const detail::Registry>& current() {
    static std::shared_ptr<const detail::Registry> registry =
        std::make_shared<const detail::Registry>();
    return registry;
}

// The change runs with the mutex held: it must not register anything or call registry(), which
// would deadlock.
template <class Change> void update(Change change) {
    QMutexLocker lock(&registryMutex);
    auto next = std::make_shared<detail::Registry>(*current());
    ++next->generation;
    change(*next);
    current() = std::move(next);
}
} // namespace

std::shared_ptr<const detail::Registry> detail::registry() {
    QMutexLocker lock(&registryMutex);
    return current();
}

void Extensions::registerScalarFunction(const QString& name, int argCount, ScalarFunction function,
                                        const QString& resultType) {
    update([&](detail::Registry& r) {
        // The lower-case key makes "Hex" and "HEX" one key, while the entry keeps the spelling it
        // was given.
        r.scalars.insert(name.toLower(),
                         {name, argCount, std::move(function), nullptr, resultType.toUpper()});
    });
}

void Extensions::registerNativeScalarFunction(const QString& name, int argCount,
                                              NativeScalarFunction function,
                                              const QString& resultType) {
    update([&](detail::Registry& r) {
        r.scalars.insert(name.toLower(), {name, argCount, {}, function, resultType.toUpper()});
    });
}

void Extensions::registerProcedure(const QString& name, Procedure procedure) {
    update([&](detail::Registry& r) { r.procedures.insert(name.toLower(), std::move(procedure)); });
}

void Extensions::registerTableFunction(const QString& name, TableFunction function) {
    update(
        [&](detail::Registry& r) { r.tableFunctions.insert(name.toLower(), std::move(function)); });
}

// Setups have no name; they are appended and so keep their order of registration.
void Extensions::registerConnectionSetup(ConnectionSetup setup) {
    update([&](detail::Registry& r) { r.setups.append(std::move(setup)); });
}

QString implicitText(const QVariant& value) {
    return detail::implicitTextOf(value);
}

} // namespace sql
