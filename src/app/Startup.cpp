#include "app/Startup.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QEvent>
#include <QTimer>
#include <cstdio>
#include <utility>
#include <vector>

#include "accounts/TfrmDayClose.h"
#include "accounts/TfrmReturnBusiness.h"
#include "accounts/TfrmReturnMoney.h"
#include "accounts/TfrmZAccFind.h"
#include "app/CommandLine.h"
#include "app/Program.h"
#include "app/ShopFolder.h"
#include "app/TfrmAbout.h"
#include "app/TfrmDesks.h"
#include "app/TfrmMainF.h"
#include "app/TfrmRestore.h"
#include "app/TfrmStart.h"
#include "app/TfrmWelcome.h"
#include "data/CreateDatabase.h"
#include "data/DataModule.h"
#include "data/Log.h"
#include "data/Settings.h"
#include "intake/TfrmModifyBatchCode.h"
#include "intake/TfrmModifyPrice.h"
#include "intake/TfrmSelectCustomer.h"
#include "intake/TfrmSelectService.h"
#include "masterdata/TfrmConfigF.h"
#include "masterdata/TfrmCustomerManage.h"
#include "masterdata/TfrmServiceInput.h"
#include "masterdata/TfrmServiceManage.h"
#include "notices/NoticeSender.h"
#include "notices/TfrmFinishJob.h"
#include "masterdata/TfrmShopSettings.h"
#include "operators/TfrmAdminUserValidate.h"
#include "operators/TfrmLogin.h"
#include "operators/TfrmOperationManage.h"
#include "pickup/TfrmAddNewBusinessSec.h"
#include "pickup/TfrmModifyServiceNumber.h"
#include "queries/TfrmAcceptFind.h"
#include "queries/TfrmAuditFind.h"
#include "queries/TfrmCustomerFind.h"
#include "queries/TfrmHelp.h"
#include "queries/TfrmHint.h"
#include "queries/TfrmServiceFind.h"
#include "queries/TfrmServiceInputFind.h"
#include "queries/TfrmServiceTotalF.h"
#include "queries/TfrmUseLogFind.h"
#include "queries/TfrmWareFindF.h"
#include "ui/Forms.h"
#include "ui/HandlerGuard.h"
#include "ui/Interaction.h"
#include "ui/ScreenFont.h"

namespace pd::app {

Session::Session() = default;
Session::Session(Session&& other) noexcept
    : dm(std::move(other.dm)),
      mainWindow(std::exchange(other.mainWindow, nullptr)),
      error(std::move(other.error)),
      sender(std::move(other.sender)) {}

Session& Session::operator=(Session&& other) noexcept {
    if (this != &other) {
        sender.reset();
        if (mainWindow) ui::forms::clear();
        dm.reset();
        dm = std::move(other.dm);
        mainWindow = std::exchange(other.mainWindow, nullptr);
        error = std::move(other.error);
        sender = std::move(other.sender);
    }
    return *this;
}

Session::~Session() {
    // The sender stops first (a transfer under way is given up); the windows go before the
    // database they show.
    sender.reset();
    if (mainWindow) ui::forms::clear();
    dm.reset();
}

namespace {

// The windows the clerk sees first: the main window without its pages (they come with the
// later windows), and the login in front of it.
void createFirstWindows() {
    ui::forms::get<TfrmMainF>(TfrmMainF::PagesLater{});
    ui::forms::get<operators::TfrmLogin>();
}

// Every other window, in the shop's order after those two. The stock-in query and the guide
// have no place in the old order: they come last, with the day close, the audit trail and the
// restore.
const std::vector<void (*)()>& laterWindows() {
    static const std::vector<void (*)()> windows{
        [] { ui::forms::get<masterdata::TfrmServiceManage>(); },
        [] { ui::forms::get<masterdata::TfrmCustomerManage>(); },
        [] { ui::forms::get<operators::TfrmOperationManage>(); },
        [] { ui::forms::get<intake::TfrmSelectService>(); },
        [] { ui::forms::get<intake::TfrmSelectCustomer>(); },
        [] { ui::forms::get<pickup::TfrmModifyServiceNumber>(); },
        [] { ui::forms::get<intake::TfrmModifyBatchCode>(); },
        [] { ui::forms::get<intake::TfrmModifyPrice>(); },
        [] { ui::forms::get<operators::TfrmAdminUserValidate>(); },
        [] { ui::forms::get<queries::TfrmAcceptFind>(); },
        [] { ui::forms::get<queries::TfrmUseLogFind>(); },
        [] { ui::forms::get<accounts::TfrmZAccFind>(); },
        [] { ui::forms::get<TfrmAbout>(); },
        [] { ui::forms::get<queries::TfrmCustomerFind>(); },
        [] { ui::forms::get<queries::TfrmServiceFind>(); },
        [] { ui::forms::get<masterdata::TfrmServiceInput>(); },
        [] { ui::forms::get<queries::TfrmHint>(); },
        [] { ui::forms::get<accounts::TfrmReturnMoney>(); },
        [] { ui::forms::get<accounts::TfrmReturnBusiness>(); },
        [] { ui::forms::get<pickup::TfrmAddNewBusinessSec>(); },
        [] { ui::forms::get<queries::TfrmServiceTotalF>(); },
        [] { ui::forms::get<queries::TfrmWareFindF>(); },
        [] { ui::forms::get<masterdata::TfrmConfigF>(); },
        [] { ui::forms::get<queries::TfrmServiceInputFind>(); },
        [] { ui::forms::get<queries::TfrmHelp>(); },
        [] { ui::forms::get<accounts::TfrmDayClose>(); },
        [] { ui::forms::get<queries::TfrmAuditFind>(); },
        [] { ui::forms::get<TfrmRestore>(); },
        [] { ui::forms::get<masterdata::TfrmShopSettings>(); },
        [] { ui::forms::get<TfrmDesks>(); },
        [] { ui::forms::get<notices::TfrmFinishJob>(); },
        // The main window's pages last: shown at once in the window behind the login, the
        // intake page looks up the serial-number dialog, which is made in its place above.
        [] { ui::forms::get<TfrmMainF>().makePages(); },
    };
    return windows;
}

void createRemainingWindows() {
    for (const auto make : laterWindows()) make();
}

// Makes the later windows one a turn of the event loop, from the turn after the login window's
// first paint: the clerk sees the login as soon as its two windows are made, and the rest are
// there long before the password is typed. A key or a mouse button pressed before that makes
// all that are left at once, before it is handled, so that nothing it reaches is missing. A
// window that cannot be made says so (the general error box) and is made when it is opened.
class LaterWindows : public QObject {
public:
    // Watches the application's events: the login window is covered by its controls, and a
    // paint of any of them is its first paint.
    explicit LaterWindows(QWidget& login) : QObject(&login), login_(login) {
        qApp->installEventFilter(this);
    }
    ~LaterWindows() override {
        if (qApp) qApp->removeEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::Paint:
                if (!started_ && watched->isWidgetType() &&
                    static_cast<QWidget*>(watched)->window() == &login_) {
                    started_ = true;
                    // Two turns on: the paint is put on the screen first, and whatever was
                    // waiting behind it goes before.
                    QTimer::singleShot(0, this, [this] {
                        QTimer::singleShot(0, this, [this] { makeNext(); });
                    });
                }
                break;
            case QEvent::ShortcutOverride:
            case QEvent::KeyPress:
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
            case QEvent::Wheel:
                makeTheRest();
                break;
            default:
                break;
        }
        return false;
    }

private:
    void makeNext() {
        if (next_ < laterWindows().size()) ui::guard(laterWindows()[next_++]);
        if (next_ < laterWindows().size())
            QTimer::singleShot(0, this, [this] { makeNext(); });
        else
            finish();
    }

    void makeTheRest() {
        if (making_) return;  // a window being made sends events of its own
        making_ = true;
        while (next_ < laterWindows().size()) ui::guard(laterWindows()[next_++]);
        finish();
    }

    void finish() {
        qApp->removeEventFilter(this);
        deleteLater();
    }

    QWidget& login_;
    bool started_ = false;
    bool making_ = false;
    size_t next_ = 0;
};

// The ready notices go out from this desk too when the shop has set up a way to send them.
std::unique_ptr<notices::NoticeSender> startNoticeSender(TDM& dm) {
    if (!dm.settings.notices.anyConfigured()) return nullptr;
    notices::NoticeSender::Config config;
    config.database = dm.DSDB.path();
    config.databasePassword = dm.settings.databasePassword;
    config.desk = dm.deskKey();
    config.shopName = dm.shop.name;
    config.settings = dm.settings.notices;
    auto sender = std::make_unique<notices::NoticeSender>(std::move(config));
    auto& window = ui::forms::get<notices::TfrmFinishJob>();
    QObject::connect(sender.get(), &notices::NoticeSender::noticeChanged, &window,
                     &notices::TfrmFinishJob::noticeChanged, Qt::QueuedConnection);
    QObject::connect(sender.get(), &notices::NoticeSender::trouble, sender.get(),
                     [](const QString& what, const QString& detail) { pd::log::write(what, detail); },
                     Qt::QueuedConnection);
    sender->start();
    return sender;
}

}  // namespace

namespace {

// A start-up that cannot go on: the reason in the shop's words, the engine's text in the
// details and in the log.
void stopStartUp(Session& session, const std::exception& e, const QString& operation) {
    const ui::FailureText failure = ui::failureText(e);
    session.error = failure.reason;
    pd::log::write(operation, failure.detail.isEmpty() ? failure.reason : failure.detail);
    ui::Interaction::instance().message(ui::MsgKind::Error, session.error, ui::Buttons::Ok,
                                        nullptr, failure.detail);
}

}  // namespace

Session startUp(const QString& directory, bool restoreHoldsTheFile, Windows windows) {
    Session session;
    try {
        session.dm = std::make_unique<TDM>(directory, restoreHoldsTheFile);
    } catch (const std::exception& e) {
        stopStartUp(session, e, QStringLiteral("打开数据库"));
        return session;
    }
    try {
        createFirstWindows();
        if (windows == Windows::All) createRemainingWindows();
    } catch (const std::exception& e) {
        // A window that cannot be made (its query failing, say) ends the start-up like the
        // database itself: the message, and no half-made program.
        ui::forms::clear();
        stopStartUp(session, e, QStringLiteral("建立窗口"));
        return session;
    }
    session.mainWindow = &ui::forms::get<TfrmMainF>();
    session.sender = startNoticeSender(*session.dm);
    return session;
}

void createRemainingWindowsOnceShown() {
    new LaterWindows(ui::forms::get<operators::TfrmLogin>());
}

int runCreateDatabaseCommand(const QStringList& arguments) { return runCreateDatabase(arguments); }

std::optional<QString> enterShopFolder() {
    const shopfolder::Choice choice = shopfolder::find(QDir::currentPath());
    std::optional<QString> folder = choice.folder;
    if (!shopfolder::holdsShop(choice.folder)) folder = TfrmWelcome::run(choice);
    if (!folder) return std::nullopt;
    if (!QDir::setCurrent(*folder)) {
        ui::Interaction::instance().error(
            QStringLiteral("无法进入数据文件夹“%1”。").arg(QDir::toNativeSeparators(*folder)));
        return std::nullopt;
    }
    return folder;
}

int runApplication(int argc, char** argv) {
    QApplication app(argc, argv);
    // What Qt's own options leave is ours: a plain start takes none.
    const CommandLine commandLine = parseCommandLine(app.arguments());
    if (commandLine.action != CommandLine::Action::Run) {
        std::fprintf(stderr, "photodesk: %s\n", commandLine.error.toLocal8Bit().constData());
        return 2;
    }
    ui::installShopTranslations();
    ui::installScreenFont();
    // The window's title; as a display name Qt would append it to every window's caption.
    QApplication::setApplicationName(QStringLiteral("彩扩冲印店管理系统"));
    // The windows come and go (the welcome window before the main one, all of them with a
    // restore): the program ends when the exit is confirmed.
    QApplication::setQuitOnLastWindowClosed(false);
    // The first start has no shop yet: the welcome window makes one, or the program ends.
    if (!enterShopFolder()) return 0;
    auto* splash = new TfrmStart;
    splash->showNow();

    Program program;
    const bool opened = program.open();
    delete splash;
    if (!opened) return 1;

    program.show();
    return app.exec();  // the program's session, then the application, go at the end
}

}  // namespace pd::app
