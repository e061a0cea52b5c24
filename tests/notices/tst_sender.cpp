// The sender against a mail server and an SMS gateway of the test's own (fake_gateways.py, with
// STARTTLS, a login and HTTPS under a certificate made for the test): a notice delivered once;
// the server down, then up again after the program was restarted: delivered on its return, once;
// refusals kept with their reason and not tried again; two desks, one delivery each; a job picked
// up before its notice went: nothing sent; a desk that died while sending: taken over later.
#include <QFile>
#include <QJsonObject>
#include <QLineEdit>
#include <QSet>
#include <QTest>

#include "Gateways.h"
#include "NoticeShop.h"
#include "NoticesTests.h"
#include "app/Startup.h"
#include "data/Log.h"
#include "notices/TfrmFinishJob.h"
#include "ui/DbGrid.h"

using namespace notices_test;
using pd::notices::NoticeSender;

namespace {

// Waits for a look of the sender that began after the call (two wakes: the first may find it
// in the middle of a look begun before).
bool look(NoticeSender& sender) {
    for (int i = 0; i < 2; ++i) {
        const int before = sender.completedLooks();
        sender.wake();
        if (!QTest::qWaitFor([&] { return sender.completedLooks() > before; }, 20000)) return false;
    }
    return true;
}

QString headerOf(const QByteArray& mail, const QByteArray& name) {
    for (const QByteArray& line : mail.split('\n'))
        if (line.startsWith(name + ": ")) return QString::fromLatin1(line.mid(name.size() + 2).trimmed());
    return {};
}

QString bodyOf(const QByteArray& mail) {
    return QString::fromUtf8(QByteArray::fromBase64(mail.mid(mail.indexOf("\r\n\r\n") + 4))).trimmed();
}

}  // namespace

class TestSender : public QObject {
    Q_OBJECT
private slots:
    void deliveredOnceByMailAndSms() {
        NoticeShop s;
        Gateways g(s.shop.path("gateways"));
        DM->settings.notices = g.settings();
        s.addMember("M001", "张三", "zhang@example.com", "138-0013-8000");
        s.addOpenJob("1001", "M001", "张三");
        s.finish("1001");
        const QString text = s.notice("1001", "nText");
        auto sender = s.sender(g.settings());
        sender->start();
        sender->wake();
        QVERIFY(g.waitForMails(1));
        QVERIFY(g.waitForMessages(1));
        QTRY_COMPARE_WITH_TIMEOUT(s.notices("1001", "nState"), (QStringList{"sent", "sent"}), 15000);

        // Looked again (and again) later: nothing goes twice.
        pd::clock::advance(3600);
        QVERIFY(look(*sender));
        QVERIFY(look(*sender));
        QCOMPARE(g.mails.size(), 1);
        QCOMPARE(g.messages.size(), 1);

        // The mail: over STARTTLS, logged in, to the member, from the shop, the notice's words.
        const QJsonObject mail = g.mails.first();
        QCOMPARE(Gateways::recipient(mail), QStringLiteral("<zhang@example.com>"));
        QVERIFY(mail.value("tls").toBool());
        QVERIFY(mail.value("authed").toBool());
        const QByteArray data = Gateways::data(mail);
        QCOMPARE(bodyOf(data), text);
        QVERIFY(headerOf(data, "From").endsWith(QStringLiteral("<shop@example.com>")));
        QCOMPARE(headerOf(data, "Message-ID"), QStringLiteral("<photodesk.notice.1.1001@example.com>"));
        QCOMPARE(s.notices("1001", "nAnswer").first().left(3), QStringLiteral("250"));
        // The SMS: the member's mobile and the same words, in the gateway's own fields.
        const QJsonObject sms = g.messages.first();
        QCOMPARE(sms.value("path").toString(), QStringLiteral("/send"));
        QCOMPARE(Gateways::field(sms, "mobile"), QStringLiteral("13800138000"));
        QCOMPARE(Gateways::field(sms, "content"), text);
        QCOMPARE(Gateways::field(sms, "user"), QStringLiteral("shop"));
        QVERIFY(s.notices("1001", "nAnswer").last().startsWith(QStringLiteral("HTTP 200")));
        QCOMPARE(s.notices("1001", "nTries"), (QStringList{"1", "1"}));
        QCOMPARE(s.notices("1001", "nDesk"), (QStringList{"desk-A", "desk-A"}));

        // The mailbox's password is in no row and no log line.
        sender.reset();
        for (const QString& column : pd::schema::columnNames("Notice"))
            for (const QString& value : s.notices("1001", column))
                QVERIFY(!value.contains(QString::fromLatin1(Gateways::kPassword)));
        QFile log(pd::log::path());
        if (log.open(QIODevice::ReadOnly)) QVERIFY(!log.readAll().contains(Gateways::kPassword));
    }

    // The program as the shop runs it: started with the mail server and the gateway in its
    // settings, it runs a sender; a job scanned in its window reaches the customer, and the
    // window's list shows it sent.
    void theProgramSendsWhatItsWindowMarks() {
        pd::test::ShopFixture shop;
        shop.dm.reset();
        Gateways g(shop.path("gateways"), false);
        const pd::NoticeSettings n = g.settings(false);
        QFile ini(shop.path("photodesk.ini"));
        const bool had = ini.exists();
        QVERIFY(ini.open(QIODevice::Append));
        if (!had) ini.write("[General]\n");
        ini.write("ShopName=光明冲印\nSmtpServer=" + n.smtpServer.toUtf8() + "\nSmtpFrom=" +
                  n.smtpFrom.toUtf8() + "\nSmsGateway=\"" + n.smsGateway.toUtf8() +
                  "\"\nNoticeCaFile=" + n.caFile.toUtf8() + "\n");
        ini.close();
        pd::ui::ScriptedInteraction ui;
        pd::app::Session session = pd::app::startUp(QStringLiteral("."));
        QVERIFY(session.mainWindow);
        QVERIFY(session.sender && session.sender->isRunning());
        DM->operatorName = QStringLiteral("店长");
        DM->operatorCode = QStringLiteral("01");
        {
            pd::Query q(DM->DSDB, QStringLiteral("test"));
            q.setSql("Insert Into Customer (cCode, cName, cEMail, cTelephone) Values ('M001', '张三', "
                     "'zhang@example.com', '13800138000')");
            q.execSql();
            q.setSql("Insert Into BusinessMain (bBatchCode, cCode, cName, bAcceptDate, bAcceptTime, "
                     "bSumMoney) Values ('1001', 'M001', '张三', :_bAcceptDate, '09:00', 0)");
            q.bindDate("_bAcceptDate", pd::clock::today());
            q.execSql();
        }
        auto& w = pd::ui::forms::get<pd::notices::TfrmFinishJob>();
        w.openList();
        w.show();  // the list follows the sender while the window shows
        QTest::keyClicks(w.edtBatchCode, "1001");
        QTest::keyClick(w.edtBatchCode, Qt::Key_Return);
        QVERIFY(g.waitForMails(1));
        QVERIFY(g.waitForMessages(1));
        QCOMPARE(Gateways::field(g.messages.first(), "mobile"), QStringLiteral("13800138000"));
        QTRY_COMPARE_WITH_TIMEOUT(w.dxdbgFinished->value(0, "nStateText").toString() +
                                      w.dxdbgFinished->value(1, "nStateText").toString(),
                                  QStringLiteral("已发送已发送"), 15000);
        w.hide();
        w.FormClose();
    }

    // The mail server is down when the job is marked: the try fails and is kept with its reason
    // and its next moment; the program is closed and started again; the server is back: the
    // notice goes once, at its moment and not before.
    void serverDownThenUpAcrossARestart() {
        NoticeShop s;
        Gateways g(s.shop.path("gateways"));
        pd::NoticeSettings settings = g.settings();
        settings.smsGateway.clear();
        DM->settings.notices = settings;
        s.addMember("M001", "张三", "zhang@example.com", "");
        s.addOpenJob("1001", "M001", "张三");
        g.command("smtp-down");
        s.finish("1001");
        auto sender = s.sender(settings);
        sender->start();
        QVERIFY(look(*sender));
        QCOMPARE(s.notice("1001", "nState"), pd::outbox::kQueued);
        QCOMPARE(s.notice("1001", "nTries"), QStringLiteral("1"));
        QVERIFY2(s.notice("1001", "nLastError").contains(QStringLiteral("连接不上邮件服务器")),
                 qPrintable(s.notice("1001", "nLastError")));
        const qint64 wait = pd::clock::now().secsTo(s.noticeTime("1001", "nNextTry"));
        QVERIFY2(wait > 0 && wait <= 30, qPrintable(QString::number(wait)));

        sender.reset();  // the program closes
        g.command("smtp-up");
        auto restarted = s.sender(settings, QStringLiteral("desk-A2"));
        restarted->start();
        QVERIFY(look(*restarted));
        QCOMPARE(g.mails.size(), 0);  // its moment has not come
        pd::clock::advance(wait);
        restarted->wake();
        QVERIFY(g.waitForMails(1));
        QTRY_COMPARE_WITH_TIMEOUT(s.notice("1001", "nState"), pd::outbox::kSent, 15000);
        QCOMPARE(s.notice("1001", "nTries"), QStringLiteral("2"));
        pd::clock::advance(3600);
        QVERIFY(look(*restarted));
        QCOMPARE(g.mails.size(), 1);
    }

    // What the server or the gateway answers decides: taken, tried again later, or refused for
    // good with the reason kept and no further try.
    void firstTryOutcome_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<int>("smsStatus");  // 0: the SMS gateway is not set up
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("said");   // a piece of nLastError, or of nAnswer when sent
        QTest::newRow("recipient refused") << "refuse.me@example.com" << 0 << "failed" << "550 5.1.1";
        QTest::newRow("recipient for now") << "later.please@example.com" << 0 << "queued" << "451 4.3.0";
        QTest::newRow("gateway takes it") << "" << 200 << "sent" << "HTTP 200 {\"code\": 0";
        QTest::newRow("gateway refuses it") << "" << 400 << "failed" << "HTTP 400";
        QTest::newRow("gateway busy") << "" << 503 << "queued" << "HTTP 503";
        QTest::newRow("gateway rate-limits") << "" << 429 << "queued" << "HTTP 429";
    }
    void firstTryOutcome() {
        QFETCH(QString, email);
        QFETCH(int, smsStatus);
        QFETCH(QString, state);
        QFETCH(QString, said);
        NoticeShop s;
        Gateways g(s.shop.path("gateways"), false);
        pd::NoticeSettings settings = g.settings(false);
        if (smsStatus == 0) settings.smsGateway.clear();
        DM->settings.notices = settings;
        if (smsStatus) g.command("sms-status " + QByteArray::number(smsStatus));
        s.addMember("M001", "张三", email, smsStatus ? "13800138000" : "");
        s.addOpenJob("1001", "M001", "张三");
        s.finish("1001");
        auto sender = s.sender(settings);
        sender->start();
        QVERIFY(look(*sender));
        QCOMPARE(s.notice("1001", "nState"), state);
        const QString kept = state == "sent" ? s.notice("1001", "nAnswer") : s.notice("1001", "nLastError");
        QVERIFY2(kept.contains(said), qPrintable(kept));
        if (state == "failed") {
            QVERIFY(!s.noticeTime("1001", "nNextTry").isValid());
            // An hour later it has not been tried again.
            pd::clock::advance(3600);
            QVERIFY(look(*sender));
            QCOMPARE(s.notice("1001", "nTries"), QStringLiteral("1"));
        }
        QCOMPARE(g.messages.size(), smsStatus ? 1 : 0);
    }

    // Two desks look at the same moment for the same notices: each goes once.
    void twoDesksOneDeliveryEach() {
        NoticeShop s;
        Gateways g(s.shop.path("gateways"), false);
        const pd::NoticeSettings settings = g.settings(false);
        DM->settings.notices = settings;
        constexpr int kJobs = 6;
        for (int i = 1; i <= kJobs; ++i) {
            const QString code = QStringLiteral("M%1").arg(i);
            s.addMember(code, QStringLiteral("会员%1").arg(i), QStringLiteral("m%1@example.com").arg(i),
                        QStringLiteral("1380013800%1").arg(i));
            s.addOpenJob(QString::number(1000 + i), code, QStringLiteral("会员%1").arg(i));
            s.finish(QString::number(1000 + i));
        }
        auto a = s.sender(settings, QStringLiteral("desk-A"));
        auto b = s.sender(settings, QStringLiteral("desk-B"));
        a->start();
        b->start();
        a->wake();
        b->wake();
        QVERIFY(g.waitForMails(kJobs));
        QVERIFY(g.waitForMessages(kJobs));
        QTRY_COMPARE_WITH_TIMEOUT(s.notices("", "nState").count(pd::outbox::kSent), 2 * kJobs, 15000);
        QVERIFY(look(*a));
        QVERIFY(look(*b));
        QCOMPARE(g.mails.size(), kJobs);
        QCOMPARE(g.messages.size(), kJobs);
        QSet<QString> recipients, phones;
        for (const QJsonObject& m : g.mails) recipients << Gateways::recipient(m);
        for (const QJsonObject& m : g.messages) phones << Gateways::field(m, "mobile");
        QCOMPARE(recipients.size(), kJobs);
        QCOMPARE(phones.size(), kJobs);
        for (const QString& tries : s.notices("", "nTries")) QCOMPARE(tries, QStringLiteral("1"));
    }

    // A desk whose mail settings cannot work (another desk queued the mail) leaves the mail to
    // the desks that can send it, and sends the SMS.
    void deskLeavesWhatItCannotSend() {
        NoticeShop s;
        Gateways g(s.shop.path("gateways"), false);
        DM->settings.notices = g.settings(false);
        s.addMember("M001", "张三", "zhang@example.com", "13800138000");
        s.addOpenJob("1001", "M001", "张三");
        s.finish("1001");
        pd::NoticeSettings here = g.settings(false);
        here.smtpFrom.clear();
        auto sender = s.sender(here);
        sender->start();
        sender->wake();
        QVERIFY(g.waitForMessages(1));
        QVERIFY(look(*sender));
        QCOMPARE(s.notices("1001", "nState"), (QStringList{"queued", "sent"}));
        QCOMPARE(s.notices("1001", "nTries"), (QStringList{"0", "1"}));
        QCOMPARE(g.mails.size(), 0);
    }

    // The job left the open jobs before its notice went: nothing is sent.
    void jobGoneBeforeSendingSendsNothing_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("reason");
        QTest::newRow("picked up") << "pickup" << "已取件,不再通知";
        QTest::newRow("cleared by the data initialisation") << "cleared" << "业务已不在未取件记录中";
    }
    void jobGoneBeforeSendingSendsNothing() {
        QFETCH(QString, how);
        QFETCH(QString, reason);
        NoticeShop s;
        Gateways g(s.shop.path("gateways"), false);
        const pd::NoticeSettings settings = g.settings(false);
        DM->settings.notices = settings;
        s.addMember("M001", "张三", "zhang@example.com", "13800138000");
        s.addOpenJob("1001", "M001", "张三");
        s.finish("1001");
        if (how == "pickup") {
            s.pickUp("1001", "M001");
        } else {
            s.run(QStringLiteral("Delete From BusinessMain"), [](pd::Query&) {});
        }
        auto sender = s.sender(settings);
        sender->start();
        QVERIFY(look(*sender));
        QCOMPARE(g.mails.size(), 0);
        QCOMPARE(g.messages.size(), 0);
        QCOMPARE(s.notices("1001", "nState"), (QStringList{"cancelled", "cancelled"}));
        QCOMPARE(s.notices("1001", "nLastError"), (QStringList{reason, reason}));
    }

    // A desk died in the middle of sending (its notice stays 'sending'): nobody takes it while
    // that desk could still be at it; after a while another desk does, and it goes.
    void noticeOfADeskThatDiedIsTakenLater() {
        NoticeShop s;
        Gateways g(s.shop.path("gateways"), false);
        pd::NoticeSettings settings = g.settings(false);
        settings.smsGateway.clear();
        DM->settings.notices = settings;
        s.addMember("M001", "张三", "zhang@example.com", "");
        s.addOpenJob("1001", "M001", "张三");
        s.finish("1001");
        s.run(QStringLiteral("Update Notice Set nState='sending', nDesk='gone', nTries=1, "
                             "nClaimed=:_nClaimed"),
              [](pd::Query& q) { q.bindDateTime("_nClaimed", pd::clock::now()); });
        auto sender = s.sender(settings);
        sender->start();
        QVERIFY(look(*sender));
        QCOMPARE(g.mails.size(), 0);
        pd::clock::advance(pd::outbox::kStaleSendingSeconds + 60);
        sender->wake();
        QVERIFY(g.waitForMails(1));
        QTRY_COMPARE_WITH_TIMEOUT(s.notice("1001", "nState"), pd::outbox::kSent, 15000);
        QCOMPARE(s.notice("1001", "nDesk"), QStringLiteral("desk-A"));
        QCOMPARE(s.notice("1001", "nTries"), QStringLiteral("2"));
        QVERIFY(look(*sender));
        QCOMPARE(g.mails.size(), 1);
    }
};

static RegisterNoticesTests<TestSender> registerSender;
#include "tst_sender.moc"
