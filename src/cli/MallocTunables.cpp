/*
 * Adds one setting to a colon-separated list of name=value pairs, unless that name is already
 * there: "a=1" becomes "a=1:glibc.malloc.hugetlb=1".
 */
#include "MallocTunables.h"

#include <QByteArrayList>

namespace arkelo::cli {

QByteArray WithHugePageMalloc(const QByteArray &current)
{
    static constexpr char name[] = "glibc.malloc.hugetlb";
    // Splitting an empty array gives one empty element, which would put a stray colon in front.
    QByteArrayList settings = current.isEmpty() ? QByteArrayList() : current.split(':');
    for (const QByteArray &setting : settings)
        if (setting.split('=').front() == name)
            return current;
    settings.append(QByteArray(name).append("=1"));
    return settings.join(':');
}

} // namespace arkelo::cli
