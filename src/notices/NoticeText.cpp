/*
 * Makes the wording of a ready notice and the subject of its mail from a handful of fields.
 * noticeText picks the given pattern or the default one, and either goes through fillNoticeText,
 * which returns a single trimmed line. Nothing is kept between calls.
 */
#include "notices/NoticeText.h"

namespace pd::notices {

namespace {

QString shopOf(const NoticeFields& f) {
    const QString shop = f.shop.trimmed();
    return shop.isEmpty() ? QStringLiteral("本店") : shop;
}

}  // namespace

QString defaultNoticeText(bool withTelephone) {
    // Read by the customer: the punctuation of written Chinese.
    QString text = QStringLiteral("{name}您好，您在{shop}冲印的照片已经完成（流水号 {serial}），"
                                  "请凭取件单前来领取。");
    if (withTelephone) text += QStringLiteral("联系电话：{telephone}");
    return text;
}

QString fillNoticeText(const QString& pattern, const NoticeFields& f) {
    const std::pair<QString, QString> fields[] = {
        {QStringLiteral("{shop}"), shopOf(f)},
        {QStringLiteral("{name}"), f.name.trimmed()},
        {QStringLiteral("{serial}"), f.serial.trimmed()},
        {QStringLiteral("{telephone}"), f.telephone.trimmed()},
    };
    QString out;
    out.reserve(pattern.size() + 64);
    // A brace that opens no known placeholder is copied as one plain character and the scan goes
    // on behind it: with the name "Li", "{x}{name}" becomes "{x}Li".
    for (qsizetype i = 0; i < pattern.size();) {
        bool filled = false;
        if (pattern.at(i) == QLatin1Char('{')) {
            for (const auto& [placeholder, value] : fields) {
                if (QStringView(pattern).mid(i).startsWith(placeholder)) {
                    out += value;
                    i += placeholder.size();
                    filled = true;
                    break;
                }
            }
        }
        if (!filled) out += pattern.at(i++);
    }
    // One line: neither a gateway nor the clerk's list expects a text broken in two.
    for (QChar& c : out)
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t')) c = QLatin1Char(' ');
    return out.trimmed();
}

QString noticeText(const QString& pattern, NoticeFields fields) {
    // A pattern of blanks counts as empty. A telephone of blanks drops the telephone sentence,
    // which would otherwise end in a label with nothing behind it.
    const QString chosen = pattern.trimmed().isEmpty()
                               ? defaultNoticeText(!fields.telephone.trimmed().isEmpty())
                               : pattern;
    return fillNoticeText(chosen, fields);
}

// Both values go into one arg call, so a shop name containing "%2" is not mistaken for the serial
// number's place.
QString mailSubject(const NoticeFields& f) {
    return QStringLiteral("%1：您的照片已经完成（流水号 %2）").arg(shopOf(f), f.serial.trimmed());
}

}  // namespace pd::notices
