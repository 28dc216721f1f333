#pragma once

// The installation report: one GET of the configured address with the query parameter id,
// made only while the per-user flag "Version1" is missing and only when Settings.ini names
// an address (ReportUrl, empty by default). The id is a random value made once per
// installation. A response equal to the id sets the flag; every failure is silent.

#include <QObject>
#include <QSettings>
#include <QString>
#include <QUrl>

#include <memory>

class QNetworkAccessManager;

namespace arkelo {

// The per-user flag store (the registry on Windows, a file below the configuration folder
// elsewhere), organisation "Arkelo".
std::unique_ptr<QSettings> OpenUserFlags();

class InstallReport final : public QObject {
    Q_OBJECT
public:
    explicit InstallReport(QObject *parent = nullptr);
    ~InstallReport() override;

    // Starts the request when it is due. Returns true when a request was sent.
    bool start(const QString &reportUrl);

    // This installation's id, made and stored on first use.
    static QString installationId();

Q_SIGNALS:
    // The request ended (answered or failed); `acknowledged` when "Version1" was written.
    void finished(bool acknowledged);

private:
    QNetworkAccessManager *m_network = nullptr;
};

} // namespace arkelo
