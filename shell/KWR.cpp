#include "shell/KWR.h"

#include "shell/Twipy.h"

#include <QCloseEvent>
#include <QIcon>
#include <QLabel>
#include <QStatusBar>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>

KWR::KWR(const QString& katalog) {
    setObjectName(QStringLiteral("KWR"));
    setWindowTitle(QStringLiteral("Brak operatora"));
    setWindowIcon(QIcon(katalog + QStringLiteral("/rysunki/ikona.png")));
    obszar_ = new QMdiArea(this);
    obszar_->setObjectName(QStringLiteral("obszar"));
    obszar_->setBackground(QColor(0, 128, 128));
    setCentralWidget(obszar_);

    // Three commands straight on the menu bar, no sub-menus.
    // The editor's "&Nadaj" and "Ustawienia &Fabryczne" and the names window's "&KWR" keep their
    // letters: the menu bar, which answers from either window, takes letters of its own.
    MenuKonfiguracja = menuBar()->addAction(QStringLiteral("Konfigu&racja"));
    MenuNazwy = menuBar()->addAction(QStringLiteral("Naz&wy "));
    MenuKoniec = menuBar()->addAction(QStringLiteral("Koni&ec Programu"));
    MenuKonfiguracja->setObjectName(QStringLiteral("MenuKonfiguracja"));
    MenuNazwy->setObjectName(QStringLiteral("MenuNazwy"));
    MenuKoniec->setObjectName(QStringLiteral("MenuKoniec"));
    connect(MenuKoniec, &QAction::triggered, this, &KWR::koniec);

    MenuNarzedzia = menuBar()->addMenu(QStringLiteral("N&arzędzia"));
    MenuNarzedzia->setObjectName(QStringLiteral("MenuNarzedzia"));
    MenuPortSzeregowy = MenuNarzedzia->addAction(QStringLiteral("Port &szeregowy…"));
    MenuPortSzeregowy->setObjectName(QStringLiteral("MenuPortSzeregowy"));
    MenuNarzedzia->addSeparator();
    MenuPorownajZCentrala = MenuNarzedzia->addAction(QStringLiteral("Porównaj z &centralą"));
    MenuPorownajZCentrala->setObjectName(QStringLiteral("MenuPorownajZCentrala"));
    MenuPorownajZCentrala->setEnabled(false);
    MenuPorownajZPlikiem = MenuNarzedzia->addAction(QStringLiteral("Porównaj z &plikiem…"));
    MenuPorownajZPlikiem->setObjectName(QStringLiteral("MenuPorownajZPlikiem"));
    MenuDziennik = MenuNarzedzia->addAction(QStringLiteral("&Dziennik"));
    MenuDziennik->setObjectName(QStringLiteral("MenuDziennik"));
    MenuNarzedzia->addSeparator();
    MenuPodgladRaportu = MenuNarzedzia->addAction(QStringLiteral("Podgląd &raportu…"));
    MenuPodgladRaportu->setObjectName(QStringLiteral("MenuPodgladRaportu"));
    MenuRaportPdf = MenuNarzedzia->addAction(QStringLiteral("Raport do pliku PD&F…"));
    MenuRaportPdf->setObjectName(QStringLiteral("MenuRaportPdf"));
    MenuNarzedzia->addSeparator();
    MenuCentralaPokazowa = MenuNarzedzia->addAction(QStringLiteral("Centrala p&okazowa…"));
    MenuCentralaPokazowa->setObjectName(QStringLiteral("MenuCentralaPokazowa"));
    MenuPodgladLacza = MenuNarzedzia->addAction(QStringLiteral("Podgląd &łącza…"));
    MenuPodgladLacza->setObjectName(QStringLiteral("MenuPodgladLacza"));

    OstatniWynik = new QLabel(this);
    OstatniWynik->setObjectName(QStringLiteral("OstatniWynik"));
    OstatniWynik->setTextFormat(Qt::PlainText);
    OstatniWynik->setTextInteractionFlags(Qt::TextSelectableByMouse);
    statusBar()->addWidget(OstatniWynik, 1);
    statusBar()->setSizeGripEnabled(false);
    pokazWynik(QString());
}

void KWR::pokazWynik(const QString& tekst, bool niepowodzenie) {
    OstatniWynik->setText(tekst);
    OstatniWynik->setAccessibleName(tekst.isEmpty() ? QStringLiteral("Ostatnia operacja")
                                                    : tekst);
    OstatniWynik->setStyleSheet(niepowodzenie ? QStringLiteral("color: #a00000; font-weight: bold")
                                              : QString());
}

void KWR::dodajOkno(QMdiSubWindow* okno) {
    // Each child window comes with its designed place and size; the place is kept, the size
    // grows where this frame leaves the content less room than the design did.
    const QRect miejsce = okno->geometry();
    obszar_->addSubWindow(okno);
    okno->setGeometry(QRect(miejsce.topLeft(), RozmiarMieszczacyTresc(okno, miejsce.size())));
    okno->hide();
}

void KWR::pokazOkno(QMdiSubWindow* okno) {
    okno->show();
    okno->raise();
    obszar_->setActiveSubWindow(okno);
}

void KWR::closeEvent(QCloseEvent* zdarzenie) {
    // Closing the frame ends the configurator at once; nothing is saved on the way out.
    zdarzenie->ignore();
    emit koniec();
}
