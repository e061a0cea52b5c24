// The desk's screen at 1024 x 768, a common shop screen: every window of the program fits it,
// the money fields show whole amounts, the serial-number columns whole numbers, the print preview
// and the guide stay on the screen, and the spending ranking opens wide enough for its columns.
#include <QLayout>
#include <QScrollBar>
#include <QTableView>

#include "Shell.h"
#include "pickup/GetPage.h"
#include "queries/TfrmHelp.h"
#include "queries/TfrmServiceTotalF.h"
#include "report/Document.h"
#include "ui/CurrencyEdit.h"
#include "ui/Dialogs.h"
#include "ui/ReportPreviewDialog.h"
#include "ui/ScreenFont.h"

using namespace app_test;

namespace {

const QRect kScreen(0, 0, 1024, 768);

// The least a window can be made, by its layout and by what it was told.
QSize leastSize(const QWidget& window) {
    return window.minimumSizeHint().expandedTo(window.minimumSize());
}

// Where the window's inside may go on the screen, its frame left room.
QSize room(const QRect& screen) { return screen.size() - pd::ui::kWindowFrame; }

QString describe(const QWidget& w, const QSize& size) {
    return QStringLiteral("%1 (%2) %3x%4").arg(w.objectName(), w.windowTitle()).arg(size.width()).arg(size.height());
}

// A shop whose every window is made, as the program makes them at start-up.
struct AllWindows {
    pd::test::ShopFixture shop;
    pd::ui::ScriptedInteraction ui;
    pd::app::Session session = pd::app::startUp(shop.dir.path());

    QList<QWidget*> windows() const {
        QList<QWidget*> all;
        for (const auto& w : pd::ui::forms::all())
            if (w && w->isWindow()) all << w.data();
        return all;
    }
};

}  // namespace

class TestScreen : public QObject {
    Q_OBJECT

private slots:
    // The windows in the font the program gives them (taller than the desk's default).
    void initTestCase() {
        deskFont_ = QApplication::font();
        pd::ui::installScreenFont();
    }
    void cleanupTestCase() { QApplication::setFont(deskFont_); }
    void cleanup() { pd::ui::forms::clear(); }

    void everyWindowFitsTheScreen() {
        AllWindows s;
        QVERIFY(s.session.mainWindow);
        QStringList tooLarge;
        for (QWidget* w : s.windows()) {
            if (w->layout()) w->layout()->activate();
            const QSize least = leastSize(*w);
            // Shrunk to the screen when it opens (ui::centreOnScreen), never below this.
            if (least.width() > room(kScreen).width() || least.height() > room(kScreen).height())
                tooLarge << describe(*w, least);
        }
        QVERIFY2(tooLarge.isEmpty(), qPrintable(tooLarge.join(QStringLiteral("; "))));
        QVERIFY(s.windows().size() >= 25);  // every window of the program was looked at
    }

    // A job of ￥1,665.00 shows whole in every money field of both pages (not "65.00").
    void moneyFieldsShowWholeAmounts() {
        AllWindows s;
        pd::app::TfrmMainF& main = *s.session.mainWindow;
        main.resize(room(kScreen));
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        for (QWidget* page : {static_cast<QWidget*>(main.tsAcceptWindow),
                              static_cast<QWidget*>(main.tsGetWindow)}) {
            main.pcMain->setCurrentWidget(page);
            QApplication::processEvents();
            const auto edits = page->findChildren<pd::ui::CurrencyEdit*>();
            QVERIFY(edits.size() >= 3);
            for (pd::ui::CurrencyEdit* edit : edits) {
                edit->setValue(pd::Money::fromUnits(16650000));
                const int needed = edit->fontMetrics().horizontalAdvance(edit->text());
                QVERIFY2(edit->text() == QStringLiteral("￥1,665.00") && needed + 8 <= edit->width(),
                         qPrintable(QStringLiteral("%1: %2 px for %3 px of text")
                                        .arg(edit->objectName())
                                        .arg(edit->width())
                                        .arg(needed)));
            }
        }
    }

    void serialNumberColumnsShowTwelveDigits() {
        AllWindows s;
        int columns = 0;
        for (QWidget* w : s.windows())
            for (pd::ui::DbGrid* grid : w->findChildren<pd::ui::DbGrid*>())
                for (const char* field : {"bBatchCode", "auKey"}) {
                    const int c = grid->columnIndex(QString::fromLatin1(field));
                    if (c < 0) continue;
                    ++columns;
                    const int digits = grid->view()->fontMetrics().horizontalAdvance(
                        QStringLiteral("260317100012"));
                    QVERIFY2(grid->columnWidth(c) >= digits + 8,
                             qPrintable(QStringLiteral("%1 in %2: %3 px for %4 px of digits")
                                            .arg(QString::fromLatin1(field), grid->objectName())
                                            .arg(grid->columnWidth(c))
                                            .arg(digits)));
                }
        QVERIFY(columns >= 8);
    }

    void rankingOpensWideEnoughForItsColumns() {
        AllWindows s;
        auto& ranking = pd::ui::forms::get<pd::queries::TfrmServiceTotalF>();
        const QSize opens = pd::ui::sizeWithin(ranking.size(), kScreen);
        const int columns = ranking.dxgServiceTotal->sizeHint().width();
        const QMargins margins = ranking.layout()->contentsMargins();
        QVERIFY2(opens.width() >= columns + margins.left() + margins.right(),
                 qPrintable(QStringLiteral("%1 for %2").arg(opens.width()).arg(columns)));
    }

    // The preview of a slip, and the guide, on the screens of the shop: never past the bottom.
    void previewAndGuideStayOnTheScreen_data() {
        QTest::addColumn<QRect>("screen");
        QTest::newRow("1024 x 768") << kScreen;
        QTest::newRow("1366 x 768") << QRect(0, 0, 1366, 768);
    }
    void previewAndGuideStayOnTheScreen() {
        QFETCH(QRect, screen);
        AllWindows s;
        pd::report::Document slip;
        slip.name = QStringLiteral("qrepAccept");
        slip.title = QStringLiteral("收件单");
        slip.pageSize = QSizeF(100, 100);
        slip.pages.append(pd::report::Page());
        pd::ui::ReportPreviewDialog preview(slip);
        auto& guide = pd::ui::forms::get<pd::queries::TfrmHelp>();
        for (QWidget* w : {static_cast<QWidget*>(&preview), static_cast<QWidget*>(&guide)}) {
            pd::ui::fitOnScreen(*w, screen);
            const QSize least = leastSize(*w);
            QVERIFY2(w->width() <= room(screen).width() && w->height() <= room(screen).height(),
                     qPrintable(describe(*w, w->size())));
            QVERIFY2(least.width() <= w->width() && least.height() <= w->height(),
                     qPrintable(describe(*w, least)));
        }
    }

private:
    QFont deskFont_;
};

int runScreenTests(int argc, char** argv) {
    TestScreen tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "tst_screen.moc"
