#include "editor/PanelOgolny.h"

#include "editor/Napisy.h"
#include "model/Edycja.h"
#include "model/Przeliczenia.h"
#include "shell/Twipy.h"

#include <QLabel>
#include <algorithm>

namespace {
const QColor KolorPanelu(0xC0, 0xC0, 0xC0);
const QColor KolorPola(0xFF, 0xC0, 0x80);
const QColor KolorStrefy(0xFF, 0x80, 0x00);

constexpr int PrzelacznikWszystkichStref = 6; // "Ustawienia mają dotyczyć wszystkich stref"
constexpr int PrzelacznikKodowWspolzaleznych = 1;
constexpr int WysokoscNapisu = 255;
constexpr int WysokoscWiersza = 225; // a caption's line of text
// Captions are 255 twips high, switches 195: a caption starts 30 twips higher to share the line.
constexpr int NadPrzelacznikiem = 30;

quint8 bajt(int liczba) {
    return static_cast<quint8>(std::clamp(liczba, 0, 255));
}
} // namespace

PanelOgolny::PanelOgolny(Konfiguracja& model, QWidget* rodzic) : QFrame(rodzic), model_(model) {
    setObjectName(QStringLiteral("SSPanel0"));
    UstawTlo(this, KolorPanelu);
    Naglowek = NowyNapis(this, QStringLiteral("NaglowekOgolny"),
                         QStringLiteral("Ustawienia ogólne"), 180, 15, 2200, WysokoscNapisu);
    Naglowek->setFont(CzcionkaNaglowka());

    // Other settings. Switches 1..3 mean nothing in the editor: they stay hidden and carry the
    // loaded bits back into the byte.
    struct OpisUstawienia {
        int k;
        const char* podpis;
        int x, y;
    };
    const OpisUstawienia ustawienia[] = {
        {0, " Wyświetlanie stanu linii w REZO-16     ", 3345, 285},
        {1, nullptr, 2475, 45},
        {2, nullptr, 2925, 45},
        {3, nullptr, 3345, 45},
        {4, " Sygnalizacja akustyczna w centrali KWR", 3345, 525},
        {5, " Wersja z modułami szyfrowymi ", 3345, 765},
        {6, nullptr, 2835, 4725},
        {7, " Linie (L8) nie blokują grup stref", 3345, 1005},
    };
    for (const OpisUstawienia& u : ustawienia) {
        QString opis =
            u.podpis ? QString::fromUtf8(u.podpis) : QStringLiteral("Ustawienie inne %1").arg(u.k);
        if (u.podpis)
            NowyNapis(this, QStringLiteral("PodpisUstInne(%1)").arg(u.k), opis, 200,
                      u.y - NadPrzelacznikiem, u.x - 200, WysokoscNapisu);
        if (u.k == PrzelacznikWszystkichStref)
            opis = QStringLiteral("Ustawienia mają dotyczyć wszystkich stref");
        UstInne[u.k] =
            NowyPrzelacznik(this, QStringLiteral("UstInne(%1)").arg(u.k), opis.trimmed(), u.x, u.y);
        connect(UstInne[u.k], &Przelacznik::clicked, this,
                [this, k = u.k] { kliknietoUstawienie(k); });
    }
    for (int k = 1; k <= 3; ++k)
        UstInne[k]->hide();

    // Numeric fields. The captions come first so that the time fields lie in front of the labels
    // they sit on.
    NowyNapis(this, QStringLiteral("PodpisTLiczAL"),
              QStringLiteral(" Ilość alarmów przyjmowanych ze strefy"), 200, 1245, 3025,
              WysokoscNapisu);
    NowyNapis(this, QStringLiteral("PodpisTLiczStref"),
              QStringLiteral(" Liczba modułów strefowych"), 200, 1485, 3025, WysokoscNapisu);
    NowyNapis(this, QStringLiteral("PodpisTLiczModInf"),
              QStringLiteral(" Ilość modułów informacyjnych"), 200, 1725, 3025, WysokoscNapisu);
    // The blanks of the time captions put "godz", "min" and "sek" beside the fields lying on them.
    // They were measured in a face a shade narrower than Arial: drawn a little tighter, each word
    // lands right of its field and the last one still ends inside the label.
    const char* czasy[3][2] = {
        {"PodpisCzasuStrazy", " Czas kontroli strażnika                   godz              min"},
        {"PodpisCzasuALG", " Czas alarmu głośnego                   min                sek"},
        {"PodpisCzasuALD", " Czas alarmu dyskretnego               min                sek"},
    };
    const int yCzasow[3] = {2085, 2385, 2685};
    for (int i = 0; i < 3; ++i) {
        QLabel* l = NowyNapis(this, QLatin1String(czasy[i][0]), QString::fromUtf8(czasy[i][1]),
                              i == 0 ? 195 : 200, yCzasow[i], 3735, WysokoscNapisu);
        QFont f = l->font();
        f.setLetterSpacing(QFont::AbsoluteSpacing, -0.15);
        l->setFont(f);
    }
    auto* numerStrefy = NowyNapis(this, QStringLiteral("PodpisTNumStref"),
                                  QStringLiteral("Numer strefy"), 2265, 3285, 1515, WysokoscNapisu);
    numerStrefy->setAlignment(Qt::AlignCenter);

    TLiczAL = pole("TLiczAL", QStringLiteral("Ilość alarmów przyjmowanych ze strefy"), 0, 254, 3225,
                   1245, 615, 255);
    TLiczStref = pole("TLiczStref", QStringLiteral("Liczba modułów strefowych"), 1, 254, 3225, 1485,
                      615, 255);
    TLiczModInf = pole("TLiczModInf", QStringLiteral("Ilość modułów informacyjnych"), 0, 254, 3225,
                       1725, 615, 255);
    TCzasStrGodz = pole("TCzasStrGodz", QStringLiteral("Czas kontroli strażnika godz"), 0, 24, 2145,
                        2085, 495, 255);
    TCzasStrMin = pole("TCzasStrMin", QStringLiteral("Czas kontroli strażnika min"), 0, 59, 3105,
                       2085, 495, 255);
    TCzasALGMin =
        pole("TCzasALGMin", QStringLiteral("Czas alarmu głośnego min"), 0, 7, 2145, 2385, 495, 255);
    TCzasALGSek = pole("TCzasALGSek", QStringLiteral("Czas alarmu głośnego sek"), 0, 59, 3105, 2385,
                       495, 255);
    TCzasALDMin = pole("TCzasALDMin", QStringLiteral("Czas alarmu dyskretnego min"), 0, 7, 2145,
                       2685, 495, 255);
    TCzasALDSek = pole("TCzasALDSek", QStringLiteral("Czas alarmu dyskretnego sek"), 0, 59, 3105,
                       2685, 495, 255);
    // The zone field's maximum is the zone count at the moment it is clicked.
    TNumStref = pole("TNumStref", QStringLiteral("Numer strefy"), 0, 0, 2655, 3555, 735, 315);
    UstawTlo(TNumStref, KolorStrefy);
    TNumStref->setFont(CzcionkaEdytora(12, true));
    TNumStref->setText(QStringLiteral("0"));
    numerStrefy->setBuddy(TNumStref);

    UpDownPola = new UpDown(QStringLiteral("UpDown"), QStringLiteral("Wartość pola"), this);
    UstawTw(UpDownPola, 3780, 0, 240, 300);
    UpDownPola->zrodlo = [this] { return przylaczone_ ? przylaczone_->liczba() : 0; };
    UpDownPola->hide();
    connect(UpDownPola, &UpDown::zmiana, this, [this](int wartosc) {
        if (!przylaczone_) return;
        przylaczone_->ustawLiczbe(wartosc);
        zmianaPola(przylaczone_);
    });

    // Line definitions of the selected zone. Line 1 has no meaning in the editor: its switch is
    // hidden and carries the bit.
    const char* linie[8] = {nullptr,
                            "Kody współzależne     ",
                            "3-Pomoc lekarska",
                            "4-Linia pożarowa",
                            "5-Stan zasilania",
                            "6-Linia napadowa",
                            "7-Linia sabotażu",
                            "8-Lina blikady"};
    DefLinii[0] =
        NowyPrzelacznik(this, QStringLiteral("DefLinii(0)"), QStringLiteral("Linia 1"), 2025, 45);
    DefLinii[0]->hide();
    for (int k = 1; k < 8; ++k) {
        const int y = 3285 + 240 * (k - 1);
        const QString podpis = QString::fromUtf8(linie[k]);
        DefLinii[k] =
            NowyPrzelacznik(this, QStringLiteral("DefLinii(%1)").arg(k), podpis.trimmed(), 1725, y);
        if (k == PrzelacznikKodowWspolzaleznych) {
            // The caption may name a zone ("Strefa Nr254 z kodami współzależnymi"): then it takes
            // two lines, growing upwards from the switch's line into the gap under the times, and
            // the panel's left margin as well.
            Label2_9 = NowyNapis(this, QStringLiteral("Label2(9)"), podpis, 60, 2955, 1640,
                                 y - NadPrzelacznikiem + WysokoscWiersza - 2955);
            Label2_9->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
            Label2_9->setWordWrap(true);
            ustawPodpisKodow(podpis);
        } else {
            NowyNapis(this, QStringLiteral("PodpisDefLinii(%1)").arg(k), podpis, 200,
                      y - NadPrzelacznikiem, 1500, WysokoscNapisu);
        }
    }
    for (int k = 0; k < 8; ++k)
        connect(DefLinii[k], &Przelacznik::clicked, this, [this, k] { kliknietoLinie(k); });

    auto* wszystkie = NowyNapis(this, QStringLiteral("PodpisUstInne(6)"),
                                QStringLiteral("Ustawienia mają dotyczyć wszystkich stref"), 2265,
                                4005, 1515, 645);
    wszystkie->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    wszystkie->setWordWrap(true);
    UstInne[PrzelacznikWszystkichStref]->raise();
}

PoleLiczbowe* PanelOgolny::pole(const char* nazwa, const QString& opis, int minimum, int maksimum,
                                int x, int y, int szer, int wys) {
    auto* p = new PoleLiczbowe(QLatin1String(nazwa), opis, minimum, maksimum, this);
    p->setFont(CzcionkaEdytora(8.25, true));
    UstawTlo(p, KolorPola);
    UstawTw(p, x, y, szer, wys);
    connect(p, &PoleLiczbowe::kliknieto, this, [this, p] { przylacz(p); });
    connect(p, &PoleLiczbowe::krok, this, [this, p](int kierunek) {
        if (przylaczone_ == p) UpDownPola->krok(kierunek);
    });
    return p;
}

std::array<PoleLiczbowe*, 6> PanelOgolny::polaCzasu() const {
    return {TCzasALDMin, TCzasALDSek, TCzasALGMin, TCzasALGSek, TCzasStrGodz, TCzasStrMin};
}

void PanelOgolny::przylacz(PoleLiczbowe* pole) {
    przylaczone_ = pole;
    const int maksimum = pole == TNumStref ? model_.liczbaStref() : pole->maksimum();
    UpDownPola->ustawZakres(pole->minimum(), maksimum);
    UpDownPola->ustawWartosc(pole->liczba());
    UpDownPola->ustawOpis(pole->accessibleDescription());
    UpDownPola->show();
}

void PanelOgolny::OdlaczUpDown() {
    przylaczone_ = nullptr;
    UpDownPola->hide();
}

void PanelOgolny::zmianaPola(PoleLiczbowe* pole) {
    auto& p = model_.ParametryOgolne;
    if (pole == TLiczStref) {
        // The zone map keeps its cells until the next load.
        p[8] = bajt(TLiczStref->liczba());
    } else if (pole == TLiczAL) {
        p[11] = bajt(TLiczAL->liczba());
    } else if (pole == TLiczModInf) {
        p[13] = bajt(TLiczModInf->liczba());
    } else if (pole == TCzasStrGodz || pole == TCzasStrMin) {
        // The guard-check time is kept as plain hours and minutes; both go back together.
        p[3] = bajt(TCzasStrGodz->liczba());
        p[2] = bajt(TCzasStrMin->liczba());
    } else if (pole == TCzasALGMin || pole == TCzasALGSek) {
        p[6] = KodCzasuAlarmuGlosnego(TCzasALGMin->liczba(), TCzasALGSek->liczba());
        pokazCzasPoOgraniczeniu(TCzasALGMin, TCzasALGSek, CzasAlarmuGlosnego(p[6]));
    } else if (pole == TCzasALDMin || pole == TCzasALDSek) {
        p[7] = KodCzasuAlarmuDyskretnego(TCzasALDMin->liczba(), TCzasALDSek->liczba());
        pokazCzasPoOgraniczeniu(TCzasALDMin, TCzasALDSek, CzasAlarmuDyskretnego(p[7]));
    } else if (pole == TNumStref) {
        PokazDefinicjeLinii();
        PokazPodpisKodow();
    }
}

void PanelOgolny::pokazCzasPoOgraniczeniu(PoleLiczbowe* minuty, PoleLiczbowe* sekundy,
                                          const CzasAlarmu& zapisany) {
    // A time past what the byte can hold was stored as the longest one: the fields show that, so
    // that they, the byte and the report agree. Within the range an odd second stays on show.
    const int pokazane = (60 * minuty->liczba() + sekundy->liczba()) / 2;
    if (pokazane == (60 * zapisany.minuty + zapisany.sekundy) / 2)
        return;
    minuty->ustawLiczbe(zapisany.minuty);
    sekundy->ustawLiczbe(zapisany.sekundy);
}

quint8 PanelOgolny::bajtLinii() const {
    return BajtZPrzelacznikow(StanyRzedu(DefLinii));
}

void PanelOgolny::kliknietoUstawienie(int k) {
    // The all-zones switch itself is not stored by its own click: bit 6 follows the next click
    // on another switch of the row.
    if (k != PrzelacznikWszystkichStref)
        model_.ParametryOgolne[1] = BajtUstawienInnych(StanyRzedu(UstInne));
    if (UstInne[PrzelacznikWszystkichStref]->isChecked())
        DefinicjeLiniiWszystkichStref(model_, bajtLinii());
}

void PanelOgolny::kliknietoLinie(int k) {
    const quint8 b = bajtLinii();
    UstawDefinicjeLinii(model_, wybranaStrefa(), b);
    if (UstInne[PrzelacznikWszystkichStref]->isChecked()) DefinicjeLiniiWszystkichStref(model_, b);
    if (k == PrzelacznikKodowWspolzaleznych) PokazPodpisKodow();
}

void PanelOgolny::PokazDefinicjeLinii() {
    UstawRzad(DefLinii, StanyZBajtu(DefinicjaLinii(model_, wybranaStrefa())));
}

void PanelOgolny::PokazPodpisKodow() {
    ustawPodpisKodow(DefLinii[PrzelacznikKodowWspolzaleznych]->isChecked()
                         ? QStringLiteral("Kody współzależne")
                         : QStringLiteral("Kody normalne"));
}

void PanelOgolny::WybierzStrefeModulu(int adres) {
    // The spinner stays with whatever field it serves.
    TNumStref->ustawLiczbe(adres);
    PokazDefinicjeLinii();
    ustawPodpisKodow(QStringLiteral("Strefa Nr") + QString::number(adres) +
                     QStringLiteral(" z kodami współzależnymi"));
}

void PanelOgolny::ustawPodpisKodow(const QString& tekst) {
    Label2_9->setText(tekst);
    // A one-line caption starts where the other captions of the column start.
    constexpr int PoczatekPodpisow = 200 - 60;
    const bool jednaLinia = Label2_9->fontMetrics().horizontalAdvance(tekst) <=
                            Label2_9->width() - Tw(PoczatekPodpisow);
    // A margin, not an indent: a bottom-aligned label takes its indent from the bottom edge, which
    // would lift the text off its switch's line.
    Label2_9->setContentsMargins(jednaLinia ? Tw(PoczatekPodpisow) : 0, 0, 0, 0);
    DefLinii[PrzelacznikKodowWspolzaleznych]->setAccessibleName(tekst);
}

void PanelOgolny::PokazUstawieniaInne(quint8 wartosc) {
    UstawRzad(UstInne, StanyUstawienInnych(wartosc));
}
