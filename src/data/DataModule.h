#pragma once
#include <optional>
// The data module: the connection DSDB, every dataset the windows use, the values kept for the
// whole run (who is logged in), and the small services that several windows share.
#include <QDate>
#include <QObject>
#include <QString>
#include <QTime>
#include <QTimer>
#include <memory>
#include <unordered_map>

#include "data/DamageCheck.h"
#include "data/Database.h"
#include "data/Desk.h"
#include "data/Money.h"
#include "data/Query.h"
#include "data/Settings.h"
#include "data/ShopDetails.h"

namespace pd {

class TDM : public QObject {
    Q_OBJECT
public:
    // Opens "DSDB.mdb" in `directory` with the settings found there; throws DbError on failure.
    // The opening takes the opening hold (OpeningHold.h) until this desk's row is stored, unless
    // `restoreHoldsTheFile`: the restore that holds it alone opens the copy it put in place.
    // A copy an interrupted restore left beside the file is removed first (the file is the
    // database as it was), and a database or copy others may read is warned about. On the file,
    // the check for damage starts DamageCheck::kDelayMs later, once the event loop runs.
    explicit TDM(const QString& directory = QStringLiteral("."), bool restoreHoldsTheFile = false);
    ~TDM() override;

    // Starts the check for damage now (it starts by itself shortly after the opening).
    void checkForDamageNow();
    bool isCheckingForDamage() const { return damageCheck_.isRunning(); }

signals:
    // The check found the file damaged: nothing is written into it from now on (the database
    // refuses every write), and the clerk is to call the supervisor to restore it. `detail` is
    // what the check found.
    void damageFound(const QString& detail);

private:
    void damageCheckFinished(const DamageReport& report);

    QString directory_;  // of the database and its log
    QTimer heartbeat_;
    QTimer damageCheckDelay_;
    DamageCheck damageCheck_;
    std::unordered_map<const char*, std::unique_ptr<Query>> kept_;

public:
    Database DSDB;
    Settings settings;
    // The shop's name, address, telephone and web address, as its database holds them (read at
    // the opening, at each login and with every heartbeat, so that a change made at another
    // desk reaches this one's slips within a minute).
    ShopDetails shop;
    // Reads them again; false (the last ones kept) when the database cannot be read now.
    bool rereadShop() noexcept;
    // This program's desk on the shop file; its key marks the pending lines it saves.
    DeskRow desk{DSDB};

    Query BusinessSec_Temp{DSDB, "BusinessSec_Temp"};
    Query Temp{DSDB, "Temp"};
    Query Service{DSDB, "Service"};
    Query Customer{DSDB, "Customer"};
    Query SelectService{DSDB, "SelectService"};
    Query SelectCustomer{DSDB, "SelectCustomer"};
    Query BusinessMain{DSDB, "BusinessMain"};
    Query BusinessSec{DSDB, "BusinessSec"};
    Query Operation{DSDB, "Operation"};
    Query BusinessSec_{DSDB, "BusinessSec_"};
    Query UseLog{DSDB, "UseLog"};
    Query BusinessMainBAK{DSDB, "BusinessMainBAK"};
    Query BusinessSecBAK{DSDB, "BusinessSecBAK"};
    Query Hint{DSDB, "Hint"};
    Query ReturnMoney{DSDB, "ReturnMoney"};
    Query ServiceTotal{DSDB, "ServiceTotal"};
    Query WareFind{DSDB, "WareFind"};
    Query Config{DSDB, "Config"};
    // Beyond the old desk: the day closes of a day ("日结对账") and the audit trail's window.
    Query DayClose{DSDB, "DayClose"};
    Query Audit{DSDB, "Audit"};
    // The jobs marked finished with their ready notices ("完工登记").
    Query Finished{DSDB, "Finished"};

    // A dataset of its own for one fixed statement the desk runs over and over (the intake
    // commit's), its text given as a string with static storage (the key is its address): its
    // parameters, split and translation are resolved at the first run and kept, where Temp
    // reads them again at every setSql. Every parameter is bound before each run; it is closed
    // between runs. Named "Temp", so that its errors read as they did on Temp.
    Query& kept(const char* sql);
    // Closes every kept dataset (after a failed operation).
    void closeKept();

    // The query behind a data source name ("DSCustomer" -> Customer); nullptr when unknown.
    Query* dataSource(const QString& dataSourceName);

    // --- kept for the whole run (set by the login) ---
    QString operatorName;
    QString operatorCode;
    int operatorGrade = 0;
    QTime loginTime{0, 0};
    QString pickerCallerTag;  // "MAIN", "INPUT" or "ADDNEW"

    // --- services ---
    double StrToFloatF(const QString& text);   // "" -> 0; not a number: ConversionError
    QString GetBatchCode();
    // Both write the counter inside the caller's transaction, or in one of their own (under the
    // shop's write lock, its row held): DbError when the stored value cannot advance, or busy
    // while another desk's operation holds the lock past the wait.
    void UpdateBatchCode();
    void SetBatchCode(const QString& value);
    static QString StrSize(const QString& text);
    bool RecIfExist(const QString& table, const QString& column, const QString& value);
    QString GetFieldValue(const QString& table, const QString& keyColumn, const QString& keyValue,
                          const QString& resultColumn);
    static bool IfBirthday(const QDate& date);
    // Moves the item's stock by `change` (negative: sold), relative to what is stored now.
    void UpdateServiceNumber(const QString& code, const Decimal& change);
    void UpdateCustomerAddUpMoney(const QString& code, Money amount);
    void ServiceBeforePost(Query& dataset);

    // The next serial number, as UpdateBatchCode would store it; DbError when it cannot advance.
    // Lets the intake commit check this before it writes anything.
    QString NextBatchCode();
    // The number that follows `stored` (the counter's value); throws as NextBatchCode does.
    static QString batchCodeAfter(const QString& stored);
    // The counter's stored value; nothing when the counter's row is missing.
    std::optional<QString> readCounter();

    // Reads again every open dataset a window shows (after a rollback).
    void rereadShownDatasets();

    // --- this desk's pending lines (BusinessSec_Temp) ---
    const QString& deskKey() const { return desk.key(); }
    // Opens BusinessSec_Temp on this desk's pending lines; prepare sets it to them, closed.
    void openPendingLines();
    void preparePendingLines();

    // Operator passwords (argon2id hashes).
    static QString hashPassword(const QString& plain);
    static bool verifyPassword(const QString& plain, const QString& storedHash);
};

// The single instance, set while a TDM exists.
extern TDM* DM;

}  // namespace pd
