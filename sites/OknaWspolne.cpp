/*
 * Helpers for the register's windows: text for times and versions, safe parts of file names, and
 * one way of building their tables, buttons and labels. ZapiszPlikiWersji writes a version's two
 * files side by side under a name built from DoNazwyPliku parts. zlecLiczac wraps a request to the
 * register's thread. The window's count of waiting requests goes up at once and comes down only
 * when the answer reaches a window that still exists.
 */
#include "sites/OknaWspolne.h"

#include "model/ZapisPliku.h"
#include "sites/WatekRejestru.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>

QString CzasDlaLudzi(const QDateTime& t) {
    return t.isValid() ? t.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}

QString DoNazwyPliku(const QString& s) {
    QString w;
    // Anything but an ASCII letter or digit, '-' or '_' becomes '_'. For example, "Łódź 1" gives
    // "__d__1", and the result is cut to 40 characters.
    for (const QChar c : s)
        w += (c.isLetterOrNumber() && c.unicode() < 0x80) || c == u'-' || c == u'_' ? c : QChar(u'_');
    return w.left(40);
}

QString OpisWersji(const Wersja& w) {
    QString t = QStringLiteral("%1, %2, %3").arg(OpisZrodla(w.zrodlo), CzasDlaLudzi(w.czas), w.autor);
    if (!w.komentarz.isEmpty())
        t += QStringLiteral(" (%1)").arg(w.komentarz);
    return t;
}

QString ZapiszPlikiWersji(const QString& katalog, const Obiekt& o, const Centrala& c,
                          const Wersja& w) {
    if (!QDir().mkpath(katalog))
        return QString();
    // The four-argument arg fills %1 to %4, and the second arg puts the version's id into %5. This
    // keeps apart two versions of the same central taken in the same second.
    const QString nazwa =
        QStringLiteral("%1_%2_%3_%4_%5")
            .arg(DoNazwyPliku(o.kod), DoNazwyPliku(c.numer),
                 w.czas.toLocalTime().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")),
                 SlowoZrodla(w.zrodlo))
            .arg(w.id);
    // Both files share one stem and differ only by extension, so the names file can be found from
    // the settings file's path.
    const QString ustawienia = QDir(katalog).filePath(nazwa + QStringLiteral(".kwr"));
    const QString nazwy = QDir(katalog).filePath(nazwa + QStringLiteral(".naz"));
    // The settings file is written first, and if it fails nothing else is tried and the empty
    // result is returned.
    if (!ZapiszPlik(ustawienia, w.ustawienia))
        return QString();
    // A version without names leaves no names file: none is read beside it.
    if (w.nazwy.isEmpty())
        QFile::remove(nazwy);
    else if (!ZapiszPlik(nazwy, w.nazwy))
        return QString();
    return ustawienia;
}

namespace okna {

QTableWidget* nowaTabela(QWidget* rodzic, const QStringList& naglowki, const QString& nazwa) {
    // The table starts with no rows and one column for each header.
    auto* t = new QTableWidget(0, int(naglowki.size()), rodzic);
    t->setObjectName(nazwa);
    t->setAccessibleName(nazwa);
    t->setHorizontalHeaderLabels(naglowki);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->verticalHeader()->hide();
    t->horizontalHeader()->setStretchLastSection(true);
    t->setTabKeyNavigation(false);
    return t;
}

QPushButton* przycisk(const QString& tekst, const char* nazwa, QWidget* rodzic) {
    auto* p = new QPushButton(tekst, rodzic);
    p->setObjectName(QLatin1String(nazwa));
    p->setAutoDefault(false);
    return p;
}

void ustawWiersz(QTableWidget* t, int wiersz, const QStringList& pola) {
    for (int k = 0; k < pola.size() && k < t->columnCount(); ++k)
        t->setItem(wiersz, k, new QTableWidgetItem(pola[k]));
}

QLabel* etykieta(const QString& tekst, QWidget* pole, QWidget* rodzic) {
    auto* l = new QLabel(tekst, rodzic);
    l->setBuddy(pole);
    // The caption minus its mnemonic and colon becomes the accessible name, so "&Szukaj:" gives
    // "Szukaj".
    pole->setAccessibleName(QString(tekst).remove(QLatin1Char('&')).remove(QLatin1Char(':')));
    return l;
}

void zlecLiczac(WatekRejestru& rejestr, int& oczekujacych, std::function<void(Rejestr&)> praca,
                QObject* okno, std::function<void()> odpowiedz) {
    ++oczekujacych;
    // The count is the window's: it is told only while the window is there.
    QPointer<QObject> ktory(okno);
    // The answer captures the count by reference, so it must check the guarded pointer first. The
    // int lives in the window, and touching it after the window is gone would write to freed
    // memory.
    rejestr.zlec(std::move(praca), okno, [&oczekujacych, ktory, odpowiedz = std::move(odpowiedz)] {
        if (!ktory)
            return;
        --oczekujacych;
        odpowiedz();
    });
}

} // namespace okna
