#pragma once
// The shop's details (本店信息, system menu): the name, address and telephone printed on every
// slip and the web address of "公司网站", kept in the shop's database for every desk. A
// supervisor's window: anyone else is told so and it does not open.
#include <QDialog>

#include "data/ShopDetails.h"

class QLabel;
class QPushButton;

namespace pd::masterdata {

class ShopDetailsFields;

class TfrmShopSettings : public QDialog {
    Q_OBJECT
public:
    explicit TfrmShopSettings(QWidget* parent = nullptr);
    ~TfrmShopSettings() override;

    // From the menu: the details as the database holds them now, shown modally through
    // Interaction; "保存" stores them. A supervisor's only.
    static void openWindow();

    ShopDetailsFields* fields = nullptr;
    QLabel* lblHint = nullptr;
    QPushButton* bbtnOK = nullptr;
    QPushButton* bbtnCancel = nullptr;

    // "保存": checks what is typed and stores it while the database still holds what the window
    // showed; closes when stored. Another desk's change made meanwhile is shown instead, and
    // nothing stored.
    void bbtnOKClick();

private:
    ShopDetails shown_;  // as read when the window opened
};

}  // namespace pd::masterdata
