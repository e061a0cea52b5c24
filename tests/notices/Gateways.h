#pragma once
// The shop's mail server and SMS gateway for a test: fake_gateways.py beside this file, started
// with Python on 127.0.0.1, with a certificate made for it now (openssl) that the program is told
// to trust through NoticeCaFile. What the servers took is read from the script's output as it
// comes; the test waits on it with a deadline, driving the event loop.
//
//     Gateways g(shop.path("tls"));                       // STARTTLS and HTTPS
//     shop.dm->settings.notices = g.settings();          // SmtpServer, SmsGateway, NoticeCaFile
//     ... mark a job, wake the sender ...
//     QVERIFY(g.waitForMails(1));
//     g.command("smtp-down");
#include <QByteArray>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTest>
#include <stdexcept>

#include "data/Settings.h"

namespace notices_test {

struct Gateways {
    static constexpr const char* kUser = "shop@example.com";
    static constexpr const char* kPassword = "mail-Pass-7";

    QString folder;
    QProcess process;
    QByteArray pending;
    QList<QJsonObject> mails;
    QList<QJsonObject> messages;
    int done = 0;
    int smtpPort = 0;
    int smsPort = 0;

    // `login`: the mail server offers AUTH after STARTTLS and wants it before MAIL.
    explicit Gateways(const QString& dir, bool login = true) : folder(dir) {
        QDir().mkpath(folder);
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                       "-nodes", "-keyout", file("key.pem"), "-out", file("cert.pem"), "-days", "2",
                       "-subj", "/CN=localhost", "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost"});
        if (!openssl.waitForFinished(20000) || openssl.exitCode() != 0)
            throw std::runtime_error("openssl could not make the test certificate");
        QObject::connect(&process, &QProcess::readyReadStandardOutput, [this] { readEvents(); });
        QStringList arguments{QString::fromUtf8(qgetenv("PHOTODESK_SOURCE_DIR")) +
                                  QStringLiteral("/tests/notices/fake_gateways.py"),
                              "--cert", file("cert.pem"), "--key", file("key.pem")};
        if (login) arguments << "--user" << kUser << "--password" << kPassword;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStandardPaths::findExecutable(QStringLiteral("python3")), arguments);
        if (!process.waitForStarted(10000)) throw std::runtime_error("python3 did not start");
        if (!QTest::qWaitFor([this] { return smtpPort != 0; }, 10000))
            throw std::runtime_error("the fake gateways did not start");
    }
    ~Gateways() {
        process.write("quit\n");
        if (!process.waitForFinished(3000)) process.kill();
        process.waitForFinished(3000);
    }

    QString file(const QString& name) const { return QDir(folder).filePath(name); }

    // The settings of a shop that sends by both.
    pd::NoticeSettings settings(bool login = true) const {
        pd::NoticeSettings s;
        s.smtpServer = QStringLiteral("smtp://127.0.0.1:%1").arg(smtpPort);
        s.smtpFrom = QStringLiteral("shop@example.com");
        if (login) {
            s.smtpUser = QString::fromLatin1(kUser);
            s.smtpPassword = QString::fromLatin1(kPassword);
        }
        s.smsGateway = QStringLiteral("https://127.0.0.1:%1/send?user=shop&mobile={phone}&content={text}")
                           .arg(smsPort);
        s.caFile = file("cert.pem");
        return s;
    }

    void readEvents() {
        pending += process.readAllStandardOutput();
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QJsonObject e = QJsonDocument::fromJson(pending.left(end)).object();
            pending.remove(0, end + 1);
            const QString kind = e.value(QStringLiteral("event")).toString();
            if (kind == QLatin1String("ready")) {
                smtpPort = e.value(QStringLiteral("smtp")).toInt();
                smsPort = e.value(QStringLiteral("sms")).toInt();
            } else if (kind == QLatin1String("mail")) {
                mails << e;
            } else if (kind == QLatin1String("sms")) {
                messages << e;
            } else if (kind == QLatin1String("done")) {
                ++done;
            }
        }
    }

    // "smtp-down", "smtp-up", "sms-status 503": waits until the script has done it.
    void command(const QByteArray& line) {
        const int before = done;
        process.write(line + '\n');
        if (!QTest::qWaitFor([&] { return done > before; }, 10000))
            throw std::runtime_error("the fake gateways did not answer a command");
    }

    bool waitForMails(int n, int ms = 15000) {
        return QTest::qWaitFor([&] { return mails.size() >= n; }, ms);
    }
    bool waitForMessages(int n, int ms = 15000) {
        return QTest::qWaitFor([&] { return messages.size() >= n; }, ms);
    }

    // A mail as the server took it (headers and body).
    static QByteArray data(const QJsonObject& mail) {
        return QByteArray::fromBase64(mail.value(QStringLiteral("data")).toString().toLatin1());
    }
    static QString recipient(const QJsonObject& mail) {
        return mail.value(QStringLiteral("to")).toArray().first().toString();
    }
    static QString field(const QJsonObject& message, const char* name) {
        return message.value(QStringLiteral("form")).toObject().value(QLatin1String(name))
            .toArray().first().toString();
    }
};

}  // namespace notices_test
