/*
 * Returns the installed translation of a Chinese literal, or the literal itself.
 */
#include <QCoreApplication>

QString Greeting()
{
    return QCoreApplication::translate("Greeting", "你好");
}
