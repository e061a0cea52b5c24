// What a ready notice may carry and how it is built: the addresses it is queued for, its words,
// the mail's headers (no customer's name or text can add one), the gateway's form (no text can add
// a field), the settings that must be right before anything is sent, and the tries' schedule.
#include <QRegularExpression>
#include <QTest>
#include <QTemporaryDir>

#include "NoticesTests.h"
#include "data/Outbox.h"
#include "data/Settings.h"
#include "notices/Addresses.h"
#include "notices/ChannelSettings.h"
#include "notices/MailMessage.h"
#include "notices/NoticeText.h"

using namespace pd::notices;

namespace {

// The header lines of a message (continuations joined), up to the blank line.
QList<QByteArray> headerLines(const QByteArray& message) {
    QList<QByteArray> lines;
    for (const QByteArray& line : message.split('\n')) {
        QByteArray l = line;
        if (l.endsWith('\r')) l.chop(1);
        if (l.isEmpty()) break;
        if ((l.startsWith(' ') || l.startsWith('\t')) && !lines.isEmpty())
            lines.last() += l;
        else
            lines << l;
    }
    return lines;
}

// RFC 2047 words back to text.
QString decoded(QByteArray value) {
    static const QRegularExpression word(QStringLiteral("=\\?UTF-8\\?B\\?([A-Za-z0-9+/=]*)\\?="));
    QString text = QString::fromLatin1(value);
    QString out;
    qsizetype last = 0;
    auto it = word.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        const QString between = text.mid(last, m.capturedStart() - last);
        if (!between.trimmed().isEmpty()) out += between;
        out += QString::fromUtf8(QByteArray::fromBase64(m.captured(1).toLatin1()));
        last = m.capturedEnd();
    }
    return out + text.mid(last);
}

QByteArray header(const QList<QByteArray>& lines, const QByteArray& name) {
    for (const QByteArray& l : lines)
        if (l.startsWith(name + ": ")) return l.mid(name.size() + 2);
    return {};
}

}  // namespace

class TestRules : public QObject {
    Q_OBJECT
private slots:
    void emailAddresses_data() {
        QTest::addColumn<QString>("held");
        QTest::addColumn<QString>("queuedAs");  // empty: refused
        QTest::newRow("plain address") << "zhang.san@example.com" << "zhang.san@example.com";
        QTest::newRow("blanks around it are dropped") << "  li_si+photos@mail.example.cn "
                                                      << "li_si+photos@mail.example.cn";
        QTest::newRow("no domain dot") << "wang@localhost" << "";
        QTest::newRow("a blank inside") << "wang wu@example.com" << "";
        QTest::newRow("a second header after a line break")
            << "a@example.com\r\nBcc: all@example.com" << "";
        QTest::newRow("a line feed at the end of the local part") << "a\n@example.com" << "";
        QTest::newRow("two addresses") << "a@example.com, b@example.com" << "";
        QTest::newRow("a display name") << "张三 <a@example.com>" << "";
        QTest::newRow("angle brackets") << "<a@example.com>" << "";
        QTest::newRow("quoted local part") << "\"a b\"@example.com" << "";
        QTest::newRow("two dots in a row") << "a..b@example.com" << "";
        QTest::newRow("Chinese characters") << "张三@例子.中国" << "";
        QTest::newRow("domain label starting with a dash") << "a@-example.com" << "";
        QTest::newRow("longer than a mailbox may be")
            << QString(250, QLatin1Char('a')) + "@example.com" << "";
    }
    void emailAddresses() {
        QFETCH(QString, held);
        QFETCH(QString, queuedAs);
        QString why;
        const std::optional<QString> checked = checkedEmail(held, &why);
        QCOMPARE(checked.value_or(QString()), queuedAs);
        if (queuedAs.isEmpty()) QVERIFY2(why.contains(QStringLiteral("电子邮件地址")), qPrintable(why));
    }

    void mobileNumbers_data() {
        QTest::addColumn<QString>("held");
        QTest::addColumn<QString>("queuedAs");
        QTest::newRow("eleven digits") << "13800138000" << "13800138000";
        QTest::newRow("grouped with blanks") << "138 0013 8000" << "13800138000";
        QTest::newRow("+86 and dashes") << "+86 138-0013-8000" << "13800138000";
        QTest::newRow("0086") << "0086 13900139000" << "13900139000";
        QTest::newRow("86 without plus") << "8615800158000" << "15800158000";
        QTest::newRow("a landline") << "0731-88886666" << "";
        QTest::newRow("not a mobile prefix") << "12345678901" << "";
        QTest::newRow("ten digits") << "1380013800" << "";
        QTest::newRow("two numbers") << "13800138000/13900139000" << "";
        QTest::newRow("full-width digits") << "１３８００１３８０００" << "";
        QTest::newRow("letters") << "138OO138OOO" << "";
    }
    void mobileNumbers() {
        QFETCH(QString, held);
        QFETCH(QString, queuedAs);
        QString why;
        QCOMPARE(checkedMobile(held, &why).value_or(QString()), queuedAs);
        if (queuedAs.isEmpty()) QVERIFY2(why.contains(held.trimmed()), qPrintable(why));
    }

    void noticeText_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("shop");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("telephone");
        QTest::addColumn<QString>("text");
        QTest::newRow("the default names shop, serial and telephone")
            << "" << "光明冲印" << "张三" << "0731-8888666"
            << "张三您好，您在光明冲印冲印的照片已经完成（流水号 1001），请凭取件单前来领取。"
               "联系电话：0731-8888666";
        QTest::newRow("the default without a telephone says none")
            << "" << "光明冲印" << "张三" << ""
            << "张三您好，您在光明冲印冲印的照片已经完成（流水号 1001），请凭取件单前来领取。";
        QTest::newRow("a shop without a name is 本店")
            << "{shop}:{serial}" << "" << "张三" << "" << "本店:1001";
        QTest::newRow("the shop's own words")
            << "【{shop}】{name}，单号{serial}已好，电话{telephone}。" << "光明" << "李四" << "123"
            << "【光明】李四，单号1001已好，电话123。";
        QTest::newRow("a name that reads like a placeholder stays as typed")
            << "{name}/{serial}" << "光明" << "{serial}{telephone}" << "123"
            << "{serial}{telephone}/1001";
        QTest::newRow("unknown braces are left alone") << "{who} {serial}" << "" << "" << ""
                                                       << "{who} 1001";
        QTest::newRow("line breaks become blanks") << "{name}\r\n取件" << "" << "王\n五" << ""
                                                   << "王 五  取件";
    }
    void noticeText() {
        QFETCH(QString, pattern);
        QFETCH(QString, shop);
        QFETCH(QString, name);
        QFETCH(QString, telephone);
        QFETCH(QString, text);
        QCOMPARE(pd::notices::noticeText(pattern, {shop, name, QStringLiteral("1001"), telephone}),
                 text);
    }

    // A customer's name, the shop's name or a subject with line breaks and header words in it
    // reach the server as encoded words: the message has exactly its own headers, and each
    // value reads back as it was.
    void mailHeadersCarryNoInjectedHeader() {
        MailMessage m;
        m.fromAddress = QStringLiteral("shop@example.com");
        m.fromName = QStringLiteral("光明\r\nBcc: thief@example.com");
        m.toAddress = QStringLiteral("zhang@example.com");
        m.toName = QStringLiteral("张三\r\nBcc: all@example.com\r\n\r\n伪造的正文");
        m.subject = QStringLiteral("光明冲印：您的照片已经完成（流水号 1001）") + QString(40, QChar(0x4E2D));
        m.body = QStringLiteral("张三您好\r\n.\r\nQUIT\r\n第二行");
        m.messageId = noticeMessageId(7, QStringLiteral("1001"), m.fromAddress);
        m.date = QDateTime(QDate(2026, 3, 17), QTime(10, 30));
        const QByteArray bytes = mailMessageBytes(m);

        const QList<QByteArray> lines = headerLines(bytes);
        QStringList names;
        for (const QByteArray& l : lines) names << QString::fromLatin1(l.left(l.indexOf(':')));
        QCOMPARE(names, (QStringList{"Date", "From", "To", "Subject", "Message-ID", "MIME-Version",
                                     "Content-Type", "Content-Transfer-Encoding"}));
        for (const QByteArray& raw : bytes.left(bytes.indexOf("\r\n\r\n")).split('\n')) {
            QVERIFY2(raw.size() <= 78, raw.constData());  // lines as RFC 5322 would have them
            for (char c : raw) QVERIFY(uchar(c) < 128);
        }
        QCOMPARE(decoded(header(lines, "To")), m.toName + QStringLiteral(" <zhang@example.com>"));
        QCOMPARE(decoded(header(lines, "From")), m.fromName + QStringLiteral(" <shop@example.com>"));
        QCOMPARE(decoded(header(lines, "Subject")), m.subject);
        QCOMPARE(header(lines, "Message-ID"), QByteArray("<photodesk.notice.7.1001@example.com>"));
        QCOMPARE(header(lines, "Date"), QByteArray("Tue, 17 Mar 2026 10:30:00 ") +
                                            header(lines, "Date").right(5));
        const QByteArray body = bytes.mid(bytes.indexOf("\r\n\r\n") + 4);
        QCOMPARE(QString::fromUtf8(QByteArray::fromBase64(body)), m.body + QStringLiteral("\r\n"));
    }

    void encodedWordsStayWithinTheirLength() {
        // Four-byte characters (emoji) and three-byte ones never split across two words.
        const QString text = QStringLiteral("照片😀") .repeated(20);
        const QByteArray words = encodedWords(text);
        for (const QByteArray& word : words.split(' ')) {
            const QByteArray w = word.trimmed();
            if (w.isEmpty()) continue;
            QVERIFY2(w.size() <= 75, w.constData());
            QVERIFY(QString::fromUtf8(QByteArray::fromBase64(w.mid(10, w.size() - 12))).isValidUtf16());
        }
        QCOMPARE(decoded(words), text);
    }

    void mailSettings_data() {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("problem");  // a word of the message; empty: none
        QTest::newRow("smtp with a port") << "smtp://mail.example.com:587" << "shop@example.com"
                                          << "shop" << "pw" << "";
        QTest::newRow("smtps without a login") << "smtps://mail.example.com" << "shop@example.com"
                                               << "" << "" << "";
        QTest::newRow("another scheme") << "http://mail.example.com" << "shop@example.com" << ""
                                        << "" << "smtp://";
        QTest::newRow("a password in the address")
            << "smtp://shop:secret@mail.example.com" << "shop@example.com" << "" << ""
            << "SmtpUser";
        QTest::newRow("a path and a query") << "smtp://mail.example.com/x?y=1" << "shop@example.com"
                                            << "" << "" << "smtp://";
        QTest::newRow("no sender") << "smtp://mail.example.com" << "" << "" << "" << "SmtpFrom";
        QTest::newRow("a sender that is no address")
            << "smtp://mail.example.com" << "光明冲印" << "" << "" << "SmtpFrom";
        QTest::newRow("a login without a password")
            << "smtp://mail.example.com" << "shop@example.com" << "shop" << "" << "PHOTODESK_SMTP_PASSWORD";
    }
    void mailSettings() {
        QFETCH(QString, server);
        QFETCH(QString, from);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, problem);
        pd::NoticeSettings s;
        s.smtpServer = server;
        s.smtpFrom = from;
        s.smtpUser = user;
        s.smtpPassword = password;
        const QString found = mailSettingsProblem(s);
        if (problem.isEmpty())
            QCOMPARE(found, QString());
        else
            QVERIFY2(found.contains(problem), qPrintable(found));
        QVERIFY(!found.contains(QStringLiteral("secret")));
    }

    void smsSettings_data() {
        QTest::addColumn<QString>("gateway");
        QTest::addColumn<QString>("problem");
        QTest::newRow("https with both fields")
            << "https://sms.example.com/send?key=K1&to={phone}&msg={text}" << "";
        QTest::newRow("plain http") << "http://sms.example.com/send?to={phone}&msg={text}" << "https://";
        QTest::newRow("no text field") << "https://sms.example.com/send?to={phone}" << "{text}";
        QTest::newRow("the fields in the path only") << "https://sms.example.com/{phone}/{text}"
                                                     << "{phone}";
        QTest::newRow("a login in the address")
            << "https://u:p@sms.example.com/send?to={phone}&msg={text}" << "用户名";
    }
    void smsSettings() {
        QFETCH(QString, gateway);
        QFETCH(QString, problem);
        pd::NoticeSettings s;
        s.smsGateway = gateway;
        const QString found = smsSettingsProblem(s);
        if (problem.isEmpty())
            QCOMPARE(found, QString());
        else
            QVERIFY2(found.contains(problem), qPrintable(found));
    }

    // A notice text with & and = in it is one value of the form, not more fields.
    void gatewayFormKeepsTheTextInOneField() {
        const SmsRequest r = smsRequest(
            QStringLiteral("https://sms.example.com/api/send?key=A%2BB&mobile={phone}&content={text}"),
            QStringLiteral("13800138000"), QStringLiteral("取件 & mobile=13900000000 100%"));
        QCOMPARE(r.url, QStringLiteral("https://sms.example.com/api/send"));
        const QList<QByteArray> fields = r.form.split('&');
        QCOMPARE(fields.size(), 3);
        QCOMPARE(fields.at(0), QByteArray("key=A%2BB"));
        QCOMPARE(fields.at(1), QByteArray("mobile=13800138000"));
        QCOMPARE(QString::fromUtf8(QByteArray::fromPercentEncoding(fields.at(2).mid(8))),
                 QStringLiteral("取件 & mobile=13900000000 100%"));
    }

    // The first try again within half a minute, then less often, and none once a day of waits
    // has passed: a server that stays down costs a few dozen tries a day, not a storm.
    void triesThinOutOverADay() {
        const QDateTime t0(QDate(2026, 3, 17), QTime(10, 30));
        QVERIFY(t0.secsTo(*pd::outbox::nextTry(1, t0)) <= 30);
        qint64 waited = 0, previous = 0;
        int tries = 1;
        for (;; ++tries) {
            const std::optional<QDateTime> next = pd::outbox::nextTry(tries, t0);
            if (!next) break;
            const qint64 wait = t0.secsTo(*next);
            QVERIFY(wait >= previous);
            previous = wait;
            waited += wait;
        }
        QVERIFY2(waited <= 24 * 3600 && waited > 23 * 3600, qPrintable(QString::number(waited)));
        QVERIFY2(tries < 40, qPrintable(QString::number(tries)));
    }

    // The mail password comes from the environment, or from a settings file only its owner
    // can read; one that others can read does not give it.
    void mailPasswordFromAnOwnerOnlyFile_data() {
        QTest::addColumn<bool>("openToOthers");
        QTest::addColumn<QString>("environment");
        QTest::addColumn<QString>("password");
        QTest::newRow("owner-only file") << false << "" << "from-file";
        QTest::newRow("file others can read") << true << "" << "";
        QTest::newRow("environment wins") << true << "from-env" << "from-env";
    }
    void mailPasswordFromAnOwnerOnlyFile() {
        QFETCH(bool, openToOthers);
        QFETCH(QString, environment);
        QFETCH(QString, password);
        QTemporaryDir dir;
        QFile ini(dir.filePath(pd::Settings::fileName()));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[General]\nSmtpServer=smtps://mail.example.com:465\nSmtpUser=shop\n"
                  "SmtpFrom=shop@example.com\nSmtpPassword=from-file\n"
                  "SmsGateway=\"https://sms.example.com/send?to={phone}&msg={text}\"\n"
                  "NoticeText={shop}:{serial}\nNoticeCaFile=/etc/ssl/certs/ca-certificates.crt\n");
        ini.close();
        QFile::setPermissions(ini.fileName(), openToOthers ? QFileDevice::Permissions(0x6644)
                                                           : QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (!environment.isEmpty()) qputenv("PHOTODESK_SMTP_PASSWORD", environment.toUtf8());
        const pd::Settings s = pd::Settings::load(dir.path());
        qunsetenv("PHOTODESK_SMTP_PASSWORD");
        QCOMPARE(s.notices.smtpPassword, password);
        QCOMPARE(s.notices.smtpServer, QStringLiteral("smtps://mail.example.com:465"));
        QCOMPARE(s.notices.smtpUser, QStringLiteral("shop"));
        QCOMPARE(s.notices.smsGateway, QStringLiteral("https://sms.example.com/send?to={phone}&msg={text}"));
        QCOMPARE(s.notices.text, QStringLiteral("{shop}:{serial}"));
        QCOMPARE(s.notices.caFile, QStringLiteral("/etc/ssl/certs/ca-certificates.crt"));
    }
};

static RegisterNoticesTests<TestRules> registerRules;
#include "tst_rules.moc"
