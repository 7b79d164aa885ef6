/*
 * Orders two property values by the first rule that fits: nulls, numbers, texts, then QVariant's
 * own order; Compare adds the sort direction.
 */
#include "SortableBindingList.h"

#include <QCollator>

int PropertyComparer::CompareValues(const QVariant& a, const QVariant& b) {
    // Two nulls are equal and a null precedes any value, so nulls come first ascending and last
    // descending.
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    const auto isNumber = [](const QVariant& v) {
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Bool:
            return true;
        default:
            return false;
        }
    };
    if (isNumber(a) && isNumber(b)) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // One text is enough to compare both as texts: the number 10 sorts before the text "9".
    if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString) {
        static thread_local QCollator collator; // the current locale's order
        return collator.compare(a.toString(), b.toString());
    }
    // Values with no defined order fall through to 0 and count as equal.
    const QPartialOrdering order = QVariant::compare(a, b);
    if (order == QPartialOrdering::Less)
        return -1;
    if (order == QPartialOrdering::Greater)
        return 1;
    return 0;
}

int PropertyComparer::Compare(const QVariant& a, const QVariant& b) const {
    const int result = CompareValues(a, b);
    // Callers use only the sign or a test for zero, so negating is enough to reverse the order.
    return FDirection == Qt::DescendingOrder ? -result : result;
}
