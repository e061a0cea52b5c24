#include "operators/SupervisorCheck.h"

#include <QDialog>

#include "data/DataModule.h"
#include "operators/TfrmAdminUserValidate.h"
#include "ui/Forms.h"
#include "ui/Interaction.h"

namespace pd::operators {

QString supervisorRefusedMessage() { return QStringLiteral("该超级帐号不存在,请重试!"); }

bool isSupervisor(const QString& userName, const QString& password) {
    return supervisorNamed(userName, password).has_value();
}

std::optional<Supervisor> supervisorNamed(const QString& userName, const QString& password) {
    return supervisorNamed(DM->DSDB, userName, password);
}

std::optional<Supervisor> supervisorNamed(Database& db, const QString& userName,
                                          const QString& password) {
    // The name matches as the database compares text; the password is verified exactly against
    // each matching supervisor's hash (two supervisors may share a login name).
    Query supervisors(db, QStringLiteral("SupervisorCheck"));
    supervisors.setSql(
        QStringLiteral("Select * From Operation Where oUserName=:_oUserName And oGrade=:_oGrade"));
    supervisors.bindText(QStringLiteral("_oUserName"), userName);
    supervisors.bindInt(QStringLiteral("_oGrade"), 1);
    supervisors.open();
    for (supervisors.first(); !supervisors.eof(); supervisors.next())
        if (TDM::verifyPassword(password, supervisors.text(QStringLiteral("oPassword"))))
            return Supervisor{supervisors.text(QStringLiteral("oCode")),
                              supervisors.text(QStringLiteral("oName"))};
    return std::nullopt;
}

namespace {

// The dialog and the check: who passed it, or nullopt (cancelled, or refused with its box).
std::optional<QString> checkedSupervisor(QWidget* parent) {
    auto& dialog = ui::forms::get<TfrmAdminUserValidate>();
    dialog.prepare();
    const int result = ui::Interaction::instance().execModal(dialog);
    // What was typed stays in the dialog no longer than the check needs it.
    const QString userName = dialog.typedUserName();
    const QString password = dialog.typedPassword();
    dialog.prepare();
    if (result != QDialog::Accepted) return std::nullopt;
    if (auto who = supervisorNamed(userName, password)) return who->shown();
    ui::Interaction::instance().error(supervisorRefusedMessage(), parent);
    return std::nullopt;
}

}  // namespace

bool supervisorCheck(QWidget* parent) { return checkedSupervisor(parent).has_value(); }

std::optional<QString> approveBySupervisor(QWidget* parent) {
    if (DM && DM->operatorGrade == 1) return QStringLiteral("超级用户本人");
    return checkedSupervisor(parent);
}

std::optional<QString> approvePriceOverride(bool itemFreePrice, QWidget* parent) {
    if (itemFreePrice) return QStringLiteral("商品允许改价");
    return approveBySupervisor(parent);
}

bool overrideAllowedWithoutCheck(bool itemFreePrice) {
    return itemFreePrice || (DM && DM->operatorGrade == 1);
}

}  // namespace pd::operators
