/*
 * Runs the install report against a local HTTP server and checks what it sends, how it judges the
 * answer and when it sets the stored flag. The flag outlives a test, so each one calls forgetFlag
 * first; a flag left set would make start refuse. A report is started with the server's address,
 * the spy's wait runs the event loop that serves both ends, and the request line and flag are read
 * afterwards.
 */
#include "gui/app/InstallReport.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace arkelo {
namespace {

// A one-request HTTP server on the loopback address that answers with a fixed body and
// remembers the request line.
class LoopbackServer {
public:
    explicit LoopbackServer(QByteArray body) : m_body(std::move(body))
    {
        // No port is given, so the system picks a free one, which url() reads back.
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost));
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            QTcpSocket *socket = m_server.nextPendingConnection();
            ++connections;
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                m_request += socket->readAll();
                // A request can arrive in pieces; the blank line marks the end of its headers.
                if (!m_request.contains("\r\n\r\n"))
                    return;
                requestLine = QString::fromLatin1(m_request.left(m_request.indexOf("\r\n")));
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: "
                              + QByteArray::number(m_body.size()) + "\r\nConnection: close\r\n\r\n" + m_body);
                socket->disconnectFromHost();
            });
        });
    }

    QString url() const { return QStringLiteral("http://127.0.0.1:%1/report").arg(m_server.serverPort()); }

    int connections = 0;
    QString requestLine;

private:
    QTcpServer m_server;
    QByteArray m_body;
    QByteArray m_request;
};

void forgetFlag()
{
    auto flags = OpenUserFlags();
    flags->remove(QStringLiteral("Version1"));
    flags->sync();
}

bool flagSet()
{
    return OpenUserFlags()->contains(QStringLiteral("Version1"));
}

TEST(InstallReport, SendsNothingWithoutAnAddress)
{
    forgetFlag();
    LoopbackServer server("ignored");
    InstallReport report;
    EXPECT_FALSE(report.start(QString()));
    QSignalSpy finished(&report, &InstallReport::finished);
    // The wait is expected to time out; its 300 ms would let a stray connection arrive before the
    // count is read.
    EXPECT_FALSE(finished.wait(300));
    EXPECT_EQ(server.connections, 0);
    EXPECT_FALSE(flagSet());
}

TEST(InstallReport, AnsweredIdSetsTheFlagOnce)
{
    forgetFlag();
    const QString id = InstallReport::installationId();
    EXPECT_EQ(InstallReport::installationId(), id) << "the id is made once";

    // The answer is the id in upper case, so letter case must not matter in the comparison.
    LoopbackServer server(id.toUpper().toUtf8());
    InstallReport report;
    QSignalSpy finished(&report, &InstallReport::finished);
    ASSERT_TRUE(report.start(server.url()));
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    EXPECT_EQ(server.requestLine, QStringLiteral("GET /report?id=%1 HTTP/1.1").arg(id));
    EXPECT_TRUE(flagSet());

    // With the flag set nothing more is sent.
    InstallReport again;
    // start returns false when the flag is set, and the server's count stays at 1.
    EXPECT_FALSE(again.start(server.url()));
    EXPECT_EQ(server.connections, 1);
}

TEST(InstallReport, OtherAnswerLeavesTheFlagUnset)
{
    forgetFlag();
    LoopbackServer server("something else");
    InstallReport report;
    QSignalSpy finished(&report, &InstallReport::finished);
    ASSERT_TRUE(report.start(server.url()));
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_FALSE(finished.at(0).at(0).toBool());
    EXPECT_FALSE(flagSet());
}

} // namespace
} // namespace arkelo
