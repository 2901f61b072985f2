// The access keys (Alt + the underlined letter) of every window and menu of the running
// configurator: in each window, with the menu bar that answers from it, a letter reaches one
// control only; and a caption the program repeats in several windows has the same letter in all
// of them.
#include "compare/OknoPorownania.h"
#include "journal/OknoDziennika.h"
#include "link/PortPamieciowy.h"
#include "ports/OknoPortow.h"
#include "shell/KWR.h"
#include "shell/Start.h"
#include "wspolne/DialogiTestowe.h"
#include "wspolne/SrodowiskoTestowe.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMap>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <set>

namespace {

// The central's own captions, by the window that carries them: their letters are given and stay
// as they are. The menu bar's entries, which answer from every child window, took other letters
// where they met a button's.
const QMap<QString, QStringList> PodpisyCentrali = {
    {QStringLiteral("FKonfiguracja"),
     {QStringLiteral("&Odczyt"), QStringLiteral("&Nadaj"), QStringLiteral("Wy&druk"),
      QStringLiteral("Za&pisz"), QStringLiteral(" Ustawienia &Inne"),
      QStringLiteral(" Ustawienia &Fabryczne"), QStringLiteral("Za&mknij")}},
    {QStringLiteral("KwrNazwy"),
     {QStringLiteral("&KWR"), QStringLiteral("&TRM"), QStringLiteral("&START"),
      QStringLiteral("&Zamknij")}},
};

// The letter after a single '&', lower case; none when the text has no access key.
QChar litera(const QString& tekst) {
    for (int i = 0; i + 1 < tekst.size(); ++i) {
        if (tekst[i] != QLatin1Char('&'))
            continue;
        if (tekst[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return tekst[i + 1].toLower();
    }
    return QChar();
}

struct Podpis {
    QString okno;  // the window or menu that carries it
    QString tekst; // with its '&'
    bool wlasny;   // the program's own, not the central's
};

// The captions that answer one set of access keys at a time.
struct Zasieg {
    QString nazwa;
    QList<Podpis> podpisy;
};

void dodaj(Zasieg& z, const QString& okno, const QString& tekst) {
    if (litera(tekst).isNull())
        return;
    z.podpisy << Podpis{okno, tekst, !PodpisyCentrali.value(okno).contains(tekst)};
}

// Every caption with an access key inside the widget: buttons, labels that lead to a field,
// group titles; hidden ones too, since they can be shown.
void podpisyKontrolek(Zasieg& z, const QString& okno, QWidget* korzen) {
    for (QWidget* w : korzen->findChildren<QWidget*>()) {
        if (qobject_cast<QMenu*>(w) || qobject_cast<QMenuBar*>(w))
            continue;
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            dodaj(z, okno, b->text());
        else if (auto* l = qobject_cast<QLabel*>(w); l && l->buddy())
            dodaj(z, okno, l->text());
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            dodaj(z, okno, g->title());
    }
}

// A menu and its sub-menus, each a set of keys of its own.
void zasiegiMenu(QMenu* menu, QList<Zasieg>& zasiegi) {
    Zasieg z{menu->objectName(), {}};
    for (QAction* a : menu->actions()) {
        dodaj(z, QStringLiteral("menu"), a->text());
        if (a->menu())
            zasiegiMenu(a->menu(), zasiegi);
    }
    zasiegi << z;
}

class SkrotyTest : public ::testing::Test, protected ProgramWPamieci {
protected:
    void SetUp() override {
        ASSERT_TRUE(katalog.isValid());
        uruchom();
        otworzOknaNarzedzi();
    }

    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != a->kwr())
                w->hide();
        a.reset();
    }

    // The main window's menu bar reaches its keys from every child window, each child's own only
    // while it holds the focus; every other window has its keys to itself; an open menu takes
    // its own letters.
    QList<Zasieg> zasiegi() const {
        QList<Zasieg> wynik;
        KWR* kwr = a->kwr();
        Zasieg pasek{QStringLiteral("KWR"), {}};
        for (QAction* akcja : kwr->menuBar()->actions()) {
            dodaj(pasek, QStringLiteral("KWR"), akcja->text());
            if (akcja->menu())
                zasiegiMenu(akcja->menu(), wynik);
        }
        wynik << pasek;
        for (QMdiSubWindow* okno : kwr->obszar()->subWindowList()) {
            Zasieg z = pasek;
            z.nazwa = QStringLiteral("KWR + ") + okno->objectName();
            podpisyKontrolek(z, okno->objectName(), okno);
            wynik << z;
        }
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w == kwr || qobject_cast<QMenu*>(w) || !w->isVisible())
                continue;
            Zasieg z{w->objectName(), {}};
            podpisyKontrolek(z, w->objectName(), w);
            wynik << z;
        }
        return wynik;
    }
};

TEST_F(SkrotyTest, EveryWindowAndMenuIsWalked) {
    std::set<std::string> nazwy;
    for (const Zasieg& z : zasiegi())
        nazwy.insert(z.nazwa.toStdString());
    for (const char* oczekiwany :
         {"KWR", "KWR + FKonfiguracja", "KWR + KwrNazwy", "MenuNarzedzia", "OknoPortow",
          "OknoDziennika", "OknoPorownania", "OknoMonitora", "OknoCentraliPokazowej",
          "MenuObiekty", "OknoObiektow", "KartaObiektu"})
        EXPECT_TRUE(nazwy.count(oczekiwany)) << oczekiwany;
}

TEST_F(SkrotyTest, InEveryWindowALetterDoesOneThing) {
    for (const Zasieg& z : zasiegi()) {
        SCOPED_TRACE(z.nazwa.toStdString());
        for (int i = 0; i < z.podpisy.size(); ++i)
            for (int j = i + 1; j < z.podpisy.size(); ++j) {
                const Podpis& p = z.podpisy[i];
                const Podpis& q = z.podpisy[j];
                EXPECT_NE(QString(litera(p.tekst)).toStdString(),
                          QString(litera(q.tekst)).toStdString())
                    << p.okno.toStdString() << " \"" << p.tekst.toStdString() << "\" / "
                    << q.okno.toStdString() << " \"" << q.tekst.toStdString() << "\"";
            }
    }
}

TEST_F(SkrotyTest, ACaptionRepeatedInOtherWindowsKeepsItsLetter) {
    QMap<QString, Podpis> pierwszy; // by the caption's words
    for (const Zasieg& z : zasiegi())
        for (const Podpis& p : z.podpisy) {
            if (!p.wlasny)
                continue;
            const QString slowa = QString(p.tekst).remove(QLatin1Char('&')).trimmed();
            const auto jest = pierwszy.constFind(slowa);
            if (jest == pierwszy.constEnd()) {
                pierwszy.insert(slowa, p);
                continue;
            }
            EXPECT_EQ(QString(litera(p.tekst)).toStdString(),
                      QString(litera(jest->tekst)).toStdString())
                << slowa.toStdString() << ": " << jest->okno.toStdString() << " \""
                << jest->tekst.toStdString() << "\", " << p.okno.toStdString() << " \""
                << p.tekst.toStdString() << "\"";
        }
}

} // namespace
