#include "install/Katalogi.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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
    const QFileInfoList pliki = QDir(zrodlo).entryInfoList(QDir::Files);
    for (const QFileInfo& plik : pliki) {
        const QString kopia = cel + QLatin1Char('/') + plik.fileName();
        if (QFileInfo::exists(kopia) || QFileInfo(kopia).isSymLink())
            continue;
        if (QFile::copy(plik.filePath(), kopia))
            QFile::setPermissions(kopia, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                             QFile::ReadOther);
    }
}

} // namespace

Katalogi UstalKatalogi(const QString& katalogPliku, const QString& katalogUzytkownika) {
    Katalogi k;
    const QString zainstalowane = QDir::cleanPath(katalogPliku + QLatin1String(DaneWInstalacji));
    // Data beside the executable wins: a build folder, or a copy the user keeps all in one place.
    // With no data in either place the program runs from its own folder, as it always has.
    const bool obokProgramu = jestKatalog(katalogPliku + Konfiguracja);
    k.dane = !obokProgramu && jestKatalog(zainstalowane) ? zainstalowane : katalogPliku;
    k.praca = k.dane;

    const QString konfiguracjaDanych = k.dane + Konfiguracja;
    if (moznaPisac(jestKatalog(konfiguracjaDanych) ? konfiguracjaDanych : k.dane))
        return k;
    if (katalogUzytkownika.isEmpty())
        return k;
    const QString uzytkownik = QDir::cleanPath(katalogUzytkownika);
    if (!QDir().mkpath(uzytkownik + Konfiguracja) || !moznaPisac(uzytkownik + Konfiguracja))
        return k;
    k.praca = uzytkownik;
    uzupelnijKonfiguracje(konfiguracjaDanych, uzytkownik + Konfiguracja);
    return k;
}
