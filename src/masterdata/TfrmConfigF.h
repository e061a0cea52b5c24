#pragma once
// The staff lists (系统配置): the names offered on both pages for the four roles 冲卷, 机房,
// 电脑 and 摄影, one Config row per person; and the shop's means of payment besides cash (付款方式:
// 微信, 支付宝, 银行卡, ...), one row each, which only a supervisor changes. The window only ever
// shows and writes the rows of the list chosen with one of its five buttons; no other setting
// (the serial number, the database password) is reachable here.
#include <QDialog>
#include <QPointer>
#include <QString>

#include "ui/DbNavigator.h"

class QButtonGroup;
class QToolButton;

namespace pd {
class Query;
}

namespace pd::ui {
class DbGrid;
}  // namespace pd::ui

namespace pd::masterdata {

class TfrmConfigF : public QDialog {
    Q_OBJECT
public:
    explicit TfrmConfigF(QWidget* parent = nullptr);
    ~TfrmConfigF() override;

    // N10Click of the main window: the dataset closed, no list chosen, the window modal.
    static void openWindow();
    void prepareToShow();
    void FormClose();

    // One of the four lists: its button, list key ("cj_name") and caption ("冲卷人员").
    struct StaffList {
        const char* button;
        const char* key;
        const char* caption;
    };
    static const StaffList kLists[5];
    // The list of the means of payment (books/Payment.h).
    static constexpr int kMeansList = 4;

    // --- controls ---
    QButtonGroup* fcbtng = nullptr;
    QToolButton* fcbtngfcShapeBtn1 = nullptr;  // 冲卷人员
    QToolButton* fcbtngfcShapeBtn2 = nullptr;  // 机房人员
    QToolButton* fcbtngfcShapeBtn3 = nullptr;  // 电脑人员
    QToolButton* fcbtngfcShapeBtn4 = nullptr;  // 摄影人员
    QToolButton* fcbtngfcShapeBtn5 = nullptr;  // 付款方式 (a supervisor's)
    pd::ui::DbGrid* dxDBGrid1 = nullptr;
    pd::ui::DbNavigator* DBNavigator1 = nullptr;

    // The list chosen (empty until a button is clicked).
    const QString& currentKey() const { return key_; }
    const QString& currentCaption() const { return caption_; }

    // --- handlers ---
    void fcbtngfcShapeBtn1Click();
    void fcbtngfcShapeBtn2Click();
    void fcbtngfcShapeBtn3Click();
    void fcbtngfcShapeBtn4Click();
    void fcbtngfcShapeBtn5Click();
    // The rows of the current list, with the bound controls suspended meanwhile.
    void RefreshData();
    // After the navigator's own action: a new row gets the list's key and caption, and the
    // name cell the keyboard.
    void DBNavigator1Click(pd::ui::DbNavigator::Button button);
    // Before a row is stored: it belongs to the current list, whoever inserted it. A means of
    // payment is refused (DbError, the row left for correcting) when it is blank, 现金 (always
    // offered), already on the list, longer than a money record keeps, or not a supervisor's.
    void ConfigBeforePost(pd::Query& config);

private:
    void chooseList(int list);
    void bindToConfig();
    void fillNewRow(pd::Query& config);
    void focusNameCell();
    void checkMeans(pd::Query& config);

    QPointer<pd::Query> bound_;
    QString key_;
    QString caption_;
};

}  // namespace pd::masterdata
