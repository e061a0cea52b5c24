/*
 * Sends one notice by SMTP or through the HTTPS gateway with libcurl and sorts the outcome into
 * delivered, temporary or permanent. Each send fills a Transfer that the callbacks share, sets the
 * common options and then its own, and blocks in curl_easy_perform until the exchange ends, times
 * out or is stopped. Afterwards the curl code and the server's status decide the result: permanent
 * is kept for refusals that a repeat would meet again.
 */
#include "notices/Delivery.h"

#include <curl/curl.h>

#include <QByteArray>
#include <algorithm>
#include <cstring>
#include <mutex>

#include "notices/ChannelSettings.h"

namespace pd::notices {

namespace {

using outbox::Result;

// What a server or gateway answered, fit for the notice's row and the clerk's list: one line,
// no control characters, not too long.
QString shownAnswer(const QByteArray& bytes, qsizetype limit = 400) {
    // Line breaks and runs of blanks become single spaces first; the filter below would otherwise
    // drop the control characters among them and join the words.
    QString text = QString::fromUtf8(bytes).simplified();
    QString out;
    for (const QChar c : std::as_const(text))
        if (c.isPrint() || c == QLatin1Char(' ')) out += c;
    // The ellipsis comes on top of the limit, so a cut answer has 401 characters by default.
    if (out.size() > limit) out = out.left(limit) + QStringLiteral("…");
    return out;
}

// The state of one exchange, handed to each callback as its user pointer. It has to stay at the
// same address while the handle exists, because libcurl keeps pointers to it and to its error
// buffer.
struct Transfer {
    QByteArray upload;
    qsizetype sent = 0;
    QByteArray download;
    QByteArray lastReply;  // the server's last reply line (SMTP), never what the desk sent
    // Borrowed from the caller for the length of the send; null or an empty function means the
    // send can't be stopped early.
    const StopRequested* stop = nullptr;
    char error[CURL_ERROR_SIZE] = {};
};

size_t readUpload(char* buffer, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const qsizetype room = qsizetype(size * count);
    // With 100 bytes left and room for 16384, this copies 100; the next call copies 0, which
    // libcurl takes as the end of the message.
    const qsizetype n = std::min(room, t->upload.size() - t->sent);
    memcpy(buffer, t->upload.constData() + t->sent, size_t(n));
    t->sent += n;
    return size_t(n);
}

size_t keepDownload(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    // The size is tested before the append, so the last piece kept may run past 64 KiB. Later
    // pieces are dropped but still reported as taken, since a smaller return value would make
    // libcurl fail the transfer.
    if (t->download.size() < 64 * 1024) t->download.append(data, qsizetype(n));
    return n;
}

int progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    // A nonzero return makes libcurl end the transfer with CURLE_ABORTED_BY_CALLBACK, which
    // connectionFailure reports as temporary, so an interrupted notice can be tried again.
    return t->stop && *t->stop && (*t->stop)() ? 1 : 0;
}

// Only what the server says (CURLINFO_HEADER_IN): what the desk sends carries the login.
int watchReplies(CURL*, curl_infotype type, char* data, size_t size, void* user) {
    if (type != CURLINFO_HEADER_IN) return 0;
    auto* t = static_cast<Transfer*>(user);
    QByteArray line(data, qsizetype(size));
    // Each reply overwrites the one before, so after a refusal this holds the refusal's own text.
    // The trim takes off the line ending.
    line = line.trimmed();
    // The goodbye to QUIT says nothing about the mail.
    if (!line.isEmpty() && !line.startsWith("221")) t->lastReply = line.left(512);
    return 0;
}

// Owns the handle and the one string list a send needs, and frees both on every return path. The
// handle may be null and must be tested before use.
struct CurlHandle {
    CURL* curl = curl_easy_init();
    curl_slist* list = nullptr;
    ~CurlHandle() {
        curl_slist_free_all(list);
        curl_easy_cleanup(curl);
    }
};

// Options both channels need, set before their own. curl_easy_setopt is variadic and converts
// nothing, so numeric values must already be long, hence the L suffixes.
void commonOptions(CURL* curl, Transfer& t, const NoticeSettings& s, const char* protocols) {
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, protocols);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // a thread of its own: no alarm signals
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    // This limits the whole exchange, connecting included, not just the wait for an answer.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, kExchangeTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, t.error);
    // libcurl calls the progress function only when NOPROGRESS is off; without this line a stop
    // request would go unnoticed.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 requires the certificate to carry the name of the host being contacted.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!s.caFile.isEmpty()) {
        const QByteArray ca = s.caFile.toLocal8Bit();
        curl_easy_setopt(curl, CURLOPT_CAINFO, ca.constData());  // libcurl copies it
    }
}

QString curlText(CURLcode code, const Transfer& t) {
    // The buffer starts zeroed and may stay empty after a failure; the general text for the code
    // then stands in.
    const QString own = QString::fromUtf8(t.error).trimmed();
    return own.isEmpty() ? QString::fromUtf8(curl_easy_strerror(code)) : own;
}

// A failure of the connection itself, the same for both channels: always worth trying again.
Delivery connectionFailure(CURLcode code, const Transfer& t, const QString& whom) {
    // Only the wording depends on the code; the result is temporary in every case, and the answer
    // is left empty for the caller to fill.
    QString what;
    switch (code) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:
            what = QStringLiteral("连接不上%1").arg(whom);
            break;
        case CURLE_OPERATION_TIMEDOUT:
            what = QStringLiteral("%1没有及时回答").arg(whom);
            break;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CACERT_BADFILE:
            what = QStringLiteral("与%1的加密连接失败(证书不被信任或不对)").arg(whom);
            break;
        case CURLE_ABORTED_BY_CALLBACK:
            what = QStringLiteral("程序退出,发送中断");
            break;
        default:
            what = QStringLiteral("与%1的通信失败").arg(whom);
            break;
    }
    return {Result::Temporary, what + QStringLiteral(": ") + curlText(code, t), QString()};
}

// No transfer handle: the memory ran out, or libcurl, loaded with the first notice, is missing.
QString noTransferText() { return QStringLiteral("内存不足,或本机没有装 libcurl4"); }

}  // namespace

void initialiseCurl() {
    // Global setup must happen once per process. A second thread arriving here waits until the
    // first has finished.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

Delivery sendMail(const NoticeSettings& s, const MailMessage& message, const StopRequested& stop) {
    initialiseCurl();
    // The transfer outlives the handle: closing the handle may still report the server's goodbye.
    Transfer t;
    t.stop = &stop;
    t.upload = mailMessageBytes(message);
    CurlHandle h;
    if (!h.curl) return {Result::Temporary, noTransferText(), QString()};
    CURL* curl = h.curl;
    commonOptions(curl, t, s, "smtp,smtps");
    const QByteArray url = s.smtpServer.toUtf8();
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    const bool logsIn = !s.smtpUser.isEmpty();
    // STARTTLS when the server offers it; a desk that logs in sends its password only over it.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, logsIn ? long(CURLUSESSL_ALL) : long(CURLUSESSL_TRY));
    const QByteArray user = s.smtpUser.toUtf8();
    const QByteArray password = s.smtpPassword.toUtf8();
    if (logsIn) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    }
    // The envelope addresses take angle brackets and are separate from the headers inside the
    // message bytes.
    const QByteArray from = '<' + message.fromAddress.toLatin1() + '>';
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
    const QByteArray to = '<' + message.toAddress.toLatin1() + '>';
    // libcurl copies strings but not lists, so the list stays in h until the transfer is over.
    h.list = curl_slist_append(nullptr, to.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, h.list);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readUpload);
    curl_easy_setopt(curl, CURLOPT_READDATA, &t);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(t.upload.size()));
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);  // for watchReplies only; nothing is printed
    // libcurl calls the debug function only while VERBOSE is on, and having one replaces its
    // printing to stderr.
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, watchReplies);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &t);

    const CURLcode code = curl_easy_perform(curl);
    // Stays 0 when no reply came, so neither range below matches and the failure counts as one of
    // the connection.
    long reply = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply);
    const QString said = shownAnswer(t.lastReply);
    if (code == CURLE_OK) return {Result::Delivered, QString(), said};
    // Tested before the reply ranges: a refused login usually comes with a 5xx reply such as 535
    // and would otherwise count as a permanent refusal of the mail, although corrected settings
    // can still deliver it.
    if (code == CURLE_LOGIN_DENIED)
        return {Result::Temporary,
                QStringLiteral("邮件服务器不接受登录(请检查 SmtpUser 和密码): ") + said, said};
    if (code == CURLE_USE_SSL_FAILED)
        return {Result::Temporary,
                QStringLiteral("邮件服务器不提供加密连接(STARTTLS),密码没有发出"), said};
    if (reply >= 500 && reply < 600)
        return {Result::Permanent, QStringLiteral("邮件服务器拒绝了这封邮件: ") + said, said};
    if (reply >= 400 && reply < 500)
        return {Result::Temporary, QStringLiteral("邮件服务器暂时不能接收: ") + said, said};
    // Reached when the last reply was no refusal, for example a connection lost after a 250.
    Delivery failed = connectionFailure(code, t, QStringLiteral("邮件服务器"));
    failed.answer = said;
    return failed;
}

Delivery sendSms(const NoticeSettings& s, const QString& phone, const QString& text,
                 const StopRequested& stop) {
    initialiseCurl();
    Transfer t;
    t.stop = &stop;
    CurlHandle h;
    if (!h.curl) return {Result::Temporary, noTransferText(), QString()};
    CURL* curl = h.curl;
    commonOptions(curl, t, s, "https");
    const SmsRequest request = smsRequest(s.smsGateway, phone, text);
    const QByteArray url = request.url.toUtf8();
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    // The size goes in before COPYPOSTFIELDS, which uses it to know how much to copy. The copy
    // also frees the transfer from depending on request.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.form.size()));
    curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, request.form.constData());
    h.list = curl_slist_append(nullptr,
                               "Content-Type: application/x-www-form-urlencoded; charset=UTF-8");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, h.list);
    // A redirect is not followed, so the phone number and text go to the configured address only.
    // A 302 then falls through to the temporary result at the end.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, keepDownload);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);

    const CURLcode code = curl_easy_perform(curl);
    // HTTP error statuses still give CURLE_OK here, so this catches only exchanges that failed as
    // such; the status is judged below.
    if (code != CURLE_OK) return connectionFailure(code, t, QStringLiteral("短信网关"));
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // A 200 with an empty body becomes "HTTP 200", the trim removing the blank left at the end.
    const QString answer = QStringLiteral("HTTP %1 %2").arg(status).arg(shownAnswer(t.download)).trimmed();
    if (status >= 200 && status < 300) return {Result::Delivered, QString(), answer};
    // The gateway refused this message itself (a wrong number, a text it will not carry):
    // sending it again would be refused again. Busy, down or rate-limited: later.
    if (status >= 400 && status < 500 && status != 408 && status != 429)
        return {Result::Permanent, QStringLiteral("短信网关拒绝了这条短信: ") + answer, answer};
    return {Result::Temporary, QStringLiteral("短信网关暂时不能发送: ") + answer, answer};
}

}  // namespace pd::notices
