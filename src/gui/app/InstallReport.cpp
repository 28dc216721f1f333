/*
 * Sends the installation report and records that it was acknowledged. start() checks the flag and
 * the address, takes the id from installationId() and sends the request; the lambda on the reply
 * compares the answer with that id, writes the flag on a match and emits finished(). Both values
 * live in the store from OpenUserFlags, which is opened anew for each access.
 */
#include "InstallReport.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>
#include <QUuid>

namespace arkelo {

namespace {
const QString FlagKey = QStringLiteral("Version1");
const QString IdKey = QStringLiteral("InstallationId");
}

std::unique_ptr<QSettings> OpenUserFlags()
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Arkelo"));
}

InstallReport::InstallReport(QObject *parent)
    : QObject(parent)
{
}

InstallReport::~InstallReport() = default;

QString InstallReport::installationId()
{
    auto flags = OpenUserFlags();
    // A missing entry reads as an empty string, so an absent id and an empty one are both
    // replaced. sync() writes the new id out before it is used.
    QString id = flags->value(IdKey).toString();
    if (id.isEmpty()) {
        id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        flags->setValue(IdKey, id);
        flags->sync();
    }
    return id;
}

bool InstallReport::start(const QString &reportUrl)
{
    // The presence of the key counts, not its value: a stored false would stop the report too.
    if (reportUrl.isEmpty() || OpenUserFlags()->contains(FlagKey))
        return false;
    QUrl url(reportUrl);
    if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https"))
        return false;

    const QString id = installationId();
    // Starts from the address's own query, so parameters it already has stay and id is appended.
    QUrlQuery query(url);
    query.addQueryItem(QStringLiteral("id"), id);
    url.setQuery(query);

    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Arkelo/1.0"));
    // The answer must come from the server, not from a cache, and cookies are neither sent nor
    // kept.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);

    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    QNetworkReply *reply = m_network->get(request);
    // The id is captured by value for the comparison. With `this` as context, the lambda is
    // dropped if the report object goes first.
    connect(reply, &QNetworkReply::finished, this, [this, reply, id] {
        reply->deleteLater();
        const QString answer = QString::fromUtf8(reply->readAll()).trimmed();
        const bool acknowledged = reply->error() == QNetworkReply::NoError
                                  && answer.compare(id, Qt::CaseInsensitive) == 0;
        if (acknowledged) {
            auto flags = OpenUserFlags();
            flags->setValue(FlagKey, true);
            flags->sync();
        }
        Q_EMIT finished(acknowledged);
    });
    return true;
}

} // namespace arkelo
