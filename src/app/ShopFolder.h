#pragma once
// The shop's folder: where its database DSDB.mdb (or the photodesk.ini naming its server), the
// backups in Bak and the log are. The program works in it as its working folder.
//
// The first that applies:
//   1. the working folder, when it holds DSDB.mdb or a photodesk.ini (the shops and scripts
//      of before, which start the program in their folder);
//   2. PHOTODESK_HOME;
//   3. the folder chosen in the first-start window before, kept in the user's settings
//      (~/.config/photodesk/photodesk.conf, ShopFolder), while it is there;
//   4. ~/.local/share/photodesk (the XDG data folder).
#include <QString>

namespace pd::app::shopfolder {

enum class Source { WorkingFolder, Environment, Chosen, Default };

struct Choice {
    QString folder;  // absolute
    Source source = Source::Default;
    // A folder chosen before that is gone now (an unplugged drive, a removed share): the
    // first-start window says so. Empty when there is none.
    QString missingChosen;

    // The working folder and PHOTODESK_HOME name the folder outright; the first-start window
    // then works there and nowhere else.
    bool fixed() const { return source == Source::WorkingFolder || source == Source::Environment; }
};

Choice find(const QString& workingFolder);

// Does the folder hold a shop: a DSDB.mdb, or a photodesk.ini naming a server's database?
bool holdsShop(const QString& folder);

// The folder chosen in the first-start window, as the user's settings keep it (empty: none).
QString remembered();
// Keeps `folder` as the one chosen. Never throws; a settings file that cannot be written leaves
// the choice to the next first start.
void remember(const QString& folder);

// ~/.local/share/photodesk (XDG_DATA_HOME/photodesk).
QString defaultFolder();
// ~/.config/photodesk/photodesk.conf (XDG_CONFIG_HOME/photodesk/photodesk.conf).
QString userSettingsPath();

}  // namespace pd::app::shopfolder
