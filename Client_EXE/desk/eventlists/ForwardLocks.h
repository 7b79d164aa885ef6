#pragma once

#include <QList>

// The events this operator keeps locked for his pending forwards.
class IForwardLocks {
public:
    virtual ~IForwardLocks() = default;
    virtual QList<qint64> KeptLocks() const = 0;
};
