/*
 * Shows the zones holding special modules of one kind, on flat buttons laid out in a grid, under a
 * heading naming that kind. All three action buttons go through ModulySpecjalne with a mode. For
 * an add, MoznaDodacModul is checked first; the labels are then rebuilt from the zone list
 * returned by the model-level function of the same name. Clicking a label emits wybranoStrefe with
 * its zone, and rodzaj_ decides which kind the actions and the heading use.
 */
#include "editor/PanelModulow.h"

#include "editor/Napisy.h"
#include "editor/PoleLiczbowe.h"
#include "shell/Twipy.h"

#include <QLabel>
#include <QPushButton>

namespace {
// The first colour is the panel's background, the second the module labels' background.
const QColor KolorPanelu(0xFF, 0xE0, 0xC0);
const QColor KolorEtykiety(0xFF, 0xC0, 0x80);

QPushButton* przyciskPanelu(QWidget* panel, const char* nazwa, const QString& napis, int x, int y,
                            int szer, int wys) {
    auto* p = new QPushButton(napis, panel);
    p->setObjectName(QLatin1String(nazwa));
    // The accessible name is the caption itself.
    p->setAccessibleName(napis);
    p->setFont(CzcionkaEdytora(8.25, true));
    UstawTw(p, x, y, szer, wys);
    return p;
}
} // namespace

PanelModulow::PanelModulow(Konfiguracja& model, std::function<int()> wybranaStrefa, QWidget* rodzic)
    : QFrame(rodzic), model_(model), wybranaStrefa_(std::move(wybranaStrefa)) {
    setObjectName(QStringLiteral("SSPanel1"));
    UstawTlo(this, KolorPanelu);

    ModSpec = new QLabel(this);
    ModSpec->setObjectName(QStringLiteral("ModSpec"));
    ModSpec->setFont(CzcionkaEdytora(9, true));
    ModSpec->setAlignment(Qt::AlignCenter);
    UstawTw(ModSpec, 180, 0, 3555, 255);

    for (int k = 0; k < LiczbaEtykietModulow; ++k) {
        // A label is a button so that the keyboard and screen readers reach it too.
        auto* e = new QPushButton(this);
        e->setObjectName(QStringLiteral("ModDod(%1)").arg(k));
        e->setFlat(true);
        e->setFont(CzcionkaEdytora(8.25, true));
        e->setFocusPolicy(Qt::StrongFocus);
        // A button fills its background with the Button colour.
        UstawTlo(e, KolorEtykiety);
        QPalette paleta = e->palette();
        paleta.setColor(QPalette::Button, KolorEtykiety);
        e->setPalette(paleta);
        CzytelnyGdyWylaczony(e);
        // Eight labels to a row: k = 9 gives x = 180 + 450 = 630 and y = 225 + 225 = 450.
        UstawTw(e, 180 + 450 * (k % 8), 225 + 225 * (k / 8), 420, 195);
        // A label stays hidden, and cannot be clicked, until ModulySpecjalne gives it a zone.
        e->hide();
        connect(e, &QPushButton::clicked, this,
                [this, e] { emit wybranoStrefe(LiczbaZTekstu(e->text().trimmed())); });
        ModDod[k] = e;
    }

    ZmienTypModulow = przyciskPanelu(this, "ZmienTypModulow", QStringLiteral("Zmień typ modułów"),
                                     180, 720, 2175, 240);
    DodajModul = przyciskPanelu(this, "DodajModul", QStringLiteral("DODAJ"), 2430, 720, 645, 240);
    UsunModul = przyciskPanelu(this, "UsunModul", QStringLiteral("USUŃ"), 3150, 720, 645, 240);

    connect(ZmienTypModulow, &QPushButton::clicked, this, [this] {
        // Switching the kind changes only the heading, so a refresh follows to show the other
        // kind's zones.
        UstawRodzaj(rodzaj_ == RodzajModulow::Alarmowe ? RodzajModulow::Wykonawcze
                                                       : RodzajModulow::Alarmowe);
        ModulySpecjalne(TrybOdswiez);
    });
    connect(DodajModul, &QPushButton::clicked, this, [this] { ModulySpecjalne(TrybDodaj); });
    connect(UsunModul, &QPushButton::clicked, this, [this] { ModulySpecjalne(TrybUsun); });

    // rodzaj_ already starts as Alarmowe, but the heading's text is only set through this call.
    UstawRodzaj(RodzajModulow::Alarmowe);
}

void PanelModulow::UstawRodzaj(RodzajModulow rodzaj) {
    rodzaj_ = rodzaj;
    ModSpec->setText(rodzaj == RodzajModulow::Alarmowe ? QStringLiteral("Moduły alarmowe")
                                                       : QStringLiteral("Moduły wykonawcze"));
}

void PanelModulow::ModulySpecjalne(int tryb) {
    if (tryb == TrybDodaj) {
        // An assignment the lists could not hold would be lost at the next save or download.
        const int adres = wybranaStrefa_();
        const QString poczatek =
            QStringLiteral("Nie można dodać modułu w strefie %1.\r\n").arg(adres);
        // Only Mozna falls through; each refusal returns before the labels are touched, so the
        // panel keeps showing its old list.
        switch (MoznaDodacModul(model_, adres)) {
        case DodanieModulu::Mozna:
            break;
        case DodanieModulu::BrakMiejsca:
            emit odmowa(poczatek + QStringLiteral("Moduły specjalne (alarmowe i wykonawcze razem) "
                                                  "mogą być najwyżej w %1 strefach.")
                                       .arg(LiczbaEtykietModulow));
            return;
        case DodanieModulu::PozaStrefami:
            emit odmowa(poczatek +
                        QStringLiteral("Strefa leży poza liczbą modułów strefowych (%1).")
                            .arg(model_.liczbaStref()));
            return;
        }
    }
    // Every label is cleared and hidden, so labels from a longer earlier list do not linger.
    for (int k = LiczbaEtykietModulow - 1; k >= 0; --k) {
        ModDod[k]->setText(QString());
        ModDod[k]->hide();
    }
    // The :: prefix calls the free function in the model, not this member. It gets the mode, the
    // selected zone and the current kind.
    const QVector<int> adresy = ::ModulySpecjalne(model_, tryb, wybranaStrefa_(), rodzaj_);
    // Zones beyond the number of labels are not shown.
    for (int k = 0; k < adresy.size() && k < LiczbaEtykietModulow; ++k) {
        // One leading blank, where the sign of a number would stand.
        const QString tekst = QLatin1Char(' ') + QString::number(adresy[k]);
        ModDod[k]->setText(tekst);
        // The leading blank of tekst separates the words, giving for example "Moduł w strefie 7".
        ModDod[k]->setAccessibleName(QStringLiteral("Moduł w strefie") + tekst);
        ModDod[k]->show();
    }
}
