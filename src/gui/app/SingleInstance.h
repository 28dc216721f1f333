#pragma once

// One running program per user. The first instance listens on a per-user local socket named
// after the main window's class name; a later start connects, asks the first to come to the
// front, and ends.

#include <QObject>
#include <QString>

class QLocalServer;

namespace arkelo {

// The main window's class name, the base of the socket name.
inline constexpr char16_t MainWindowClassName[] = u"ERUIHVNKJHGUYGFFMTHGUTHJKGUTYGTC";

// The class name made unique per user.
QString SingleInstanceName();

class SingleInstance final : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString &name = SingleInstanceName(), QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when another instance answered (it has been asked to come to the front); false
    // when this process is now the one instance and listens for later starts.
    bool otherInstanceRunning();

Q_SIGNALS:
    // A later start asked this instance to show itself.
    void activationRequested();

private:
    void acceptConnections();

    QString m_name;
    QLocalServer *m_server = nullptr;
};

} // namespace arkelo
