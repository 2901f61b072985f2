#include "install/Katalogi.h"

#include <QCoreApplication>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>

namespace {

const QString Konfiguracja = QStringLiteral("/konfiguracja");

bool jestKatalog(const QString& sciezka) {
    return QFileInfo(sciezka).isDir();
}

// Asks the file system itself: permission bits say nothing of a read-only mount, and root passes
// them anyway.
bool moznaPisac(const QString& katalog) {
    QTemporaryFile proba(katalog + QStringLiteral("/.proba-zapisu-XXXXXX"));
    return proba.open();
}

// Copies the shipped defaults the user does not have yet. The copies are the user's to change,
// whatever the permissions of the installed files.
void uzupelnijKonfiguracje(const QString& zrodlo, const QString& cel) {
    for (const char* nazwa : DomyslnePliki) {
        const QString plik = zrodlo + QLatin1Char('/') + QLatin1String(nazwa);
        const QString kopia = cel + QLatin1Char('/') + QLatin1String(nazwa);
        if (!QFileInfo(plik).isFile() || QFileInfo::exists(kopia) || QFileInfo(kopia).isSymLink())
            continue;
        if (QFile::copy(plik, kopia))
            QFile::setPermissions(kopia, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                             QFile::ReadOther);
    }
}

// The user's folder with its konfiguracja/, made when missing; false when it cannot be made or
// written.
bool przygotujKatalogUzytkownika(const QString& uzytkownik) {
    return !uzytkownik.isEmpty() && QDir().mkpath(uzytkownik + Konfiguracja) &&
           moznaPisac(uzytkownik + Konfiguracja);
}

} // namespace

QString KatalogUzytkownika(const QString& xdgDataHome, const QString& dom) {
    const QString nazwa = QStringLiteral("/DIZ-256");
    if (QDir::isAbsolutePath(xdgDataHome))
        return QDir::cleanPath(xdgDataHome) + nazwa;
    if (QDir::isAbsolutePath(dom))
        return QDir::cleanPath(dom + QStringLiteral("/.local/share")) + nazwa;
    return {};
}

Katalogi UstalKatalogi(const QString& katalogPliku, const QString& katalogUzytkownika) {
    Katalogi k;
    const QString zainstalowane = QDir::cleanPath(katalogPliku + QLatin1String(DaneWInstalacji));
    // Data beside the executable wins: a build folder, or a copy the user keeps all in one place.
    // With no data in either place the program runs from its own folder, as it always has.
    const bool obokProgramu = jestKatalog(katalogPliku + Konfiguracja);
    const bool zainstalowany = !obokProgramu && jestKatalog(zainstalowane);
    k.dane = zainstalowany ? zainstalowane : katalogPliku;
    k.praca = k.dane;

    const QString konfiguracjaDanych = k.dane + Konfiguracja;
    const bool daneDoZapisu =
        moznaPisac(jestKatalog(konfiguracjaDanych) ? konfiguracjaDanych : k.dane);
    if (!zainstalowany && daneDoZapisu)
        return k;
    const QString uzytkownik = QDir::cleanPath(katalogUzytkownika);
    if (!katalogUzytkownika.isEmpty() && przygotujKatalogUzytkownika(uzytkownik)) {
        k.praca = uzytkownik;
        uzupelnijKonfiguracje(konfiguracjaDanych, uzytkownik + Konfiguracja);
        return k;
    }
    if (!zainstalowany || !daneDoZapisu)
        return k;
    // Root without a folder of its own: the installation stays as it was shipped.
    QTemporaryDir tymczasowy(QDir::tempPath() + QStringLiteral("/diz256-XXXXXX"));
    if (!tymczasowy.isValid() || !QDir().mkpath(tymczasowy.path() + Konfiguracja))
        return k; // no folder anywhere: its writes go where they went before
    tymczasowy.setAutoRemove(false);
    k.praca = tymczasowy.path();
    k.tymczasowa = true;
    uzupelnijKonfiguracje(konfiguracjaDanych, k.praca + Konfiguracja);
    return k;
}

Katalogi KatalogiTegoProgramu() {
    return UstalKatalogi(
        QCoreApplication::applicationDirPath(),
        KatalogUzytkownika(qEnvironmentVariable("XDG_DATA_HOME"), qEnvironmentVariable("HOME")));
}
