#pragma once
// Start-up of the front-desk program: splash, data module, windows, event loop.
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace pd {
class TDM;
}
namespace pd::notices {
class NoticeSender;
}

namespace pd::app {

class TfrmMainF;

// What start-up made: the data module and the main window (with the other windows, all through
// ui::forms; see Windows).
struct Session {
    std::unique_ptr<pd::TDM> dm;
    TfrmMainF* mainWindow = nullptr;  // nullptr when the database could not be opened
    QString error;                    // the engine's message then (already shown in an error box)
    // The desk's sender of ready notices, running when the shop has set up a mail server or an
    // SMS gateway; it goes first.
    std::unique_ptr<pd::notices::NoticeSender> sender;

    Session();
    Session(Session&&) noexcept;
    Session& operator=(Session&&) noexcept;
    ~Session();  // stops the sender, deletes the windows, then closes the database
};

// Which windows start-up makes: every one, in the shop's order (the main window first, then the
// login), or the main window without its pages and the login only, for the program's start
// (createRemainingWindowsOnceShown makes the rest).
enum class Windows { All, First };

// Opens the database in `directory`, creates the windows and starts the notice sender (when the
// settings name a mail server or an SMS gateway); an error opening the database, or a window
// that cannot be made, is shown in an error box and leaves `mainWindow` empty. Needs a
// QApplication; runs no event loop and shows nothing. `restoreHoldsTheFile`: see TDM.
Session startUp(const QString& directory = QStringLiteral("."), bool restoreHoldsTheFile = false,
                Windows windows = Windows::All);

// After a start-up of the first windows: the main window's pages and every other window, in the
// shop's order, one a turn of the event loop from the turn after the login window has first
// painted; all that are left at once when a key or a mouse button is pressed before.
void createRemainingWindowsOnceShown();

// `photodesk --create-database [--demo]` in the working directory (see runCreateDatabase).
// Returns the process exit code.
int runCreateDatabaseCommand(const QStringList& arguments);

// The shop's folder this start works in (app/ShopFolder.h), made the working folder: the one
// found, when it holds a shop; else the one the first-start window (欢迎使用) leaves a shop in.
// Nothing when that window is closed without one. Needs a QApplication.
std::optional<QString> enterShopFolder();

// The program: the shop's folder, splash, startUp, the main window, the event loop. Returns the
// exit code (non-zero when the database could not be opened or the arguments cannot serve).
int runApplication(int argc, char** argv);

}  // namespace pd::app
