#pragma once
// The desk's settings, in "photodesk.ini" beside the database in the working directory: where
// its database is, its password, the desk's printer and paper, the ready notices' ways out. The
// shop's name, address, telephone and web address are the shop's, in its database
// (data/ShopDetails.h). PHOTODESK_DATABASE_PASSWORD, when set, overrides DatabasePassword;
// PHOTODESK_SMTP_PASSWORD overrides SmtpPassword.
#include <QString>

class QSettings;

namespace pd {

// How the shop tells customers that their photos are ready (完工登记): the text, the mail server
// and the SMS gateway. A channel left empty is not used. Checked where they are used
// (notices/NoticeSettingsCheck.h): a wrong value sends nothing and says why.
struct NoticeSettings {
    QString text;        // NoticeText, with {shop} {name} {serial} {telephone}; empty: the default
    QString smtpServer;  // SmtpServer: smtp://host[:port] (STARTTLS when offered) or smtps://...
    QString smtpUser;    // SmtpUser: empty for a server that takes mail without a login
    QString smtpFrom;    // SmtpFrom: the sender's address
    // PHOTODESK_SMTP_PASSWORD, or SmtpPassword of a settings file only its owner can read. Never
    // shown or logged.
    QString smtpPassword;
    QString smsGateway;  // SmsGateway: https://.../send?to={phone}&msg={text}, posted as a form
    // NoticeCaFile: the certificates (PEM) the mail server and the gateway are checked against
    // instead of the system's; empty: the system's.
    QString caFile;

    bool mailConfigured() const { return !smtpServer.isEmpty(); }
    bool smsConfigured() const { return !smsGateway.isEmpty(); }
    bool anyConfigured() const { return mailConfigured() || smsConfigured(); }
};

struct Settings {
    QString databasePassword;  // never shown or logged
    // Where the shop's database is: empty for the file DSDB.mdb beside the settings, or a
    // PostgreSQL server's URL ("postgresql://host/dbname?user=..."; the server's password never
    // here, but in ~/.pgpass or PGPASSWORD, as libpq reads them).
    QString database;
    // The database of a shop in `directory` as these settings name it.
    QString databaseLocation(const QString& directory) const;
    // The slips' paper: 58 or 80 mm thermal roll, or the 100 mm sheets (the default). Any other
    // value in the file counts as 100. Left out of the file while the slips go to a receipt
    // printer spoken to directly, it is 80: those printers take roll paper.
    int receiptWidth = 100;
    // The printer the slips go to straight away; empty: each slip is previewed first. A system
    // printer's name, or a receipt printer spoken to directly (ESC/POS): "tcp://HOST[:PORT]"
    // or a device file ("/dev/usb/lp0", a serial line "/dev/ttyUSB0").
    QString receiptPrinter;
    // The speed of a receipt printer on a serial line, as the file says it (0: not a number).
    int receiptBaud = 9600;
    // The cash drawer on the receipt printer's drawer port: 0 none, 1 on pin 2, 2 on pin 5. Any
    // other value counts as none.
    int cashDrawer = 0;
    // Is this ReceiptPrinter text a printer the program speaks to itself (a network address or
    // a device file), not a system printer's name?
    static bool isDirectPrinter(const QString& receiptPrinter);
    bool receiptPrinterIsDirect() const { return isDirectPrinter(receiptPrinter); }
    // A burst of digits and Enter, each key within this many milliseconds of the one before, is
    // a barcode scan at the pickup desk.
    int scanKeyInterval = 30;
    NoticeSettings notices;

    static QString fileName();                       // "photodesk.ini"
    // A text value of the file as it was typed: QSettings reads an unquoted comma as a list.
    static QString text(const QSettings& ini, const QString& key,
                        const QString& fallback = QString());
    // Reads the file of `directory`. The file may hold the database password in clear text: when
    // it does and others than its owner may read it, a warning goes to the terminal and to the
    // log.
    static Settings load(const QString& directory = QStringLiteral("."));

    // Is the file readable or writable by its group or by others?
    static bool isOpenToOthers(const QString& path);
    // Makes the file readable and writable by its owner only; false when it cannot.
    static bool restrictToOwner(const QString& path);
    // The warning given for a settings file others may read.
    static QString openToOthersWarning(const QString& path);
};

}  // namespace pd
