/*
 * Builds the terminal options panel, hidden until it is shown. It holds four check boxes for the
 * kinds of names, a Zmiany/Wszystko choice, a group of speeds and a group of ports, and the START
 * and Zamknij buttons, each placed in twips by UstawTw. Button groups make each choice exclusive
 * and give the ids that wybor() turns back into a WyborTerminala. The defaults are no kind ticked,
 * changes only, 9600 and COM1.
 */
#include "terminal/OpcjeTerminala.h"

#include "shell/Twipy.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

namespace {
constexpr double Punkty = 8.25;
constexpr int SzerokoscPola = 1500; // twips: a check box or an option button
constexpr int WysokoscPola = 255;
constexpr int OdstepOpcji = 270; // between two option buttons of a group
constexpr int SzerokoscGrupy = 1200;
constexpr int SzerokoscPrzycisku = 1095;
constexpr int WysokoscPrzycisku = 375;
// The index here is the id of the matching speed button, and wybor() maps the id back through this
// table.
constexpr qint32 Predkosci[] = {9600, 19200, 28800, 57600};

// The accessible name is the label without its '&' shortcut marker, so "&START" gives "START".
template <typename Kontrolka>
Kontrolka* kontrolka(QWidget* rodzic, const QString& nazwa, const QString& napis, bool pogrubiona) {
    auto* k = new Kontrolka(napis, rodzic);
    k->setObjectName(nazwa);
    k->setAccessibleName(QString(napis).remove(QLatin1Char('&')));
    k->setFont(Czcionka(Punkty, pogrubiona));
    return k;
}
} // namespace

PanelOpcjiTerminala::PanelOpcjiTerminala(QWidget* rodzic) : QFrame(rodzic) {
    setObjectName(QStringLiteral("OpcjeTerminala"));
    setAccessibleName(QStringLiteral("Opcje terminala"));
    setStyleSheet(QStringLiteral(
        "QFrame#OpcjeTerminala { background-color: #9BAAA3; border: 3px solid #00FF00; }"));
    UstawTw(this, 6480, 3510, 3165, 2805);

    // Slot 0 is empty so that CoWyslac[1..4] line up with the names. The rows stand 300 twips
    // apart: i=1 at 180, i=4 at 1080.
    const char* coNazwy[] = {nullptr, "Nazwy stref", "Nazwy linii", "Nazwy grup", "Nazwy alarmów"};
    for (int i = 1; i <= 4; ++i) {
        CoWyslac[i] = kontrolka<QCheckBox>(this, QStringLiteral("CoWyslac%1").arg(i),
                                           QString::fromUtf8(coNazwy[i]), false);
        CoWyslac[i]->setChecked(false);
        UstawTw(CoWyslac[i], 240, 180 + 300 * (i - 1), SzerokoscPola, WysokoscPola);
    }

    // Makes Zmiany and Wszystko exclusive. Zmiany is checked by default, so only flagged names go
    // unless Wszystko is chosen.
    zakres = new QButtonGroup(this);
    Zmiany =
        kontrolka<QRadioButton>(this, QStringLiteral("Zmiany"), QStringLiteral("Zmiany"), false);
    Zmiany->setToolTip(QStringLiteral("Nadaj tylko zmiany"));
    UstawTw(Zmiany, 240, 1740, SzerokoscPola, WysokoscPola);
    Wszystko = kontrolka<QRadioButton>(this, QStringLiteral("Wszystko"), QStringLiteral("Wszystko"),
                                       false);
    Wszystko->setToolTip(QStringLiteral("Nadaj wszystko"));
    UstawTw(Wszystko, 240, 2010, SzerokoscPola, WysokoscPola);
    zakres->addButton(Zmiany);
    zakres->addButton(Wszystko);
    Zmiany->setChecked(true);

    // Its height is four option steps, 4 × 270 = 1080, which fits buttons at 0, 270, 540 and 810
    // inside it.
    QWidget* grupaPredkosci = grupa("grupaPredkosci", QStringLiteral("Prędkość"), 1830, 180,
                                    SzerokoscGrupy, 4 * OdstepOpcji);
    predkosci = new QButtonGroup(this);
    for (int i = 0; i < 4; ++i) {
        OptionBaud[i] =
            kontrolka<QRadioButton>(grupaPredkosci, QStringLiteral("OptionBaud%1").arg(i),
                                    QString::number(Predkosci[i]), false);
        UstawTw(OptionBaud[i], 0, OdstepOpcji * i, SzerokoscGrupy, WysokoscPola);
        predkosci->addButton(OptionBaud[i], i);
    }
    OptionBaud[0]->setChecked(true);

    QWidget* grupaPortu =
        grupa("grupaPortu", QStringLiteral("Port"), 1830, 1410, SzerokoscGrupy, 2 * OdstepOpcji);
    porty = new QButtonGroup(this);
    for (int i = 1; i <= 2; ++i) {
        OptionCOM[i] = kontrolka<QRadioButton>(grupaPortu, QStringLiteral("OptionCOM%1").arg(i),
                                               QStringLiteral("COM%1").arg(i), false);
        UstawTw(OptionCOM[i], 0, OdstepOpcji * (i - 1), SzerokoscGrupy, WysokoscPola);
        // The button id is the port number itself, 1 or 2.
        porty->addButton(OptionCOM[i], i);
    }
    OptionCOM[1]->setChecked(true);

    StartNadawania = kontrolka<QPushButton>(this, QStringLiteral("StartNadawania"),
                                            QStringLiteral("&START"), true);
    UstawTw(StartNadawania, 420, 2310, SzerokoscPrzycisku, WysokoscPrzycisku);
    ZamknijOpcjeTerminala = kontrolka<QPushButton>(this, QStringLiteral("ZamknijOpcjeTerminala"),
                                                   QStringLiteral("&Zamknij"), true);
    UstawTw(ZamknijOpcjeTerminala, 1830, 2310, SzerokoscPrzycisku, WysokoscPrzycisku);

    hide();
}

// A plain container with no frame or title drawn; opis serves only as its accessible name.
QWidget* PanelOpcjiTerminala::grupa(const char* nazwa, const QString& opis, int x, int y, int szer,
                                    int wys) {
    auto* g = new QWidget(this);
    g->setObjectName(QLatin1String(nazwa));
    g->setAccessibleName(opis);
    UstawTw(g, x, y, szer, wys);
    return g;
}

WyborTerminala PanelOpcjiTerminala::wybor() const {
    WyborTerminala w;
    w.strefy = CoWyslac[1]->isChecked();
    w.linie = CoWyslac[2]->isChecked();
    w.grupy = CoWyslac[3]->isChecked();
    w.alarmy = CoWyslac[4]->isChecked();
    w.wszystko = Wszystko->isChecked();
    const int predkosc = predkosci->checkedId();
    // checkedId() is -1 when no button is checked, and that or any id outside 0..3 falls back to
    // 9600.
    w.predkosc = predkosc >= 0 && predkosc < 4 ? Predkosci[predkosc] : Predkosci[0];
    // Anything but the COM2 button's id gives port 1.
    w.numerPortu = porty->checkedId() == 2 ? 2 : 1;
    return w;
}
